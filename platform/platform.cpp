#include "platform/platform.h"

#include "macro/keysink.h"

// Out of line, where IKeySink is complete.
TPlatform::TPlatform() = default;
TPlatform::~TPlatform() = default;
TPlatform::TPlatform(TPlatform&&) noexcept = default;
TPlatform& TPlatform::operator=(TPlatform&&) noexcept = default;
