/*
 * Keeps a catalogue of possible news apart from the list of active ones and starts a news by
 * copying it from the first to the second. LoadNewsData has to run first, because adding by id and
 * the random draw both read the catalogue. UpdateMyNewsSec drives the rest: each call takes one
 * from rm.newsSec, may start a random news and drops the expired ones. rm.newsID names the current
 * news of the bar, and both ways of adding raise rm.isNewNews. The queries return pointers into
 * the two vectors, so a pointer must not be kept across a change to its list.
 */
#include "world/news.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "economy/play_record.h"
#include "economy/text_format.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "world/news_view.h"
#include "world/sail_path.h"
#include "world/skill_hooks.h"

std::vector<_NEWSMANAGER> __newsList;
std::vector<_NEWSMANAGER> __myNewsList;

namespace {

// Draws of a port for a global news; a world without sail paths must not hang the clock.
constexpr int kGlobalPortDraws = 1200;

NewsToastView g_toast;

template <size_t N>
void CopyText(char (&dest)[N], const char* text) {
  // snprintf cuts a text that is too long and still ends it with a zero, so later strcmp calls
  // stay inside the field.
  std::snprintf(dest, N, "%s", text ? text : "");
}

bool IsActive(int id) { return GetMyNewsIndex(id) >= 0; }

void MakeCurrent(const _NEWSMANAGER& news) {
  rm.newsID = static_cast<uint32_t>(news.id);
}

}  // namespace

void SetNewsToastView(NewsToastView view) { g_toast = std::move(view); }

void LoadNewsData() {
  // Clearing comes before the load, so a table that fails to load leaves an empty catalogue rather
  // than the old one.
  __newsList.clear();
  if (!M_LoadTableFile("db_news")) return;
  for (int line = 1; line < M_GetTableCol(); ++line) {
    if (!*M_GetTableStr(line, 0)) continue;
    _NEWSMANAGER n;
    std::memset(&n, 0, sizeof n);
    n.id = M_GetTableInt(line, 0);
    CopyText(n.kind, M_GetTableStr(line, 1));
    CopyText(n.region, M_GetTableStr(line, 2));
    std::snprintf(n.title, sizeof n.title, "newsTitle%d", n.id);
    std::snprintf(n.body, sizeof n.body, "newsBody%d", n.id);
    // Column 15 holds the duration in seconds; column 7 the same in minutes for older tables.
    const int seconds = M_GetTableInt(line, 15);
    // The product is taken in 64 bits and clamped, so a huge minute count cannot overflow and a
    // negative one becomes 0; 30 minutes give 1800 seconds.
    n.duration = seconds > 0 ? seconds : static_cast<int32_t>(std::clamp<int64_t>(M_GetTableInt(line, 7) * 60LL, 0, INT32_MAX));
    // The slots follow the goods category order, not the column order: Oil is slot 3 but column
    // 12, LNG slot 4 but column 11.
    n.priceBonus[0] = M_GetTableInt(line, 8);   // People
    n.priceBonus[1] = M_GetTableInt(line, 9);   // Container
    n.priceBonus[2] = M_GetTableInt(line, 10);  // Grain
    n.priceBonus[3] = M_GetTableInt(line, 12);  // Oil
    n.priceBonus[4] = M_GetTableInt(line, 11);  // LNG
    n.priceBonus[5] = 0;                        // METAL: no column
    n.num13 = M_GetTableInt(line, 13);
    n.num14 = M_GetTableInt(line, 14);
    for (int k = 0; k < kNewsPortSlots; ++k) n.ports[k] = M_GetTableInt(line, 16 + k);
    n.startTime = 0;
    __newsList.push_back(n);
  }
}

_NEWSMANAGER* GetNewsData(int id) {
  for (auto& n : __newsList) {
    if (n.id == id) return &n;
  }
  return nullptr;
}

