#pragma once
// The world editor: moves ports on the world map and draws, edits, copies and deletes the sail
// paths between them, working directly on the live port positions and the sail-path store.
// Leaving a mode writes the two edit files; back in "default" it returns to the world map.
#include <array>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"
#include "screens/common/game_scene.h"
#include "screens/map/map_view.h"
#include "world/map_point.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

class clSailPath;

class GameWorldEditScene : public GameScene {
 public:
  static engine::RefPtr<GameWorldEditScene> create();
  // A new scene holding "scenes/GameWorldEditScene.ccbi".
  static engine::RefPtr<engine::Scene> scene();

  bool init() override;
  void onEnter() override;
  void onExit() override;

  void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onMouseScroll(engine::EventMouse* event) override;
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;
  void press_Back(engine::Node* sender, int event) override;
  void doPopupOK(int type) override;
  void doPopupNO(int type) override;

  void setMap();
  void refreshMap();
  void updateMap();

  // The map node and its layers: port layers 0 and 1, drawing layers 10 and 11.
  engine::Node* mapNode() const;
  engine::Node* portNode(int copy, int port) const;
  engine::Node* drawingLayer(int copy) const;
  float zoom() const;
  // Moves the map so that a point of copy 0 is at the screen centre.
  void setMapCenter(engine::Vec2 mapPoint);
  // The screen point of a point of copy 0.
  engine::Vec2 screenPointOf(engine::Vec2 mapPoint) const;

  int selectedPort() const;
  int chosenPath() const { return chosenPath_; }
  int chosenPoint() const { return chosenPoint_; }
  int drawMode() const { return drawMode_; }
  int drawnCount() const { return static_cast<int>(drawn_.size()); }
  engine::Vec2 drawnPoint(int i) const;
  bool sizeFilter(int size) const;
  int visiblePortCount() const { return visiblePorts_; }
  int drawnPathCount() const { return drawnPaths_; }

  // Drawing a new path (the points are in the coordinates of a copy's layer).
  void AddPathNode(engine::Vec2 p);
  void AddPath(engine::Vec2 p);
  void AddPathNodeAll();
  void removePath();
  void finishPath(engine::Node* target);

 protected:
  GameWorldEditScene() = default;

 private:
  struct LayerTouch {
    int copy = 0;
    engine::Vec2 at;  // in that copy's layer
  };

  void press_Move(engine::Node*, int);
  void press_Path(engine::Node*, int);
  void press_Path_Del(engine::Node*, int);
  void press_Path_Draw(engine::Node*, int);
  void press_Path_Line(engine::Node*, int);
  void press_EditPath(engine::Node*, int);
  void press_MovePath(engine::Node*, int);
  void press_DelPath(engine::Node*, int);
  void press_CopySailPath(engine::Node*, int);
  void press_CopyPath(engine::Node*, int);
  void press_PortFilter(engine::Node* sender, int);
  void press_Zoom_In(engine::Node*, int);
  void press_Zoom_Out(engine::Node*, int);
  bool buttonPressed();

  void update(float dt);
  void timerSec(float dt);
  void enterState(const std::string& name);

  LayerTouch layerTouch(engine::Vec2 screen) const;
  engine::Node* touchPortNode(engine::Vec2 screen) const;
  engine::Node* touchPathNode(engine::Vec2 screen) const;
  int touchSailPathInPort(int id) const;
  int touchSailPath(engine::Vec2 at) const;
  int touchSailPathPoint(engine::Vec2 at);
  clSailPath* chosenSailPath() const;
  clSailPath* editedSailPath() const;

  void selectPort(engine::Node* port);
  void dragPortTo(engine::Vec2 screen);
  void updateReverseSailPath(clSailPath* path);
  void updateReverseSailPathAll(int port);

  // Returns true when the touch ended the handling itself (no store refresh afterwards).
  bool endedSailPath(engine::Node* port, const LayerTouch& t, bool tap);
  bool endedSelectPath(engine::Node* port, const LayerTouch& t, bool tap);
  void endedEditPath(const LayerTouch& t, bool tap);
  bool endedCopyPath(engine::Node* port, bool tap);
  bool endedCopyPathAll(engine::Node* port, bool tap);

  void setZoomAt(float scale, engine::Vec2 screenPoint);
  void clampMap();
  void pan(engine::Vec2 delta);
  void pinch(const std::vector<engine::Touch*>& touches);
  void drawSailPath(int copy, clSailPath* path);
  void showStatus();

  engine::RefPtr<engine::Node> selected_;
  engine::RefPtr<engine::Node> dragged_;
  engine::RefPtr<engine::Node> startPort_;
  engine::RefPtr<engine::Node> deleteTarget_;
  std::vector<engine::RefPtr<engine::Node>> drawn_;
  int chosenPath_ = -1;
  int chosenPoint_ = -1;
  clSailPath* pointPath_ = nullptr;  // the path the chosen point belongs to
  int drawMode_ = 1;
  std::array<bool, 5> sizeFilter_{true, true, true, true, true};
  bool lineDrawing_ = false;
  bool portDragged_ = false;
  bool pointDragged_ = false;
  WheelRepeatRule wheelRule_;
  int visiblePorts_ = 0;
  int drawnPaths_ = 0;
};
