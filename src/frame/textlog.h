#pragma once

#include "platform/error/error.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <stdexcept>

namespace kd::frame {

class TextLogError : public kd::Error
{
public:
    using kd::Error::Error;
};

// A time-stamped text log such as "logMANAGER.txt" in the program folder: one line per
// event, "[dd/mm/yyyy hh:mm:ss] : text". A file that has reached 3000 lines restarts with
// a line saying so. The file is read and written whole, so with a shared program folder
// the last writer wins.
class TextLog
{
public:
    using Clock = std::function<QDateTime()>;

    static constexpr int kMaxLines = 3000;

    // The clock gives the time stamps; tests pass a fixed one.
    explicit TextLog(const QString &filePath = defaultPath(), Clock clock = {});

    // "logMANAGER.txt" in the program folder.
    static QString defaultPath();
    QString filePath() const { return m_path; }

    // Appends one line; line breaks inside `Texto` become blanks, so that one event
    // stays one line. Throws TextLogError when the file cannot be written.
    void Logtxt(const QString &Texto) const;

private:
    QString stamp() const;

    QString m_path;
    Clock m_clock;
};

// Sends the program's own warnings (categories "kardomir.*": the engine's words behind a
// message, a lost connection, a connection opened again) to the text log as well as to
// where Qt sends them, so that the detail a message promises is found in the program folder.
// Installed for the object's life; a log that cannot be written is left alone.
class TextLogWarnings
{
public:
    explicit TextLogWarnings(const QString &filePath = TextLog::defaultPath());
    ~TextLogWarnings();
    TextLogWarnings(const TextLogWarnings &) = delete;
    TextLogWarnings &operator=(const TextLogWarnings &) = delete;
};

} // namespace kd::frame
