#pragma once
// What the employee manager shows: a popup with a title and a text, both already localized.
// The screens bind it; unbound, the manager's popups are dropped and its rules still apply.
#include <functional>
#include <string>

struct StaffView {
  std::function<void(const std::string& title, const std::string& text)> popup;
};

void SetStaffView(StaffView view);
void ShowStaffPopup(const char* titleKey, const char* textKey);
