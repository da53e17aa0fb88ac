// Qt's event loop as the keystroke module's event pump.
#pragma once

#include <memory>

#include "services/keyclock.h"

std::unique_ptr<IEventPump> CreateQtEventPump();
