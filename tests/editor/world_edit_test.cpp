// The world editor headless over the real catalogue: drawing paths by tap and by line, tap-mode
// undo, point edits that the reverse path follows, deleting both directions, copying, zoom
// limits, moving a port, and the edit files written by the back button and read by the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/world_edit_scene.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "engine/testing.h"
#include "foundation/local_text.h"
#include "screens/common/game_loop.h"
#include "screens/common/screen_registry.h"
#include "tests/screens/screen_fixture.h"
#include "world/port_db.h"
#include "world/sail_path.h"
#include "world/world_port.h"

namespace {

namespace harness = engine::testing;
using engine::Vec2;

// Looks the position up on each call, so after a port is dragged it gives the new place.
Vec2 PortPos(int id) {
  const MPoint p = GetWorldPortPos(id);
  return Vec2(p.x, p.y);
}

// Projects p onto the line and clamps to the ends. For a = (0,0), b = (10,0), p = (13,4), t is
// 1.3, clamped to 1, and the distance is 5. When a equals b, t stays 0 and the result is the
// distance to a.
float DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float len2 = ab.x * ab.x + ab.y * ab.y;
  float t = len2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  return p.distance(a + ab * t);
}

// A missing path gives an empty list, so a comparison fails on its size instead of crashing. The
// points are copies and outlive later edits or a reload of the network.
std::vector<Vec2> PointsOf(const clSailPath* path) {
  std::vector<Vec2> out;
  if (!path) return out;
  for (const MPoint& p : path->points) out.emplace_back(p.x, p.y);
  return out;
}

// GetSailPath hands back a single path, so duplicates of a pair show up only by walking the port's
// whole list.
int CountPaths(int from, int to) {
  int n = 0;
  for (int i = 0; i < GetSailPathCount(from); ++i)
    if (GetSailPathByIndex(from, i)->to == to) ++n;
  return n;
}

// The size check returns from this helper before the loop could index past the shorter list. It
// does not stop the calling test, which carries on with its next line.
void ExpectSamePoints(const std::vector<Vec2>& got, const std::vector<Vec2>& want, float tolerance,
                      const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_LE(got[i].distance(want[i]), tolerance) << what << " point " << i;
}

// Takes from -> to as the reference: points A, w, B demand B, w, A the other way. The count also
// catches a stale second path that GetSailPath alone would hide.
void ExpectReverseOf(int from, int to) {
  std::vector<Vec2> forward = PointsOf(GetSailPath(from, to));
  std::reverse(forward.begin(), forward.end());
  ExpectSamePoints(PointsOf(GetSailPath(to, from)), forward, 0.01f, "reverse path");
  EXPECT_EQ(CountPaths(to, from), 1);
}

