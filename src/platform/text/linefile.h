#pragma once

#include "platform/error/error.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <memory>

// Text files of fixed-width lines as other programs read them: Windows-1252 bytes, CR LF after
// every line, no byte-order mark.
namespace kd::text {

// A file that cannot be opened, written or put in place; text() names the path.
class LineFileError : public Error
{
public:
    using Error::Error;
};

class LineFileWriter
{
public:
    enum class Mode {
        // Lines gather beside the file and replace it at commit() in one rename; a writer
        // dropped before commit() leaves the old file as it was.
        Whole,
        // Lines are added at the end of the file, each flushed at once, so a reader of the
        // file (or a crash) sees every line written so far.
        Append,
    };

    // Throws LineFileError when the file cannot be opened.
    LineFileWriter(const QString &path, Mode mode);
    ~LineFileWriter();
    LineFileWriter(const LineFileWriter &) = delete;
    LineFileWriter &operator=(const LineFileWriter &) = delete;

    // Characters Windows-1252 cannot hold become '?'. A line holding CR or LF is refused, since
    // it would read as two lines. Throws LineFileError.
    void writeLine(const QString &line);
    // Whole: puts the file in place; Append: closes it. Throws LineFileError.
    void commit();

    const QString &path() const { return m_path; }
    qint64 lines() const { return m_lines; }

private:
    QString m_path;
    Mode m_mode;
    std::unique_ptr<QSaveFile> m_whole;
    std::unique_ptr<QFile> m_append;
    qint64 m_lines = 0;
};

} // namespace kd::text
