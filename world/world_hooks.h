#pragma once
// What the world model asks of the goods orders and the fleet, which are built above it.
// The order generator and the fleet bind these when the game starts; unbound, a port has no
// orders and generating one does nothing.
#include <functional>

struct _MYPORT;

struct PortOrderRef {
  int orderId = 0;  // uniqId of the order
  bool free = false;  // no ship has taken it
};

struct WorldHooks {
  // AddMyPortGoodsOrderAll(p): fill the port up to its maximum.
  std::function<void(_MYPORT* port)> addMyPortGoodsOrderAll;
  // AddMyPortGoodsOrderRand(p, to): one order (to its destination when to > 0); 1 when full.
  std::function<int(_MYPORT* port, int to)> addMyPortGoodsOrderRand;
  // RemoveGoodsOrder(port, orderId).
  std::function<void(int port, int orderId)> removeGoodsOrder;
  // Number of the port's orders and its i-th order (false when there is none).
  std::function<int(int port)> portOrderCount;
  std::function<bool(int port, int index, PortOrderRef* order)> portOrderAt;
  // Removes the port's orders and the orders bound for it (a sold port).
  std::function<void(int port)> removePortOrders;
  // The port of the fleet's next ship (the current port after a sale); 0 without ships.
  std::function<int()> nextShipPort;
  // Range in miles of a ship type (GetPortDataByShipDist).
  std::function<float(int shipType)> shipTypeRangeMile;
};

// Each unit binds its own members: GetWorldHooks().removeGoodsOrder = ...
WorldHooks& GetWorldHooks();
// Drops every binding (tests).
void ResetWorldHooks();