// Fixture for the editor tests. SetUp leaves an empty path network and a chosen pair of ports; a
// test then lays the paths it needs with makePath, calls open, and usually selectA, before it
// presses buttons. The helpers that use editor_ need open to have run first.
class EditorScreen : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    LoadGameDataAll();
    ASSERT_TRUE(LoadSailPathsFromResByIndex(0, 100000));
    LoadEdit();
    SetEditorEnabled(true);
    RegisterEditorScreens();
    // Every test draws on an empty network so that what it finds is what it made.
    InitSailPath();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use both ports
    // and waypoints without checking them.
    ASSERT_TRUE(pickPorts());
  }

  // The editor switch is global, so it is turned off again for whichever test runs next.
  void TearDown() override {
    SetEditorEnabled(false);
    ScreenFixture::TearDown();
  }

  // Two ports 200..450 apart in open water: no other port near either of them, near the
  // straight line between them or near the two waypoints beside it.
  bool pickPorts() {
    std::vector<int> ids;
    for (int i = 0; i < GetPortDataCount(); ++i) ids.push_back(GetPortDataByIndex(i)->id);
    // True when no port other than a and b lies closer to p than range. Passing the same id twice
    // exempts just that one port.
    auto clear = [&](Vec2 p, float range, int a, int b) {
      for (int id : ids)
        if (id != a && id != b && PortPos(id).distance(p) < range) return false;
      return true;
    };
    for (int a : ids) {
      const Vec2 pa = PortPos(a);
      // Only the first port is held to this band. The second is at most 450 away, so it still
      // falls within 250..3550 by 50..2450.
      if (pa.x < 700 || pa.x > 3100 || pa.y < 500 || pa.y > 2000 || !clear(pa, 90, a, a)) continue;
      for (int b : ids) {
        const Vec2 pb = PortPos(b);
        const float d = pa.distance(pb);
        if (b == a || d < 200 || d > 450 || !clear(pb, 90, a, b)) continue;
        bool open = true;
        // Measured against the segment and not the endless line, so ports beyond either end do not
        // count.
        for (int id : ids)
          if (id != a && id != b && DistanceToSegment(PortPos(id), pa, pb) < 45) open = false;
        if (!open) continue;
        const Vec2 dir = (pb - pa) / d;
        // The waypoints sit a third and two thirds along, 60 to one side. For ports at (1000,1000)
        // and (1300,1000) they are (1100,1060) and (1200,1060); if a port is too near either of
        // them, the other side gives y = 940.
        for (float side : {60.0f, -60.0f}) {
          const Vec2 off(-dir.y * side, dir.x * side);
          const Vec2 w1 = pa + (pb - pa) * (1.0f / 3) + off, w2 = pa + (pb - pa) * (2.0f / 3) + off;
          if (!clear(w1, 60, a, b) || !clear(w2, 60, a, b)) continue;
          // The first fit in table order wins, so the same catalogue picks the same pair on each
          // run.
          portA_ = a;
          portB_ = b;
          wayA_ = w1;
          wayB_ = w2;
          return true;
        }
      }
    }
    return false;
  }

  // A third port away from the map's edges.
  int otherPort() const {
    // Checks only the band and that it is neither of the pair; its surroundings may be crowded and
    // it may lie off screen. The first match in table order is returned, or 0 when there is none.
    for (int i = 0; i < GetPortDataCount(); ++i) {
      const int id = GetPortDataByIndex(i)->id;
      const Vec2 p = PortPos(id);
      if (id != portA_ && id != portB_ && p.x > 700 && p.x < 3100 && p.y > 500 && p.y < 2000)
        return id;
    }
    return 0;
  }

  // Opens the editor at zoom 1 centred between the two ports.
  void open() {
    engine::Director::instance().runWithScene(GameWorldEditScene::scene());
    harness::stepFrames(2);
    auto* scene = engine::Director::instance().getRunningScene();
    ASSERT_NE(scene, nullptr);
    // The running scene is a parent that holds the editor among its children, so the editor has to
    // be found by type.
    for (const auto& c : scene->getChildren())
      if (auto* e = dynamic_cast<GameWorldEditScene*>(c.get())) editor_ = e;
    ASSERT_NE(editor_, nullptr);
    // A fixed scale and centre keep both ports, at most 450 apart, around the middle of the
    // screen, where taps can reach them.
    editor_->mapNode()->setScale(1.0f);
    editor_->setMapCenter((PortPos(portA_) + PortPos(portB_)) * 0.5f);
    harness::stepFrames(1);
  }

  // Depends on the current centre and scale of the map, so a point computed before the map moves
  // or zooms no longer matches afterwards.
  Vec2 screen(Vec2 mapPoint) const { return editor_->screenPointOf(mapPoint); }
  Vec2 screenOfPort(int id) const { return screen(PortPos(id)); }
  // A screen point in the coordinates of copy 0, as the editor stores it.
  Vec2 mapOf(Vec2 screenPoint) const {
    return editor_->mapNode()->getChildByTag(0)->convertToNodeSpace(screenPoint);
  }

  // Needs open first. Tests start from the "edit" state this leaves, because the path and move
  // buttons act on the selected port.
  void selectA() {
    harness::tap(screenOfPort(portA_));
    ASSERT_EQ(editor_->selectedPort(), portA_);
    ASSERT_TRUE(editor_->isState("edit"));
  }
  void button(const char* name) { ASSERT_TRUE(harness::tapButton(name)) << name; }

  // A -> B through the given map points, and its exact reverse.
  void makePath(int from, int to, const std::vector<Vec2>& middle) {
    // Feeds the points one at a time in sailing order with both port positions included, so an
    // empty middle gives a straight two-point path. The way back walks the same list from its end:
    // A, w, B becomes B, w, A.
    std::vector<Vec2> all{PortPos(from)};
    all.insert(all.end(), middle.begin(), middle.end());
    all.push_back(PortPos(to));
    for (const Vec2& p : all) SetSailPath(from, to, MPoint{p.x, p.y});
    for (auto it = all.rbegin(); it != all.rend(); ++it) SetSailPath(to, from, MPoint{it->x, it->y});
  }

  int portA_ = 0;
  int portB_ = 0;
  Vec2 wayA_, wayB_;
  // Not owned: the scene's child list holds the editor, so the pointer is good only while the
  // scene from the latest open is alive.
  GameWorldEditScene* editor_ = nullptr;
};

