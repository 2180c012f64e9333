#pragma once
// Small pieces the community screens share: labels and visibility by tag path, sprite frames,
// the touch listener that hears taps on list rows, and pictures in a circle.
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/ref.h"
#include "engine/texture.h"

class GameScene;

namespace engine {
class Node;
class ScrollView;
}  // namespace engine

namespace community {

bool SetLabel(engine::Node* root, const std::string& path, const std::string& text);
// SetLabel for text players wrote: cut at a whole character, with an ellipsis, where it would
// pass maxWidth (a one-line label) or maxLines lines (a label that wraps at its width).
bool SetLabelWithin(engine::Node* root, const std::string& path, const std::string& text, float maxWidth,
                    int maxLines = 1);
// The talk row's writer, id and post, each kept inside its place in the row.
void SetTalkRowTexts(engine::Node* row, const std::string& name, const std::string& id, const std::string& content);
void SetVisible(engine::Node* root, const std::string& path, bool visible);
bool IsVisible(engine::Node* root, const std::string& path);
// Shows a cached sprite frame on the sprite at path; false when either is missing.
bool SetFrame(engine::Node* root, const std::string& path, const std::string& frame);
bool IsFrameCached(const std::string& frame);
// Replaces every "%s" in turn with the given texts (never read as a format); a missing text
// leaves its "%s" in place.
std::string FillText(const std::string& text, const std::vector<std::string>& values);

// The resource bar: gold 0/0/100, stars 0/1/101, level 0/2/102, then the model's easing view.
void ShowResources(engine::Node* bar, bool atOnce);

// Scroll views keep touches inside them; this listener hands them to the screen too.
engine::RefPtr<engine::EventListenerTouchOneByOne> ListenToList(GameScene* screen,
                                                                engine::ScrollView* view);
void StopListening(engine::RefPtr<engine::EventListenerTouchOneByOne>& listener);

// Drops every row of the list; their animation managers forget their listener first.
void EmptyList(engine::ScrollView* view);
// The picture in a circle, centred at (25.5, 25.5) of holder.
void AddCirclePicture(engine::Node* holder, engine::RefPtr<engine::Texture2D> picture);

}  // namespace community
