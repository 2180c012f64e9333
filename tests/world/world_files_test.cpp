// Checks the shipped world: the world-port file, the sail path file and the port tables, read
// with a small reader of our own so the content is held to the formats independently of the
// game's loaders. Land is judged by the committed sea mask that the world generator used.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Decodes the shipped data files into plain structs once, then runs independent checks over that
// shared data. The two binary files pass through ReadWhole, Unscramble and a bounds-checked
// parser, while the tab-separated tables go through ReadTable. The fixture's set-up fills the
// static containers and then builds the lookup maps, whose pointers rely on the path list no
// longer changing. Positions use map units with y growing northward and x wrapping at the map
// width, so distance and sea checks treat a leg longer than 3000 units as one that crosses the
// seam. The last test feeds hand-made bytes to the parsers and needs none of the shipped files.
constexpr int kMapW = 3796;
constexpr int kMapH = 2500;
constexpr double kPi = 3.14159265358979323846;

const unsigned char kScrambleMask[] = {
#include "foundation/scramble_mask.inc"
};
// The highest index Unscramble uses is 124 + 122 = 246, so 247 bytes are exactly enough; a shorter
// table would be read past its end.
static_assert(sizeof(kScrambleMask) == 247, "the scramble mask has 247 bytes");

// Falls back to a folder relative to the working directory when HV_ASSETS is unset. The null test
// must come first, because a std::string cannot be built from a null pointer.
std::string AssetPath(const std::string& rel) {
  const char* root = std::getenv("HV_ASSETS");
  return std::string(root ? root : "assets") + "/" + rel;
}

// Returns false only when the file cannot be opened; an empty file gives true and an empty string.
// Binary mode keeps line-end translation from altering the scrambled bytes.
bool ReadWhole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// XOR is its own inverse, so the same pass scrambles and unscrambles. The mask half switches every
// 1024 bytes while the position within it runs modulo 123 over the whole file: byte 1024 uses
// kScrambleMask[124 + 40], and byte 2048 is back in the first half at index 80. Mask index 123 is
// never used.
void Unscramble(std::string& bytes) {
  for (size_t k = 0; k < bytes.size(); ++k) {
    const size_t j = k % 123;
    const unsigned char m = (k % 2048) < 1024 ? kScrambleMask[j] : kScrambleMask[124 + j];
    bytes[k] = static_cast<char>(static_cast<unsigned char>(bytes[k]) ^ m);
  }
}

// Little-endian int32 stream that refuses to read past its end.
class IntStream {
 public:
  // Keeps a reference, not a copy, so the string must outlive the stream.
  explicit IntStream(const std::string& bytes) : bytes_(bytes) {}
  bool Next(int32_t& v) {
    // On a short read neither the position nor v changes, so callers must test the result before
    // using v.
    if (at_ + 4 > bytes_.size()) return false;
    uint32_t u = 0;
    // Builds the value from the highest byte down: 01 02 00 00 gives 2, then 2 * 256 + 1 = 513.
    // The cast to unsigned char stops a byte of 0x80 or more from being sign-extended over the
    // bits already gathered.
    for (int b = 3; b >= 0; --b) u = (u << 8) | static_cast<unsigned char>(bytes_[at_ + b]);
    at_ += 4;
    v = static_cast<int32_t>(u);
    return true;
  }
  // Lets the parsers insist that the counts account for the whole file, not just for a readable
  // beginning.
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
};

struct Point {
  int x, y;
};
struct WorldPort {
  int id, x, y;
};
struct SailPath {
  int from, to;
  std::vector<Point> pts;
};

// Plain (unscrambled) world-port stream: version, count, then id, x, y per entry.
bool ParseWorldPorts(const std::string& bytes, std::vector<WorldPort>& out, std::string& err) {
  IntStream in(bytes);
  int32_t version = 0, count = 0;
  // The comma operator stores the message and then returns false; the other error returns here use
  // the same form. The version is read to move past it and is not compared with anything.
  if (!in.Next(version) || !in.Next(count)) return err = "world-port file is cut short", false;
  if (count < 0 || count > 10000) return err = "world-port count " + std::to_string(count), false;
  for (int32_t k = 0; k < count; ++k) {
    int32_t id, x, y;
    if (!in.Next(id) || !in.Next(x) || !in.Next(y)) return err = "world-port entry " + std::to_string(k) + " is cut short", false;
    // Entries are appended as they are read, so after a failure the caller still holds those that
    // came before the damage.
    out.push_back({id, x, y});
  }
  if (!in.AtEnd()) return err = "world-port file has trailing bytes", false;
  return true;
}