// Starts with one path out and two back, so finishing the drawing has to replace all three with
// one path each way.
TEST_F(EditorScreen, DrawnPathReplacesEarlierPathsInBothDirections) {
  // Earlier paths of the pair, one each way, with points of their own.
  makePath(portA_, portB_, {wayA_ + Vec2(0, -30)});
  SetSailPath(portB_, portA_, MPoint{1, 1});  // a second, different B -> A
  open();
  selectA();
  button("press_Path");
  ASSERT_TRUE(editor_->isState("sail path"));
  ASSERT_EQ(editor_->drawMode(), 1);

  // The screen points are kept so that mapOf can turn them back into the expected map points
  // below. This works because the map does not move between the taps and the check.
  const Vec2 t1 = screen(wayA_), t2 = screen(wayB_);
  harness::tap(t1);
  harness::tap(t2);
  EXPECT_EQ(editor_->drawnCount(), 3);  // the start port and two taps
  // Tapping another port ends the drawing: its position becomes the last point, the path is stored
  // and the buffer is emptied.
  harness::tap(screenOfPort(portB_));

  EXPECT_EQ(CountPaths(portA_, portB_), 1);
  ExpectSamePoints(PointsOf(GetSailPath(portA_, portB_)),
                   {PortPos(portA_), mapOf(t1), mapOf(t2), PortPos(portB_)}, 0.5f, "drawn path");
  ExpectReverseOf(portA_, portB_);
  EXPECT_TRUE(editor_->isState("edit path"));
  // chosenPath is an index into the start port's own list, so it is looked up there and not by
  // port pair.
  EXPECT_EQ(GetSailPathByIndex(portA_, editor_->chosenPath())->to, portB_);
  EXPECT_EQ(editor_->drawnCount(), 0);
}

// The start port joins the drawing together with the first tap, so the count goes from 0 to 3
// after two taps on the sea.
TEST_F(EditorScreen, TapModeUndoesTheLastPointAndTheStartPortCancels) {
  open();
  selectA();
  button("press_Path");
  button("press_Path_Draw");  // a button is not a tap on the map
  ASSERT_EQ(editor_->drawnCount(), 0);
  harness::tap(screen(wayA_));
  harness::tap(screen(wayB_));
  ASSERT_EQ(editor_->drawnCount(), 3);

  harness::tap(screen(wayB_));  // the last point again: taken back
  EXPECT_EQ(editor_->drawnCount(), 2);
  // Index 0 is the start port, so index 1 is the first tapped waypoint, the one that must survive
  // the undo.
  EXPECT_LE(editor_->drawnPoint(1).distance(mapOf(screen(wayA_))), 0.5f);

  harness::tap(screenOfPort(portA_));  // the start port: the drawing is dropped
  EXPECT_EQ(editor_->drawnCount(), 0);
  EXPECT_TRUE(editor_->isState("sail path"));
  // Nothing reaches the network until a drawing ends on another port, so a cancelled one leaves no
  // path behind.
  EXPECT_EQ(GetSailPathCountAll(), 0);
}

TEST_F(EditorScreen, LineModeDrawsAlongTheDragAndFinishesOnThePort) {
  open();
  selectA();
  button("press_Path");
  button("press_Path_Line");
  ASSERT_EQ(editor_->drawMode(), 0);
  // The ports are 200 to 450 apart, so 30 steps move the finger about 7 to 15 units each.
  harness::drag(screenOfPort(portA_), screenOfPort(portB_), 30);

  const clSailPath* path = GetSailPath(portA_, portB_);
  ASSERT_NE(path, nullptr);
  // More than three points means at least two were picked up along the way besides the two ports.
  EXPECT_GT(path->pointCount(), 3);
  EXPECT_LE(PointsOf(path).front().distance(PortPos(portA_)), 0.01f);
  EXPECT_LE(PointsOf(path).back().distance(PortPos(portB_)), 0.01f);
  ExpectReverseOf(portA_, portB_);
  EXPECT_EQ(editor_->drawnCount(), 0);
}

