#pragma once

#include <stdexcept>
#include <string>

class QString;

namespace kd {

// The base of every error the program reports: a failure whose text is meant for the user as
// it stands (a driver's message, a file that cannot be read, a refused log-in). A window
// catches kd::Error and shows text(); anything else that escapes is a fault of the program.
// The header holds no Qt, so the plain C++ folders derive their errors from it too.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &text);
    // UTF-8 text.
    explicit Error(const std::string &text)
        : std::runtime_error(text)
    {
    }
    explicit Error(const char *text)
        : std::runtime_error(text)
    {
    }

    // The text as given (what() holds it in UTF-8).
    QString text() const;
};

} // namespace kd
