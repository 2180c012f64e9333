/*
 * Builds the account buttons of the options page and the transfer button of the title, then keeps
 * them in step with the connection. The Add functions create tagged children, and the Update
 * functions find them again by tag, so no pointers are kept here between frames. A press on the
 * move button sends a request; its answer lands in QuorNetwork, where the options update picks it
 * up, writes it to the label and opens a popup. The Add call has to come first, since an update
 * without the tagged nodes does nothing.
 */
#include "screens/online/account_options.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "engine/control_button.h"
#include "engine/label.h"
#include "engine/layout_reader.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"
#include "online/quor_network.h"
#include "online/social.h"
#include "screens/common/online_hooks.h"
#include "screens/common/popup.h"
#include "screens/online/transfer_dialog.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;

namespace {

// Tags of what this unit adds, well clear of the layout's own.
constexpr int kNameButtonTag = 930;
constexpr int kMoveButtonTag = 931;
// Used under two parents, the options layer and the title node, so the lookups do not meet.
constexpr int kHaveCodeButtonTag = 932;
constexpr int kCodeLabelTag = 933;

QuorNetwork* Net() { return QuorNetwork::share(); }

// Returns null when the control cannot be created, and callers then skip that button. The frame
// name must end in a four-character extension, because the pressed picture's name is cut from it:
// "ui_btn_teal.png" gives "ui_btn_teal_pressed.png".
RefPtr<engine::ControlButton> MakeButton(const char* titleKey, const char* callbackName, const char* frame,
                                         engine::Size size, float fontSize,
                                         std::function<void()> onPress) {
  RefPtr<engine::ControlButton> b = engine::ControlButton::create();
  if (!b) return nullptr;
  const std::string pressed = std::string(frame).substr(0, std::string(frame).size() - 4) + "_pressed.png";
  b->setBackgroundPictureForState(frame, engine::ControlState::Normal, engine::Rect(16, 16, 16, 16));
  b->setBackgroundPictureForState(pressed, engine::ControlState::Highlighted, engine::Rect(16, 16, 16, 16));
  b->setTitleFontSize(fontSize);
  b->setTitleForState(GetLocalString(titleKey), engine::ControlState::Normal);
  b->setPreferredSize(size);
  b->setCallbackName(callbackName);
  b->setCallback([onPress = std::move(onPress)](Node*, int) {
    M_PlayEffect("sound/effect/button");
    onPress();
  });
  return b;
}

// The node the page's own buttons lie in (the terms button's parent), so the new ones line
// up with them.
Node* ButtonLayer(Node* page) {
  // Searches depth first and returns the parent of the terms button, not the button itself. Null
  // means the page is null or has no such button, and the callers then leave the page alone.
  if (!page) return nullptr;
  for (const auto& child : page->getChildren()) {
    auto* b = dynamic_cast<engine::ControlButton*>(child.get());
    if (b && b->getCallbackName() == "press_OptionTerm") return page;
    if (Node* found = ButtonLayer(child.get())) return found;
  }
  return nullptr;
}

// Checks the connection again at the press, since it can drop after the last update left the
// button visible.
void ChangeName() {
  if (!online::IsServerReady() || !online::IsLogin()) {
    OpenPopup("", GetLocalString("서버에 연결되어 있지 않습니다."), nullptr, 0, -1);
    return;
  }
  FBManager::share()->login();  // the name dialog, with the current name to change
}

void MoveAway() {
  if (!online::IsServerReady() || !online::IsLogin()) {
    OpenPopup("", GetLocalString("서버에 연결되어 있지 않습니다."), nullptr, 0, -1);
    return;
  }
  // The code is not available here yet: UpdateAccountOptionButtons notices it in transferCode on a
  // later frame.
  Net()->requestTransferCode();
}

}  // namespace

