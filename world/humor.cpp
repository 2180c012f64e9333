/*
 * Reads the humor table into a vector and tracks one on-screen node. A tap goes through the bound
 * view's hit test and, on a hit, ends in RemoveHumor.
 */
#include "world/humor.h"

#include "foundation/data_file.h"

std::vector<_HUMORMANAGER> __humorList;

namespace {

HumorView g_view;
engine::Node* g_humor = nullptr;

}  // namespace

void LoadHumorData() {
  __humorList.clear();
  if (!M_LoadTableFile("db_humor")) return;
  // Row 0 is skipped, and M_GetTableCol bounds the row index here.
  for (int line = 1; line < M_GetTableCol(); ++line) {
    if (!*M_GetTableStr(line, 0)) continue;
    _HUMORMANAGER h;
    h.id = M_GetTableInt(line, 0);
    for (int k = 0; k < 3; ++k) h.values[k] = M_GetTableInt(line, 1 + k);
    h.picture = M_GetTableStr(line, 4);
    h.text = M_GetTableStr(line, 5);
    __humorList.push_back(std::move(h));
  }
}

// The pointer aims into the vector, so a reload invalidates it. With duplicate ids the first row
// wins.
_HUMORMANAGER* GetHumorData(int id) {
  for (auto& h : __humorList) {
    if (h.id == id) return &h;
  }
  return nullptr;
}

int GetHumorDataCount() { return static_cast<int>(__humorList.size()); }

_HUMORMANAGER* GetHumorDataByIndex(int i) {
  return i >= 0 && i < GetHumorDataCount() ? &__humorList[i] : nullptr;
}

void SetHumorView(HumorView view) { g_view = std::move(view); }

void SetHumorNode(engine::Node* humor) { g_humor = humor; }

engine::Node* GetHumorNode() { return g_humor; }

bool TouchHumor(float x, float y) {
  if (!g_humor || !g_view.hitTest || !g_view.hitTest(g_humor, x, y)) return false;
  RemoveHumor();
  return true;
}

void RemoveHumor() {
  if (!g_humor) return;
  engine::Node* humor = g_humor;
  // Cleared before the callback, so a nested call finds no node and cannot remove it twice.
  g_humor = nullptr;
  if (g_view.remove) g_view.remove(humor);
}

void UpdateHumorSec(engine::Node*) {}
