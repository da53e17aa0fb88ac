// Labels and pictures have no click signal: a left-button release on them
// calls the handler instead.
#pragma once

#include <functional>

class QKeyEvent;
class QWidget;

// The filter lives as long as `widget`.
void OnLeftClick(QWidget* widget, std::function<void()> onClick);

// Enter presses the push button that has the focus in `dialog`, as Space
// does, for dialogs without a default button. True when it did (the event is
// then accepted).
bool EnterPressesFocusedButton(QWidget& dialog, QKeyEvent& event);
