/*
 * Stores lists of fixed-size records as a counted, length-prefixed body and moves whole bodies to
 * and from files. The two halves are separate: callers pass the bytes from ReadRecordFile to
 * ReadRecordList, and those from WriteRecordList to WriteRecordFile.
 */
#include "fleet/record_file.h"

#include "foundation/data_file.h"
#include "world/int_stream.h"

std::vector<uint8_t> WriteRecordList(const void* records, size_t count, int recordSize) {
  std::vector<uint8_t> out;
  out.reserve(4 + count * (4 + static_cast<size_t>(recordSize)));
  PutInt(out, static_cast<int32_t>(count));
  const auto* p = static_cast<const uint8_t*>(records);
  for (size_t i = 0; i < count; ++i, p += recordSize) {
    PutInt(out, recordSize);
    out.insert(out.end(), p, p + recordSize);
  }
  return out;
}

bool ReadRecordList(const uint8_t* data, size_t size, int recordSize,
                    const std::function<void(const uint8_t* record)>& take) {
  IntReader in(data, size);
  int32_t count = 0;
  if (!in.read(&count) || count < 0) return false;
  for (int32_t i = 0; i < count; ++i) {
    int32_t length = 0;
    // Checked before take runs, so the callback gets a pointer to a whole record.
    if (!in.read(&length) || length < 0 || static_cast<size_t>(length) > in.remaining()) return false;
    if (length == recordSize) take(data + in.position());
    in.skip(static_cast<size_t>(length));
  }
  return true;
}

RecordFileState ReadRecordFile(const char* name, std::vector<uint8_t>* bytes) {
  bytes->clear();
  QuorFile* file = M_OpenFile(name, "r", true);
  if (!file) return RecordFileState::kMissing;
  const int32_t size = __fileSize;
  bytes->resize(size > 0 ? static_cast<size_t>(size) : 0);
  // An empty file counts as damaged, not missing, since even an empty list has its count.
  const bool read = size > 0 && M_ReadFile(file, bytes->data(), size) == size;
  M_CloseFile(file);
  return read ? RecordFileState::kRead : RecordFileState::kDamaged;
}

bool WriteRecordFile(const char* name, const std::vector<uint8_t>& bytes) {
  QuorFile* file = M_OpenFile(name, "w+", true);
  if (!file) return false;
  const bool written = M_WriteFile(file, bytes.data(), static_cast<int32_t>(bytes.size())) ==
                       static_cast<int32_t>(bytes.size());
  // The close comes first in the condition so that the file is closed even after a short write.
  return M_CloseFile(file) && written;
}
