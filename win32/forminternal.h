// What the parts of the form runtime share among themselves: the window
// classes, the control IDs and the module handle.
#pragma once

#include "win32/formruntime.h"

namespace formruntime {

extern const wchar_t* const FormClass;
extern const wchar_t* const ContainerClass;
// Control IDs start here, so none collides with IDOK, IDCANCEL and friends.
constexpr int FirstControlId = 1000;

HINSTANCE Instance();
bool IsContainer(HWND window);
LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HBITMAP ScaledBitmap(HBITMAP source, int width, int height);

} // namespace formruntime
