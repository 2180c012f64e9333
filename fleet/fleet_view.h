#pragma once
// What the fleet model shows and whom it tells, bound by the screens and the online layer.
// The model decides what happens and with which texts (already localized); the bound
// functions draw. Unbound, nothing is shown and the rules still apply.
#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Node;
}

struct _SHIPDATA;
struct _COSTUME;

// The ship node of a layout, worked out by SetMyShipNode.
struct ShipNodeInfo {
  int uid = 0;
  std::string image;      // "textures/ships/..." (empty when the file is missing)
  // Above 0: the node is scaled by imageWidth / the picture's width x scale, and child 20
  // by 0.5 divided by that factor. 0 leaves both alone.
  float scale = 0;
  int imageWidth = 0;
  bool damage10 = false;  // damage marks, children 10, 11 and 12
  bool damage11 = false;
  bool damage12 = false;
  bool withInfo = false;  // child 20 with the bar, the percent text, the name and the face
  float barScale = 0;     // damage / durability
  std::string percent;    // "%.1f%%" of what is left
  std::string name;
  int sizeLevel = 0;      // colour of the name
  std::string face;       // "face_style_%d.png", or "face_slot2.png" without a captain
};

struct FleetView {
  // clPopupManager::popup(face, message, image, uid): a ship's arrival.
  std::function<void(int face, const std::string& message, const std::string& image, int uid)> arrivalPopup;
  // A popup with a title, a text and the costume face of an employee (0 = none).
  std::function<void(const std::string& title, const std::string& text, int face)> popup;
  // A popup that closes itself at endTime (clock seconds).
  std::function<void(const std::string& title, const std::string& text, int32_t endTime)> timedPopup;
  // The new-ship notice chain: ship info in shop mode, the new-costume screen, the hire offer.
  std::function<void(const _SHIPDATA& model)> openShipShop;
  std::function<void(const _COSTUME& costume)> openNewCostume;
  std::function<void()> openHireOffer;
  // Fills a ship node.
  std::function<void(engine::Node* node, const ShipNodeInfo& info)> setShipNode;
  // The world ranking score after an arrival: setScore("World", income, level, user name).
  std::function<void(int64_t totalIncome, int level)> postWorldScore;
};

void SetFleetView(FleetView view);
const FleetView& GetFleetView();
