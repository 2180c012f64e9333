/*
 * Walks the world-port and sail path images record by record and stops at the first value that is
 * cut off or out of range. The byte checks read through a bounded IntReader and leave the place
 * and reason in a string. CheckWorldFiles opens the files in turn, runs the matching check and
 * puts the file name before that reason.
 */
#include "world/world_files_check.h"

#include "foundation/data_file.h"
#include "world/int_stream.h"
#include "world/sail_path.h"
#include "world/world_port.h"

namespace {

constexpr int32_t kMaxPortId = 199;
constexpr int32_t kMapWidth = 3796;
constexpr int32_t kMapHeight = 2500;

bool Fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

bool OnMap(int32_t x, int32_t y) { return x >= 0 && x <= kMapWidth && y >= 0 && y <= kMapHeight; }

// A resource image held for the check and given back however it ends.
struct Resource {
  uint8_t* data = nullptr;
  explicit Resource(uint8_t* d) : data(d) {}
  ~Resource() {
    if (data) M_CloseResData(data);
  }
  // M_GetResDataSize takes no image argument, so ask for the size before another resource is
  // opened.
  size_t size() const { return data ? static_cast<size_t>(M_GetResDataSize()) : 0; }
};

}  // namespace

bool CheckWorldPortBytes(const uint8_t* data, size_t size, std::string* why) {
  IntReader in(data, size);
  int32_t count = 0;
  if (!in.read(&count)) return Fail(why, "no port count");
  // Ids run 1..199, so a larger count would have to repeat one.
  if (count < 0 || count > kMaxPortId) return Fail(why, "a port count of " + std::to_string(count));
  for (int32_t k = 0; k < count; ++k) {
    int32_t id, x, y;
    const std::string at = "port " + std::to_string(k + 1);
    if (!in.read(&id) || !in.read(&x) || !in.read(&y)) return Fail(why, at + ": the file ends");
    if (id < 1 || id > kMaxPortId) return Fail(why, at + ": port id " + std::to_string(id));
    if (!OnMap(x, y)) return Fail(why, at + ": (" + std::to_string(x) + ", " + std::to_string(y) + ") is off the map");
  }
  return true;
}

bool CheckSailPathBytes(const uint8_t* data, size_t size, std::string* why) {
  IntReader in(data, size);
  int32_t version = 0, count = 0;
  if (!in.read(&version) || !in.read(&count)) return Fail(why, "no path count");
  if (count < 0) return Fail(why, "a path count of " + std::to_string(count));
  for (int32_t r = 0; r < count; ++r) {
    const std::string at = "path " + std::to_string(r + 1);
    int32_t from, to, m;
    if (!in.read(&from) || !in.read(&to) || !in.read(&m)) return Fail(why, at + ": the file ends");
    if (from < 1 || from > kMaxPortId || to < 1 || to > kMaxPortId)
      return Fail(why, at + ": ports " + std::to_string(from) + " to " + std::to_string(to));
    // A point takes 8 bytes. Dividing what is left, instead of multiplying m, cannot overflow:
    // with 20 bytes left, 20 / 8 gives 2, so m = 3 fails. Once this passes, the reads below cannot
    // run out, so their results are not tested.
    if (m < 0 || in.remaining() / 8 < static_cast<size_t>(m)) return Fail(why, at + ": the file ends inside its points");
    for (int32_t k = 0; k < m; ++k) {
      int32_t x = 0, y = 0;
      in.read(&x);
      in.read(&y);
      // The first point stands for the port and is put there on load.
      if (k > 0 && !OnMap(x, y))
        return Fail(why, at + ", point " + std::to_string(k + 1) + ": (" + std::to_string(x) + ", " +
                             std::to_string(y) + ") is off the map");
    }
  }
  return true;
}

bool CheckWorldFiles(std::string* error) {
  std::string why;
  auto fail = [&](const std::string& file) {
    if (error) *error = file + ": " + why;
    return false;
  };
  const std::string shipped = std::string("data/") + kWorldPortResource;
  {
    Resource r(M_OpenResData(shipped.c_str(), true));
    // The comma sets why before fail, which captures it by reference, builds the message.
    if (!r.data) return (why = "missing", fail(shipped));
    // CheckWorldPortBytes starts at the count, so the 4 version bytes are skipped. The size test
    // comes first because the unsigned subtraction would wrap on a shorter image.
    if (r.size() < 4 || !CheckWorldPortBytes(r.data + 4, r.size() - 4, &why)) return fail(shipped);
  }
  if (M_GetFileSize(kWorldPortEditFile) > 0) {
    const std::string edited = M_GetWritablePath(kWorldPortEditFile);
    Resource r(M_OpenResData(edited.c_str(), true));
    if (!r.data) return (why = "cannot be read", fail(edited));
    if (r.size() < 4 || !CheckWorldPortBytes(r.data + 4, r.size() - 4, &why)) return fail(edited);
  }
  // This name only serves the error message; the bytes come from OpenEditResData and keep their
  // version, which CheckSailPathBytes reads itself.
  const std::string paths = M_GetFileSize(kSailPathFile) > 0 ? std::string(M_GetWritablePath(kSailPathFile))
                                                             : std::string("data/") + kSailPathFile;
  Resource r(OpenEditResData(kSailPathFile));
  if (!r.data) return (why = "missing", fail(paths));
  if (!CheckSailPathBytes(r.data, r.size(), &why)) return fail(paths);
  return true;
}