// Plain sail path stream: version, count, then from, to, m and m points per record.
bool ParseSailPaths(const std::string& bytes, std::vector<SailPath>& out, std::string& err) {
  IntStream in(bytes);
  int32_t version = 0, count = 0;
  if (!in.Next(version) || !in.Next(count)) return err = "sail path file is cut short", false;
  // The upper limit allows record indexes 0 to 10000, the range PathsRunFromPortToPortWithinTheMap
  // also holds the file to.
  if (count < 0 || count > 10001) return err = "sail path count " + std::to_string(count), false;
  for (int32_t r = 0; r < count; ++r) {
    int32_t from, to, m;
    if (!in.Next(from) || !in.Next(to) || !in.Next(m)) return err = "sail path " + std::to_string(r) + " is cut short", false;
    // Without the lower bound, a count of -1 would skip the point loop and pass as an empty path.
    if (m < 0 || m > 100000) return err = "sail path " + std::to_string(r) + " has point count " + std::to_string(m), false;
    SailPath p{from, to, {}};
    for (int32_t k = 0; k < m; ++k) {
      int32_t x, y;
      if (!in.Next(x) || !in.Next(y)) return err = "sail path " + std::to_string(r) + " points are cut short", false;
      p.pts.push_back({x, y});
    }
    out.push_back(std::move(p));
  }
  if (!in.AtEnd()) return err = "sail path file has trailing bytes", false;
  return true;
}

// Run-length sea mask: rows from the north edge, alternating closed and open runs.
struct SeaMask {
  int w = 0, h = 0;
  std::vector<uint8_t> open;  // indexed y * w + x, y up

  bool Load(const std::string& path, std::string& err) {
    std::ifstream in(path);
    std::string magic;
    if (!(in >> magic >> w >> h) || magic != "HVSEA" || w != kMapW || h != kMapH) return err = "bad sea mask header", false;
    open.assign(static_cast<size_t>(w) * h, 0);
    std::string line;
    // The header was read with >>, which leaves its line end in the stream. This call consumes it;
    // otherwise row 0 would be read as an empty line and rejected as too short.
    std::getline(in, line);
    for (int r = 0; r < h; ++r) {
      if (!std::getline(in, line)) return err = "sea mask is cut short", false;
      std::istringstream runs(line);
      // Each row starts with a closed run, so a row that begins at sea needs a leading 0: "0 3796"
      // is a fully open row.
      int x = 0, v = 0, n;
      while (runs >> n) {
        if (n < 0 || x + n > w) return err = "sea mask row " + std::to_string(r) + " is too long", false;
        // File rows go from north to south but y grows northward, hence the flip: row 0 fills y =
        // 2499 and row 2499 fills y = 0.
        for (int k = 0; k < n; ++k) open[static_cast<size_t>(h - 1 - r) * w + x++] = static_cast<uint8_t>(v);
        v ^= 1;
      }
      if (x != w) return err = "sea mask row " + std::to_string(r) + " is too short", false;
    }
    return true;
  }
  // Rows beyond the poles count as closed, while columns wrap round the globe. The second modulo
  // handles negative x: -1 becomes 3795, and 3796 becomes 0.
  bool Sea(int x, int y) const {
    if (y < 0 || y >= h) return false;
    return open[static_cast<size_t>(y) * w + ((x % w) + w) % w] != 0;
  }
  // The generator's leg test: dense samples, the cell under each one must be open sea.
  bool LegAtSea(Point a, Point b) const {
    double ax = a.x, ay = a.y, bx = b.x, by = b.y;
    // Moves the far end by one map width so that the leg takes the short way over the seam. From x
    // = 3790 to x = 10 the difference is 3780, so bx becomes 3806 and the leg is 16 units wide;
    // Sea wraps the columns past the edge.
    if (std::hypot(bx - ax, by - ay) > 3000) bx += bx < ax ? kMapW : -kMapW;
    const double len = std::hypot(bx - ax, by - ay);
    // Samples lie less than 1/16 unit apart, and the added 1 keeps n above zero for a leg of no
    // length, which would otherwise divide by zero below.
    const int n = static_cast<int>(std::ceil(len * 16)) + 1;
    for (int s = 0; s <= n; ++s) {
      const double x = ax + (bx - ax) * s / n, y = ay + (by - ay) * s / n;
      // floor, not a plain cast, because a shifted leg can run below zero: x = -0.5 belongs to
      // column -1, which wraps to 3795, while truncation would give column 0.
      if (!Sea(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)))) return false;
    }
    return true;
  }
};

