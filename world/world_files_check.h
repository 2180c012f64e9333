#pragma once
// Whether the world files read whole, checked once at start-up like the data tables.
#include <cstddef>
#include <cstdint>
#include <string>

// A world-port file image (after its writer's version): a count, then id, x, y for each port.
// False with where and why ("port 12: ...").
bool CheckWorldPortBytes(const uint8_t* data, size_t size, std::string* why);
// A sail path file image: version, count, then from, to, point count and points per path.
bool CheckSailPathBytes(const uint8_t* data, size_t size, std::string* why);

// The shipped world-port file, the designer's edited one when there is one, and the sail path
// file the game reads (the edited one before the shipped one). False with one message naming
// the file and the record.
bool CheckWorldFiles(std::string* error);
