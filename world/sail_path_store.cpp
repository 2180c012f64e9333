/*
 * Keeps the paths in one list per start port and holds one reference to each listed path. Lookups
 * scan a list in order and hand out plain pointers without adding a reference, so a caller that
 * needs a path beyond its removal has to retain it. Point edits go through the path's own methods,
 * while the bulk updates put path ends on the port positions and refresh every path.
 */
#include "world/sail_path.h"

#include <algorithm>

#include "world/my_port.h"
#include "world/world_port.h"

std::vector<SailPathRef> __sailPath[kPortSlots];

namespace {

// Accepts slot 0, so reads and removals work there, while the creating calls refuse it through
// IsPortIdInRange.
std::vector<SailPathRef>* ListOf(int from) { return from >= 0 && from < kPortSlots ? &__sailPath[from] : nullptr; }

// Indexes the array unchecked, so callers validate from first. The list takes over the reference
// from create(), and the returned pointer is only borrowed.
clSailPath* ListNew(int from, int to) {
  clSailPath* path = clSailPath::create();
  path->from = from;
  path->to = to;
  __sailPath[from].push_back(SailPathRef::adopt(path));
  return path;
}

}  // namespace

int GetSailPathCountAll() {
  size_t n = 0;
  for (const auto& list : __sailPath) n += list.size();
  return static_cast<int>(n);
}

int GetSailPathCount(int from) {
  const auto* list = ListOf(from);
  return list ? static_cast<int>(list->size()) : 0;
}

clSailPath* GetSailPathByIndex(int from, int i) {
  const auto* list = ListOf(from);
  if (!list || i < 0 || i >= static_cast<int>(list->size())) return nullptr;
  return (*list)[i].get();
}

clSailPath* GetSailPath(int from, int to) {
  const auto* list = ListOf(from);
  if (!list) return nullptr;
  for (const auto& ref : *list) {
    if (ref->to == to) return ref.get();
  }
  return nullptr;
}

clSailPath* GetAddSailPath(int from, int to) { return GetSailPath(from, to); }

// Counts paths, not ports: two paths to the same owned port count twice.
int GetOpendSailPathCount(int from) {
  const auto* list = ListOf(from);
  if (!list) return 0;
  return static_cast<int>(std::count_if(list->begin(), list->end(),
                                        [](const SailPathRef& ref) { return IsMyPort(ref->to); }));
}

float GetSailPathTotalDist(int from, int to) {
  const clSailPath* path = GetSailPath(from, to);
  return path ? path->total : 0.0f;
}

float GetSailPathTotalDistMile(int from, int to) {
  const clSailPath* path = GetSailPath(from, to);
  return path ? path->miles : 0.0f;
}

// Lists a new path even when the pair already has one; lookups by pair then still return the older
// path.
clSailPath* PushSailPath(int from, int to, MPoint p) {
  if (!IsPortIdInRange(from) || !IsPortIdInRange(to)) return nullptr;
  clSailPath* path = ListNew(from, to);
  path->addPoint(p);
  return path;
}

// Reuses the pair's first path, so repeated calls append to it. A p that IsNoMPoint accepts
// fetches or creates the path without adding a point.
clSailPath* SetSailPath(int from, int to, MPoint p) {
  if (!IsPortIdInRange(from) || !IsPortIdInRange(to)) return nullptr;
  clSailPath* path = GetSailPath(from, to);
  if (!path) path = ListNew(from, to);
  if (!IsNoMPoint(p)) path->addPoint(p);
  return path;
}

void AddSailPath(clSailPath* path, MPoint p) {
  if (path) path->addPoint(p);
}

void RemoveSailPathPoint(clSailPath* path, MPoint p) {
  if (path) path->removePoint(p);
}

void MoveSailPathPoint(clSailPath* path, int i, MPoint p) {
  if (path) path->movePoint(i, p);
}

// Drops every path of the pair, duplicates included.
void RemoveSailPath(int from, int to) {
  if (auto* list = ListOf(from)) {
    std::erase_if(*list, [to](const SailPathRef& ref) { return ref->to == to; });
  }
}

void RemoveSailPathAll(int from) {
  if (auto* list = ListOf(from)) list->clear();
}

void InitSailPath() {
  for (auto& list : __sailPath) list.clear();
}

int CopySailPath(int a, int b, int from, int to) {
  // Hold the source: when it is also the pair being replaced, the removal below drops it.
  SailPathRef source;
  if (clSailPath* found = GetSailPath(a, b)) {
    // adopt() adds no reference of its own, so this one is taken first and the list's reference
    // stays intact.
    found->retain();
    source = SailPathRef::adopt(found);
  } else {
    return -1;
  }
  // Checked before the removal, so a refused copy leaves the store unchanged.
  if (!IsPortIdInRange(from) || !IsPortIdInRange(to)) return -1;
  RemoveSailPath(from, to);
  clSailPath* copy = source->clone();
  copy->from = from;
  copy->to = to;
  copy->updatePoints();
  __sailPath[from].push_back(SailPathRef::adopt(copy));
  // The index of the copy, fit for GetSailPathByIndex: with 3 paths listed after the push it is 2.
  return static_cast<int>(__sailPath[from].size()) - 1;
}

void CopySailPathAll(int src, int dst) {
  // Copying a port onto itself would first empty the very list it copies.
  if (src == dst || !ListOf(src) || !IsPortIdInRange(dst)) return;
  __sailPath[dst].clear();
  for (const SailPathRef& ref : __sailPath[src]) {
    clSailPath* copy = ref->clone();
    // Only the start id changes; the copied points still begin where the source path did until
    // UpdateSailPathAll runs.
    copy->from = dst;
    __sailPath[dst].push_back(SailPathRef::adopt(copy));
  }
}

void UpdateSailPathAll() {
  for (auto& list : __sailPath) {
    for (SailPathRef& ref : list) {
      clSailPath* path = ref.get();
      // front() and back() need at least one point. With exactly one, both assignments hit it and
      // the destination's position stays.
      if (!path->points.empty()) {
        path->points.front() = GetWorldPortPos(path->from);
        path->points.back() = GetWorldPortPos(path->to);
      }
      path->updatePoints();
    }
  }
}

void UpdateReverseSailPathAll() {
  for (int from = 0; from < kPortSlots; ++from) {
    // Index loop: a reverse path of a self-path would land in this very list.
    for (size_t i = 0; i < __sailPath[from].size(); ++i) {
      const clSailPath* path = __sailPath[from][i].get();
      // An existing way back is kept as drawn. If 3 to 7 creates 7 to 3, the loop finds 3 to 7
      // present when it reaches port 7 and adds nothing.
      if (GetSailPath(path->to, path->from)) continue;
      std::vector<MPoint> reversed(path->points.rbegin(), path->points.rend());
      const int back = path->from;
      const int start = path->to;
      // The first call creates the reverse path and later ones find it and append, so a path
      // without points gets no reverse.
      for (const MPoint& q : reversed) SetSailPath(start, back, q);
    }
  }
  UpdateSailPathAll();
}
