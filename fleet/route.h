#pragma once
// The price of a planned voyage, as the route selection screen shows it and the departure
// stores it: gold and stars over every port of call after distance costs and crew bonuses.
#include <cstdint>
#include <vector>

struct RoutePrice {
  int gold = 0;
  int star = 0;
  float miles = 0;
  int lastDistanceCost = 0;  // negative when the last port of call has no cargo
};

// Works the route out for the ship from startPort (the ports of call in order, the last one
// final); the loaded records keep the profits it worked out.
RoutePrice PriceMyShipRoute(int shipUid, int startPort, const std::vector<int32_t>& route);

// Prices the route, charges the distance cost of an empty last leg ("Sail Distance Cost")
// and departs. False, with nothing charged, when the voyage cannot be created.
bool SailMyShipRoute(int shipUid, int startPort, const std::vector<int32_t>& route, RoutePrice* price = nullptr);