TEST_F(EditorScreen, PointEditsInsertAndRemoveAndTheReverseFollows) {
  makePath(portA_, portB_, {wayA_});
  open();
  selectA();
  // In this mode tapping a port chooses the path to it, so tapping B opens A -> B for point edits.
  button("press_EditPath");
  harness::tap(screenOfPort(portB_));
  ASSERT_TRUE(editor_->isState("edit path"));
  ASSERT_GE(editor_->chosenPath(), 0);

  // A tap on the middle point removes it.
  harness::tap(screen(wayA_));
  ExpectSamePoints(PointsOf(GetSailPath(portA_, portB_)), {PortPos(portA_), PortPos(portB_)}, 0.01f,
                   "after removing");
  ExpectReverseOf(portA_, portB_);

  // A tap beside the segment inserts a point there.
  const Vec2 beside = (PortPos(portA_) + PortPos(portB_)) * 0.5f + Vec2(0, 25);
  harness::tap(screen(beside));
  ExpectSamePoints(PointsOf(GetSailPath(portA_, portB_)),
                   {PortPos(portA_), mapOf(screen(beside)), PortPos(portB_)}, 0.5f, "after inserting");
  ExpectReverseOf(portA_, portB_);

  // Dragging it moves it; the ends stay on their ports.
  harness::drag(screen(beside), screen(beside + Vec2(40, 40)), 8);
  ExpectSamePoints(PointsOf(GetSailPath(portA_, portB_)),
                   {PortPos(portA_), mapOf(screen(beside + Vec2(40, 40))), PortPos(portB_)}, 0.5f,
                   "after moving");
  ExpectReverseOf(portA_, portB_);
  // No point stays held after the finger lifts, or the next drag could move it again.
  EXPECT_EQ(editor_->chosenPoint(), -1);
}

// The path to the third port shares its start with the deleted one, so it shows that deletion goes
// by pair and not by port.
TEST_F(EditorScreen, DeletingRemovesBothDirectionsOnly) {
  makePath(portA_, portB_, {wayA_});
  const int other = otherPort();
  makePath(portA_, other, {});
  open();
  selectA();
  button("press_Path_Del");
  harness::tap(screenOfPort(portB_));

  EXPECT_EQ(GetSailPath(portA_, portB_), nullptr);
  EXPECT_EQ(GetSailPath(portB_, portA_), nullptr);
  EXPECT_NE(GetSailPath(portA_, other), nullptr);
  EXPECT_NE(GetSailPath(other, portA_), nullptr);
  EXPECT_TRUE(editor_->isState("edit"));
}

TEST_F(EditorScreen, CopyingTakesThePointsOfAnotherPath) {
  const int other = otherPort();
  makePath(portA_, portB_, {wayA_});
  // Waypoints shifted by 40 differ from the target path's own, so an unchanged path cannot pass as
  // a copied one.
  makePath(portA_, other, {wayA_ + Vec2(0, -40), wayB_ + Vec2(0, -40)});
  open();
  selectA();
  button("press_EditPath");
  harness::tap(screenOfPort(portB_));
  ASSERT_TRUE(editor_->isState("edit path"));
  harness::pressKey(engine::KeyCode::C);
  ASSERT_TRUE(editor_->isState("copy path"));
  // The other port is far away: copy from it through its map node.
  engine::Node* otherNode = editor_->portNode(0, other);
  ASSERT_NE(otherNode, nullptr);
  // A tap needs a place on the screen, so the map is brought to the source port first. The chosen
  // path stays A -> B although the view has moved.
  editor_->setMapCenter(otherNode->getPosition());
  harness::stepFrames(1);
  harness::tap(screenOfPort(other));

  EXPECT_TRUE(editor_->isState("edit path"));
  EXPECT_EQ(CountPaths(portA_, portB_), 1);
  // Only the middle points come from the source; the ends stay on the ports of the edited path, so
  // the last point is B and not the third port.
  ExpectSamePoints(PointsOf(GetSailPath(portA_, portB_)),
                   {PortPos(portA_), wayA_ + Vec2(0, -40), wayB_ + Vec2(0, -40), PortPos(portB_)},
                   0.01f, "copied path");
  ExpectReverseOf(portA_, portB_);
}

