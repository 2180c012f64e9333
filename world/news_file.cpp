/*
 * Stores the active news as a count followed by records, each led by its length and copied as raw
 * bytes. SaveMyNews and LoadMyNews handle the file, while the two byte functions handle the
 * format. Reading replaces the active list and leaves the last accepted record as rm.newsID.
 */
#include <algorithm>
#include <bit>
#include <cstring>

#include "economy/play_record.h"
#include "foundation/data_file.h"
#include "foundation/helpers.h"
#include "world/int_stream.h"
#include "world/news.h"

// News records go to the file as they lie in memory.
static_assert(std::endian::native == std::endian::little);

namespace {

// Texts read from the file may lack their closing zero, and strcmp would then run past the field.
void Terminate(_NEWSMANAGER& n) {
  n.kind[sizeof n.kind - 1] = 0;
  n.region[sizeof n.region - 1] = 0;
  n.title[sizeof n.title - 1] = 0;
  n.body[sizeof n.body - 1] = 0;
}

}  // namespace

std::vector<uint8_t> WriteMyNewsBytes() {
  std::vector<uint8_t> out;
  out.reserve(4 + __myNewsList.size() * (4 + kNewsRecordSize));
  PutInt(out, static_cast<int32_t>(__myNewsList.size()));
  for (const auto& n : __myNewsList) {
    PutInt(out, kNewsRecordSize);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&n);
    out.insert(out.end(), bytes, bytes + kNewsRecordSize);
  }
  return out;
}

bool ReadMyNewsBytes(const uint8_t* data, size_t size) {
  __myNewsList.clear();
  IntReader in(data, size);
  int32_t count = 0;
  if (!in.read(&count) || count < 0) return false;
  const int32_t now = M_GetCurrentTimeSec();
  for (int32_t i = 0; i < count; ++i) {
    int32_t length = 0;
    if (!in.read(&length) || length < 0 || static_cast<size_t>(length) > in.remaining()) return false;
    _NEWSMANAGER n;
    std::memset(&n, 0, sizeof n);
    // A shorter record leaves its tail zero: with length 2700, ports[1] to ports[4] and startTime
    // stay 0. A longer one is cut, yet skipped in full.
    const size_t take = std::min<size_t>(static_cast<size_t>(length), kNewsRecordSize);
    std::memcpy(&n, data + in.position(), take);
    in.skip(static_cast<size_t>(length));
    Terminate(n);
    if (GetMyNewsIndex(n.id) >= 0) continue;  // a news is active once
    // With a start of 0 the news would count as long expired at the next clock step.
    if (n.startTime == 0) n.startTime = now;
    __myNewsList.push_back(n);
    rm.newsID = static_cast<uint32_t>(n.id);
  }
  return true;
}

bool SaveMyNews() {
  QuorFile* file = M_OpenFile(kMyNewsFile, "w+", true);
  if (!file) return false;
  const std::vector<uint8_t> bytes = WriteMyNewsBytes();
  const bool written = M_WriteFile(file, bytes.data(), static_cast<int32_t>(bytes.size())) ==
                       static_cast<int32_t>(bytes.size());
  // M_CloseFile stands first so that the file is closed even after a short write.
  return M_CloseFile(file) && written;
}

bool LoadMyNews() {
  __myNewsList.clear();
  QuorFile* file = M_OpenFile(kMyNewsFile, "r", true);
  // A file that cannot be opened counts as no saved news, whereas an empty one answers false.
  if (!file) return true;
  const int32_t size = __fileSize;
  std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
  const bool read = size > 0 && M_ReadFile(file, bytes.data(), size) == size;
  M_CloseFile(file);
  return read && ReadMyNewsBytes(bytes.data(), bytes.size());
}
