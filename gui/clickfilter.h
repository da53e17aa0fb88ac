// Labels and pictures have no click signal: a left-button release on them
// calls the handler instead.
#pragma once

#include <functional>

class QWidget;

// The filter lives as long as `widget`.
void OnLeftClick(QWidget* widget, std::function<void()> onClick);
