#pragma once
// The humor table "db_humor" and the one humor object a map screen may show.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Node;
}

struct _HUMORMANAGER {
  int32_t id = 0;
  int32_t values[3] = {};  // columns 1..3 (port, gold, seconds in the shipped table)
  std::string picture;     // column 4
  std::string text;        // column 5
};

extern std::vector<_HUMORMANAGER> __humorList;

void LoadHumorData();
_HUMORMANAGER* GetHumorData(int id);
int GetHumorDataCount();
_HUMORMANAGER* GetHumorDataByIndex(int i);

// The humor object on the current screen: the screen that creates one hands it over here;
// the bound view answers whether a tap (in world space) hits the node's child 0 and removes
// the node.
struct HumorView {
  std::function<bool(engine::Node* humor, float x, float y)> hitTest;
  std::function<void(engine::Node* humor)> remove;
};
void SetHumorView(HumorView view);
void SetHumorNode(engine::Node* humor);
engine::Node* GetHumorNode();
// A tap on the humor object removes it and is taken (true).
bool TouchHumor(float x, float y);
void RemoveHumor();
void UpdateHumorSec(engine::Node* node);
