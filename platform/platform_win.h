// The Win32 backends of the platform services, for the Win32 windows.
#pragma once

#include <memory>

#include "platform/platform.h"
#include "services/httpclient.h"

// The clipboard through a hidden message-only window of its own: text goes
// on the clipboard as Unicode, converted from and to the ANSI code page.
std::unique_ptr<IClipboard> CreateWin32Clipboard();

// ShellExecuteW "open". Only http and https addresses are handed on: the shell
// would run a program or open a file given anything else.
std::unique_ptr<IUrlOpener> CreateWin32UrlOpener();

// WinHTTP: https verified against the system's certificate store, plain http
// only to this computer, redirects followed by hand under the same address
// rules, one time limit for the whole request, no proxy. `options.CaFile`
// is not supported here (trust comes from the system's store) and throws
// std::invalid_argument.
std::unique_ptr<IHttpClient> CreateWinHttpClient(const THttpOptions& options = {});

// The main window's taskbar button: progress and state (ITaskbarList3, once
// the taskbar has made the button), flashing at a run's end.
std::unique_ptr<IRunIndicator> CreateTaskbarIndicator();
