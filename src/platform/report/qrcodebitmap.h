#pragma once

#include <QImage>
#include <QString>

namespace kd::report {

// How the text becomes the symbol's data: the encoder picks its modes (numeric, alphanumeric,
// bytes) for the text, or takes the UTF-8 bytes as they are.
enum class QrCodificacao { Automatica, Utf8 };
enum class QrNivel { L, M };

// The QR code of a text as a picture for a report: one pixel per module, black on white, with
// a white border one module wide; the template's picture object scales it to its box. The
// target takes the new size and pixels; a text that cannot be encoded (none, or too long for
// any version) leaves an empty picture.
void PintarQRCodeBitmap(const QString &texto, QImage &bitmap,
                        QrCodificacao codificacao = QrCodificacao::Automatica,
                        QrNivel nivel = QrNivel::L);

} // namespace kd::report
