#pragma once
// Port positions on the world map and the world-port file that overrides them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/map_point.h"
#include "world/port_db.h"

struct QuorFile;

struct _PORTPOS {
  int32_t id = 0;
  float x = 0;
  float y = 0;
};

extern _PORTPOS __worldPortDB[kPortSlots];
extern std::vector<_PORTPOS*> __worldPortList;
extern bool _isFirstLoadEdit;

constexpr const char* kWorldPortResource = "harbovale_worldport.mng";
constexpr const char* kWorldPortEditFile = "com.quorvix.harbovale.worldport.mng";

// Ignores id 0 and ids outside the table.
void SetWorldPortData(int id, MPoint pos);
_PORTPOS* GetWorldPortData(int id);
MPoint GetWorldPortPos(int id);
// Forgets every position (tests).
void InitWorldPortData();

// Bodies of the world-port file (count and entries; the caller writes and skips the leading
// version number). The readers stop at the end of the data whatever the count says and
// answer the number of entries applied, or -1 for a negative count or a truncated body.
void SaveWorldPorts(QuorFile* file);
int LoadWorldPorts(QuorFile* file);
int LoadWorldPortsFromRes(uint8_t* buffer);
// The same body in memory.
std::vector<uint8_t> WriteWorldPortBytes();
int ReadWorldPortBytes(const uint8_t* data, size_t size);

// A world file the editor saved in the writable folder, else the shipped resource
// "data/<name>"; opened as M_OpenResData opens it (nullptr when neither exists).
uint8_t* OpenEditResData(const char* name);

// Applies the two world-port resources (shipped, then the editor's) over the positions
// computed from longitude and latitude.
void LoadEdit();
void LoadEditWorldPort();
