#pragma once
// The one node class behind every list row, upgrade card and result panel. A row's buttons
// cannot reach the screen's own callbacks, so they land here: some act at once (select a ship,
// load an order, buy a model for stars), the others are handed to the screen that owns the
// row. A button's row is found by walking up from the button and reading that node's tag.
//
// Screens that load such layouts register the loader under "UIListNode" (UIListNodeLoader).
// Screens outside this folder that want the forwarded callbacks (the port screen's result
// panel, the port info cards) bind them with SetUIListNodeHandler while they are on screen.
#include <functional>
#include <string>

#include "engine/layout_reader.h"
#include "engine/node.h"

class UIListNode : public engine::Node, public engine::LayoutOwner {
 public:
  static engine::RefPtr<UIListNode> create();
  bool init() override;
  void onExit() override;

  // The tag of the sender's ancestor `levels` steps up (1 = parent); 0 when there is none.
  static int AncestorTag(engine::Node* sender, int levels);

  void press_SelectShip(engine::Node* sender, int event);
  void press_SelectShipInfo(engine::Node* sender, int event);
  void press_SelectLoad(engine::Node* sender, int event);
  void press_LoadOver(engine::Node* sender, int event);
  void press_Shop(engine::Node* sender, int event);
  void press_BuyShip(engine::Node* sender, int event);
  void press_Add_ShipSlot(engine::Node* sender, int event);
  void press_ResultOK(engine::Node* sender, int event);
  void press_ResultRank(engine::Node* sender, int event);

 protected:
  UIListNode() = default;

 private:
  // Hands a callback to the ship info screen (upgrade cards).
  void forwardToShipInfo(const std::string& name, engine::Node* sender, int event);
  // Hands a callback to the handler another screen bound for it; false when none is bound.
  bool forwardToHandler(const std::string& name, engine::Node* sender, int event);
};

class UIListNodeLoader {
 public:
  static engine::RefPtr<engine::LayoutNodeLoader> loader();
};

// Handlers for the callbacks UIListNode forwards to screens of other folders: "press_ResultOK",
// "press_ResultShare", "press_ResultAD" (port screen), "press_PortManager", "press_PortSell",
// "press_PortAD", "press_StartUpgradePortSize", "press_StartUpgradePortSizeOK",
// "press_FinishUpgradePortSize", "press_FinishUpgradePortSizeOK", "press_StartUpgradePort",
// "press_StartUpgradePortOK" (port info screen). An empty function removes the handler.
using UIListNodeHandler = std::function<void(engine::Node* sender, int event)>;
void SetUIListNodeHandler(const std::string& callback, UIListNodeHandler handler);
void ClearUIListNodeHandlers();
