/*
 * Turns a ledger of what happened during an absence into a modal panel with counters, a line of
 * gold changes and a scrolling list of text rows. UpdateAwayLedgerPanel polls for a waiting
 * ledger, marks it shown and passes it to OpenAwayLedgerPanel, which builds the panel and adds it
 * to the running scene. The texts are all made while the panel is built, so the ledger is not read
 * again afterwards. g_panel links the free functions to the panel on screen: it is set when a
 * panel enters and cleared when that panel leaves.
 */
#include "screens/common/away_ledger_panel.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "economy/text_format.h"
#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/label.h"
#include "engine/layer_color.h"
#include "engine/scale9_sprite.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "fleet/away_ledger.h"
#include "fleet/goods.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/game_hooks.h"
#include "screens/common/game_scene.h"
#include "screens/common/modal_input.h"
#include "screens/common/screen_metrics.h"
#include "screens/community/community_ui.h"
#include "screens/port/port_scene.h"
#include "screens/world/world_scene.h"
#include "world/port_db.h"

namespace {

using engine::Color3B;
using engine::KeyCode;
using engine::Node;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;

constexpr float kRowHeight = 30.0f;
const Color3B kInk(40, 52, 72);
const Color3B kHead(200, 90, 20);
const Color3B kPlus(30, 120, 60);
const Color3B kMinus(170, 40, 40);

// Not an owner: the scene holds the panel as its child, and onEnter and onExit keep this pointer
// in step with it.
Node* g_panel = nullptr;

std::string L(const char* key) { return GetLocalString(key); }

std::string PortName(int id) {
  const _PORTDB* p = GetPortData(id);
  return p ? L(p->name) : std::string("-");
}

std::string Number(long long v) { return M_ItoCost(static_cast<long>(v)); }

// The English words are the keys compared with the ledger, not text for the player. Unknown
// reasons all become the same "other" word.
std::string ReasonName(const std::string& reason) {
  if (reason == "Salary") return L("급여");
  if (reason == "Level Up") return L("레벨 업");
  return L("기타");
}

// Two goods read as "A ×3, B ×5". A good missing from the table shows as "?" but keeps its
// quantity, and an empty hold gives the word for none.
std::string CargoText(const std::vector<AwayCargo>& cargo) {
  if (cargo.empty()) return L("없음");
  std::string out;
  for (const AwayCargo& c : cargo) {
    const _GOODSDATA* g = GetGoodsData(c.goodsId);
    if (!out.empty()) out += ", ";
    out += FormatText("%s ×%d", {g ? L(g->name) : std::string("?"), c.quantity});
  }
  return out;
}

std::string NewsTitle(const AwayNews& n) {
  std::vector<std::string> names;
  for (int32_t port : n.ports) names.push_back(PortName(port));
  return community::FillText(L(n.title.c_str()), names);
}

// Start port A with ports B and C gives "A → B → C"; with no further ports only A is left.
std::string RouteText(const AwayVoyage& v) {
  std::string out = PortName(v.startPort);
  for (int32_t p : v.ports) out += " → " + PortName(p);
  return out;
}

struct Row {
  std::string text;
  bool head = false;
};

// Flattens the ledger into one list so that build only has to stack lines of equal height. Each
// voyage takes three rows, each ship, news item and port one. Two voyages and one ship, with no
// salary, news or orders, give 7 + 2 + 2 + 2 + 2 = 15 rows, headings and "none" rows included.
std::vector<Row> Rows(const AwayLedger& l) {
  std::vector<Row> rows;
  rows.push_back({FormatText(GetLocalString("끝난 항해 %d"), {static_cast<int>(l.voyages.size())}), true});
  if (l.voyages.empty()) rows.push_back({L("없음")});
  for (const AwayVoyage& v : l.voyages) {
    rows.push_back({FormatText("%s: %s", {L(v.shipName.c_str()), RouteText(v)})});
    rows.push_back({FormatText(GetLocalString("화물: %s"), {CargoText(v.cargo)})});
    rows.push_back({FormatText(GetLocalString("받을 골드 %s · 별 %s · 경험치 +%s · 손상 +%s"),
                               {Number(v.gold), Number(v.stars), Number(v.exp), Number(static_cast<long long>(v.damage))})});
  }
  rows.push_back({L("지금 선박"), true});
  for (const AwayShip& s : l.ships) {
    const std::string name = L(s.shipName.c_str());
    // Port 0 means the ship is at sea, and only then are toPort and secondsLeft used.
    if (s.portId != 0)
      rows.push_back({FormatText(GetLocalString(s.resultWaiting ? "%s: %s 항구, 항해 결과를 받을 수 있습니다" : "%s: %s 항구에 정박 중"),
                                 {name, PortName(s.portId)})});
    else
      rows.push_back({FormatText(GetLocalString("%s: %s(으)로 항해 중, %s 남음"),
                                 {name, PortName(s.toPort), AwayDurationText(s.secondsLeft)})});
  }
  rows.push_back({L("급여"), true});
  rows.push_back({l.salaryPaid > 0 ? FormatText(GetLocalString("직원 %d명에게 %s 골드를 지급했습니다."), {l.salaryStaff, Number(l.salaryPaid)})
                                   : L("급여일이 오지 않았습니다.")});
  rows.push_back({L("뉴스"), true});
  // One "none" row stands for both news lists, so it appears only when nothing started and nothing
  // ended.
  if (l.newsStarted.empty() && l.newsEnded.empty()) rows.push_back({L("없음")});
  for (const AwayNews& n : l.newsStarted) rows.push_back({FormatText(GetLocalString("시작: %s"), {NewsTitle(n)})});
  for (const AwayNews& n : l.newsEnded) rows.push_back({FormatText(GetLocalString("종료: %s"), {NewsTitle(n)})});
  rows.push_back({L("항구 주문"), true});
  if (l.ports.empty()) rows.push_back({L("없음")});
  for (const AwayPort& p : l.ports)
    rows.push_back({FormatText(GetLocalString(p.refillDue ? "%s: 주문 %d개, 새 주문이 준비되었습니다" : "%s: 주문 %d개"),
                               {PortName(p.portId), p.orders})});
  return rows;
}

// Anchored at the left middle, so callers give the left edge and the centre line of the row. The
// two centred lines at the top of the panel set their own anchor afterwards.
RefPtr<engine::Label> Text(const std::string& text, float size, Color3B color, float width, int tag) {
  RefPtr<engine::Label> l = engine::Label::create(text, "", size);
  l->setAnchorPoint(Vec2(0, 0.5f));
  l->setColor(color);
  l->setFit(engine::TextFit::Shrink);
  l->setMaxWidth(width);
  l->setTag(tag);
  return l;
}

class AwayLedgerPanel : public Node {
 public:
  static RefPtr<AwayLedgerPanel> create(const AwayLedger& ledger) {
    RefPtr<AwayLedgerPanel> p(new AwayLedgerPanel());
    p->build(ledger);
    return p;
  }
  // create() has already run build, so dim_ exists when the input attaches to it. Registering here
  // and not in create() means a panel that never entered a scene is not reported as open.
  void onEnter() override {
    Node::onEnter();
    g_panel = this;
    // Modal: touches outside the panel's own controls go no further.
    input_.attach(dim_.get(), this, {.close = [this] { close(); }});
  }
  void onExit() override {
    input_.detach();
    // The check keeps a panel that leaves late from clearing the pointer of another that has
    // entered since.
    if (g_panel == this) g_panel = nullptr;
    Node::onExit();
  }
  void close() {
    // Removal can drop the last reference while the button handler or input callback that called
    // this is still running, so the panel is held until the function ends.
    RefPtr<Node> keep(this);
    M_PlayEffect("sound/effect/button");
    removeFromParent();
  }