int GetNewsDataCount(const char* kind) {
  if (!kind) return 0;
  return static_cast<int>(std::count_if(__newsList.begin(), __newsList.end(),
                                        [kind](const _NEWSMANAGER& n) { return !std::strcmp(n.kind, kind); }));
}

_NEWSMANAGER* GetNewsDataByIndex(const char* kind, int n) {
  if (!kind || n < 0) return nullptr;
  for (auto& news : __newsList) {
    // n drops only on a news of the right kind because && tests the kind first, so it counts
    // matches and not list positions.
    if (!std::strcmp(news.kind, kind) && n-- == 0) return &news;
  }
  return nullptr;
}

int GetNewsPortCount(int id) {
  const _NEWSMANAGER* n = GetNewsData(id);
  if (!n) return 0;
  return static_cast<int>(std::count_if(std::begin(n->ports), std::end(n->ports), [](int p) { return p > 0; }));
}

void InitMyNews() { __myNewsList.clear(); }

bool AddMyNews(int id) {
  if (IsActive(id)) return false;
  const _NEWSMANAGER* source = GetNewsData(id);
  if (!source) return false;
  // Working on a copy keeps the port drawn below out of the catalogue, so the next start of the
  // same news draws afresh.
  _NEWSMANAGER news = *source;
  std::string message = news.title;
  if (!std::strcmp(news.region, kNewsRegionGlobal)) {
    const _PORTDB* port = nullptr;
    for (int draw = 0; draw < kGlobalPortDraws; ++draw) {
      const _PORTDB* p = GetPortDataByIndex(M_Rand(0, GetPortDataCount()));
      // A null port here means the catalogue has nothing to draw from, so further draws are
      // pointless.
      if (!p) break;
      if (GetSailPathCount(p->id) > 0) {
        port = p;
        break;
      }
    }
    if (port) {
      news.ports[0] = port->id;
      message = FormatText(GetLocalString(news.title), {GetLocalString(port->name)});
    }
  }
  if (g_toast) g_toast(GetLocalString(message.c_str()));
  news.startTime = M_GetCurrentTimeSec();
  __myNewsList.push_back(news);
  MakeCurrent(news);
  rm.isNewNews = 1;
  return true;
}

// Makes a single draw: if it hits a news that is already active, AddMyNews refuses it and nothing
// starts until the next countdown ends.
void AddMyNewsRand() {
  const int n = GetNewsDataCount(kNewsKindNews);
  if (GetMyNewsTotal() >= n) return;
  if (const _NEWSMANAGER* news = GetNewsDataByIndex(kNewsKindNews, M_Rand(0, n))) AddMyNews(news->id);
}

void AddMyNews(const char* kind, const char* title, const char* body, int port) {
  _NEWSMANAGER news;
  std::memset(&news, 0, sizeof news);
  CopyText(news.kind, kind);
  CopyText(news.title, title);
  CopyText(news.body, body);
  news.ports[0] = port;
  __myNewsList.push_back(news);
  rm.isNewNews = 1;
}

// Leaves rm.newsID alone even when it names the removed news; ChangeNewsBarNews copes by starting
// again at the front.
void RemoveMyNews(int id) {
  std::erase_if(__myNewsList, [id](const _NEWSMANAGER& n) { return n.id == id; });
}

// A skill total of 0 allows 4 active news, 10 allows 10 / 4 + 4 = 6.
int NewsActiveLimit(int skill) { return skill / 4 + 4; }

int NewsCountdownFor(int drawn, int skill) {
  // Skill shortens the wait by its percentage, but not below 60 seconds: a draw of 200 with skill
  // 30 gives 140, with skill 90 it gives 20 and is raised to 60.
  const int64_t d = drawn - static_cast<int64_t>(skill) * drawn / 100;
  return static_cast<int>(std::clamp<int64_t>(d, 60, INT32_MAX));
}