// B has paths to the third port and to A itself, while A starts with a straight path to the third
// port. Copying must replace that path with the one through wayB_ and leave out B -> A, which
// would turn into a path from A to A.
TEST_F(EditorScreen, CopyAllTakesAnotherPortsPathsAndTheSelectedPortAsksBeforeEmptying) {
  const int other = otherPort();
  makePath(portB_, other, {wayB_});
  makePath(portB_, portA_, {});
  makePath(portA_, other, {});
  open();
  selectA();
  button("press_CopyPath");
  harness::tap(screenOfPort(portB_));
  EXPECT_TRUE(editor_->isState("edit"));
  ASSERT_NE(GetSailPath(portA_, other), nullptr);
  ExpectSamePoints(PointsOf(GetSailPath(portA_, other)), {PortPos(portA_), wayB_, PortPos(other)},
                   0.01f, "copied path");
  EXPECT_EQ(GetSailPath(portA_, portA_), nullptr);
  EXPECT_EQ(GetSailPathCount(portA_), 1);

  button("press_CopyPath");
  // Choosing the selected port as its own source means emptying it, which waits for the popup's
  // answer. The frames on either side give the popup time to open and to act.
  harness::tap(screenOfPort(portA_));
  harness::stepFrames(10);
  EXPECT_EQ(GetSailPathCount(portA_), 1);  // nothing goes before the answer
  ASSERT_TRUE(harness::tapButton("KEY_POPUP_OK"));
  harness::stepFrames(10);
  EXPECT_EQ(GetSailPathCount(portA_), 0);
  EXPECT_TRUE(IsPausePopup());
}

TEST_F(EditorScreen, ZoomStaysWithinItsLimitsAndKeepsTheCentre) {
  open();
  engine::Node* map = editor_->mapNode();
  const Vec2 centre(scrCx, scrCy);
  const Vec2 underCentre = map->convertToNodeSpace(centre);
  for (int i = 0; i < 20; ++i) button("press_Zoom_In");
  EXPECT_LE(editor_->zoom(), 4.0f);
  EXPECT_GT(editor_->zoom(), 4.0f - 0.3f);
  EXPECT_LE(map->convertToNodeSpace(centre).distance(underCentre), 1.0f);
  for (int i = 0; i < 20; ++i) button("press_Zoom_Out");
  EXPECT_NEAR(editor_->zoom(), 0.3f, 1e-4);

  harness::pinch(centre, 40.0f, 20);
  EXPECT_NEAR(editor_->zoom(), 4.0f, 1e-4);
  harness::pinch(centre, 0.02f, 20);
  EXPECT_NEAR(editor_->zoom(), 0.3f, 1e-4);

  map->setScale(2.98f);
  harness::wheel(centre, 1);
  EXPECT_NEAR(editor_->zoom(), 3.0f, 1e-4);
  map->setScale(1.0f);
  harness::wheel(centre, -1);
  EXPECT_NEAR(editor_->zoom(), 0.95f, 1e-4);
  harness::wheel(centre, -1);  // the same amount again: the device repeating itself
  EXPECT_NEAR(editor_->zoom(), 0.95f, 1e-4);
  harness::wheel(centre, -1);  // and again: every repeat is ignored, not every second one
  EXPECT_NEAR(editor_->zoom(), 0.95f, 1e-4);
}

