#pragma once
// Small pieces the fleet screens share: reaching layout nodes by tag path, filling labels and
// sprites, and opening the screens of other folders by name (with a toast while one is missing).
#include <string>

#include "engine/geometry.h"

struct _PORTDB;

namespace engine {
class Label;
class Node;
class ScrollView;
class Sprite;
}  // namespace engine

namespace ships {

engine::Node* At(engine::Node* root, const std::string& path);
engine::Label* LabelAt(engine::Node* root, const std::string& path);
engine::Sprite* SpriteAt(engine::Node* root, const std::string& path);
void Show(engine::Node* root, const std::string& path, bool visible);
// Sets the text of the label at path (an already localized or plain text).
void SetText(engine::Node* root, const std::string& path, const std::string& text);
void SetTextColor(engine::Node* root, const std::string& path, engine::Color3B color);
// The outlined look of names in list rows: black outline 2, black shadow offset (2, -2).
void OutlineLabel(engine::Label* label);
// Shows a sheet frame in the sprite; false (sprite unchanged) when the frame does not exist.
bool SetFrame(engine::Sprite* sprite, const std::string& frame);
// Of the children tagged 0..count-1 of node, only the one tagged `which` is visible.
void ShowOnly(engine::Node* node, int which, int count);
// printf into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The shop of the community screen: page 0 its default tab, 6 gold, 7 stars.
constexpr int kShopDefault = 0;
constexpr int kShopGold = 6;
constexpr int kShopStar = 7;
void OpenShop(int page);
// Pushes / replaces with a registered screen; shows a toast and stays when it is missing.
bool PushOrToast(const std::string& className, int arg);
bool ReplaceOrToast(const std::string& className, int arg);

// Registry names of the screens of other folders these screens open.
constexpr const char* kPortScreen = "GamePortScene";
constexpr const char* kSailScreen = "GameShipSailScene";
constexpr const char* kCommunityScreen = "GameCommunityScene";
constexpr const char* kEmployeeInfoScreen = "GameEmployeeInfoScene";    // arg: employee uniqID
constexpr const char* kEmployeeChooseScreen = "GameEmployeeChooseScene";  // arg: work * 1000000 + ship uid
constexpr const char* kRankScreen = "GameRankScene";

// The catalogue port of an id, or null when the catalogue has no such port (its slot is empty).
_PORTDB* CataloguePort(int id);

// The port screen of the current port, or the sailing screen when the current ship is at sea.
void ReplaceWithCurrentPortOrSea();

// Moves a list screen's title (0/2) and list down by the banner's height, empties the list and
// lets it reach 50 units above the bottom. The list's new view height; `height` without a list.
float FitListUnderBanner(engine::Node* screen, engine::ScrollView* list, float banner, float height);

}  // namespace ships
