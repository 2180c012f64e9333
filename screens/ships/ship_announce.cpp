/*
 * Builds the talk board lines for a ship purchase and passes lines to a sender bound at run time.
 * The two halves share no state: the caller asks for the lines after the purchase, then posts them
 * one by one.
 */
#include "screens/ships/ship_announce.h"

#include "economy/text_format.h"
#include "fleet/ship.h"
#include "foundation/local_text.h"
#include "screens/ships/ship_screen_util.h"

namespace {

ShipAnnounceSender g_sender;

const struct {
  const char* word;
  const char* text;
} kComplete[] = {{"Container", "화물선을 모두 구입하셨습니다."}, {"Metal", "매탈선을 모두 구입하셨습니다."},
                 {"Grain", "곡물선을 모두 구입하셨습니다."},     {"Oil", "오일선을 모두 구입하셨습니다."},
                 {"LNG", "LNG배를 모두 구입하셨습니다."},        {"People", "여객선을 모두 구입하셨습니다."}};

}  // namespace

std::vector<std::string> ShipPurchaseAnnouncements(const char* modelNameKey) {
  std::vector<std::string> out;
  out.push_back(FormatText(GetLocalString("%s 배를 구입하셨습니다."), {GetLocalString(modelNameKey ? modelNameKey : "")}));
  for (const auto& c : kComplete) {
    const int models = GetShipDataCountInCategory(c.word);
    // The first test keeps out a category without models, where 0 == 0 would announce a complete
    // set.
    if (models > 0 && models == GetMyShipUniqCountByCategory(c.word)) out.push_back(GetLocalString(c.text));
  }
  return out;
}

void SetShipAnnounceSender(ShipAnnounceSender sender) { g_sender = std::move(sender); }

void PostShipAnnounce(const std::string& text) {
  if (g_sender) g_sender(text);
}
