#include "frame/cript.h"

#include "platform/text/codepage.h"
#include "platform/text/inifile.h"

#include <QRandomGenerator>

namespace kd::frame {

QString Cript::defaultKey()
{
    // 67 capital letters, 26 digits and one blank.
    return QStringLiteral("TB7W0OBIIH8AD6PQW1KYYJGSJABLRNDEFEIOCV4M35196T9"
                          "7OXJFSHEN5U2NCL2A MD8GCPHZ4Z20QXMR10LKVU5GK343F");
}

Cript::Cript(const QString &key)
    : m_key(kd::text::toWindows1252(key.isEmpty() ? defaultKey() : key))
{
}

Cript Cript::fromSettings(const QString &comIniPath)
{
    kd::text::IniFile ini;
    ini.load(comIniPath);
    return Cript(ini.value(QStringLiteral("Cript"), QStringLiteral("Chave")));
}

QString Cript::operator()(const QString &Action, const QString &Src) const
{
    if (Src.isEmpty())
        return QString();
    if (Action == u"C")
        return scramble(Src);
    if (Action == u"D")
        return unscramble(Src);
    return QString();
}

QString Cript::scramble(const QString &plain) const
{
    if (plain.isEmpty())
        return QString();
    const QByteArray bytes = kd::text::toWindows1252(plain);
    int s = int(QRandomGenerator::global()->bounded(256));
    QString out = QString::asprintf("%02X", s);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int code = uchar(bytes.at(i));
        const int k = uchar(m_key.at(i % m_key.size()));
        s = ((s + code) % 255) ^ k;
        out += QString::asprintf("%02X", s);
    }
    return out;
}

QString Cript::unscramble(const QString &scrambled) const
{
    if (scrambled.size() < 2)
        return QString();
    // Strictly hexadecimal digits: no sign, blank or prefix slips through.
    auto pair = [&scrambled](qsizetype at, bool *ok) {
        const QString digits = scrambled.mid(at, 2);
        *ok = true;
        for (const QChar c : digits)
            *ok = *ok
                  && ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')
                      || (c >= u'a' && c <= u'f'));
        return *ok ? digits.toInt(nullptr, 16) : 0;
    };
    bool ok = false;
    int v = pair(0, &ok);
    if (!ok)
        return QString();
    QByteArray bytes;
    for (qsizetype at = 2, p = 0; at < scrambled.size(); at += 2, ++p) {
        const int b = pair(at, &ok);
        if (!ok)
            return QString();
        const int c = b ^ uchar(m_key.at(p % m_key.size()));
        bytes.append(char(v < c ? c - v : c - v + 255));
        v = b;
    }
    return kd::text::fromWindows1252(bytes);
}

} // namespace kd::frame
