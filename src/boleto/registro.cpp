#include "boleto/registro.h"

#include "platform/error/error.h"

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
    if (de != m_texto.size() + 1 || ate < de || ate > m_largura)
        throw std::logic_error(QStringLiteral("%1: campo %2-%3 fora de ordem na posição %4")
                                   .arg(m_contexto)
                                   .arg(de)
                                   .arg(ate)
                                   .arg(m_texto.size() + 1)
                                   .toStdString());
}

QString Registro::limpo(const QString &valor)
{
    QString out = valor;
    for (QChar &ch : out)
        if (ch == u'\r' || ch == u'\n' || ch == u'\t')
            ch = u' ';
    return out;
}

Registro &Registro::n(int de, int ate, const QString &campo, const QString &valor)
{
    posicao(de, ate);
    const int largura = ate - de + 1;
    const QString v = limpo(valor);
    // A sign inside a zero-filled field would reach the bank as another number.
    if (v.size() > largura || v.startsWith(u'-')) {
        QString msg = QStringLiteral("Campo %1 %2 (posições %3-%4) não comporta %5")
                          .arg(m_contexto, campo)
                          .arg(de)
                          .arg(ate)
                          .arg(v);
        if (!m_titulo.isEmpty())
            msg += QStringLiteral(" no título ") + m_titulo;
        throw kd::Error(msg);
    }
    m_texto += QString(largura - v.size(), u'0') + v;
    return *this;
}

Registro &Registro::n(int de, int ate, const QString &campo, std::int64_t valor)
{
    return n(de, ate, campo, QString::number(valor));
}

Registro &Registro::a(int de, int ate, const QString &valor)
{
    posicao(de, ate);
    const int largura = ate - de + 1;
    m_texto += limpo(valor).left(largura).leftJustified(largura, u' ');
    return *this;
}

Registro &Registro::ad(int de, int ate, const QString &valor)
{
    posicao(de, ate);
    const int largura = ate - de + 1;
    m_texto += limpo(valor).left(largura).rightJustified(largura, u' ');
    return *this;
}

Registro &Registro::c(int de, int ate, const QString &valor)
{
    posicao(de, ate);
    if (valor.size() != ate - de + 1)
        throw std::logic_error(QStringLiteral("%1: campo %2-%3 recebeu \"%4\"")
                                   .arg(m_contexto)
                                   .arg(de)
                                   .arg(ate)
                                   .arg(valor)
                                   .toStdString());
    m_texto += limpo(valor);
    return *this;
}

Registro &Registro::brancos(int de, int ate)
{
    posicao(de, ate);
    m_texto += QString(ate - de + 1, u' ');
    return *this;
}

Registro &Registro::zeros(int de, int ate)
{
    posicao(de, ate);
    m_texto += QString(ate - de + 1, u'0');
    return *this;
}

QString Registro::texto() const
{
    if (m_texto.size() != m_largura)
        throw kd::Error(QStringLiteral("Registro %1 com %2 posições em vez de %3")
                            .arg(m_contexto)
                            .arg(m_texto.size())
                            .arg(m_largura));
    return m_texto;
}

} // namespace kd::boleto
