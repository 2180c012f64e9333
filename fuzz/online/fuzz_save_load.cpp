// Load over a folder of save files cut from the input: whatever the files hold, Load returns,
// and a game it loaded saves and loads again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "economy/new_game.h"
#include "economy/play_record.h"
#include "save/save_document.h"
#include "save/save_files.h"
#include "engine/file_utils.h"
#include "fleet/game_tick.h"
#include "foundation/data_file.h"
#include "fuzz/model2/fuzz_setup.h"
#include "staff/staff_bind.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "hv-fuzz-save-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return folder;
}

void WriteScrambled(const std::string& name, const uint8_t* data, size_t size) {
  QuorFile* f = M_OpenFile(name.c_str(), "w+", true);
  if (!f) return;
  M_WriteFile(f, data, static_cast<int32_t>(size));
  M_CloseFile(f);
}

}  // namespace

// Input: records of one byte naming the file (modulo the save's files), two bytes of length,
// then that many bytes of the file's (unscrambled) body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    engine::FileUtils::instance().setWritablePath(Folder());
    SetUpFleetFuzzWorld();
    BindFleetHooks();
    BindStaffHooks();
    BindSaveDocument();
    return true;
  }();
  (void)ready;
  const std::vector<std::string>& names = SaveSetFileNames();
  for (const std::string& name : names) M_DeleteFile(name.c_str());
  size_t at = 0;
  while (at + 3 <= size) {
    const std::string& name = names[data[at] % names.size()];
    size_t len = static_cast<size_t>(data[at + 1]) | static_cast<size_t>(data[at + 2]) << 8;
    at += 3;
    if (len > size - at) len = size - at;
    WriteScrambled(name, data + at, len);
    at += len;
  }

  const bool loaded = Load();
  if (loaded && !sys.gameLoaded) std::abort();
  if (loaded) {
    Save(false);
    if (!Load()) std::abort();
  }
  return 0;
}
