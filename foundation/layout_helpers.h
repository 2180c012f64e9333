#pragma once
// Layout, sprite-sheet and sprite helpers in the forms the screens use everywhere: loading a
// layout with a custom class, running a layout's sequence, managing sheets, making sprites,
// cropping a sprite into a bar and drawing a number with digit sprites.
#include <string>

#include "engine/geometry.h"
#include "engine/layout_reader.h"
#include "engine/ref.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

// ---- layouts ----

// The root of the layout built with the registered loaders, or null.
engine::RefPtr<engine::Node> M_MakeCCBI(const std::string& file);
// With className given, `loader` makes that class for this load; with `delegate` given, it
// listens to the layout's animation manager.
engine::RefPtr<engine::Node> M_MakeCCBI(const std::string& file, const std::string& className,
                                        engine::RefPtr<engine::LayoutNodeLoader> loader,
                                        engine::LayoutAnimationListener* delegate = nullptr);
// After registering every (class name, loader) pair; null when the file name or the map is
// empty.
engine::RefPtr<engine::Node> M_LoadCCBI(const std::string& file,
                                        const engine::LayoutLoaderMap& loaders);
// M_MakeCCBI added as a child of parent (when there is one).
engine::RefPtr<engine::Node> M_AddCCBI(engine::Node* parent, const std::string& file,
                                       const std::string& className,
                                       engine::RefPtr<engine::LayoutNodeLoader> loader,
                                       engine::LayoutAnimationListener* delegate = nullptr);
// Starts the sequence of the layout whose root is node; nothing for a node without one.
void M_RunAnimationCCBI(engine::Node* node, const std::string& name);

// ---- sprite sheets and sprites ----

bool M_AddSpriteFramesWithFile(const std::string& plist);
void M_RemoveSpriteFramesWithFile(const std::string& plist);

// A sprite of a cached frame, or null when the cache has no such frame. flip mirrors it
// horizontally and negates the rotation; a scale given as 0 counts as 1.
engine::RefPtr<engine::Sprite> M_MakeSprite(const std::string& frameName, float anchorX = 0.5f,
                                            float anchorY = 0.5f, bool flip = false,
                                            float rotation = 0, float scaleX = 1,
                                            float scaleY = 1);
// Takes the sprite off its parent, if it has one, and lets the handle go.
void M_RemoveSprite(engine::RefPtr<engine::Sprite>& sprite);
// Crops the sprite's picture into a bar fullWidth × value / maximum wide (origin and height
// kept). The share is held within 0..1.
void M_SetSpriteBar(engine::Sprite* sprite, float fullWidth, float value, float maximum);

// ---- digits ----

// Digit sprites of "%d.png" frames for value (a negative value shows 0), overlapping by 4
// units, in a node added to parent. align 0: the node starts at position; 1: centred on it;
// 2: ends at it.
engine::RefPtr<engine::Node> M_AddNumber(int value, engine::Node* parent, engine::Vec2 position,
                                         int align, engine::Color3B color);
