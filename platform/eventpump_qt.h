// Qt's event loop as the keystroke module's event pump.
#pragma once

#include <memory>

#include "macro/keyboardoutput.h"

std::unique_ptr<IEventPump> CreateQtEventPump();
