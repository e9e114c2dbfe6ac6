#pragma once

#include "platform/error/error.h"

#include <string>

namespace kd::validators {

// Raised by TFisValidador with its message when RaiseExcept is set, and for a document
// kind it does not know.
class ValidationError : public kd::Error
{
public:
    explicit ValidationError(const std::string &message)
        : kd::Error(message)
    {
    }
};

} // namespace kd::validators
