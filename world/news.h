#pragma once
// News events: the catalogue "db_news", the active news with their record file, the news
// clock, and the queries of the map, port, cargo and community screens.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/port_db.h"

constexpr int kNewsRecordSize = 2720;
constexpr int kNewsPortSlots = 5;
constexpr const char* kNewsKindNews = "뉴스";
constexpr const char* kNewsRegionGlobal = "글로벌";
constexpr const char* kMyNewsFile = "com.quorvix.harbovale.newslist";

// One news; also the record of the news file, so the layout is pinned.
struct _NEWSMANAGER {
  int32_t id;
  char kind[48];
  char region[48];
  char title[512];  // text key "newsTitle%d"
  char body[2048];  // text key "newsBody%d"
  int32_t duration;  // seconds active
  int32_t priceBonus[kGoodsCategoryCount];  // percent by goods category
  int32_t num13;
  int32_t num14;
  int32_t ports[kNewsPortSlots];  // 0 = empty slot
  int32_t startTime;  // 0 in the catalogue
};
static_assert(sizeof(_NEWSMANAGER) == kNewsRecordSize);
static_assert(offsetof(_NEWSMANAGER, kind) == 4);
static_assert(offsetof(_NEWSMANAGER, region) == 52);
static_assert(offsetof(_NEWSMANAGER, title) == 100);
static_assert(offsetof(_NEWSMANAGER, body) == 612);
static_assert(offsetof(_NEWSMANAGER, duration) == 2660);
static_assert(offsetof(_NEWSMANAGER, priceBonus) == 2664);
static_assert(offsetof(_NEWSMANAGER, num13) == 2688);
static_assert(offsetof(_NEWSMANAGER, num14) == 2692);
static_assert(offsetof(_NEWSMANAGER, ports) == 2696);
static_assert(offsetof(_NEWSMANAGER, startTime) == 2716);

extern std::vector<_NEWSMANAGER> __newsList;
extern std::vector<_NEWSMANAGER> __myNewsList;

// Catalogue.
void LoadNewsData();
_NEWSMANAGER* GetNewsData(int id);
int GetNewsDataCount(const char* kind);
_NEWSMANAGER* GetNewsDataByIndex(const char* kind, int n);
int GetNewsPortCount(int id);

// Active news.
void InitMyNews();
bool AddMyNews(int id);
void AddMyNewsRand();
void AddMyNews(const char* kind, const char* title, const char* body, int port);
void RemoveMyNews(int id);
void UpdateMyNewsSec();
int GetMyNewsTotal();
_NEWSMANAGER* GetMyNews(int id);
int GetMyNewsIndex(int id);
_NEWSMANAGER* GetMyNewsByIndex(int i);
_NEWSMANAGER* GetMyNewsByIndex(const char* kind, int n);
_NEWSMANAGER* GetMyNewsNext(int id);
_NEWSMANAGER* GetMyNewsPrev(int id);
int GetMyNewsInPortCount(int port);
_NEWSMANAGER* GetMyNewsInPort(int port, int n);
int GetMyNewsPortCount(int id);
// Most news active at once for a "정보수집" total, and the countdown for a drawn 180..239.
int NewsActiveLimit(int skill);
int NewsCountdownFor(int drawn, int skill);
// The news bar's step: the active news after the current one becomes current; nullptr
// (bar hidden) when there is none.
_NEWSMANAGER* ChangeNewsBarNews();

// News file. LoadMyNews answers false when the file was damaged (what was read stays).
bool SaveMyNews();
bool LoadMyNews();
std::vector<uint8_t> WriteMyNewsBytes();
bool ReadMyNewsBytes(const uint8_t* data, size_t size);
