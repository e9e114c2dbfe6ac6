#pragma once

#include <QString>

// Zero filling of record codes and fixed-width numbers.
namespace kd::frame {

// "0" prepended until `codigo` has `Qtde` characters; a longer text is kept whole.
QString zerarcodigo(const QString &codigo, int Qtde);

// The same result as zerarcodigo.
QString StrZeros(const QString &Texto, int Qtde);

// `n` left-filled with "0" to `width` characters (after the sign of a negative number);
// `width` asterisks when the number does not fit.
QString IntZeros(qint64 n, int width);

} // namespace kd::frame
