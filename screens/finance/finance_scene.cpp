/*
 * Turns the stored day records into five thirty-point line charts and their headline labels.
 * Entering the screen runs setChart, which clears the chart nodes, reads the highest figures,
 * fills one value array per chart and hands each to drawChart. That method takes positions and
 * label texts from FinanceChartPoints and builds the nodes from them. The Finance functions do the
 * arithmetic without touching the scene. Nodes are found by tag: child 0 is the panel holding
 * charts and headlines, child 1 carries the resource bar.
 */
#include "screens/finance/finance_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "economy/data_record.h"
#include "economy/new_game.h"
#include "economy/play_record.h"
#include "economy/resource_bar_view.h"
#include "economy/text_format.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/layer_color.h"
#include "engine/layout_contract.h"
#include "engine/sprite.h"
#include "foundation/helpers.h"
#include "foundation/host_bridge.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/ports/company_ui.h"
#include "screens/common/text_style.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;

namespace {

constexpr const char* kChartFont = "fonts/NanumGothicExtraBold.ttf";
const engine::Color3B kGoldInk(255, 201, 15);

// Paths here start at the scene root, so "0/13/0" is the label that setChart reaches as "13/0"
// below child 0. The callback and sequence names have to agree with those init builds from its
// state names.
const engine::LayoutContractRegistration kFinanceContract({
    .file = "scenes/GameFinanceScene.ccbi",
    .owner = "GameFinanceScene",
    .rootClass = "GameFinanceScene",
    .nodes = {{"0/0", "any"},    {"0/1", "any"},    {"0/2", "any"},    {"0/3", "any"},
              {"0/4", "any"},    {"0/5", "any"},    {"0/9/0", "any"},  {"0/10/0", "label"},
              {"0/11/0", "label"}, {"0/11/1", "label"}, {"0/12/0", "label"}, {"0/13/0", "label"},
              {"1/0/0/100", "label"}},
    .callbacks = {"press_Back", "press_Shop", "press_ShipList", "press_Total", "press_Income",
                  "press_Distance", "press_Finance"},
    .sequences = {"total", "income", "distance", "finance"},
});

// In every style dotZ is one above lineZ, so a dot covers the joint of two line pieces; value
// labels are added at 5, above both.
struct ChartStyle {
  float height;       // the highest value's height
  bool lift;          // a value above 0 drawn below 10 is lifted to 10
  engine::Color4B line;
  int lineZ, dotZ;
  float dotScale;
};

// Kind 3 has no case of its own and takes the default, the only cyan chart and the lowest at 160.
ChartStyle StyleOf(int kind) {
  const engine::Color4B gold(255, 201, 15, 255);
  switch (kind) {
    case 5: return {320, true, gold, 2, 3, 0.3f};
    case 4: return {320, true, gold, 2, 3, 0.5f};
    case 1: return {260, false, gold, 2, 3, 0.5f};
    case 2: return {260, false, gold, 0, 1, 0.5f};
    default: return {160, false, engine::Color4B(0, 255, 255, 255), 0, 1, 0.5f};
  }
}

// Cuts the fraction off rather than rounding. Only kinds 1, 4 and 5 use it.
std::string Money(double v) { return M_ItoCost(static_cast<int>(v)); }

// Kinds 2 and 3 use this, so a day with 7 stars reads "7.0".
std::string OneDecimal(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

}  // namespace

// guard: the figure that must reach 1 (or, per 100 miles, be above 0) before any height is
// drawn; for the cumulative chart it is the highest daily gold, not the total.
std::vector<FinanceChartPoint> FinanceChartPoints(int kind, const std::vector<double>& values,
                                                  double top, double guard, int firstPoint) {
  const ChartStyle style = StyleOf(kind);
  std::vector<FinanceChartPoint> points;
  // Counts drawn points only, so the rhythm of one label in five starts at firstPoint and not at
  // the left edge.
  int counter = 0;
  // Of a run of days at the top (gold held steady, income long since earned) the most recent
  // one gets the extra label, so today's figure is labelled when it is the peak.
  size_t lastTop = values.size();
  // The test compares i before lowering it, so the unsigned index stops at firstPoint without
  // wrapping inside the loop. When no drawn day equals top, lastTop stays at values.size() and
  // matches no point.
  for (size_t i = values.size(); i-- > size_t(std::max(0, firstPoint));)
    if (values[i] == top) {
      lastTop = i;
      break;
    }
  for (size_t i = 0; i < values.size(); ++i) {
    const double v = values[i];
    FinanceChartPoint p;
    p.position = Vec2(GameFinanceScene::kStep * float(i), 0);
    p.value = v;
    // Undrawn days still get an entry, which keeps each index equal to its day and the size of the
    // result equal to that of values.
    if (int(i) < firstPoint) {
      p.drawn = false;
      points.push_back(p);
      continue;
    }
    const bool atTop = i == lastTop;
    double y = 0;
    // Per 100 miles a best figure below 1 is still a real one, so kind 2 only needs it above 0;
    // the other kinds count whole units.
    const bool drawable = kind == 2 ? guard > 0 : guard >= 1;
    // Testing top keeps the division defined. With kind 5 and a top of 64000, a day of 1000 gives
    // 1000 / 64000 * 320 = 5, which the next line lifts to 10.
    if (drawable && top > 0) y = v / top * style.height;
    if (style.lift && y > 0 && y <= 10) y = 10;
    p.position.y = float(y);
    ++counter;
    switch (kind) {
      case 5:
      case 4:
        // A label at the peak restarts the count here. With firstPoint 0 and the peak at point 6,
        // labels fall on 4, 6, 11, 16, 21 and 26. A value of 0 gets no text but still uses up its
        // turn.
        if (counter > 4 || atTop) {
          if (v > 0) p.label = Money(v);
          counter = 0;
        }
        break;
      case 1:
        // Unlike kinds 4 and 5, the peak's label leaves the count alone: with the peak at point 6,
        // labels fall on 4, 6, 9, 14 and so on.
        if (counter > 4) {
          if (v > 0) p.label = Money(v);
          counter = 0;
        } else if (atTop && v > 0) {
          p.label = Money(v);
        }
        break;
      default:
        if (counter > 4) {
          if (v > 0) p.label = OneDecimal(v);
          counter = 0;
        }
        break;
    }
    points.push_back(p);
  }
  return points;
}

int FinanceFirstPoint(int32_t now, int32_t gameStart) {
  // Subtracts day numbers, not elapsed time, so a company started late one evening is a day old
  // after the date changes. Three days after the start the result is 29 - 3 = 26; a clock set
  // before the start is held at 29.
  const long days = long(now / kSecondsPerDay) - long(gameStart / kSecondsPerDay);
  return int(std::clamp<long>(GameFinanceScene::kPoints - 1 - days, 0, GameFinanceScene::kPoints - 1));
}

double FinanceIncomePer100Miles(const _DATARECORD& r) {
  // 500 gold over 250 miles gives 500 / 2.5 = 200.
  return r.miles > 0 ? double(r.incomeGold) / (double(r.miles) / 100.0) : 0.0;
}

long FinanceDayNumber(int32_t now, int32_t gameStart, int point) {
  const long days = long(now / kSecondsPerDay) - long(gameStart / kSecondsPerDay);
  // Equals days + 1 at point 29, which is today. Ten days after the start, point 24 gives 10 - 24
  // + 20 = 6.
  const long n = days - 24 + (point - 4);
  return n > 0 ? n : 0;
}

RefPtr<GameFinanceScene> GameFinanceScene::create() {
  RefPtr<GameFinanceScene> s(new GameFinanceScene());
  return s->init() ? s : nullptr;
}

RefPtr<engine::Scene> GameFinanceScene::scene() {
  AddCompanySheets();
  return makeScene<GameFinanceScene>("scenes/GameFinanceScene.ccbi", "GameFinanceScene");
}

bool GameFinanceScene::init() {
  if (!GameScene::init()) return false;
  bindLayoutCallback("press_Shop", [this](Node*, int) {
    if (buttonGate()) OpenShopPage(kShopPageStar);
  });
  // This button passes the gate for its click sound and does nothing else.
  bindLayoutCallback("press_ShipList", [this](Node*, int) { buttonGate(); });
  // Each name serves twice: "total" becomes the callback "press_Total" and is also the state to
  // run. The lambda copies the name because the loop's string is gone by the time of a press.
  for (const char* state : {"total", "income", "distance", "finance"}) {
    std::string name = state;
    std::string callback = "press_" + std::string(1, char(name[0] - 'a' + 'A')) + name.substr(1);
    bindLayoutCallback(callback, [this, name](Node*, int) {
      if (buttonGate()) runState(name);
    });
  }
  schedule([this](float dt) { update(dt); }, 0.0f, "update");
  schedule([this](float dt) { timerSec(dt); }, 1.0f, "timerSec");
  return true;
}

void GameFinanceScene::onEnter() {
  GameScene::onEnter();
  M_Analytics_screen("Finance List");
  ShowResourceBar(getChildByTag(1), true);
  // Drawn on every entry and not once in init, so figures changed elsewhere show on return.
  setChart();
}

void GameFinanceScene::onExit() {
  ForgetResourceUI(getChildByTag(1));
  GameScene::onExit();
}

// Has a side effect: a passed gate plays the click, so call it once per press.
bool GameFinanceScene::buttonGate() {
  if (!isTouchEnabled()) return false;
  M_PlayEffect("sound/effect/button");
  return true;
}

void GameFinanceScene::update(float) { UpdateResourceUI(getChildByTag(1), false); }

void GameFinanceScene::timerSec(float) {
  // The fixed 1.0 matches the timer's interval set in init; change both together or the counted
  // play time drifts.
  AddPlaySeconds(1.0);
  PlayBGM();
}

void GameFinanceScene::onTouchesBegan(const std::vector<engine::Touch*>& t, engine::Event* e) {
  // In the "next" state touches stop here and the base class sees none of them.
  if (!isState("next")) GameScene::onTouchesBegan(t, e);
}
void GameFinanceScene::onTouchesMoved(const std::vector<engine::Touch*>& t, engine::Event* e) {
  if (!isState("next")) GameScene::onTouchesMoved(t, e);
}
void GameFinanceScene::onTouchesEnded(const std::vector<engine::Touch*>& t, engine::Event* e) {
  if (!isState("next")) GameScene::onTouchesEnded(t, e);
}

void GameFinanceScene::press_Back(Node*, int) {
  if (!buttonGate()) return;
  engine::Director::instance().popScene();
}

void GameFinanceScene::drawChart(Node* chart, int kind, const std::vector<double>& values,
                                 double top, double guard, int firstPoint) {
  if (!chart) return;
  const ChartStyle style = StyleOf(kind);
  const std::vector<FinanceChartPoint> points = FinanceChartPoints(kind, values, top, guard, firstPoint);
  // The headline figures shown with this chart, in the chart's units: a value label never
  // covers one.
  std::vector<const char*> own;
  switch (kind) {
    case 5: own = {"13/0"}; break;
    case 4: own = {"10/0"}; break;
    case 2: own = {"12/0"}; break;
    default: own = {"11/0", "11/1"}; break;
  }
  std::vector<engine::Rect> headlines;
  if (Node* panel = getChildByTag(0))
    for (const char* path : own)
      if (Node* h = engine::findLayoutNode(panel, path)) {
        // A bounding box is in its parent's units, so both corners go through world space into the
        // chart's. Taking minimum and absolute difference keeps the rectangle valid if the
        // conversion swaps the corners.
        const engine::Rect box = h->getBoundingBox();
        const Vec2 a = chart->convertToNodeSpace(h->getParent()->convertToWorldSpace(box.origin));
        const Vec2 b = chart->convertToNodeSpace(h->getParent()->convertToWorldSpace(Vec2(box.getMaxX(), box.getMaxY())));
        headlines.push_back(engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)));
      }
  Vec2 prev;
  for (const FinanceChartPoint& p : points) {
    if (!p.drawn) continue;
    if (!prev.isZero()) {
      // Each piece is a strip 4 wide and as long as the gap between two points, held at its bottom
      // centre on the current point and turned towards the previous one.
      const float length = float(M_GetDistance(p.position, prev));
      RefPtr<engine::LayerColor> line = engine::LayerColor::create(style.line, 4, length);
      line->setIgnoreAnchorPointForPosition(false);
      line->setAnchorPoint(Vec2(0.5f, 0));
      line->setPosition(p.position);
      line->setRotation(float(M_GetAngle(p.position, prev)));
      chart->addChild(line, style.lineZ);
    }
    RefPtr<engine::Sprite> dot = engine::Sprite::create("textures/spot.png");
    if (dot) {
      dot->setAnchorPoint(Vec2(0.5f, 0.5f));
      dot->setPosition(p.position);
      dot->setScale(style.dotScale);
      dot->setColor(engine::Color3B(style.line.r, style.line.g, style.line.b));
      chart->addChild(dot, style.dotZ);
    }
    prev = p.position;
    if (!p.label.empty()) {
      RefPtr<engine::Label> text = engine::Label::create(p.label, kChartFont, 18);
      text->setColor(kGoldInk);
      StyleShadowedText(text);
      text->setAnchorPoint(Vec2(0.5f, 0.5f));
      // A figure at either end of the chart keeps inside the chart's frame.
      const float half = text->getContentSize().width * 0.5f;
      const float right = kStep * float(std::max<size_t>(points.size(), 1) - 1);
      // With thirty points right is 783, so a label 80 wide keeps its centre between 24 and 759.
      // The inner max stops the upper bound from falling below the lower, which std::clamp does
      // not allow.
      text->setPosition(Vec2(std::clamp(p.position.x, half - 16, std::max(half - 16, right + 16 - half)),
                             p.position.y + 22));
      const engine::Rect box = text->getBoundingBox();
      if (std::any_of(headlines.begin(), headlines.end(), [&box](const engine::Rect& h) { return h.intersectsRect(box); }))
        text->setPosition(Vec2(p.position.x, p.position.y - 22));
      chart->addChild(text, 5);
    }
  }
}

