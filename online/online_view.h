#pragma once
// What the online services show, drawn by the screens: popups, toasts, the social login
// dialog, the invite code and the sponsor panel of a rewarded video. The screens bind these
// at start; while one is unbound the service goes on without showing anything (tests, and
// the offline game without screens).
#include <functional>
#include <string>

namespace engine {
class Node;
}

struct OnlineView {
  // A popup of the popup layer (type 0 = plain message; the store review uses 8888 and
  // answers M_Review_OK when confirmed). target: the screen that answers it, may be null.
  std::function<void(const std::string& title, const std::string& message, int type, engine::Node* target)>
      openPopup;
  // A short toast over the running screen.
  std::function<void(const std::string& text)> openToast;
  // The social login: ask the player for a display name, then call
  // FBManager::share()->loginWithName(name) (or nothing when cancelled).
  std::function<void(const std::string& suggestedName)> askDisplayName;
  // The player's invite code arrived (FBManager::doInvite); show it to be handed on.
  std::function<void(const std::string& code)> showInviteCode;
  // A rewarded video starts: show the sponsor panel of SponsorPanel (online/ads.h) over
  // everything until it reports closed.
  std::function<void()> showSponsorPanel;
};

OnlineView& GetOnlineView();
void ResetOnlineView();

// The calls the services make; each does nothing while its hook is unbound.
void OnlineOpenPopup(const std::string& title, const std::string& message, int type = 0,
                     engine::Node* target = nullptr);
void OnlineOpenToast(const std::string& text);
