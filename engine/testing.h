#pragma once
// The harness behind tests and scripted play: a headless director, fixed-time frames, the
// engine clock, lookups by tag path and by button callback name, and input injected into the
// same dispatcher that real SDL input goes through.
//
// Points are in design space (y up, origin bottom-left). Input helpers step frames the way a
// player's hand would: a tap is touch-down, one frame, touch-up, one frame.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/geometry.h"

namespace engine {
class ControlButton;
class EditBox;
class Node;
}  // namespace engine

namespace engine::testing {

constexpr float kFrameDt = 1.0f / 30;

// The game's design size for a window: 960 x 640 widened or heightened to the window's aspect
// (portrait windows are taken as landscape).
Size designSizeForWindow(int width, int height);

// Opens the director headless with a window of the given size, the design size for it, frames
// at 1/30 s and SDL event polling off (input comes from here). False when SDL cannot start.
// Calling it again while running only resizes.
bool startHeadless(int width = 960, int height = 640);
// Ends the director (scenes, listeners, textures) and resets the clock offset.
void shutdown();

// Frames with the fixed frame time.
void stepFrames(int frames, float dt = kFrameDt);
// Moves the engine clock (what the game reads as the current time).
void advanceClockMs(int64_t ms);

// --- lookups -------------------------------------------------------------------------------
// "0/7/1": the child tagged 1 of the child tagged 7 of the child tagged 0 of root (the running
// scene when null). "" is root itself. A step that lands on a scroll view also looks inside
// its container. Null when a step is missing or the path is malformed.
Node* findByTagPath(const std::string& path, Node* root = nullptr);
// Parses "0/7/1"; false on anything but signed integers separated by '/'.
bool parseTagPath(const std::string& path, std::vector<int>* tags);
// The button with this callback name, searched depth first from the front (the last drawn
// child first) of root, the running scene and then the notification node when root is null.
// A visible button wins over a hidden one.
ControlButton* findButton(const std::string& callbackName, Node* root = nullptr);
// Every node of the subtree that `accept` takes, root first, depth first.
std::vector<Node*> collectNodes(Node* root, bool (*accept)(Node*));
// The centre of a node's content rectangle in design space.
Vec2 nodeCentre(const Node* node);
// The text a node shows: a label's text, a button's current title, an edit box's text.
// False when the node shows no text.
bool readText(const Node* node, std::string* out);

// --- input ---------------------------------------------------------------------------------
// Raw touches: one call, no frame stepped.
void touchDown(Vec2 p, int id = 0);
void touchMove(Vec2 p, int id = 0);
void touchUp(Vec2 p, int id = 0);
void touchCancel();

void tap(Vec2 p);
// Taps the centre of the node; false for a null node.
bool tapNode(const Node* node);
// Taps the button found by findButton; false when there is none or it is hidden.
bool tapButton(const std::string& callbackName);
// Down at `from`, one move and one frame per step to `to`, up, one frame.
void drag(Vec2 from, Vec2 to, int frames = 10);
// The same starting from the centre of a node and moving by `by`; false for a null node.
bool dragNode(const Node* node, Vec2 by, int frames = 10);
// Two touches 100 units apart around centre, spreading to 100 * scale over the frames.
void pinch(Vec2 centre, float scale, int frames = 10);
bool pinchNode(const Node* node, float scale, int frames = 10);
// Commits text to the edit box being edited, or first taps `box` to edit it. False when no box
// ends up editing.
bool typeText(const std::string& text, EditBox* box = nullptr);
// Presses and releases a key, then one frame.
void pressKey(KeyCode key);
void pressBack();
// Wheel steps over a point (positive y: away from the user), then one frame.
void wheel(Vec2 p, float stepsY, float stepsX = 0);

// Draws the current frame and saves it as PNG.
bool saveScreenshot(const std::string& pngPath);

}  // namespace engine::testing
