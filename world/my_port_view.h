#pragma once
// The owned-port celebrations. The model decides when they show and what they carry; the
// bound view loads the layouts. Without a bound view nothing shows and nothing is consumed.
#include <functional>
#include <string>

#include "economy/celebration_view.h"

// "scenes/UIRankUp.ccbi" for a port, "scenes/UIRankUpWorld.ccbi" for the world ranking: three
// labels with the name (hidden for the world), the rank and the rank announced before; the
// pictures 1002 (secretary) and 1001 (another employee) when the layout has them.
struct RankUpCard {
  bool world = false;
  std::string name;  // localized port name, or GetLocalString("world")
  int rank = 0;
  int announced = 0;
  int secretaryModel = 0;
  int otherModel = 0;
  CelebrationShare share;
};

// "scenes/LayerLevelUp.ccbi" for a finished size upgrade: the port's big class icon, the
// player's level in the number label, the secretary pictures as in the rank-up popup.
struct SizeUpCard {
  int portId = 0;
  int size = 0;
  std::string classIcon;  // GetPortIconName(db, true)
  int level = 0;
  int secretaryModel = 0;
  int otherModel = 0;
  CelebrationShare share;
};

struct MyPortView {
  std::function<void(engine::Node* node, const RankUpCard&)> showRankUp;
  std::function<void(engine::Node* node, const SizeUpCard&)> showSizeUp;
};

void SetMyPortView(MyPortView view);