using Table = std::vector<std::vector<std::string>>;

// The last row is stored even without a line end, so text that ends in one yields an extra row
// with a single empty cell. Callers check the cell count of a row before indexing it.
Table ReadTable(const std::string& text) {
  Table t;
  std::vector<std::string> row(1);
  for (char c : text) {
    if (c == '\n') {
      t.push_back(std::move(row));
      row.assign(1, "");
    } else if (c == '\t') {
      row.emplace_back();
    } else {
      row.back() += c;
    }
  }
  t.push_back(std::move(row));
  return t;
}

// The game's own length rule: a float sum of legs, a leg over 3000 units runs round the back.
float PathMiles(const SailPath& p) {
  float total = 0;
  for (size_t k = 1; k < p.pts.size(); ++k) {
    auto d = static_cast<float>(std::hypot(double(p.pts[k].x - p.pts[k - 1].x), double(p.pts[k].y - p.pts[k - 1].y)));
    if (d > 3000) d = 3796 - d;
    total += d;
  }
  return total * 6;
}

// Haversine formula on degrees, with one minute of arc as one nautical mile: a quarter of the
// equator is 90 degrees, or 5400.
double GreatCircleNm(double lon1, double lat1, double lon2, double lat2) {
  const double r = kPi / 180;
  const double a = std::pow(std::sin((lat2 - lat1) * r / 2), 2) +
                   std::cos(lat1 * r) * std::cos(lat2 * r) * std::pow(std::sin((lon2 - lon1) * r / 2), 2);
  // Rounding can lift the root slightly above 1 for nearly opposite points, and asin would then
  // return NaN.
  return 2 * std::asin(std::min(1.0, std::sqrt(a))) * 180 / kPi * 60;
}

// Both angles are shifted so that they are not negative: lon 177 and lat 38 mean 3 degrees west
// and 52 degrees north.
struct CataloguePort {
  int id;
  std::string name, region;
  int lon, lat;  // table degrees: east longitude + 180, 90 - north latitude
};

// Holds the decoded files in static members, so they are read once for the suite and shared by its
// tests. Tests must not change paths, since byPair points into it.
class WorldFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string err, bytes;
    ASSERT_TRUE(ReadWhole(AssetPath("data/harbovale_worldport.mng"), bytes)) << "missing world-port file";
    Unscramble(bytes);
    ASSERT_TRUE(ParseWorldPorts(bytes, worldPorts, err)) << err;
    ASSERT_TRUE(ReadWhole(AssetPath("data/com.quorvix.harbovale.sailpath.mng"), bytes)) << "missing sail path file";
    Unscramble(bytes);
    ASSERT_TRUE(ParseSailPaths(bytes, paths, err)) << err;
    ASSERT_TRUE(mask.Load(std::string(HV_WORLD_TEST_DATA) + "/seamask.rle", err)) << err;
    std::string text;
    ASSERT_TRUE(ReadWhole(AssetPath("data/db_port.tsv"), text));
    const Table t = ReadTable(text);
    for (size_t i = 1; i < t.size(); ++i) {
      // Skips rows too short to be a port record, including the empty one after a final line end,
      // and rows whose first cell is not a non-zero number.
      if (t[i].size() < 45 || std::atoi(t[i][0].c_str()) == 0) continue;
      catalogue.push_back({std::atoi(t[i][0].c_str()), t[i][2], t[i][5], std::atoi(t[i][8].c_str()), std::atoi(t[i][9].c_str())});
    }
    // Taken only once paths is complete, as growing the vector could move its elements and leave
    // these pointers dangling. If a pair occurs twice, the later record wins.
    for (const auto& p : paths) byPair[{p.from, p.to}] = &p;
    for (const auto& w : worldPorts) position[w.id] = w;
  }

  // Linear search that returns null for an unknown id; the pointer refers into catalogue.
  static const CataloguePort* Port(int id) {
    for (const auto& p : catalogue)
      if (p.id == id) return &p;
    return nullptr;
  }

  static std::vector<WorldPort> worldPorts;
  static std::vector<SailPath> paths;
  static SeaMask mask;
  static std::vector<CataloguePort> catalogue;
  static std::map<std::pair<int, int>, const SailPath*> byPair;
  static std::map<int, WorldPort> position;
};