 private:
  void build(const AwayLedger& l) {
    setTag(kAwayLedgerPanelTag);
    dim_ = engine::LayerColor::create(engine::Color4B(0, 0, 0, 150), scrWidth, scrHeight);
    addChild(dim_);
    // All positions below are inside the panel, and y runs down from its top. With a screen height
    // of 640, h is 610: the title sits at 572, the absence at 536, the counters at 500, the gold
    // line at 470, and the list gets 448 - 76 = 372, room for 12 full rows.
    const float w = std::min(scrWidth - 40.0f, 920.0f), h = std::min(scrHeight - 30.0f, 760.0f);
    const float inner = w - 70.0f;
    RefPtr<engine::Scale9Sprite> panel = engine::Scale9Sprite::create("ui_popup.png", engine::Rect(40, 40, 48, 48));
    panel->setContentSize(Size(w, h));
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->setPosition(scrCx, scrHeight * 0.5f);
    panel->setTag(1);
    addChild(panel);

    float y = h - 38;
    RefPtr<engine::Label> title = Text(L("자리를 비운 동안"), 28, kInk, inner, 1);
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    title->setPosition(w * 0.5f, y);
    panel->addChild(title);
    y -= 36;
    RefPtr<engine::Label> away =
        Text(FormatText(GetLocalString("%s 동안 자리를 비웠습니다."), {AwayDurationText(l.awaySeconds())}), 20, kInk, inner, 2);
    away->setAnchorPoint(Vec2(0.5f, 0.5f));
    away->setPosition(w * 0.5f, y);
    panel->addChild(away);

    // The company as it was left and as it is now, with the difference.
    y -= 36;
    // The shares add up to 1, and the level column is the widest because it carries four figures
    // and the gain. An inner width of 850 splits into 255, 238 and 357.
    const float widths[] = {inner * 0.3f, inner * 0.28f, inner * 0.42f};
    struct Counter {
      std::string text;
      long long diff;
    };
    // diff only picks the colour. The experience text has its plus sign in the format, so it takes
    // Number and not AwaySignedText.
    const Counter counters[] = {
        {FormatText(GetLocalString("골드 %s → %s (%s)"), {Number(l.goldLeft), Number(l.goldNow), AwaySignedText(int64_t(l.goldNow) - l.goldLeft)}),
         int64_t(l.goldNow) - l.goldLeft},
        {FormatText(GetLocalString("별 %s → %s (%s)"), {Number(l.starsLeft), Number(l.starsNow), AwaySignedText(int64_t(l.starsNow) - l.starsLeft)}),
         int64_t(l.starsNow) - l.starsLeft},
        {FormatText(GetLocalString("레벨 %d · 경험치 %s → 레벨 %d · 경험치 %s (+%s)"),
                    {l.levelLeft, Number(l.expLeft), l.levelNow, Number(l.expNow), Number(l.expGained)}),
         l.expGained}};
    float x = 35;
    // The counters get tags 3 to 5, between the absence line's 2 and the gold line's 6; tags
    // within the panel must stay distinct.
    for (int i = 0; i < 3; ++i) {
      RefPtr<engine::Label> c =
          Text(counters[i].text, 18, counters[i].diff < 0 ? kMinus : (counters[i].diff > 0 ? kPlus : kInk), widths[i] - 12, 3 + i);
      c->setPosition(x, y);
      panel->addChild(c);
      x += widths[i];
    }
    // Where the gold went: the lines add up to the change above.
    y -= 30;
    std::string lines;
    for (const AwayAmount& a : l.gold) {
      if (!lines.empty()) lines += " · ";
      lines += ReasonName(a.reason) + " " + AwaySignedText(a.amount);
    }
    if (lines.empty()) lines = L("없음");
    RefPtr<engine::Label> goldLines = Text(FormatText(GetLocalString("골드 변동: %s"), {lines}), 17, kInk, inner, 6);
    goldLines->setPosition(35, y);
    panel->addChild(goldLines);

    // The rows, in a list that scrolls when they are more than the room.
    const float listTop = y - 22, listBottom = 76;
    const std::vector<Row> rows = Rows(l);
    const float listH = std::max(listTop - listBottom, kRowHeight);
    RefPtr<engine::ScrollView> list = engine::ScrollView::create(Size(inner, listH));
    list->setDirection(engine::ScrollDirection::Vertical);
    list->setClippingToBounds(true);
    list->setPosition(35, listBottom);
    list->setTag(7);
    // The content is never lower than the view, so a short list still starts at the top edge. With
    // a view of 372, 15 rows make 450: the first is centred at 435 and the last at 15.
    const float contentH = std::max(listH, kRowHeight * float(rows.size()));
    list->setContainerSize(Size(inner, contentH));
    float ry = contentH - kRowHeight * 0.5f;
    int tag = 1;
    for (const Row& r : rows) {
      RefPtr<engine::Label> label = Text(r.text, r.head ? 20 : 17, r.head ? kHead : kInk, inner - (r.head ? 0 : 20), tag++);
      label->setPosition(r.head ? 0 : 20, ry);
      list->getContainer()->addChild(label);
      ry -= kRowHeight;
    }
    // Rows are laid from the top of the container downwards, so the list has to open at this end
    // to show its first heading.
    list->setContentOffset(list->minContainerOffset());
    panel->addChild(list);

    RefPtr<engine::Scale9Sprite> back = engine::Scale9Sprite::create("ui_btn_orange.png");
    if (back) back->setInsets(20, 20, 20, 20);
    // Without the button picture the panel still gets a plain text button, so it can be closed
    // either way.
    RefPtr<engine::ControlButton> ok =
        back ? engine::ControlButton::create(back, L("확인"), "", 22) : engine::ControlButton::create(L("확인"), "", 22);
    ok->setPreferredSize(Size(200, 48));
    ok->setAnchorPoint(Vec2(0.5f, 0.5f));
    ok->setPosition(w * 0.5f, 40);
    ok->setCallbackName("press_AwayClose");
    ok->setTag(8);
    // Capturing this is enough, as the button is a descendant of the panel.
    ok->addEventHandler(engine::ControlEvent::TouchUpInside, [this](Node*, int) { close(); });
    panel->addChild(ok);
  }

