#pragma once
// Rows of a vertical list are laid out for the list's own width: a row file's root measures its
// relative lengths ("100%-20", "50%") against the scroll view's size, so one row file fills the
// list at every window width, and the row sits centred across the view.
#include <string>

#include "engine/ref.h"

namespace engine {
class LayoutReader;
class Node;
class ScrollView;
}  // namespace engine

// Loads a row for the view (null when the file fails to load, or for a null view).
engine::RefPtr<engine::Node> LoadListRow(engine::LayoutReader& reader, const std::string& file,
                                         const engine::ScrollView* view);
// Where a row's centre goes across the view's container.
float ListRowCenterX(const engine::ScrollView* view);
