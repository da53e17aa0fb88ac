// The services Qt provides on Linux: the clipboard and the URL opener.
#pragma once

#include <memory>

#include "platform/platform.h"

std::unique_ptr<IClipboard> CreateQtClipboard();
// Opens only what IsWebAddress accepts, as the address reads: nothing is
// guessed from a bare host name or a path. It hands the address to xdg-open
// and waits a moment for its answer (Qt's own search for a browser when there
// is no xdg-open); Open needs the application object.
std::unique_ptr<IUrlOpener> CreateQtUrlOpener();

// Progress on the launcher entry of "quillane.desktop" and the end-of-run
// notification, through the session bus; quietly nothing without one.
std::unique_ptr<IRunIndicator> CreateDBusRunIndicator();
