#pragma once
// The popup queue: requests for popups copied into a first-in first-out list and shown one at
// a time over the running screen, so that game logic anywhere can ask for a popup without
// caring what is on screen. A question (type not 0) reports its answer to the screen that
// asked through doPopupOK / doPopupNO.
#include <cstddef>
#include <cstdint>
#include <list>

#include "engine/node.h"
#include "engine/ref.h"

struct _POPUPSHARE {
  char title[1024];
  char message[1024];
  char picture[1024];  // picture address
  char link[1024];     // link address
  int32_t rewardGold;
  int32_t rewardStars;
};

struct _POPUP {
  char title[256];      // a localization key
  char message[1024];   // a localization key or a formatted text
  char subtitle[1024];  // optional third line
  _POPUPSHARE share;
  int32_t type;         // 0: a notice with one close button; else a question of this type
  bool isShare;
  int32_t icon;         // 0..4 framed message icon; -1 none
  engine::RefPtr<engine::Node> target;  // receives the answer; null: the current screen
  int32_t key;          // live notices: removal key
  int32_t model;        // secretary look; 0: the current secretary
  char picture[1024];   // live notices: sprite frame to show
  int32_t expiry;       // seconds since the epoch after which it is dropped unshown; 0 never
  int32_t costType;     // 0 gold, 1 stars, 2 the third price icon
  int32_t cost;         // 0: no price panel
  uint64_t serial;      // which request a shown popup answers for
};

// Copies text into a fixed field, cut at a character boundary so UTF-8 stays whole.
void CopyPopupText(char* field, size_t size, const char* text);
template <size_t N>
void CopyPopupText(char (&field)[N], const char* text) {
  CopyPopupText(field, N, text);
}

// A zeroed request (icon 0, as every opening call then sets it).
_POPUP MakePopupRequest();

extern std::list<_POPUP> __popUpList;
extern bool __isPausePopup;

void OpenPopup(const char* title, const char* message, engine::Node* target, int type, int icon);
void OpenPopup(int model, const char* title, const char* message, engine::Node* target, int type,
               int icon);
void OpenPopupCost(const char* title, const char* message, engine::Node* target, int type,
                   int costType, int cost);
// expiry: seconds since the epoch.
void OpenPopupLimitSec(const char* title, const char* message, int expiry);
void OpenPopupSubtitle(const char* title, const char* message, const char* subtitle);
void OpenSharePopup(const char* title, const char* message, const _POPUPSHARE& share,
                    engine::Node* target);
// Appends a request as it stands (the opening calls end here).
void PushPopupRequest(_POPUP request);

bool IsPopup();
void InitPopup();
// Removes the first request.
void RemovePopup();
// Removes the request with this serial, wherever it stands.
void RemovePopupBySerial(uint64_t serial);
void PausePopup();
void ResumePopup();
bool IsPausePopup();
// Holds queued popups back while something on screen must not be covered (a result panel);
// holds nest and are apart from the pause, so ending one never lets the other's popups through.
void HoldPopups();
void ReleasePopups();
bool IsPopupHeld();
// Requests aimed at node lose their target (node is leaving); they show on the next screen.
void RemovePopupScene(engine::Node* node);
// Drops the queued requests with a title whose expiry has passed; the request of the popup on
// screen stays (the popup ends itself when its time is up).
void DropExpiredPopups(int32_t now);

// Every frame from the screens: shows the first request when no popup is on screen, then drops
// expired requests. scene is the screen calling.
void UpdatePopup(engine::Node* scene);
// No request waits and no popup is on screen (the celebrations wait for this).
bool IsPopupQueueIdle();
