/*
 * Writes the world ports and then the sail paths to two files, each led by the version code; if
 * the first fails, the second is not attempted and SaveEdit returns false.
 */
#include "editor/editor.h"
#include "foundation/data_file.h"
#include "foundation/host_bridge.h"
#include "world/sail_path.h"
#include "world/world_port.h"

namespace {

template <class Body>
bool WriteEditFile(const char* name, Body body) {
  QuorFile* file = M_OpenFile(name, "w+", true);
  if (!file) return false;
  M_WriteFileInt(file, M_GetVersionCode());
  body(file);
  return M_CloseFile(file);
}

}  // namespace

bool SaveEdit() {
  if (!WriteEditFile(kWorldPortEditFile, [](QuorFile* f) { SaveWorldPorts(f); })) return false;
  return WriteEditFile(kSailPathFile, [](QuorFile* f) { SaveSailPaths(f); });
}