  RefPtr<engine::LayerColor> dim_;
  ModalInput input_;
};

// Looks only at the direct children of the scene; a world or port screen nested deeper does not
// count.
bool MainScreenRuns(engine::Scene* running) {
  for (const auto& child : running->getChildren()) {
    auto* screen = dynamic_cast<GameScene*>(child.get());
    if (screen && (dynamic_cast<GameWorldScene*>(screen) || dynamic_cast<GamePortScene*>(screen))) return true;
  }
  return false;
}

}  // namespace

// Shows the two largest units and drops the rest: 90061 seconds give 1 day 1 hour, 3725 give 1
// hour 2 minutes, and 59 give 0 minutes. Negative input counts as 0.
std::string AwayDurationText(long long s) {
  s = std::max(0LL, s);
  const int days = static_cast<int>(s / 86400), hours = static_cast<int>(s % 86400 / 3600),
            minutes = static_cast<int>(s % 3600 / 60);
  if (days > 0) return FormatText(GetLocalString("%d일 %d시간"), {days, hours});
  if (hours > 0) return FormatText(GetLocalString("%d시간 %d분"), {hours, minutes});
  return FormatText(GetLocalString("%d분"), {minutes});
}

// The sign is put on by hand and Number only sees the magnitude: -1500 becomes "-" followed by
// Number(1500). Zero carries no sign.
std::string AwaySignedText(long long amount) {
  std::string out(amount > 0 ? "+" : amount < 0 ? "-" : "");
  out.append(Number(amount < 0 ? -amount : amount));
  return out;
}

Node* GetAwayLedgerPanel() { return g_panel; }

Node* OpenAwayLedgerPanel(const AwayLedger& ledger) {
  engine::Scene* running = engine::Director::instance().getRunningScene();
  if (!running) return nullptr;
  // An open panel is removed before the new one is built, so two never stack. The extra reference
  // keeps it alive until its removal has finished.
  if (g_panel) {
    RefPtr<Node> keep(g_panel);
    g_panel->removeFromParent();
  }
  RefPtr<AwayLedgerPanel> panel = AwayLedgerPanel::create(ledger);
  running->addChild(panel, 4900);
  return panel.get();
}

Node* UpdateAwayLedgerPanel() {
  if (g_panel) return g_panel;
  const AwayLedger* ledger = GetAwayLedgerToShow();
  if (!ledger) return nullptr;
  engine::Scene* running = engine::Director::instance().getRunningScene();
  // Any failed check returns before the ledger is marked, so it keeps waiting and a later call can
  // still show it.
  if (!running || IsTutorialStepRunning() || !MainScreenRuns(running)) return nullptr;
  MarkAwayLedgerShown();
  return OpenAwayLedgerPanel(*ledger);
}
