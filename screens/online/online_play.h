#pragma once
// What the running game asks of the game server while it is played: the world map and the port
// screen fetch the post box and the server gifts when they open, the voyage results go to the
// boards, purchases and openings are announced on the talk board, and the map marks ranking
// events and the ports of a player picked on the rank screen. Every call does nothing while the
// game is offline (no server address, or not signed in).
#include <cstdint>
#include <string>

namespace engine {
class Node;
}

namespace online_play {

// The server answered a login in this run.
bool IsOnline();

// The world map and the port screen opened: the post box (and on the map the gift list).
void WorldMapOpened();
void PortScreenOpened(int portId);

// The first time the world map opens online, the player is asked for the public name (a
// default from the account id is offered); asked once per data folder, changed in options.
void AskPublicNameOnce();

// Server gifts: how many wait, and handing the newest out. The gift is claimed on the server
// first and paid when the server confirms the claim (UpdateGiftClaim, every frame of the map),
// so it is paid once, also when the game stops half-way.
int ServerGiftCount();
void TakeServerGift();
void UpdateGiftClaim(engine::Node* scene);

// Boards: the all-time income after a voyage settles, and a port's income when it is collected
// (the port's board and the player's grade league).
void PostWorldScore(int64_t totalIncome, int level);
void PostPortIncome(int portId, int income);
// The ranking client's world-rank flag (the map's ranking badges).
bool WorldRankBadge();
// A ranking event runs on the board of this port.
bool PortHasRankEvent(int portId);

// Talk board announcements.
void Announce(const std::string& text);

// The player picked on the rank screen ("" when none, or the player themself), and whether
// that player owns the port, by the player card the rank screen fetched.
std::string VisitedPlayer();
bool VisitedPlayerOwnsPort(int portId);
// The visited player's secretary costume (0 when unknown).
int VisitedPlayerModel();

}  // namespace online_play
