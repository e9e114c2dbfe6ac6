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

} // namespace

QString semAcentosAscii(const QString &texto)
{
    return removerAcentos(texto, false, false);
}

QByteArray bytesRemessa(const QStringList &entradas, int largura)
{
    int numero = 0;
    QString texto;
    qsizetype tamanho = 0;
    for (const QString &e : entradas)
        tamanho += e.size() + 2;
    texto.reserve(tamanho);
    for (const QString &entrada : entradas) {
        qsizetype inicio = 0;
        const qsizetype n = entrada.size();
        for (;;) {
            qsizetype fim = inicio;
            while (fim < n && entrada[fim] != u'\r' && entrada[fim] != u'\n')
                ++fim;
            ++numero;
            if (fim - inicio != largura)
                throw kd::Error(
                    QStringLiteral("Registro %1 da remessa com %2 posições em vez de %3")
                        .arg(numero)
                        .arg(fim - inicio)
                        .arg(largura));
            texto.append(QStringView(entrada).mid(inicio, fim - inicio));
            texto.append(QStringLiteral("\r\n"));
            if (fim >= n)
                break;
            inicio = fim
                     + ((entrada[fim] == u'\r' && fim + 1 < n && entrada[fim + 1] == u'\n') ? 2
                                                                                            : 1);
            if (inicio >= n)
                break; // a break at the end of an entry ends its last line
        }
    }
    // Every bank's layout wants upper-case ASCII: "Comércio" goes out as "COMERCIO".
    return removerAcentos(texto, true, true).toLatin1();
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
