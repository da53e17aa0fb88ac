// The reader's failures. Messages are fixed English texts meant for the user.
#pragma once

#include <stdexcept>

class EXLSError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
