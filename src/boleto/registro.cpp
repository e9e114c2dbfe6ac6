/*
 * Builds one fixed-width text record, field by field from left to right. Every writer passes its
 * 1-based, inclusive positions through posicao, which requires the field to start right after the
 * text so far, so gaps, overlaps and repeats are caught at once. Layout mistakes throw
 * std::logic_error, while data that does not fit a numeric field throws kd::Error. Once the last
 * field is in, texto checks the length and returns the record.
 */
#include "boleto/registro.h"

#include "platform/error/error.h"

#include <algorithm>
#include <stdexcept>

namespace kd::boleto {

Registro::Registro(int largura, QString contexto, QString titulo)
    : m_largura(largura)
    , m_contexto(std::move(contexto))
    , m_titulo(std::move(titulo))
{
    m_texto.reserve(largura);
}

void Registro::posicao(int de, int ate)
{
    // With 9 characters written, the next field must start at 10: 10-13 is accepted, 11-13 and
    // 9-13 are not.
    if (de != m_texto.size() + 1 || ate < de || ate > m_largura)
        throw std::logic_error(QStringLiteral("%1: campo %2-%3 fora de ordem na posição %4")
                                   .arg(m_contexto)
                                   .arg(de)
                                   .arg(ate)
                                   .arg(m_texto.size() + 1)
                                   .toStdString());
}

void Registro::anexar(QStringView valor)
{
    const qsizetype inicio = m_texto.size();
    m_texto.append(valor);
    // Taken after the append, which may move the buffer. Control characters are replaced one for
    // one, so the width holds and no line break splits the record.
    QChar *c = m_texto.data() + inicio;
    for (qsizetype i = 0; i < valor.size(); ++i)
        if (c[i] == u'\r' || c[i] == u'\n' || c[i] == u'\t')
            c[i] = u' ';
}

Registro &Registro::n(int de, int ate, const QString &campo, const QString &valor)
{
    posicao(de, ate);
    const int largura = ate - de + 1;
    // Only digits: a sign, a letter or a separator inside a zero-filled field would reach the
    // bank as another number, or make it refuse the whole file.
    const bool digitos = std::all_of(valor.cbegin(), valor.cend(),
                                     [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
    // An empty value passes both tests and becomes a field of zeros.
    if (valor.size() > largura || !digitos) {
        QString v = valor;
        for (QChar &ch : v)
            if (ch == u'\r' || ch == u'\n' || ch == u'\t')
                ch = u' ';
        QString msg = QStringLiteral("Campo %1 %2 (posições %3-%4) não comporta %5")
                          .arg(m_contexto, campo)
                          .arg(de)
                          .arg(ate)
                          .arg(v);
        if (!digitos)
            msg += QStringLiteral(" (só dígitos)");
        if (!m_titulo.isEmpty())
            msg += QStringLiteral(" no título ") + m_titulo;
        throw kd::Error(msg);
    }
    // Zeros go in before the value: "123" in positions 10-14 is written as "00123".
    m_texto.resize(m_texto.size() + (largura - valor.size()), u'0');
    anexar(valor);
    return *this;
}

Registro &Registro::n(int de, int ate, const QString &campo, std::int64_t valor)
{
    // A negative number is refused, since its minus sign is not a digit.
    return n(de, ate, campo, QString::number(valor));
}

Registro &Registro::a(int de, int ate, const QString &valor)
{
    posicao(de, ate);
    const int largura = ate - de + 1;
    // Longer text is cut on the right without an error; shorter text is padded with blanks after
    // it.
    const QStringView v = QStringView(valor).left(largura);
    anexar(v);
    m_texto.resize(m_texto.size() + (largura - v.size()), u' ');
    return *this;
}

Registro &Registro::ad(int de, int ate, const QString &valor)
{
    posicao(de, ate);
    const int largura = ate - de + 1;
    // Right-aligned, yet an overlong text still keeps its first characters, not its last.
    const QStringView v = QStringView(valor).left(largura);
    m_texto.resize(m_texto.size() + (largura - v.size()), u' ');
    anexar(v);
    return *this;
}

Registro &Registro::c(int de, int ate, const QString &valor)
{
    posicao(de, ate);
    // Neither padded nor cut: the caller must supply the exact width.
    if (valor.size() != ate - de + 1)
        throw std::logic_error(QStringLiteral("%1: campo %2-%3 recebeu \"%4\"")
                                   .arg(m_contexto)
                                   .arg(de)
                                   .arg(ate)
                                   .arg(valor)
                                   .toStdString());
    anexar(valor);
    return *this;
}

Registro &Registro::brancos(int de, int ate)
{
    posicao(de, ate);
    m_texto.resize(m_texto.size() + (ate - de + 1), u' ');
    return *this;
}

Registro &Registro::zeros(int de, int ate)
{
    posicao(de, ate);
    m_texto.resize(m_texto.size() + (ate - de + 1), u'0');
    return *this;
}

QString Registro::texto() const
{
    // Only a short record can get here, because posicao refuses fields beyond m_largura.
    if (m_texto.size() != m_largura)
        throw kd::Error(QStringLiteral("Registro %1 com %2 posições em vez de %3")
                            .arg(m_contexto)
                            .arg(m_texto.size())
                            .arg(m_largura));
    return m_texto;
}

} // namespace kd::boleto
