// A window that must leave the keyboard where it is: another Quillane is
// typing into the viewer, and a window that took the focus, or that the window
// manager handed it to, would stop that run or make it find no viewer.
#pragma once

class QWidget;

// Before `window` is first shown: it shows without activating, refuses the
// focus, and on X11 is not offered it either, so the window manager passes it
// over when the focus falls back (after another window is minimized). It
// still takes clicks.
void KeepOffKeyboard(QWidget& window);
bool KeptOffKeyboard(const QWidget& window);
// An ordinary window again, without hiding and showing it: shown anew, it
// would be focused by the window manager.
void GiveBackKeyboard(QWidget& window);
