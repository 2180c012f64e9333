#pragma once
// Lengths of the texts players write, shared by the game's input boxes and the server that keeps
// them, so that what one side takes the other keeps and shows.

// A talk post, in characters: the talk box takes no more, the server keeps no more.
constexpr int kTalkPostChars = 64;
// A player's name as the name dialog takes it (its box's maxLength), in bytes.
constexpr int kPlayerNameBytes = 64;
