#include "platform/platform.h"

#include "macro/keyboardoutput.h"
#include "macro/keysink.h"

// Out of line, where IKeySink, IKeyClock and IEventPump are complete.
TPlatform::TPlatform() = default;
TPlatform::~TPlatform() = default;
TPlatform::TPlatform(TPlatform&&) noexcept = default;
TPlatform& TPlatform::operator=(TPlatform&&) noexcept = default;
