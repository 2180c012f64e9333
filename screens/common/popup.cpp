/*
 * Queues popup requests in one process-wide list and puts the front one on screen. The opening
 * calls fill a cleared record and end in PushPopupRequest, which stamps a serial and appends it.
 * UpdatePopup builds a PopupScene from the front request and leaves that request in the list while
 * it is shown; the popup removes it by serial on closing, which lets the next one through. The
 * pause flag and the hold count each stop UpdatePopup on their own.
 */
#include "screens/common/popup.h"

#include <algorithm>
#include <cstring>

#include "foundation/helpers.h"
#include "screens/common/game_scene.h"
#include "screens/common/popup_scene.h"

std::list<_POPUP> __popUpList;
bool __isPausePopup = false;

namespace {

// Starts at 1 because serial 0 marks a request that was not queued, which RemovePopupBySerial
// ignores.
uint64_t g_nextSerial = 1;
int g_holds = 0;

}  // namespace

void CopyPopupText(char* field, size_t size, const char* text) {
  if (!field || size == 0) return;
  if (!text) text = "";
  size_t n = std::strlen(text);
  // A 256-byte field holds 255 bytes and the terminator. If a three-byte character starts at byte
  // 254 of a longer text, n steps back from 255 to 254 and the whole character is left out.
  if (n >= size) {
    n = size - 1;
    // Back off continuation bytes so the cut falls before a whole character.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(field, text, n);
  field[n] = '\0';
}

_POPUP MakePopupRequest() {
  _POPUP p;
  // Cleared field by field: target is a RefPtr with its own constructor, so a memset over the
  // whole record would overwrite a live object.
  std::memset(p.title, 0, sizeof p.title);
  std::memset(p.message, 0, sizeof p.message);
  std::memset(p.subtitle, 0, sizeof p.subtitle);
  std::memset(&p.share, 0, sizeof p.share);
  std::memset(p.picture, 0, sizeof p.picture);
  p.type = 0;
  p.isShare = false;
  p.icon = 0;
  p.key = 0;
  p.model = 0;
  p.expiry = 0;
  p.costType = 0;
  p.cost = 0;
  p.serial = 0;
  return p;
}

void PushPopupRequest(_POPUP request) {
  // Replaces whatever serial the caller left in the record, so two queued requests do not share
  // one.
  request.serial = g_nextSerial++;
  __popUpList.push_back(std::move(request));
}

void OpenPopup(const char* title, const char* message, engine::Node* target, int type, int icon) {
  OpenPopup(0, title, message, target, type, icon);
}

void OpenPopup(int model, const char* title, const char* message, engine::Node* target, int type,
               int icon) {
  _POPUP p = MakePopupRequest();
  CopyPopupText(p.title, title);
  CopyPopupText(p.message, message);
  p.target = target;
  p.type = type;
  p.icon = icon;
  p.model = model;
  PushPopupRequest(std::move(p));
}

void OpenPopupCost(const char* title, const char* message, engine::Node* target, int type,
                   int costType, int cost) {
  _POPUP p = MakePopupRequest();
  CopyPopupText(p.title, title);
  CopyPopupText(p.message, message);
  p.target = target;
  p.type = type;
  // -1 selects the plain panel in PopupScene::setRequest; the 0 from MakePopupRequest would show
  // the framed one with icon 0.
  p.icon = -1;
  p.costType = costType;
  p.cost = cost;
  PushPopupRequest(std::move(p));
}

void OpenPopupLimitSec(const char* title, const char* message, int expiry) {
  _POPUP p = MakePopupRequest();
  CopyPopupText(p.title, title);
  CopyPopupText(p.message, message);
  p.icon = -1;
  p.expiry = expiry;
  PushPopupRequest(std::move(p));
}

void OpenPopupSubtitle(const char* title, const char* message, const char* subtitle) {
  _POPUP p = MakePopupRequest();
  CopyPopupText(p.title, title);
  CopyPopupText(p.message, message);
  CopyPopupText(p.subtitle, subtitle);
  p.icon = -1;
  PushPopupRequest(std::move(p));
}

void OpenSharePopup(const char* title, const char* message, const _POPUPSHARE& share,
                    engine::Node* target) {
  _POPUP p = MakePopupRequest();
  CopyPopupText(p.title, title);
  CopyPopupText(p.message, message);
  // The share record comes from the caller: keep every text terminated inside its field.
  CopyPopupText(p.share.title, std::string(share.title, strnlen(share.title, sizeof share.title)).c_str());
  CopyPopupText(p.share.message,
                std::string(share.message, strnlen(share.message, sizeof share.message)).c_str());
  CopyPopupText(p.share.picture,
                std::string(share.picture, strnlen(share.picture, sizeof share.picture)).c_str());
  CopyPopupText(p.share.link, std::string(share.link, strnlen(share.link, sizeof share.link)).c_str());
  p.share.rewardGold = share.rewardGold;
  p.share.rewardStars = share.rewardStars;
  p.isShare = true;
  p.icon = -1;
  p.target = target;
  PushPopupRequest(std::move(p));
}

bool IsPopup() { return !__popUpList.empty(); }

void InitPopup() { __popUpList.clear(); }

void RemovePopup() {
  if (!__popUpList.empty()) __popUpList.pop_front();
}

void RemovePopupBySerial(uint64_t serial) {
  if (serial == 0) return;
  __popUpList.remove_if([serial](const _POPUP& p) { return p.serial == serial; });
}

void PausePopup() { __isPausePopup = true; }
void ResumePopup() { __isPausePopup = false; }
bool IsPausePopup() { return __isPausePopup; }
void HoldPopups() { ++g_holds; }
void ReleasePopups() {
  // A release without a hold is ignored, so the count stays at 0 or above and the next hold still
  // works.
  if (g_holds > 0) --g_holds;
}
bool IsPopupHeld() { return g_holds > 0; }

void RemovePopupScene(engine::Node* node) {
  if (!node) return;
  for (_POPUP& p : __popUpList)
    if (p.target.get() == node) p.target = nullptr;
}

void DropExpiredPopups(int32_t now) {
  PopupScene* shown = PopupScene::sharedScene();
  // Without a popup this is 0, which matches no queued request, as their serials start at 1. An
  // expiry of 100 is dropped once now reaches 100, not a second later.
  const uint64_t onScreen = shown ? shown->request().serial : 0;
  __popUpList.remove_if([now, onScreen](const _POPUP& p) {
    return p.serial != onScreen && p.title[0] != '\0' && p.expiry > 0 && p.expiry <= now;
  });
}

void UpdatePopup(engine::Node* scene) {
  if (__isPausePopup || g_holds > 0) return;
  if (!PopupScene::sharedScene() && !__popUpList.empty()) {
    _POPUP& first = __popUpList.front();
    // A target that has left the screen cannot show it; the screen on view takes it over.
    if (first.target && !first.target->isRunning()) first.target = nullptr;
    engine::Node* parent = first.target.get();
    if (!parent) parent = GameScene::sharedScene();
    if (!parent) parent = scene;
    // If no candidate parent is running, the request stays at the front and is tried again on the
    // next call.
    if (parent && parent->isRunning()) {
      engine::RefPtr<PopupScene> popup = PopupScene::fromRequest(first);
      if (popup) {
        int z = 99;
        // A panel laid over the screen (the shop, the talk board) lies beside it in its scene;
        // a popup of the screen must show in front of that panel, not under it.
        if (engine::Node* screenScene = parent->getParent(); !first.target && parent == GameScene::sharedScene() && screenScene) {
          // -1 stands for no visible sibling. A panel at z 100, as OpenOverScreen adds it, gives
          // above = 100, so the popup goes into the scene at 101; with siblings at 98 or lower it
          // stays in the screen at 99.
          int above = -1;
          for (const auto& sibling : screenScene->getChildren())
            if (sibling.get() != parent && sibling->isVisible()) above = std::max(above, sibling->getLocalZOrder());
          if (above >= z) {
            parent = screenScene;
            z = above + 1;
          }
        }
        parent->addChild(popup, z);
      } else {
        // Without its layout the request can never be shown; keep the queue moving.
        __popUpList.pop_front();
      }
    }
  }
  DropExpiredPopups(M_GetCurrentTimeSec());
}

// Both tests are needed: a popup built by hand can be on screen with no request in the list.
bool IsPopupQueueIdle() { return __popUpList.empty() && !PopupScene::sharedScene(); }