TEST_F(EditorScreen, MovingAPortMovesItsPathEnds) {
  makePath(portA_, portB_, {wayA_});
  open();
  selectA();
  button("press_Move");
  const Vec2 from = screenOfPort(portA_);
  // The target is worked out before the drag, since screenOfPort would follow the port once it has
  // moved.
  const Vec2 to = from + Vec2(30, -40);
  harness::drag(from, to, 8);

  const Vec2 moved = mapOf(to);
  EXPECT_LE(PortPos(portA_).distance(moved), 0.5f);
  // Looks at copy 1 of the map, while mapOf measures in copy 0, so the copies have to move
  // together.
  EXPECT_LE(editor_->portNode(1, portA_)->getPosition().distance(moved), 0.5f);
  EXPECT_LE(PointsOf(GetSailPath(portA_, portB_)).front().distance(moved), 0.5f);
  // The moved port starts the path out but ends the path back, hence front on one and back on the
  // other.
  EXPECT_LE(PointsOf(GetSailPath(portB_, portA_)).back().distance(moved), 0.5f);
}

TEST_F(EditorScreen, PathsToPortsWithoutARecordAreDropped) {
  int ghost = 0;
  // Searches down from the highest slot for one whose record has id 0, meaning no port is stored
  // there. The path to B is the control that must stay.
  for (int id = kPortSlots - 1; id > 0 && !ghost; --id)
    if (GetPortData(id)->id == 0) ghost = id;
  ASSERT_GT(ghost, 0);
  makePath(portA_, portB_, {});
  PushSailPath(portA_, ghost, MPoint{10, 10});
  open();
  selectA();
  EXPECT_EQ(GetSailPath(portA_, ghost), nullptr);
  EXPECT_NE(GetSailPath(portA_, portB_), nullptr);
}

TEST_F(EditorScreen, BackSavesTheEditFilesAndTheGameReadsThem) {
  std::vector<std::string> opened;
  // Registering under the world map's name lets the test note when the editor leaves, without
  // building the real map.
  RegisterScreen("GameWorldScene", [&opened](int) {
    opened.push_back("GameWorldScene");
    return engine::Scene::create();
  });
  open();
  selectA();
  button("press_Move");
  const Vec2 movedTo = screenOfPort(portA_) + Vec2(20, 30);
  harness::drag(screenOfPort(portA_), movedTo, 6);
  const Vec2 moved = mapOf(movedTo);
  button("press_Back");  // "move port" -> "edit", saved
  ASSERT_TRUE(editor_->isState("edit"));
  button("press_Path");
  harness::tap(screen(wayA_));
  harness::tap(screenOfPort(portB_));
  ASSERT_TRUE(editor_->isState("edit path"));
  const std::vector<Vec2> drawn = PointsOf(GetSailPath(portA_, portB_));
  ASSERT_EQ(drawn.size(), 3u);

  // "copy path" goes back without writing anything.
  std::filesystem::remove(dir_ / kSailPathFile);
  harness::pressKey(engine::KeyCode::C);
  button("press_Back");
  EXPECT_TRUE(editor_->isState("edit path"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / kSailPathFile));

  // Each press climbs one level, and the order matters: "edit path", "select path", "edit",
  // "default". Only a further press from "default" leaves the editor.
  for (const char* state : {"select path", "edit", "default"}) {
    button("press_Back");
    EXPECT_TRUE(editor_->isState(state)) << state;
  }
  button("press_Back");  // "default": to the world map
  harness::stepFrames(2);
  EXPECT_EQ(opened, std::vector<std::string>{"GameWorldScene"});
  EXPECT_GT(std::filesystem::file_size(dir_ / kWorldPortEditFile), 8u);
  EXPECT_GT(std::filesystem::file_size(dir_ / kSailPathFile), 8u);
  // Taken before the network is cleared below, as is the copy of the points in drawn.
  const int savedPaths = GetSailPathCountAll();

  // A restart in the start-up order: the catalogue, the port positions with the edits over
  // the shipped ones, then the paths, whose last stage puts their ends on those positions.
  InitSailPath();
  InitWorldPortData();
  LoadGameDataAll();
  LoadEdit();
  ASSERT_TRUE(LoadSailPathsFromResByIndex(0, 100000));
  EXPECT_EQ(GetSailPathCountAll(), savedPaths);
  // Values read back from the files are allowed 1.5 units, against the 0.5 used for edits still in
  // memory.
  EXPECT_LE(PortPos(portA_).distance(moved), 1.5f);
  const std::vector<Vec2> loaded = PointsOf(GetSailPath(portA_, portB_));
  ExpectSamePoints(loaded, drawn, 1.5f, "reloaded path");
  std::vector<Vec2> back = PointsOf(GetSailPath(portB_, portA_));
  std::reverse(back.begin(), back.end());
  ExpectSamePoints(back, drawn, 1.5f, "reloaded reverse");
}

