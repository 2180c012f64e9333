/*
 * Builds a modal panel for sound, window mode, UI scale and notifications, and applies each change
 * as it is made. Sliders, buttons and keys act on the sound functions, the push functions or the
 * launch's hooks; refresh then reads the state back from there and redraws the values.
 * ReadSoundLevels and WriteSoundLevels carry the two sound levels between the options document and
 * the running game. The hooks and the music level are shared by the whole program, so they outlast
 * any one panel.
 */
#include "screens/community/community_desktop_options.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/control_button.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/label.h"
#include "engine/layer_color.h"
#include "engine/scale9_sprite.h"
#include "engine/slider.h"
#include "engine/sprite.h"
#include "foundation/host_bridge.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "screens/common/modal_input.h"
#include "screens/common/screen_metrics.h"
#include "screens/community/community_scene.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;

namespace {

// The last audible music level, kept while the slider is at zero. It stays above 0.001: the slider
// skips smaller values and ReadSoundLevels turns them into 1.
float s_musicLevel = 1.0f;
// Not owned. OpenDesktopOptionsPanel sets it and the panel's onExit clears it.
Node* s_openPanel = nullptr;

// Finds the panel among its owner's children; the page's button uses the next number, 7301.
constexpr int kPanelTag = 7300;
constexpr float kPanelW = 620, kPanelH = 440;
constexpr float kFont = 22;

const engine::Rect kButtonInsets(24, 20, 112, 20);

// Clamps before rounding, so the result stays within 0 to 100: 0.756 gives 76 and 1.2 gives 100.
int percent(float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 100)); }

// The picture is the middle of the file names: "teal" loads ui_btn_teal.png and its _pressed and
// _disabled variants.
RefPtr<engine::ControlButton> MakeButton(const std::string& title, const char* picture,
                                         float width) {
  RefPtr<engine::ControlButton> b = engine::ControlButton::create(title, "", kFont);
  std::string base = std::string("ui_btn_") + picture;
  b->setBackgroundPictureForState(base + ".png", engine::ControlState::Normal, kButtonInsets);
  b->setBackgroundPictureForState(base + "_pressed.png", engine::ControlState::Highlighted,
                                  kButtonInsets);
  b->setBackgroundPictureForState(base + "_disabled.png", engine::ControlState::Disabled,
                                  kButtonInsets);
  b->setPreferredSize(engine::Size(width, 52));
  return b;
}

RefPtr<engine::Label> MakeLabel(const std::string& text, float size, Vec2 anchor) {
  RefPtr<engine::Label> l = engine::Label::create(text, "", size);
  l->setAnchorPoint(anchor);
  l->setColor(engine::Color3B(40, 52, 72));
  return l;
}

// Gives all four states the same text, so that a pressed or disabled button does not show an old
// one. The Normal title stands for the rest in the early return, so titles should be changed only
// through here.
void SetTitle(engine::ControlButton* b, const std::string& title) {
  if (b->getTitleForState(engine::ControlState::Normal) == title) return;
  for (auto state : {engine::ControlState::Normal, engine::ControlState::Highlighted,
                     engine::ControlState::Disabled, engine::ControlState::Selected})
    b->setTitleForState(title, state);
}

// The panel: modal over the options page. Up and Down move the keyboard between the rows,
// Left and Right change the row's value, Enter presses its button, Esc closes.
class DesktopOptionsPanel : public Node {
 public:
  static RefPtr<DesktopOptionsPanel> create() {
    RefPtr<DesktopOptionsPanel> p(new DesktopOptionsPanel());
    p->build();
    return p;
  }

  void onEnter() override {
    Node::onEnter();
    // Whatever the panel's controls do not take stays here: nothing below it reacts. The panel
    // reads every key itself.
    input_.attach(dim_.get(), dim_.get(), {.close = [this] { close(); }, .key = [this](engine::KeyCode k) { key(k); }});
    scheduleUpdate();
  }

  void onExit() override {
    input_.detach();
    // Cleared only when it still points here, so that a panel leaving late does not wipe the
    // pointer to a newer one.
    if (s_openPanel == this) s_openPanel = nullptr;
    Node::onExit();
  }

  void close() {
    M_PlayEffect("sound/effect/button");
    // Removal may drop the last other reference while this method runs, often from the panel's own
    // button; this one keeps the object alive until the end.
    RefPtr<Node> keep(this);
    removeFromParent();
  }

 private:
  // The rows from top to bottom. The values index rowY and names in build and set the order of the
  // Up and Down keys; kRows is the count and has to stay last.
  enum Row { kMusic, kEffects, kWindow, kScale, kNotify, kRows };

