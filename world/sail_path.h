#pragma once
// The sail path network: hand-drawn polylines between ports, listed under their start port.
// Paths are directed; the first path listed for a pair is the one pair lookups return.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/map_point.h"
#include "world/port_db.h"

struct QuorFile;

// A path is shared by reference count: the store holds one reference to each path it lists.
class clSailPath {
 public:
  // A new empty path with one reference, owned by the caller.
  static clSailPath* create();
  void retain();
  void release();
  int referenceCount() const { return refs_; }
  // A new path (one reference) with the same fields and a copy of the points.
  clSailPath* clone() const;

  void addPoint(MPoint p);
  void insertPoint(MPoint p);
  void removePoint(MPoint p);
  void movePoint(int i, MPoint p);
  MPoint getPoint(int i) const;
  int pointCount() const { return static_cast<int>(points.size()); }
  void updatePoints();

  int32_t from = 0;
  int32_t to = 0;
  float total = 0;  // map units, wrap-aware
  float miles = 0;  // total x 6
  float km = 0;     // miles x 1.609344
  MPoint last;      // the last appended point; (0, 0) when none
  std::vector<MPoint> points;

 private:
  clSailPath() = default;
  ~clSailPath() = default;
  void setTotal(float units);
  int refs_ = 1;
};

// Length of a segment in map units; a segment longer than 3000 crosses the map's edge.
float GetSailSegmentLength(MPoint a, MPoint b);

// One reference held by the store.
class SailPathRef {
 public:
  SailPathRef() = default;
  // Takes over a reference the caller owns (such as the one create() returns).
  static SailPathRef adopt(clSailPath* path);
  SailPathRef(const SailPathRef& o);
  SailPathRef(SailPathRef&& o) noexcept;
  SailPathRef& operator=(SailPathRef o) noexcept;
  ~SailPathRef();
  clSailPath* get() const { return p_; }
  clSailPath* operator->() const { return p_; }

 private:
  clSailPath* p_ = nullptr;
};

extern std::vector<SailPathRef> __sailPath[kPortSlots];

constexpr const char* kSailPathFile = "com.quorvix.harbovale.sailpath.mng";

// Queries.
int GetSailPathCountAll();
int GetSailPathCount(int from);
clSailPath* GetSailPathByIndex(int from, int i);
clSailPath* GetSailPath(int from, int to);
clSailPath* GetAddSailPath(int from, int to);
int GetOpendSailPathCount(int from);
float GetSailPathTotalDist(int from, int to);
float GetSailPathTotalDistMile(int from, int to);

// Edits. Port ids must be 1..199; others create nothing.
clSailPath* PushSailPath(int from, int to, MPoint p);
clSailPath* SetSailPath(int from, int to, MPoint p);
void AddSailPath(clSailPath* path, MPoint p);
void RemoveSailPathPoint(clSailPath* path, MPoint p);
void MoveSailPathPoint(clSailPath* path, int i, MPoint p);
void RemoveSailPath(int from, int to);
void RemoveSailPathAll(int from);
void InitSailPath();
int CopySailPath(int a, int b, int from, int to);
void CopySailPathAll(int src, int dst);
void UpdateSailPathAll();
void UpdateReverseSailPathAll();

// The sail path file body (count and records; the caller writes the version first).
void SaveSailPaths(QuorFile* file);
std::vector<uint8_t> WriteSailPathBytes();

// The staged loader: records first..last of the resource "data/<kSailPathFile>"; a first of 0
// empties the store. Answers false when the resource is missing or damaged (the records read
// before the damage stay loaded).
bool LoadSailPathsFromResByIndex(int first, int last);
// The same over a whole file image (version number first), for the loader and the fuzz target.
bool LoadSailPathsFromBytes(const uint8_t* data, size_t size, int first, int last);