std::vector<WorldPort> WorldFiles::worldPorts;
std::vector<SailPath> WorldFiles::paths;
SeaMask WorldFiles::mask;
std::vector<CataloguePort> WorldFiles::catalogue;
std::map<std::pair<int, int>, const SailPath*> WorldFiles::byPair;
std::map<int, WorldPort> WorldFiles::position;

// Checks both directions: each world port must be in the catalogue, and each catalogue port must
// have a position.
TEST_F(WorldFiles, EveryCataloguePortHasOnePositionAtSeaNearItsDegrees) {
  ASSERT_GE(catalogue.size(), 150u);
  ASSERT_LE(catalogue.size(), 199u);
  std::set<int> seen;
  for (const auto& w : worldPorts) {
    EXPECT_TRUE(seen.insert(w.id).second) << "port " << w.id << " listed twice";
    EXPECT_NE(Port(w.id), nullptr) << "world port " << w.id << " is not in the catalogue";
    EXPECT_TRUE(mask.Sea(w.x, w.y)) << "port " << w.id << " at (" << w.x << ", " << w.y << ") is on land";
  }
  for (const auto& p : catalogue) {
    auto it = position.find(p.id);
    ASSERT_NE(it, position.end()) << "port " << p.id << " has no world position";
    double dx = std::fabs(it->second.x - p.lon / 360.0 * kMapW);
    // Takes the shorter way round the map: columns 5 and 3790 are 11 units apart, not 3785.
    dx = std::min(dx, kMapW - dx);
    // The table counts latitude down from the north pole and y counts up from the south, hence the
    // subtraction: lat 38 lands at 2500 - 527.8 = 1972.2.
    const double d = std::hypot(dx, it->second.y - (kMapH - p.lat / 180.0 * kMapH));
    EXPECT_LT(d, 40) << p.name << " is drawn " << d << " units from its table degrees";
  }
}

TEST_F(WorldFiles, PathsRunFromPortToPortWithinTheMap) {
  ASSERT_FALSE(paths.empty());
  EXPECT_LE(paths.size(), 10001u) << "the start-up loader reads records 0..10000";
  std::set<std::pair<int, int>> pairs;
  for (const auto& p : paths) {
    SCOPED_TRACE(std::to_string(p.from) + " -> " + std::to_string(p.to));
    EXPECT_TRUE(pairs.insert({p.from, p.to}).second) << "pair listed twice";
    ASSERT_NE(p.from, p.to);
    // Has to stop the test here, because position[] below would quietly insert a port at (0, 0)
    // for a missing id.
    ASSERT_TRUE(position.count(p.from) && position.count(p.to)) << "path names a port without a position";
    ASSERT_GE(p.pts.size(), 2u);
    const WorldPort &a = position[p.from], &b = position[p.to];
    EXPECT_TRUE(p.pts.front().x == a.x && p.pts.front().y == a.y) << "does not start at its port";
    EXPECT_TRUE(p.pts.back().x == b.x && p.pts.back().y == b.y) << "does not end at its port";
    for (const auto& q : p.pts) {
      // x may equal the map width, since a seam vertex can be written as 3796 as well as 0; y has
      // no such wrap and must stay below the height.
      EXPECT_TRUE(q.x >= 0 && q.x <= kMapW && q.y >= 0 && q.y < kMapH) << "point (" << q.x << ", " << q.y << ") off the map";
      EXPECT_FALSE(q.x == 0 && q.y == 0) << "(0, 0) is the loaders' no-point marker";
    }
    for (size_t k = 1; k < p.pts.size(); ++k)
      EXPECT_FALSE(p.pts[k].x == p.pts[k - 1].x && p.pts[k].y == p.pts[k - 1].y) << "repeated point " << k;
  }
}

