#pragma once
// Screens open one another by class name through this table, so that a screen folder never
// needs the headers of the others and each folder registers its own screens at launch.
#include <functional>
#include <string>

#include "engine/ref.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

// Makes the scene of a screen; `arg` is the screen's own argument (a port id, a ship id, a
// type), 0 when it takes none.
using ScreenFactory = std::function<engine::RefPtr<engine::Scene>(int arg)>;

void RegisterScreen(const std::string& className, ScreenFactory factory);
bool IsScreenRegistered(const std::string& className);
// The scene of the named screen; null when no such screen is registered or it fails to load.
engine::RefPtr<engine::Scene> MakeScreen(const std::string& className, int arg = 0);
// Replaces the running scene with the named screen; false (and nothing changes) when it
// cannot be made.
bool ReplaceWithScreen(const std::string& className, int arg = 0);
// Pushes the named screen over the running one; false when it cannot be made.
bool PushScreen(const std::string& className, int arg = 0);
// Drops every registration (tests).
void ResetScreenRegistry();

// Overlays (panels a screen lays over itself, such as the port purchase panel) are made by
// class name too; `arg` as for screens.
using OverlayFactory = std::function<engine::RefPtr<engine::Node>(int arg)>;
void RegisterOverlay(const std::string& className, OverlayFactory factory);
bool IsOverlayRegistered(const std::string& className);
// Adds the named overlay to parent; false (and nothing changes) when it cannot be made or
// there is no parent.
bool AddOverlay(const std::string& className, engine::Node* parent, int arg = 0);
// Lays the named panel over the screen `parent` (in the screen's scene, under the tag, as a panel
// pushed on its own is held), so the screen stays drawn and running beneath; without an
// overlay of that name, pushes it.
bool OpenOverScreen(const std::string& className, engine::Node* parent, int arg, int tag);
