#pragma once
// The picture of a player of our social service: a small PNG drawn from the social id, so that
// every signed-in player has a picture of their own on the boards and the friend list.
#include <string>

namespace hvserver {

// A size x size PNG (size 16 to 256) whose colours and pattern follow from id.
std::string AvatarPng(const std::string& id, int size);

}  // namespace hvserver
