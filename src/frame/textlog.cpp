#include "frame/textlog.h"

#include "platform/os/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace kd::frame {

TextLog::TextLog(const QString &filePath, Clock clock)
    : m_path(filePath)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

QString TextLog::defaultPath()
{
    return kd::os::sDiretorioAplicacao() + QStringLiteral("logMANAGER.txt");
}

QString TextLog::stamp() const
{
    return u'[' + kd::text::formatDateTime(m_clock()) + QStringLiteral("] : ");
}

void TextLog::Logtxt(const QString &Texto) const
{
    QStringList lines;
    QFile existing(m_path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            throw TextLogError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                                   .arg(m_path, existing.errorString()));
        QString content = kd::text::fromWindows1252(existing.readAll());
        content.remove(u'\r');
        lines = content.split(u'\n');
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        existing.close();
        if (lines.size() >= kMaxLines) {
            lines.clear();
            lines << stamp() + QStringLiteral("Limite de Linhas Atingido! Limpando log...");
        }
    }
    QString text = Texto;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    lines << stamp() + text;

    const QByteArray bytes = kd::text::toWindows1252(lines.join(u'\n') + u'\n');
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw TextLogError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                               .arg(m_path, file.errorString()));
}

} // namespace kd::frame
