#pragma once
// Items of "db_items" and the gift boxes that turn an item into gold, stars or pass tokens.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Node;
}

struct _ITEMDATA {
  int32_t id = 0;
  char name[128] = {};
  std::string text2;
  char type[128] = {};      // "crystal", "gold" or "express"; also the card caption's key
  int32_t values[10] = {};  // columns 4..9 at their column index: 6 = amount per unit,
                            // 8 = star price in the shop's exchange
  std::string text10;
  std::string text11;
};

extern std::vector<_ITEMDATA> __itemsList;
extern bool __isLoadItemDB;

// Loads "db_items" once per process; false when the table is missing (a later call retries).
bool LoadItemData();
// Forgets the table so that the next LoadItemData reads it again (tests).
void InitItemData();
const _ITEMDATA* GetItemData(int id);

// Grants count units of the item, saves and shows the gift card on scene. False (and nothing
// granted) without a scene or for an item the table does not hold or cannot grant; otherwise
// true when a card was shown.
bool OpenGiftBox(engine::Node* scene, int itemId, int count, const char* caption, const char* reason);
// A random gift for a port's trade level, drawn from the player's level.
bool OpenRandGiftBox(engine::Node* scene, int tradeLevel);

// The draw of OpenRandGiftBox without opening it.
struct GiftDraw {
  int itemId = 0;
  int count = 0;
};
GiftDraw DrawRandGift(int level, int tradeLevel, int passTokens);
