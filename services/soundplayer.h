// The player of the program's alert sounds; its backends are in platform/.
#pragma once

#include <string>

// Plays one of the program's own sounds synchronously: returns when it has
// played to its end. Quietly returns when there is no audio device.
class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    virtual void PlayResource(const std::string& resourceName) = 0;
};