TEST_F(WorldFiles, NoLegCrossesLand) {
  int legs = 0, seam = 0;
  for (const auto& p : paths) {
    for (size_t k = 1; k < p.pts.size(); ++k, ++legs) {
      if (std::hypot(double(p.pts[k].x - p.pts[k - 1].x), double(p.pts[k].y - p.pts[k - 1].y)) > 3000) ++seam;
      EXPECT_TRUE(mask.LegAtSea(p.pts[k - 1], p.pts[k]))
          << p.from << " -> " << p.to << " leg " << k << " (" << p.pts[k - 1].x << ", " << p.pts[k - 1].y << ") - ("
          << p.pts[k].x << ", " << p.pts[k].y << ") crosses land";
    }
  }
  // Makes sure the data really exercises the wrap-round branches of the leg test and the length
  // rule.
  EXPECT_GT(seam, 0) << "no route crosses the map's seam in the Pacific";
  std::cout << "[ legs ] " << legs << " legs, " << seam << " across the seam\n";
}

TEST_F(WorldFiles, EveryPathHasItsReverse) {
  for (const auto& p : paths) {
    auto it = byPair.find({p.to, p.from});
    ASSERT_NE(it, byPair.end()) << p.from << " -> " << p.to << " has no way back";
    const SailPath& r = *it->second;
    // Stops on unequal sizes, because the loop indexes both lists by the same count. Of three
    // points, point 0 is compared with point 2 of the other direction.
    ASSERT_EQ(r.pts.size(), p.pts.size());
    for (size_t k = 0; k < p.pts.size(); ++k) {
      const Point &q = r.pts[k], &o = p.pts[p.pts.size() - 1 - k];
      // a seam vertex is written as x = 3796 on one side and 0 on the other
      const bool sameX = q.x == o.x || (q.x % kMapW == 0 && o.x % kMapW == 0);
      EXPECT_TRUE(sameX && q.y == o.y) << p.from << " -> " << p.to << " point " << k << " differs from its reverse";
    }
  }
}

// Walks the directed paths depth-first from one port. Together with EveryPathHasItsReverse,
// reaching every port from a single start means that any port can reach any other.
TEST_F(WorldFiles, EveryPortReachesEveryOther) {
  std::map<int, std::vector<int>> next;
  for (const auto& p : paths) next[p.from].push_back(p.to);
  std::set<int> seen{catalogue.front().id};
  std::vector<int> stack{catalogue.front().id};
  while (!stack.empty()) {
    const int a = stack.back();
    stack.pop_back();
    for (int b : next[a])
      if (seen.insert(b).second) stack.push_back(b);
  }
  for (const auto& p : catalogue) EXPECT_TRUE(seen.count(p.id)) << p.name << " cannot be reached";
}

TEST_F(WorldFiles, RouteLengthsArePlausibleAgainstGreatCircles) {
  std::vector<double> ratios;
  double lo = 1e9, hi = 0;
  for (const auto& p : paths) {
    // One direction is enough, as the reverse path has the same legs.
    if (p.from > p.to) continue;
    const CataloguePort *a = Port(p.from), *b = Port(p.to);
    ASSERT_TRUE(a && b);
    const double gc = GreatCircleNm(a->lon - 180, 90 - a->lat, b->lon - 180, 90 - b->lat);
    if (gc < 150) continue;  // whole table degrees make short hops too coarse to judge
    const double r = PathMiles(p) / gc;
    ratios.push_back(r);
    lo = std::min(lo, r);
    hi = std::max(hi, r);
    // The lower bound is applied only to longer hops, where the rounding of ports to whole degrees
    // weighs less in the ratio.
    if (gc >= 400) {
      EXPECT_GE(r, 1.0) << a->name << " - " << b->name << " is shorter than the globe allows";
    }
    EXPECT_LE(r, 10.0) << a->name << " - " << b->name << " takes an absurd detour";
  }
  ASSERT_FALSE(ratios.empty());
  std::sort(ratios.begin(), ratios.end());
  const double median = ratios[ratios.size() / 2];
  // Even a direct route scores above 1 on this flat map: a degree is 3796 / 360 * 6, about 63
  // miles, along a parallel and 2500 / 180 * 6, about 83, along a meridian, against at most 60
  // nautical miles on the globe.
  EXPECT_GT(median, 1.1);
  EXPECT_LT(median, 2.0);
  std::cout << "[ ratio ] miles per great-circle nautical mile " << lo << " .. " << hi << ", median " << median << "\n";
}

