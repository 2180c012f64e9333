/*
 * Turns the path store into a flat run of integers and back. A record is from, to and a point
 * count, then an x and a y for each point. Both loaders empty the store when first is 0 and share
 * one reader, which pushes the wanted records and then lets UpdateSailPathAll set the end points
 * and lengths. Port positions should be in place before a load, since the end points come from
 * them.
 */
#include <cstdio>

#include "foundation/data_file.h"
#include "world/int_stream.h"
#include "world/sail_path.h"
#include "world/world_port.h"

std::vector<uint8_t> WriteSailPathBytes() {
  std::vector<uint8_t> out;
  size_t points = 0;
  for (const auto& list : __sailPath) {
    for (const auto& ref : list) points += ref->points.size();
  }
  // Four bytes for the count, twelve per record header and eight per point: two paths with 5
  // points in all reserve 4 + 24 + 40 = 68.
  out.reserve(4 + static_cast<size_t>(GetSailPathCountAll()) * 12 + points * 8);
  PutInt(out, GetSailPathCountAll());
  for (const auto& list : __sailPath) {
    for (const auto& ref : list) {
      PutInt(out, ref->from);
      PutInt(out, ref->to);
      PutInt(out, ref->pointCount());
      for (const MPoint& p : ref->points) {
        // Only the written x is wrapped; the point in memory keeps its value.
        PutInt(out, TruncToInt(WrapMapX(p.x)));
        PutInt(out, TruncToInt(p.y));
      }
    }
  }
  return out;
}

void SaveSailPaths(QuorFile* file) {
  if (!file) return;
  const std::vector<uint8_t> bytes = WriteSailPathBytes();
  M_WriteFile(file, bytes.data(), static_cast<int32_t>(bytes.size()));
}

namespace {

// Records first..last of a file image. A record that claims more points than the data
// holds ends the read: it and everything after it are damaged.
bool ReadSailPathRecords(const uint8_t* data, size_t size, int first, int last) {
  IntReader in(data, size);
  int32_t version = 0;
  int32_t count = 0;
  if (!in.read(&version) || !in.read(&count) || count < 0) return false;
  bool intact = true;
  for (int32_t r = 0; r < count; ++r) {
    int32_t from, to, m;
    if (!in.read(&from) || !in.read(&to) || !in.read(&m)) {
      intact = false;
      break;
    }
    // Such a record has no points to skip and creates no path, so an empty path that was saved is
    // gone after a load.
    if (m <= 0) continue;
    // Dividing the remainder cannot overflow as m * 8 might: with 20 bytes left, 20 / 8 = 2, so a
    // claim of 3 points ends the read.
    if (in.remaining() / 8 < static_cast<size_t>(m)) {
      intact = false;
      break;
    }
    if (r < first || r > last) {
      in.skip(static_cast<size_t>(m) * 8);
      continue;
    }
    int32_t x = 0, y = 0;
    in.read(&x);
    in.read(&y);
    // The first stored point becomes a placeholder; UpdateSailPathAll puts the port there.
    clSailPath* path = PushSailPath(from, to, MPoint{});
    // The first point is already read, so m - 1 points are passed over to reach the next record.
    if (!path) {
      in.skip(static_cast<size_t>(m - 1) * 8);
      continue;
    }
    // Appended as AddSailPath would; the lengths are summed once by UpdateSailPathAll below.
    path->points.reserve(static_cast<size_t>(m));
    for (int32_t k = 1; k < m; ++k) {
      in.read(&x);
      in.read(&y);
      path->points.push_back(MPoint{static_cast<float>(x), static_cast<float>(y)});
    }
  }
  // Runs after damage too, so the records that were kept still get their end points and lengths.
  UpdateSailPathAll();
  return intact;
}

}  // namespace

bool LoadSailPathsFromBytes(const uint8_t* data, size_t size, int first, int last) {
  if (first == 0) InitSailPath();
  return ReadSailPathRecords(data, size, first, last);
}

bool LoadSailPathsFromResByIndex(int first, int last) {
  if (first == 0) InitSailPath();
  uint8_t* buffer = OpenEditResData(kSailPathFile);
  if (!buffer) return false;
  const bool ok = ReadSailPathRecords(buffer, static_cast<size_t>(M_GetResDataSize()), first, last);
  M_CloseResData(buffer);
  return ok;
}
