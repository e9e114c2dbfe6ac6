/*
 * Pads codes and numbers with zeros on the left; both text helpers and IntZeros share zerarcodigo.
 */
#include "frame/codehelpers.h"

namespace kd::frame {

QString zerarcodigo(const QString &codigo, int Qtde)
{
    if (codigo.size() >= Qtde)
        return codigo;
    return QString(Qtde - codigo.size(), u'0') + codigo;
}

QString StrZeros(const QString &Texto, int Qtde)
{
    return zerarcodigo(Texto, Qtde);
}

QString IntZeros(qint64 n, int width)
{
    const QString digits = QString::number(n);
    // The sign takes up a place: -123 in width 3 gives "***", while -5 gives "-05".
    if (digits.size() > width)
        return QString(std::max(0, width), u'*');
    // "-05", not "0-5": the zeros go between the sign and the digits.
    if (n < 0)
        return u'-' + zerarcodigo(digits.mid(1), width - 1);
    return zerarcodigo(digits, width);
}

} // namespace kd::frame
