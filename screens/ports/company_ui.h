#pragma once
// Small pieces the company screens (ports, finance, staff) share: filling labels and pictures
// by tag path, the shop and rewarded-video entry points, and the resource bar.
#include <functional>
#include <string>

#include "engine/event.h"
#include "engine/geometry.h"
#include "engine/ref.h"

class GameScene;

namespace engine {
class Node;
class ScrollView;
class Label;
class Sprite;
}  // namespace engine

// Pages of the shop: "GameCommunityScene" opened with one of these as its argument (its
// tabs take the small numbers).
constexpr int kShopPageGold = 101;
constexpr int kShopPageStar = 102;

// What the company screens ask of units that are not part of every build: the rewarded
// video of the ad service. Unbound, no video can be shown.
struct CompanyHooks {
  // Starts a rewarded video; false when none can be shown now.
  std::function<bool()> showRewardedVideo;
};
CompanyHooks& GetCompanyHooks();
void ResetCompanyHooks();

// The shop on its gold or star page over the running screen; a toast when the shop is not
// part of this build.
void OpenShopPage(int page);

// Sets the text of the label at path under root; false when there is none.
bool SetLabelAt(engine::Node* root, const std::string& path, const std::string& text);
// The same with a colour.
bool SetLabelAt(engine::Node* root, const std::string& path, const std::string& text,
                engine::Color3B color);
// A name label as the port screens draw it: black outline 2 and shadow (2, -2).
void StyleNameLabel(engine::Label* label);
// Shows a cached sprite frame on the sprite at path; false (sprite unchanged) when either
// is missing.
bool SetFrameAt(engine::Node* root, const std::string& path, const std::string& frame);
// Shows an image file on the sprite at path; false when either is missing.
bool SetPictureAt(engine::Node* root, const std::string& path, const std::string& file);
bool IsFrameCached(const std::string& frame);
void SetVisibleAt(engine::Node* root, const std::string& path, bool visible);

// Fills the resource bar node (gold 0/0/100, stars 0/1/101, level 0/2/102) with the real
// values and hands it to the model's easing view.
void ShowResourceBar(engine::Node* bar, bool atOnce);

// Sheets the company screens draw from.
void AddCompanySheets();

// A scroll view keeps the touches inside it for itself; a screen that picks rows hears them too
// through this listener, which never takes them from the view. Remove it when the screen exits.
engine::RefPtr<engine::EventListenerTouchOneByOne> ListenToRows(GameScene* screen,
                                                                engine::ScrollView* view);
void StopListeningToRows(engine::RefPtr<engine::EventListenerTouchOneByOne>& listener);
