#pragma once
// What the game tells the talk board when a ship is bought: the purchase, then every ship
// category whose models the player now all owns. The online layer binds the sender.
#include <functional>
#include <string>
#include <vector>

// The localized announcements for buying the model named by this text key.
std::vector<std::string> ShipPurchaseAnnouncements(const char* modelNameKey);

using ShipAnnounceSender = std::function<void(const std::string& text)>;
void SetShipAnnounceSender(ShipAnnounceSender sender);
// Sends through the bound sender; nothing while none is bound.
void PostShipAnnounce(const std::string& text);