void UpdateMyNewsSec() {
  const int64_t now = M_GetCurrentTimeSec();
  const float total = GetStaffSkillTotal("정보수집");
  // Converting a float that is not finite or does not fit an int is undefined, hence the test and
  // the clamp before the cast.
  const int skill = std::isfinite(total) ? static_cast<int>(std::clamp(total, -1.0e9f, 1.0e9f)) : 0;
  rm.newsSec = rm.newsSec > INT32_MIN ? rm.newsSec - 1 : rm.newsSec;
  // While the list is full the countdown runs on below 0, so a news starts on the first call that
  // finds room. Expired news are dropped only afterwards and still count here.
  if (rm.newsSec <= 0 && GetMyNewsTotal() < NewsActiveLimit(skill)) {
    rm.newsSec = NewsCountdownFor(M_Rand(180, 240), skill);
    AddMyNewsRand();
  }
  std::erase_if(__myNewsList, [now](const _NEWSMANAGER& n) {
    return now >= static_cast<int64_t>(n.startTime) + n.duration;
  });
}

int GetMyNewsTotal() { return static_cast<int>(__myNewsList.size()); }

_NEWSMANAGER* GetMyNews(int id) {
  const int i = GetMyNewsIndex(id);
  return i < 0 ? nullptr : &__myNewsList[i];
}

int GetMyNewsIndex(int id) {
  for (size_t i = 0; i < __myNewsList.size(); ++i) {
    if (__myNewsList[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

_NEWSMANAGER* GetMyNewsByIndex(int i) {
  return i >= 0 && i < GetMyNewsTotal() ? &__myNewsList[i] : nullptr;
}

_NEWSMANAGER* GetMyNewsByIndex(const char* kind, int n) {
  if (!kind || n < 0) return nullptr;
  for (auto& news : __myNewsList) {
    if (!std::strcmp(news.kind, kind) && n-- == 0) return &news;
  }
  return nullptr;
}

_NEWSMANAGER* GetMyNewsNext(int id) {
  const int total = GetMyNewsTotal();
  if (total <= 1) return GetMyNews(id);
  const int i = GetMyNewsIndex(id);
  // An unknown id has index -1, so the step lands on 0, the first news; the modulo wraps the last
  // one round to the first.
  return &__myNewsList[(i + 1) % total];
}

_NEWSMANAGER* GetMyNewsPrev(int id) {
  const int total = GetMyNewsTotal();
  if (total <= 1) return GetMyNews(id);
  const int i = GetMyNewsIndex(id);
  return &__myNewsList[i <= 0 ? total - 1 : i - 1];
}

int GetMyNewsInPortCount(int port) {
  if (port <= 0) return 0;  // empty slots are not a port
  int count = 0;
  // Counts slots, not news: a news that lists the port twice counts twice. GetMyNewsInPort walks
  // the slots in the same order, so its n runs from 0 to this count minus 1.
  for (const auto& n : __myNewsList) count += static_cast<int>(std::count(std::begin(n.ports), std::end(n.ports), port));
  return count;
}

_NEWSMANAGER* GetMyNewsInPort(int port, int n) {
  if (port <= 0 || n < 0) return nullptr;
  for (auto& news : __myNewsList) {
    for (int slot : news.ports) {
      if (slot == port && n-- == 0) return &news;
    }
  }
  return nullptr;
}

int GetMyNewsPortCount(int id) {
  const _NEWSMANAGER* n = GetMyNews(id);
  if (!n) return 0;
  return static_cast<int>(std::count_if(std::begin(n->ports), std::end(n->ports), [](int p) {
    const _PORTDB* db = GetPortData(p);
    // GetPortData also returns the zeroed slot of an id that was not loaded, so only a matching id
    // proves that the port exists.
    return p > 0 && db && db->id == p;
  }));
}

_NEWSMANAGER* ChangeNewsBarNews() {
  if (__myNewsList.empty()) return nullptr;
  _NEWSMANAGER* next = GetMyNewsIndex(static_cast<int>(rm.newsID)) < 0 ? &__myNewsList.front()
                                                                          : GetMyNewsNext(static_cast<int>(rm.newsID));
  if (next) MakeCurrent(*next);
  return next;
}