void GameFinanceScene::setChart() {
  Node* panel = getChildByTag(0);
  if (!panel) return;
  // Every chart is drawn afresh, so coming back to the screen never stacks old lines.
  for (int tag = 0; tag <= 5; ++tag)
    if (Node* n = panel->getChildByTag(tag)) n->removeAllChildren();

  maxCoin_ = GetDataRecord_MaxCoin();
  const int64_t total = GetDataRecord_TotalIncomeCoin();
  // Saturates a 64-bit total at the int limit instead of letting it wrap to a negative figure.
  totalIncome_ = int(std::clamp<int64_t>(total, 0, INT32_MAX));
  maxIncomeCoin_ = GetDataRecord_MaxIncomeCoin(0);
  maxIncomeStar_ = GetDataRecord_MaxIncomeStar();
  // The best day per 100 miles, worked out as the chart works out each day.
  double bestPerMile = 0;
  // Runs over all records, not just the thirty days shown, so the visible line may peak below full
  // height.
  for (const _DATARECORD& r : __dataRecordList) bestPerMile = std::max(bestPerMile, FinanceIncomePer100Miles(r));
  maxIncomeDist_ = float(bestPerMile);

  auto headline = [](const char* key, int value) {
    return FormatText("%s : %s", {GetLocalString(key), M_ItoCost(value)});
  };
  SetLabelAt(panel, "13/0", headline("최고 자금", maxCoin_));
  SetLabelAt(panel, "10/0", headline("누적 매출", totalIncome_));
  SetLabelAt(panel, "11/0", headline("최고 일매출", maxIncomeCoin_));
  SetLabelAt(panel, "11/1", FormatText("%s : %s", {GetLocalString("최고 일매출"),
                                                  std::string(M_ItoCost(maxIncomeStar_))}));

  const int32_t now = M_GetCurrentTimeSec();
  Node* days = panel->getChildByTag(0);
  Node* marker = engine::findLayoutNode(panel, "9/0");
  // Labels points 4, 9, 14, 19, 24 and 29. The marker moves along with each label and so ends
  // under the last one, today.
  for (int p = 4; p < kPoints; p += 5) {
    const long n = FinanceDayNumber(now, rm.gameStartSec, p);
    if (n <= 0 || !days) continue;
    char text[24];
    std::snprintf(text, sizeof text, "%ld", n);
    RefPtr<engine::Label> label = engine::Label::create(text, kChartFont, 18);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Vec2 at(kStep * float(p), -24);
    label->setPosition(at);
    if (p == 4 || p == 14 || p == 24) label->setColor(engine::Color3B(128, 128, 128));
    days->addChild(label);
    if (marker) marker->setPosition(at);
  }

  std::vector<double> gold(kPoints), cumulative(kPoints), daily(kPoints), perMile(kPoints),
      stars(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    // 2505600 is 29 days of 86400 seconds, so i = 0 is 29 days ago and i = 29 is now.
    const int32_t t = now - 2505600 + kSecondsPerDay * i;
    gold[i] = GetDataRecord_MyFinance(t);
    cumulative[i] = double(GetDataRecord_TotalIncomeCoin(t));
    const _DATARECORD* r = GetDataRecord(t);
    // A day without a record counts as 0 and stays on the line.
    daily[i] = r ? r->incomeGold : 0;
    perMile[i] = r ? FinanceIncomePer100Miles(*r) : 0;
    stars[i] = r ? r->incomeStars : 0;
  }
  // The charts begin on the company's first day.
  const int first = FinanceFirstPoint(now, rm.gameStartSec);
  drawChart(panel->getChildByTag(5), 5, gold, maxCoin_, maxCoin_, first);
  drawChart(panel->getChildByTag(4), 4, cumulative, totalIncome_, maxIncomeCoin_, first);
  drawChart(panel->getChildByTag(1), 1, daily, maxIncomeCoin_, maxIncomeCoin_, first);
  // Passes the double and not the float copy in maxIncomeDist_, so the best day still equals top
  // exactly.
  drawChart(panel->getChildByTag(2), 2, perMile, bestPerMile, bestPerMile, first);
  drawChart(panel->getChildByTag(3), 3, stars, maxIncomeStar_, maxIncomeStar_, first);

  char dist[96];
  std::snprintf(dist, sizeof dist, "%s : %.1f Gold/mile", GetLocalString("거리 매출"), bestPerMile);
  SetLabelAt(panel, "12/0", dist);
}