  void build() {
    setTag(kPanelTag);
    dim_ = engine::LayerColor::create(engine::Color4B(0, 0, 0, 150), scrWidth, scrHeight);
    addChild(dim_);
    RefPtr<engine::Scale9Sprite> frame = engine::Scale9Sprite::create("ui_popup.png", engine::Rect(40, 40, 48, 48));
    frame->setContentSize(engine::Size(kPanelW, kPanelH));
    frame->setAnchorPoint(Vec2(0.5f, 0.5f));
    frame->setPosition(scrCx, scrCy);
    dim_->addChild(frame);
    panel_ = frame.get();
    // Turns an offset from the panel's centre into the frame's coordinates: at(0, 178) is (310,
    // 398).
    auto at = [](float x, float y) { return Vec2(kPanelW * 0.5f + x, kPanelH * 0.5f + y); };

    RefPtr<engine::Label> title = MakeLabel(GetLocalString("화면과 소리"), 30, Vec2(0.5f, 0.5f));
    title->setPosition(at(0, 178));
    panel_->addChild(title);
    RefPtr<engine::ControlButton> x = engine::ControlButton::create();
    x->setBackgroundPictureForState("ui_btn_round_red.png", engine::ControlState::Normal);
    x->setBackgroundPictureForState("ui_btn_round_red_pressed.png", engine::ControlState::Highlighted);
    RefPtr<engine::Sprite> cross = engine::Sprite::createWithSpriteFrameName("ui_ic_close.png");
    x->addChild(cross);
    cross->setPosition(32, 32);
    x->setPreferredSize(engine::Size(64, 64));
    x->setPosition(at(kPanelW * 0.5f - 30, kPanelH * 0.5f - 30));
    x->setCallback([this](Node*, int) { close(); });
    panel_->addChild(x);

    const float rowY[kRows] = {110, 45, -20, -85, -150};
    const char* names[kRows] = {"음악 음량", "효과음 음량", "화면 모드", "UI 크기", "알림 받기"};
    for (int r = 0; r < kRows; ++r) {
      RefPtr<engine::Label> l = MakeLabel(GetLocalString(names[r]), kFont, Vec2(0, 0.5f));
      l->setPosition(at(-270, rowY[r]));
      panel_->addChild(l);
      rowLabels_.push_back(l.get());
    }

    // Makes a slider and its percent label. Each call appends to percents_, and refresh takes
    // entry 0 as music and entry 1 as effects, so the music slider has to be made first.
    auto slider = [&](int row, float value, auto apply) {
      RefPtr<engine::Slider> s = engine::Slider::create("ui_bar_frame.png", "ui_bar_teal.png",
                                                        "ui_btn_round_teal.png", 200);
      s->setScale(1.0f);
      s->setAnchorPoint(Vec2(0, 0.5f));
      s->setPosition(at(-10, rowY[row]));
      // Set before the callback is attached, so that placing the knob neither changes a volume nor
      // runs refresh on a half-built panel.
      s->setValue(value);
      // The callback outlives build, so it holds its own copy of apply; the other locals are gone
      // by then.
      s->setCallback([this, apply](float v, bool done) {
        apply(v, done);
        refresh();
      });
      panel_->addChild(s);
      RefPtr<engine::Label> value_label = MakeLabel("", kFont, Vec2(0, 0.5f));
      value_label->setPosition(at(224, rowY[row]));
      panel_->addChild(value_label);
      percents_.push_back(value_label.get());
      return s;
    };
    music_ = slider(kMusic, M_GetBGMVolume() > 0 ? s_musicLevel : 0.0f, [](float v, bool done) {
      // At zero the old level is kept, so that switching the music on again has a volume to return
      // to.
      if (v > 0.001f) s_musicLevel = v;
      M_SetBGMVolume(v);
      // The volume follows every movement, but the options are saved only when the slider reports
      // done.
      if (done) GameCommunityScene::saveOption();
    });
    // Silence is a mute here and not a level of 0: near zero the effect level is left as it was.
    effects_ = slider(kEffects, M_IsMuteSound() ? 0.0f : M_GetEffectLevel(), [](float v, bool done) {
      if (v <= 0.001f) {
        if (!M_IsMuteSound()) M_MuteSound(true);
      } else {
        // The level is set before unmuting, so that no effect sounds at the old volume in between.
        M_SetEffectLevel(v);
        if (M_IsMuteSound()) M_MuteSound(false);
      }
      if (done) {
        // One effect at the new volume, so the player hears what was chosen.
        M_PlayEffect("sound/effect/button");
        // The flag is inverted: 1 stands for muted and 0 for audible.
        GameCommunityScene::_soundVolume = M_IsMuteSound() ? 1 : 0;
        GameCommunityScene::saveOption();
      }
    });

    window_ = MakeButton("", "orange", 220);
    window_->setPosition(at(100, rowY[kWindow]));
    window_->setCallback([this](Node*, int) { press(kWindow); });
    panel_->addChild(window_);

    minus_ = MakeButton("-", "teal", 64);
    minus_->setPosition(at(22, rowY[kScale]));
    minus_->setCallback([this](Node*, int) { changeScale(-1); });
    panel_->addChild(minus_);
    plus_ = MakeButton("+", "teal", 64);
    plus_->setPosition(at(178, rowY[kScale]));
    plus_->setCallback([this](Node*, int) { changeScale(1); });
    panel_->addChild(plus_);
    scale_ = MakeLabel("", kFont, Vec2(0.5f, 0.5f));
    scale_->setPosition(at(100, rowY[kScale]));
    panel_->addChild(scale_);

    notify_ = MakeButton("", "green", 120);
    notify_->setPosition(at(50, rowY[kNotify]));
    notify_->setCallback([this](Node*, int) { press(kNotify); });
    panel_->addChild(notify_);

    RefPtr<engine::Sprite> dot = engine::Sprite::createWithSpriteFrameName("ui_dot.png");
    dot->setColor(engine::Color3B(255, 170, 40));
    dot->setScale(1.2f);
    focus_ = RefPtr<Node>(dot.get());
    panel_->addChild(focus_);
    // The array ends with build, and refresh places the focus dot from this copy, so it has to be
    // filled first. refresh comes last because it touches every control made above.
    rowY_.assign(rowY, rowY + kRows);
    refresh();
  }

