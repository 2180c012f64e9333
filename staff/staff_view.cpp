/*
 * Keeps one replaceable popup callback, tested before use because calling an empty std::function
 * throws.
 */
#include "staff/staff_view.h"

#include "foundation/local_text.h"

namespace {

StaffView g_view;

}  // namespace

void SetStaffView(StaffView view) { g_view = std::move(view); }

void ShowStaffPopup(const char* titleKey, const char* textKey) {
  if (g_view.popup) g_view.popup(GetLocalString(titleKey), GetLocalString(textKey));
}