TEST_F(EditorScreen, AFailedSaveKeepsTheEditorOpen) {
  int opened = 0;
  RegisterScreen("GameWorldScene", [&opened](int) {
    ++opened;
    return engine::Scene::create();
  });
  makePath(portA_, portB_, {wayA_});
  // The path file cannot be written while a folder stands where its new copy would go.
  const std::filesystem::path blocker = dir_ / (std::string(kSailPathFile) + ".hvtmp");
  std::filesystem::create_directory(blocker);
  EXPECT_FALSE(SaveEdit());
  open();
  // With the save failing, the press that would normally leave must neither open the world map nor
  // change the state.
  button("press_Back");
  harness::stepFrames(2);
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(editor_->isState("default"));

  // Once the folder is gone the same press saves and leaves, so a failed attempt does not block a
  // later one.
  std::filesystem::remove(blocker);
  button("press_Back");
  harness::stepFrames(2);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(std::filesystem::exists(dir_ / kSailPathFile));
}

TEST_F(EditorScreen, OpensOnlyWhenSwitchedOn) {
  ResetScreenRegistry();
  SetEditorEnabled(false);
  // Registering while the switch is off must add nothing, so the registry is emptied first to drop
  // what SetUp registered.
  RegisterEditorScreens();
  EXPECT_FALSE(IsScreenRegistered("GameWorldEditScene"));
  EXPECT_EQ(MakeScreen("GameWorldEditScene"), nullptr);

  SetEditorEnabled(true);
  RegisterEditorScreens();
  EXPECT_TRUE(IsScreenRegistered("GameWorldEditScene"));
  EXPECT_NE(MakeScreen("GameWorldEditScene"), nullptr);
  // The screen is still registered here, yet none is made: the switch is looked at when a screen
  // is built as well as when it is registered.
  SetEditorEnabled(false);
  EXPECT_EQ(MakeScreen("GameWorldEditScene"), nullptr);
}

}  // namespace

// Pictures of the editor while a path is drawn, for the docs; run by hand with
// --gtest_also_run_disabled_tests and HV_SHOT_DIR naming the folder to write into.
class EditorShots : public EditorScreen, public ::testing::WithParamInterface<int> {
 protected:
  // Replaces the fixture's screen width, so each test runs once per value in the list at the end.
  int width() const override { return GetParam(); }
};

TEST_P(EditorShots, DISABLED_DrawingAPath) {
  const char* dir = std::getenv("HV_SHOT_DIR");
  if (!dir) GTEST_SKIP() << "HV_SHOT_DIR not set";
  // The shipped network, so the selected port shows its own paths too.
  ASSERT_TRUE(LoadSailPathsFromResByIndex(0, 100000));
  // The second round opens a new editor and points editor_ at it. The path drawn in the first
  // round is still in the network, and the new drawing replaces it.
  for (int language : {LANG_KOREAN, LANG_ENGLISH}) {
    SetLocalLanguage(language);
    open();
    selectA();
    button("press_Path");
    harness::tap(screen(wayA_));
    harness::tap(screen(wayB_));
    harness::stepFrames(2);
    // The name carries language and width, so the four runs do not overwrite each other: English
    // at 1138 gives editor-drawing-en-wide.png.
    const std::string name = std::string(dir) + "/editor-drawing-" +
                             (language == LANG_KOREAN ? "ko" : "en") +
                             (width() > 960 ? "-wide" : "") + ".png";
    EXPECT_TRUE(harness::saveScreenshot(name)) << name;
    // Finished: the new path is chosen for point edits.
    harness::tap(screenOfPort(portB_));
    harness::stepFrames(2);
    const std::string edit = std::string(dir) + "/editor-edit-path-" +
                             (language == LANG_KOREAN ? "ko" : "en") +
                             (width() > 960 ? "-wide" : "") + ".png";
    EXPECT_TRUE(harness::saveScreenshot(edit)) << edit;
  }
}

// Of the two widths only 1138 is above 960, so only its pictures get the "-wide" suffix.
INSTANTIATE_TEST_SUITE_P(Sizes, EditorShots, ::testing::Values(960, 1138));
