/*
 * Writes lines as Windows-1252 bytes with CR LF, either to a temporary file that commit() puts in
 * place or straight onto the end of an existing one. The mode decides which of the two file
 * pointers is set, and later steps go by that pointer. commit() clears it, so a further
 * writeLine() throws and a second commit() does nothing.
 */
#include "platform/text/linefile.h"

#include "platform/text/codepage.h"

namespace kd::text {

LineFileWriter::LineFileWriter(const QString &path, Mode mode)
    : m_path(path)
    , m_mode(mode)
{
    bool opened = false;
    if (mode == Mode::Whole) {
        m_whole = std::make_unique<QSaveFile>(path);
        opened = m_whole->open(QIODevice::WriteOnly);
    } else {
        m_append = std::make_unique<QFile>(path);
        opened = m_append->open(QIODevice::WriteOnly | QIODevice::Append);
    }
    if (!opened)
        throw LineFileError(QStringLiteral("Não foi possível abrir o arquivo %1").arg(path));
}

LineFileWriter::~LineFileWriter()
{
    if (m_whole)
        m_whole->cancelWriting();
}

void LineFileWriter::writeLine(const QString &line)
{
    if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
        throw LineFileError(QStringLiteral("Linha com quebra de linha no arquivo %1").arg(m_path));
    QByteArray bytes = toWindows1252(line);
    bytes.append("\r\n", 2);
    QIODevice *device = m_whole ? static_cast<QIODevice *>(m_whole.get()) : m_append.get();
    // Flushing each appended line makes a failed write show at the line that caused it; the count
    // below rises only after success.
    if (!device || device->write(bytes) != bytes.size() || (m_append && !m_append->flush()))
        throw LineFileError(QStringLiteral("Não foi possível gravar no arquivo %1").arg(m_path));
    ++m_lines;
}

void LineFileWriter::commit()
{
    if (m_whole) {
        const bool ok = m_whole->commit();
        // Released before the throw, so the destructor finds nothing left to cancel.
        m_whole.reset();
        if (!ok)
            throw LineFileError(
                QStringLiteral("Não foi possível gravar o arquivo %1").arg(m_path));
    } else if (m_append) {
        const bool ok = m_append->flush();
        m_append->close();
        m_append.reset();
        if (!ok)
            throw LineFileError(
                QStringLiteral("Não foi possível gravar o arquivo %1").arg(m_path));
    }
}

} // namespace kd::text
