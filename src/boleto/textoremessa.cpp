#include "boleto/textoremessa.h"

#include "platform/error/error.h"

#include <array>

namespace kd::boleto {

namespace {

// Plain forms of U+00C0..U+00FF for a remittance without accents.
constexpr std::array<char, 64> kPlanos = {
    'A', 'A', 'A', 'A', 'A', 'A', 'A', 'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I', // C0
    'D', 'N', 'O', 'O', 'O', 'O', 'O', 'x', '0', 'U', 'U', 'U', 'U', 'Y', 'b', 'B', // D0
    'a', 'a', 'a', 'a', 'a', 'a', 'a', 'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i', // E0
    'o', 'n', 'o', 'o', 'o', 'o', 'o', '/', '0', 'u', 'u', 'u', 'u', 'y', 'b', 'y', // F0
};

QString removerAcentos(const QString &texto, bool manterQuebras, bool maiusculas)
{
    QString out = texto;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xC0 && u <= 0xFF)
            c = QChar(kPlanos[u - 0xC0]);
        else if (u == 0xAA || u == 0xBA) // "1ª", "Nº"
            c = QChar(u == 0xAA ? u'a' : u'o');
        else if ((u < 0x20 || u > 0x7E)
                 && !(manterQuebras && (u == u'\r' || u == u'\n' || u == 0x08)))
            c = u' ';
        if (maiusculas && c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return out;
}

// A character of a remittance line as the banks' layouts want it: upper-case ASCII, an accented
// letter as its plain one ("Comércio" goes out as "COMERCIO"), anything else a blank.
inline char simples(char16_t u)
{
    char c;
    if (u >= 0x20 && u <= 0x7E)
        c = char(u);
    else if (u >= 0xC0 && u <= 0xFF)
        c = kPlanos[u - 0xC0];
    else if (u == 0xAA || u == 0xBA) // "1ª", "Nº"
        c = u == 0xAA ? 'a' : 'o';
    else if (u == 0x08)
        return char(u);
    else
        return ' ';
    return c >= 'a' && c <= 'z' ? char(c - 32) : c;
}

} // namespace

QString semAcentosAscii(const QString &texto)
{
    return removerAcentos(texto, false, false);
}

QByteArray bytesRemessa(const QStringList &entradas, int largura)
{
    // One pass from the entries to the bytes: each character is checked for a break and
    // converted where it stands. A break becomes CR LF: at most twice the entry, and a last one.
    qsizetype limite = 0;
    for (const QString &e : entradas)
        limite += 2 * e.size() + 2;
    QByteArray bytes;
    bytes.resize(limite);
    char *saida = bytes.data();
    int numero = 0;
    for (const QString &entrada : entradas) {
        const char16_t *c = reinterpret_cast<const char16_t *>(entrada.constData());
        const char16_t *const fimEntrada = c + entrada.size();
        for (;;) {
            const char16_t *const inicio = c;
            for (; c < fimEntrada && *c != u'\r' && *c != u'\n'; ++c)
                *saida++ = simples(*c);
            ++numero;
            if (c - inicio != largura)
                throw kd::Error(
                    QStringLiteral("Registro %1 da remessa com %2 posições em vez de %3")
                        .arg(numero)
                        .arg(c - inicio)
                        .arg(largura));
            *saida++ = '\r';
            *saida++ = '\n';
            if (c >= fimEntrada)
                break;
            c += (*c == u'\r' && c + 1 < fimEntrada && c[1] == u'\n') ? 2 : 1;
            if (c >= fimEntrada)
                break; // a break at the end of an entry ends its last line
        }
    }
    bytes.truncate(saida - bytes.constData());
    return bytes;
}

QString pastaRemessa(const QString &pasta)
{
    QString p = pasta;
    while (p.size() > 1 && (p.endsWith(u'/') || p.endsWith(u'\\')))
        p.chop(1);
    return p;
}

QString nomeSemSeparadorInicial(const QString &nome)
{
    qsizetype i = 0;
    while (i < nome.size() && (nome[i] == u'\\' || nome[i] == u'/'))
        ++i;
    return nome.mid(i);
}

} // namespace kd::boleto
