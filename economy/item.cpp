/*
 * Loads the item table once and turns items into gifts for the player. A random gift is drawn as
 * an item id and a count, then OpenGiftBox looks the item up, books the amount, saves and shows
 * the card. The table has to be loaded first, since an unknown id grants nothing.
 */
#include "economy/item.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "economy/currency.h"
#include "economy/gift_view.h"
#include "economy/model_hooks.h"
#include "economy/play_record.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "foundation/local_text.h"
#include "foundation/sound.h"

std::vector<_ITEMDATA> __itemsList;
bool __isLoadItemDB = false;

namespace {

GiftCardView g_view;

// N is deduced from the array, so a long text is cut to fit and still terminated.
template <size_t N>
void CopyCell(char (&dest)[N], const char* text) {
  std::snprintf(dest, N, "%s", text ? text : "");
}

int ClampInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

void SetGiftCardView(GiftCardView view) { g_view = std::move(view); }

bool LoadItemData() {
  if (__isLoadItemDB) return true;
  if (!M_LoadTableFile("db_items")) return false;
  __itemsList.clear();
  for (int line = 1; line < M_GetTableCol(); ++line) {
    if (!*M_GetTableStr(line, 0)) continue;
    _ITEMDATA item;
    item.id = M_GetTableInt(line, 0);
    CopyCell(item.name, M_GetTableStr(line, 1));
    item.text2 = M_GetTableStr(line, 2);
    CopyCell(item.type, M_GetTableStr(line, 3));
    for (int col = 4; col <= 9; ++col) item.values[col] = M_GetTableInt(line, col);
    item.text10 = M_GetTableStr(line, 10);
    item.text11 = M_GetTableStr(line, 11);
    __itemsList.push_back(std::move(item));
  }
  __isLoadItemDB = true;
  return true;
}

void InitItemData() {
  __itemsList.clear();
  __isLoadItemDB = false;
}

const _ITEMDATA* GetItemData(int id) {
  for (const auto& item : __itemsList) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

bool OpenGiftBox(engine::Node* scene, int itemId, int count, const char* caption, const char* reason) {
  if (!scene) return false;
  const _ITEMDATA* item = GetItemData(itemId);
  if (!item) return false;
  // values[6] is the amount per unit: a count of 5 with 100 per unit grants 500. The product is
  // 64-bit so that it clamps instead of overflowing.
  const int amount = ClampInt(static_cast<int64_t>(count) * item->values[6]);
  int icon = 0;
  if (!std::strcmp(item->type, "crystal")) {
    AddCristal(amount, reason);
    M_PlayEffect("sound/effect/buy");
    icon = 1;
  } else if (!std::strcmp(item->type, "gold")) {
    AddGold(amount, reason);
    M_PlayEffect("sound/effect/buy");
    icon = 10;
  } else if (!std::strcmp(item->type, "express")) {
    AddPassToken(amount, reason);
    M_PlayEffect("sound/effect/ShipBell");
    icon = 20;
  } else {
    return false;  // a type this game cannot grant: no card for nothing
  }
  // The grant is saved before the view is checked, so false without a view still means the player
  // has the gift; calling again would grant it twice.
  CallSave(true);
  if (!g_view) return false;
  GiftCard card;
  card.itemId = itemId;
  card.typeText = GetLocalString(item->type);
  card.amount = amount;
  card.icon = icon;
  card.caption = caption ? caption : "";
  g_view(scene, card);
  M_PlayEffect("sound/effect/TaDa");
  return true;
}

GiftDraw DrawRandGift(int level, int tradeLevel, int passTokens) {
  const int r = M_Rand(0, 100);
  // Upper bound of the count below level 35: trade level 3 gives 160, so at level 30 the count is
  // drawn from 100 to 160.
  const int top = ClampInt(static_cast<int64_t>(tradeLevel) * 20 + 100);
  int low = 10;
  if (level <= 11) {
    // With 10 or more tokens a low roll falls through to the count draw below.
    if (r <= 24 && passTokens < 10) return {20, 1};
  } else if (level <= 23) {
    low = 50;
  } else if (level <= 34) {
    low = 100;
  } else {
    low = 300;
  }
  if (r >= 95) return {200, 1};
  const int high = level >= 35 ? ClampInt(static_cast<int64_t>(tradeLevel) * 20) : top;
  // The cap matters at high trade levels: level 20 with trade level 100 has a bound of 2100, and a
  // draw of 2050 becomes 2000.
  return {201, std::min(M_Rand(low, high), 2000)};
}

bool OpenRandGiftBox(engine::Node* scene, int tradeLevel) {
  const GiftDraw gift = DrawRandGift(rm.level, tradeLevel, GetPassToken());
  return OpenGiftBox(scene, gift.itemId, gift.count, nullptr, "선물 상자");
}
