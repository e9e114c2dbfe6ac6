#pragma once

#include <QString>

namespace kd::dialogs {

// What a message box shows of a text that carries a library's, the system's or the database
// engine's English words (libcurl's "Couldn't resolve host name", "No such file or
// directory", "Field TIPO not found"): each such line becomes a Portuguese sentence that
// says what to do next; the engine's bare context lines ("Dynamic SQL Error") go. Any other
// text comes back as it is. The original is written to the log whenever something changed.
QString clerkText(const QString &text);

} // namespace kd::dialogs