TEST_F(WorldFiles, PortDistanceTableMatchesThePaths) {
  std::string text;
  ASSERT_TRUE(ReadWhole(AssetPath("data/db_portDist.tsv"), text));
  const Table t = ReadTable(text);
  // Row 1 holds the destination ids and column 1 the origin ids, with distances from row 2 and
  // column 2 on, so a smaller table has nothing to compare.
  ASSERT_GT(t.size(), 2u);
  int cells = 0;
  for (size_t i = 2; i < t.size(); ++i) {
    if (t[i].size() < 2) continue;
    const int from = std::atoi(t[i][1].c_str());
    if (from == 0) continue;
    for (size_t j = 2; j < t[i].size() && j < t[1].size(); ++j) {
      const int to = std::atoi(t[1][j].c_str());
      auto it = byPair.find({from, to});
      // Miles are cut to whole numbers, not rounded, so 599.9 must appear as 599. A pair without a
      // path must have an empty cell, not a zero.
      const std::string want = it == byPair.end() ? "" : std::to_string(static_cast<int>(PathMiles(*it->second)));
      EXPECT_EQ(t[i][j], want) << "distance " << from << " -> " << to;
      cells += !want.empty();
    }
  }
  // The loop sees only pairs the table lists; equal totals show that no path is left out of it.
  EXPECT_EQ(cells, static_cast<int>(paths.size()));
}

TEST_F(WorldFiles, StartPortsCoverTheNineRegionsWithPortsOfThatRegion) {
  // Compared byte for byte with the table cells, so the unusual spellings and the no-break space
  // must stay as they are.
  const std::vector<std::string> regions = {"n america", "s america", "eu", "m asia", "w\u00a0africa",
                                            "e aisa", "asia", "s asia", "Australia"};
  std::string text;
  ASSERT_TRUE(ReadWhole(AssetPath("data/db_startPort.tsv"), text));
  const Table t = ReadTable(text);
  std::map<std::string, int> count;
  for (size_t i = 1; i < t.size(); ++i) {
    if (t[i].size() < 2 || t[i][0].empty()) continue;
    const CataloguePort* p = Port(std::atoi(t[i][1].c_str()));
    ASSERT_NE(p, nullptr) << "start port " << t[i][1] << " is not in the catalogue";
    EXPECT_EQ(p->region, t[i][0]) << p->name;
    ++count[t[i][0]];
  }
  // count[r] adds a zero entry for a missing region, so after this loop the map holds all nine
  // names, and a larger size below means that the table uses some other spelling.
  for (const auto& r : regions) EXPECT_GT(count[r], 0) << "no start port in \"" << r << "\"";
  EXPECT_EQ(count.size(), regions.size()) << "a start region is spelled differently";
}

// The reader itself must refuse damaged streams rather than read past them.
TEST(WorldFileReader, RejectsDamagedStreams) {
  // Writes each value as four bytes, lowest first, to match IntStream. The cast to unsigned makes
  // the shift well defined for negative values: -1 becomes four 0xff bytes.
  auto ints = [](std::vector<int32_t> v) {
    std::string s;
    for (int32_t x : v)
      for (int b = 0; b < 4; ++b) s += static_cast<char>((static_cast<uint32_t>(x) >> (8 * b)) & 0xff);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
  };
  // "count larger than the file" promises five records: the first, from 3 to 4 with no points,
  // parses, and the second runs out of data.
  const std::vector<Case> cases = {
      {"empty", "", false},
      {"count only", ints({1, 0}), true},
      {"one path", ints({1, 1, 3, 4, 2, 10, 20, 30, 40}), true},
      {"points cut short", ints({1, 1, 3, 4, 2, 10, 20, 30}), false},
      {"negative point count", ints({1, 1, 3, 4, -1}), false},
      {"count larger than the file", ints({1, 5, 3, 4, 0}), false},
      {"trailing bytes", ints({1, 0}) + "x", false},
  };
  for (const auto& c : cases) {
    std::vector<SailPath> out;
    std::string err;
    EXPECT_EQ(ParseSailPaths(c.bytes, out, err), c.ok) << c.what << ": " << err;
    if (!c.ok) {
      EXPECT_FALSE(err.empty()) << c.what;
    }
  }
  std::vector<WorldPort> wp;
  std::string err;
  // Two entries are promised and one is present. That one stays in wp, and the next call appends
  // to it, so only the return values are checked here.
  EXPECT_FALSE(ParseWorldPorts(ints({1, 2, 7, 100, 200}), wp, err));
  EXPECT_TRUE(ParseWorldPorts(ints({1, 1, 7, 100, 200}), wp, err)) << err;
}

}  // namespace
