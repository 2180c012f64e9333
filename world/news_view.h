#pragma once
// The toast that announces a new news (OpenToast of the popup layer); bound by the screens.
#include <functional>

using NewsToastView = std::function<void(const char* text)>;
void SetNewsToastView(NewsToastView view);
