/*
 * Keeps port positions in a table indexed by port id, plus a list of the entries in the order they
 * were first set, which is also the order they are saved in. Loads from a file, a resource or
 * memory all end in one body reader that applies entries through SetWorldPortData. LoadEdit
 * applies the shipped resource first and the editor's second, so the later positions win.
 */
#include "world/world_port.h"

#include <cstdio>
#include <cstring>

#include "foundation/data_file.h"
#include "world/int_stream.h"

_PORTPOS __worldPortDB[kPortSlots];
std::vector<_PORTPOS*> __worldPortList;
bool _isFirstLoadEdit = true;

namespace {

constexpr int kEntryBytes = 12;

}  // namespace

void SetWorldPortData(int id, MPoint pos) {
  if (!IsPortIdInRange(id)) return;
  _PORTPOS& e = __worldPortDB[id];
  // An entry's id is 0 until its first set, so a port is listed once however often it moves.
  if (e.id != id) {
    e.id = id;
    __worldPortList.push_back(&e);
  }
  e.x = pos.x;
  e.y = pos.y;
}

// A port that was never set gives an entry with id 0 at (0, 0), not nullptr.
_PORTPOS* GetWorldPortData(int id) { return id >= 0 && id < kPortSlots ? &__worldPortDB[id] : nullptr; }

MPoint GetWorldPortPos(int id) {
  const _PORTPOS* e = GetWorldPortData(id);
  return e ? MPoint{e->x, e->y} : MPoint{};
}

// Table and list are reset together: an id left in the table would keep its port from being listed
// again.
void InitWorldPortData() {
  for (auto& e : __worldPortDB) e = _PORTPOS{};
  __worldPortList.clear();
}

std::vector<uint8_t> WriteWorldPortBytes() {
  std::vector<uint8_t> out;
  out.reserve(4 + __worldPortList.size() * kEntryBytes);
  PutInt(out, static_cast<int32_t>(__worldPortList.size()));
  for (_PORTPOS* e : __worldPortList) {
    // The wrapped x is stored back, so writing also changes the position in memory.
    e->x = WrapMapX(e->x);
    PutInt(out, e->id);
    PutInt(out, TruncToInt(e->x));
    PutInt(out, TruncToInt(e->y));
  }
  return out;
}

void SaveWorldPorts(QuorFile* file) {
  if (!file) return;
  const std::vector<uint8_t> bytes = WriteWorldPortBytes();
  M_WriteFile(file, bytes.data(), static_cast<int32_t>(bytes.size()));
}

namespace {

int ReadWorldPortBody(IntReader& in) {
  int32_t count = 0;
  if (!in.read(&count) || count < 0) return -1;
  int applied = 0;
  for (int32_t k = 0; k < count; ++k) {
    int32_t id, x, y;
    // Entries applied before the cut stay applied, although the answer is -1.
    if (!in.read(&id) || !in.read(&x) || !in.read(&y)) return -1;  // fewer entries than counted
    SetWorldPortData(id, MPoint{static_cast<float>(x), static_cast<float>(y)});
    // Counts entries read, including those SetWorldPortData ignores for their id.
    ++applied;
  }
  return applied;
}

}  // namespace

int ReadWorldPortBytes(const uint8_t* data, size_t size) {
  IntReader in(data, size);
  return ReadWorldPortBody(in);
}

int LoadWorldPorts(QuorFile* file) {
  if (!file) return -1;
  // Read the rest of the file at once; the count then cannot outrun the data.
  const int32_t left = __fileSize - __filePointer;
  if (left < 4) return -1;
  std::vector<uint8_t> bytes(static_cast<size_t>(left));
  if (M_ReadFile(file, bytes.data(), left) != left) return -1;
  return ReadWorldPortBytes(bytes.data(), bytes.size());
}

int LoadWorldPortsFromRes(uint8_t* buffer) {
  // Read position and size are globals that belong to __resData, so they cannot serve another
  // buffer.
  if (!buffer || buffer != __resData || __resDataPointer > __resDataSize) return -1;
  const size_t at = static_cast<size_t>(__resDataPointer);
  IntReader in(buffer + at, static_cast<size_t>(__resDataSize) - at);
  const int result = ReadWorldPortBody(in);
  // Moves the shared position past what was consumed, so a following read goes on from there.
  __resDataPointer += static_cast<int32_t>(in.position());
  return result;
}

// A designer's edits are saved in the writable folder; they win over the shipped copy so that
// the game plays the edited world after a restart.
uint8_t* OpenEditResData(const char* name) {
  if (!name || !*name) return nullptr;
  // An empty edit file, or one that fails to open, falls through to the copy under data/.
  if (M_GetFileSize(name) > 0) {
    const char* full = M_GetWritablePath(name);
    if (*full)
      if (uint8_t* buffer = M_OpenResData(full, true)) return buffer;
  }
  char path[256];
  std::snprintf(path, sizeof path, "data/%s", name);
  return M_OpenResData(path, true);
}

namespace {

void ApplyWorldPortBuffer(uint8_t* buffer) {
  if (!buffer) return;
  // Reading the version moves the shared position on, so the body reader starts at the count.
  M_ReadResInt(buffer);  // version of the writer
  LoadWorldPortsFromRes(buffer);
  M_CloseResData(buffer);
}

void ApplyWorldPortResource(const char* name) {
  char path[256];
  std::snprintf(path, sizeof path, "data/%s", name);
  ApplyWorldPortBuffer(M_OpenResData(path, true));
}

}  // namespace

void LoadEditWorldPort() { ApplyWorldPortBuffer(OpenEditResData(kWorldPortEditFile)); }

void LoadEdit() {
  ApplyWorldPortResource(kWorldPortResource);
  LoadEditWorldPort();
  _isFirstLoadEdit = false;
}
