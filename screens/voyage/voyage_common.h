#pragma once
// Small pieces the three voyage screens share: port names, label updates by tag path, the
// sheets they draw from, and the way they open screens that may not be in this build yet.
#include <string>

namespace engine {
class Node;
}

// The localized name of a catalogue port; empty for an unknown id.
std::string VoyagePortName(int portId);
// Sets the text of the label at the tag path under root, when there is one.
void SetVoyageLabel(engine::Node* root, const char* path, const std::string& text);
// Shows or hides the node at the tag path under root, when there is one.
void SetVoyageVisible(engine::Node* root, const char* path, bool visible);
// Adds the sprite sheets the voyage screens use (adding twice is harmless).
void AddVoyageSheets();
// A toast with the localized text; also remembered for tests and scripted checks.
void VoyageToast(const char* key);
const std::string& LastVoyageToast();
void ClearLastVoyageToast();
// Pages of the shop (the community screen), as the other screens open it.
constexpr int kShopPageGold = 101;
constexpr int kShopPageStar = 102;
constexpr int kShopPageToken = 103;
// Opens the shop on a page over the running screen; a toast when it is not in this build.
void OpenVoyageShop(int page);
// Pushes a screen over the running one; a toast says so when it is not in this build.
void PushVoyageScreen(const char* className, int arg = 0);
