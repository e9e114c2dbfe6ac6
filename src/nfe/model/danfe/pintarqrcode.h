#pragma once

#include <QImage>
#include <QString>

// The NFC-e's QR code as a picture: one pixel per module, black on white, with a quiet
// zone of one module; the template's picture object scales it to its box.
namespace kd::nfe::danfe {

enum class TQRCodeEncoding { qrUTF8NoBOM, qrUTF8BOM };

// Replaces the picture with the code of the text; a text that cannot be encoded (none, or
// too long for a QR code) leaves an empty picture.
void PintarQRCodeBitmap(const QString &texto, QImage &bitmap,
                        TQRCodeEncoding encoding = TQRCodeEncoding::qrUTF8NoBOM);

} // namespace kd::nfe::danfe