void AddAccountOptionButtons(Node* page) {
  Node* layer = ButtonLayer(page);
  // The move button stands for the whole set: if it is present, nothing is added, so a repeated
  // call makes no duplicates.
  if (!layer || layer->getChildByTag(kMoveButtonTag)) return;
  // In the right column under the help button, and in the left one at the bottom.
  if (RefPtr<engine::ControlButton> b =
          MakeButton("이름 바꾸기", "press_OptionName", "ui_btn_teal.png", engine::Size(200, 34), 15, ChangeName)) {
    b->setPosition(Vec2(520, 160));
    layer->addChild(b, 5, kNameButtonTag);
  }
  if (RefPtr<engine::ControlButton> b = MakeButton("다른 컴퓨터로 옮기기", "press_OptionMove", "ui_btn_navy.png",
                                                   engine::Size(216, 44), 15, MoveAway)) {
    b->setPosition(Vec2(532, 210));
    layer->addChild(b, 5, kMoveButtonTag);
  }
  if (RefPtr<engine::ControlButton> b = MakeButton("이전 코드가 있습니다", "press_OptionHaveCode", "ui_btn_navy.png",
                                                   engine::Size(240, 44), 15, [] { OpenTransferDialog(); })) {
    b->setPosition(Vec2(160, 110));
    layer->addChild(b, 5, kHaveCodeButtonTag);
  }
  // Starts empty and hidden. The update compares against this text, so the empty start is what
  // makes a first code count as a change.
  RefPtr<engine::Label> code = engine::Label::create("", "", 15, engine::Size(), engine::TextHAlignment::Center);
  if (code) {
    code->setPosition(Vec2(160, 62));
    code->setTextColor(engine::Color4B(40, 40, 60, 255));
    code->setVisible(false);
    layer->addChild(code, 5, kCodeLabelTag);
  }
}

void UpdateAccountOptionButtons(Node* page) {
  Node* layer = ButtonLayer(page);
  if (!layer) return;
  const bool online = online::IsServerReady() && online::IsLogin();
  for (int tag : {kNameButtonTag, kMoveButtonTag})
    if (Node* b = layer->getChildByTag(tag)) b->setVisible(online);
  // Taking over an account needs the server but no login, unlike the two buttons above.
  if (Node* b = layer->getChildByTag(kHaveCodeButtonTag)) b->setVisible(online::IsServerReady());
  auto* code = dynamic_cast<engine::Label*>(layer->getChildByTag(kCodeLabelTag));
  if (!code) return;
  QuorNetwork* net = Net();
  // An expired code, a lost connection or a logout all turn shown off, which empties and hides the
  // label below.
  const bool shown = online && !net->transferCode.empty() && M_GetCurrentTimeSec() < net->transferCodeExpires;
  const std::string text = shown ? TransferCodeText(net->getUniqID(), net->transferCode) : std::string();
  // This runs every frame, so the popup must open on a change of text alone. Without this return
  // it would be queued again each frame while the code is valid.
  if (code->getString() == text) return;
  code->setString(text);
  code->setVisible(shown);
  if (!shown) return;
  // Rounds to the nearest hour, but not below 1: 5400 seconds left give 7200 / 3600 = 2, while 600
  // give 2400 / 3600 = 0, raised to 1.
  const int hours = std::max(1, (net->transferCodeExpires - M_GetCurrentTimeSec() + 1800) / 3600);
  char message[512];
  // The translated text is the format, so it must keep %s before %d. A result too long for the
  // buffer is cut off.
  std::snprintf(message, sizeof message,
                GetLocalString("다른 컴퓨터에서 \"이전 코드가 있습니다\"를 누르고 입력하세요:\n%s\n%d시간 동안 한 번만 쓸 수 있습니다."),
                text.c_str(), hours);
  OpenPopup(GetLocalString("다른 컴퓨터로 옮기기"), message, nullptr, 0, -1);
}

void AddTitleTransferButton(Node* title) {
  if (!title || title->getChildByTag(kHaveCodeButtonTag)) return;
  RefPtr<engine::ControlButton> b = MakeButton("이전 코드가 있습니다", "press_TitleHaveCode", "ui_btn_navy.png",
                                               engine::Size(240, 44), 15, [] { OpenTransferDialog(); });
  if (!b) return;
  b->setPosition(Vec2(140, 40));
  // Hidden until UpdateTitleTransferButton finds the title waiting and the server ready.
  b->setVisible(false);
  title->addChild(b, 50, kHaveCodeButtonTag);
}

void UpdateTitleTransferButton(Node* title, bool waiting) {
  if (Node* b = title ? title->getChildByTag(kHaveCodeButtonTag) : nullptr)
    b->setVisible(waiting && online::IsServerReady());
}

bool TitleTransferButtonHit(Node* title, const engine::Touch* touch) {
  auto* b = title ? dynamic_cast<engine::ControlButton*>(title->getChildByTag(kHaveCodeButtonTag)) : nullptr;
  // Visibility is tested too, so a hidden button does not swallow a tap meant to start the game.
  return b && b->isVisibleInTree() && touch && b->isTouchInside(touch);
}