  // An unbound hook counts as no window; refresh then disables the window button and both scale
  // buttons.
  bool windowRow() const {
    const DesktopOptionHooks& h = GetDesktopOptionHooks();
    return h.canChangeWindow && h.canChangeWindow();
  }

  void press(int row) {
    M_PlayEffect("sound/effect/button");
    const DesktopOptionHooks& h = GetDesktopOptionHooks();
    // Enter comes here without passing through the button, so a disabled window row has to be
    // ruled out again.
    if (row == kWindow && windowRow() && h.setFullscreen && h.isFullscreen) {
      h.setFullscreen(!h.isFullscreen());
    } else if (row == kNotify) {
      if (M_Push_IsOn()) M_Push_Off();
      else M_Push_On();
      // Read back after the switch, so that what is saved is the state the push functions report.
      GameCommunityScene::_isNotification = M_Push_IsOn() ? 1 : 0;
      GameCommunityScene::saveOption();
    }
    refresh();
  }

  void changeScale(int steps) {
    const DesktopOptionHooks& h = GetDesktopOptionHooks();
    if (!h.uiScale || !h.setUiScale) return;
    M_PlayEffect("sound/effect/button");
    // Stops at the limits: with the default hooks a step up from 175 gives 200, and another stays
    // at 200.
    int next = std::clamp(h.uiScale() + steps * h.uiScaleStep, h.uiScaleMin, h.uiScaleMax);
    h.setUiScale(next);
    refresh();
  }

  void key(engine::KeyCode k) {
    using engine::KeyCode;
    if (k == KeyCode::Up || k == KeyCode::Down || k == KeyCode::Tab) {
      int d = k == KeyCode::Up ? -1 : 1;
      // Adding kRows keeps the remainder from going negative: Up from row 0 gives (0 - 1 + 5) % 5
      // = 4, the last row.
      row_ = (row_ + d + kRows) % kRows;
      refresh();
    } else if (k == KeyCode::Left || k == KeyCode::Right || k == KeyCode::Minus ||
               k == KeyCode::Plus) {
      int d = (k == KeyCode::Left || k == KeyCode::Minus) ? -1 : 1;
      if (row_ == kMusic) music_->stepBy(d);
      else if (row_ == kEffects) effects_->stepBy(d);
      else if (row_ == kScale) changeScale(d);
    } else if (k == KeyCode::Enter || k == KeyCode::Space) {
      // Only these two rows have a single button to press; the others answer to Left and Right.
      if (row_ == kWindow || row_ == kNotify) press(row_);
    }
  }

  // Has to run after each change of a setting or of row_, since nothing else updates the texts,
  // the enabled states and the focus marks.
  void refresh() {
    const DesktopOptionHooks& h = GetDesktopOptionHooks();
    percents_[0]->setString(std::to_string(percent(M_GetBGMVolume())) + " %");
    // Shows 0 while muted, although the level behind it is kept.
    percents_[1]->setString(std::to_string(M_IsMuteSound() ? 0 : percent(M_GetEffectLevel())) + " %");
    const bool canWindow = windowRow();
    const bool full = canWindow && h.isFullscreen && h.isFullscreen();
    SetTitle(window_.get(), GetLocalString(full ? "전체 화면" : "창 모드"));
    window_->setEnabled(canWindow);
    // Without the hook the row shows 100 percent.
    const int scale = h.uiScale ? h.uiScale() : 100;
    scale_->setString(std::to_string(scale) + " %");
    minus_->setEnabled(canWindow && scale > h.uiScaleMin);
    plus_->setEnabled(canWindow && scale < h.uiScaleMax);
    SetTitle(notify_.get(), GetLocalString(M_Push_IsOn() ? "ON" : "OFF"));
    music_->setFocused(row_ == kMusic);
    effects_->setFocused(row_ == kEffects);
    // The dot sits at x = 18, left of the row names that start at 40.
    focus_->setPosition(Vec2(kPanelW * 0.5f - 292, kPanelH * 0.5f + rowY_[row_]));
  }

