/*
 * Loads list rows measured against the scroll view and finds their centre line.
 */
#include "screens/common/list_rows.h"

#include "engine/layout_reader.h"
#include "engine/scroll_view.h"

engine::RefPtr<engine::Node> LoadListRow(engine::LayoutReader& reader, const std::string& file,
                                         const engine::ScrollView* view) {
  if (!view) return nullptr;
  // Must precede load, which resolves the row's relative lengths against this size.
  reader.setScreenSize(view->getViewSize());
  return reader.load(file);
}

float ListRowCenterX(const engine::ScrollView* view) {
  return view ? view->getViewSize().width * 0.5f : 0.f;
}
