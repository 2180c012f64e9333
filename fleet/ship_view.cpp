/*
 * Turns a ship's stored record into one ShipNodeInfo and passes it to the bound view in a single
 * call. Damage is first reduced to a ratio from 0 to 1, which feeds both the damage flags and the
 * info bar.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "fleet/fleet_view.h"
#include "fleet/ship.h"
#include "foundation/data_file.h"
#include "staff/employee.h"

// The model works out what the node shows; the bound view sets the sprites and labels.
void SetMyShipNode(int uid, engine::Node* node, float scale, bool withInfo) {
  const _SHIPDATA* ship = GetMyShip(uid);
  const auto& view = GetFleetView().setShipNode;
  if (!ship || !view) return;
  ShipNodeInfo info;
  info.uid = uid;
  const std::string image = std::string("textures/ships/") + ship->image;
  if (M_IsResData(image.c_str())) info.image = image;
  if (scale > 0.0f) {
    info.scale = scale;
    info.imageWidth = ship->imageWidth;
  }
  const float durability = ship->durability;
  // The inner max keeps the upper bound at 0 or above, since std::clamp needs low <= high.
  const float damage = std::clamp(ship->damage, 0.0f, std::max(durability, 0.0f));
  const float ratio = durability > 0.0f ? damage / durability : 0.0f;
  if (ship->damage > 0.0f) {
    // The flags add up: damage 72 of durability 90 gives 0.8, which sets damage10 and damage11 but
    // not damage12, and the label below reads 20.0%.
    info.damage10 = ratio >= 0.5f;
    info.damage11 = ratio >= 0.7f;
    info.damage12 = ratio >= 0.9f;
  }
  info.withInfo = withInfo;
  if (withInfo) {
    info.barScale = ratio;
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.1f%%", 100.0f - ratio * 100.0f);
    info.percent = percent;
    info.name = ship->name;
    info.sizeLevel = ship->sizeLevel;
    const _EMPLOYEE* captain = clEmployeeManager::share()->getByWork(kWorkCaptain, uid);
    if (captain) {
      char face[32];
      std::snprintf(face, sizeof face, "face_style_%d.png", captain->modelType);
      info.face = face;
    } else {
      info.face = "face_slot2.png";
    }
  }
  view(node, info);
}
