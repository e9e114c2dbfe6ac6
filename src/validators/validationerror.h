#pragma once

#include <stdexcept>
#include <string>

namespace kd::validators {

// Raised by TFisValidador with its message when RaiseExcept is set, and for a document
// kind it does not know.
class ValidationError : public std::runtime_error
{
public:
    explicit ValidationError(const std::string &message) : std::runtime_error(message) {}
};

} // namespace kd::validators
