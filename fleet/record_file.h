#pragma once
// The fleet's record files: an int32 count, then per record an int32 length and the record's
// bytes, all through the scrambled file storage.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// count, then (length, bytes) for each of count records of recordSize bytes.
std::vector<uint8_t> WriteRecordList(const void* records, size_t count, int recordSize);

// Calls take(record) for every record of exactly recordSize bytes, in file order; a record
// of another length is stepped over. False when the body is damaged: a negative count, a
// length outside the data, or fewer records than the count (the records before stay taken).
bool ReadRecordList(const uint8_t* data, size_t size, int recordSize,
                    const std::function<void(const uint8_t* record)>& take);

enum class RecordFileState { kMissing, kRead, kDamaged };

// Reads a whole scrambled file of the writable directory.
RecordFileState ReadRecordFile(const char* name, std::vector<uint8_t>* bytes);
bool WriteRecordFile(const char* name, const std::vector<uint8_t>& bytes);
