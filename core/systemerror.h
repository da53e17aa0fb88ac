// The system's own text for a Windows error code, made once for every
// library that reports one.
#pragma once

#ifdef _WIN32
#include <string>

// The text FormatMessage gives for `error`, in the ANSI code page of the
// program's texts, without its closing ".\r\n" (the error box adds its own
// full stop). `module` names a loaded DLL whose own texts are looked up
// first (L"winhttp.dll"). "error N" when the system has no text for it.
std::string SystemErrorText(unsigned long error, const wchar_t* module = nullptr);
#endif