  void update(float) override {
    // F11 or Alt+Enter may change the mode while the panel is open.
    const DesktopOptionHooks& h = GetDesktopOptionHooks();
    bool full = windowRow() && h.isFullscreen && h.isFullscreen();
    // Redraws only on a change and not on every frame. shownFull_ starts false, so a panel opened
    // in full screen refreshes once more on its first update.
    if (full != shownFull_) {
      shownFull_ = full;
      refresh();
    }
  }

  RefPtr<engine::LayerColor> dim_;
  // The raw pointers here and below are to nodes in the tree under dim_, which keeps them alive.
  Node* panel_ = nullptr;
  std::vector<engine::Label*> rowLabels_, percents_;
  std::vector<float> rowY_;
  RefPtr<engine::Slider> music_, effects_;
  RefPtr<engine::ControlButton> window_, minus_, plus_, notify_;
  RefPtr<engine::Label> scale_;
  RefPtr<Node> focus_;
  ModalInput input_;
  int row_ = kMusic;
  bool shownFull_ = false;
};

}  // namespace

// Created on the first call, so the launch can bind hooks at any time before the panel reads them.
DesktopOptionHooks& GetDesktopOptionHooks() {
  static DesktopOptionHooks hooks;
  return hooks;
}

float GetMusicLevel() { return s_musicLevel; }

// The document must be a JSON object. A missing or non-integer member leaves the current level; 35
// becomes 0.35 and 140 is cut to 1.
void ReadSoundLevels(const rapidjson::Document& doc) {
  auto read = [&doc](const char* key, float* out) {
    auto it = doc.FindMember(key);
    if (it != doc.MemberEnd() && it->value.IsInt())
      *out = std::clamp(it->value.GetInt(), 0, 100) / 100.0f;
  };
  float effects = M_GetEffectLevel();
  read("mlevel", &s_musicLevel);
  read("slevel", &effects);
  if (s_musicLevel <= 0.001f) s_musicLevel = 1.0f;  // "on" is never silent
  // A silent level is raised to full, as silence is kept by the mute and not by the level.
  M_SetEffectLevel(effects <= 0.001f ? 1.0f : effects);
}

// The document must be an object without these members yet, because AddMember does not replace an
// existing one but adds a second.
void WriteSoundLevels(rapidjson::Document& doc) {
  auto& a = doc.GetAllocator();
  doc.AddMember("mlevel", percent(s_musicLevel), a);
  doc.AddMember("slevel", percent(M_GetEffectLevel()), a);
}

void AddDesktopOptionsButton(Node* page) {
  if (!page || page->getChildByTag(kPanelTag + 1)) return;
  RefPtr<engine::ControlButton> b = MakeButton(GetLocalString("화면과 소리"), "orange", 230);
  b->setTag(kPanelTag + 1);
  // Under the language row of the page's left column.
  Vec2 world(scrCx - 480 + 500, scrCy - 320 + 210);
  b->setPosition(page->convertToNodeSpace(world));
  b->setCallback([page](Node*, int) {
    M_PlayEffect("sound/effect/button");
    // Climbs to the community scene, so that the panel belongs to it and not to the page; without
    // such an ancestor the page itself is the owner.
    Node* owner = page;
    while (owner && !dynamic_cast<GameCommunityScene*>(owner)) owner = owner->getParent();
    OpenDesktopOptionsPanel(owner ? owner : page);
  });
  page->addChild(b);
}

Node* OpenDesktopOptionsPanel(Node* owner) {
  if (!owner) return nullptr;
  // One panel per owner: a second call returns the one already open.
  if (Node* open = owner->getChildByTag(kPanelTag)) return open;
  RefPtr<DesktopOptionsPanel> p = DesktopOptionsPanel::create();
  // The panel lies in design space over the whole window, whatever the owner's position.
  p->setPosition(owner->convertToNodeSpace(Vec2()));
  owner->addChild(p, 1000);
  s_openPanel = p.get();
  // The owner's reference keeps the panel alive after the local one ends; the caller gets a plain
  // pointer, valid until the panel closes.
  return p.get();
}

Node* GetDesktopOptionsPanel() { return s_openPanel; }
