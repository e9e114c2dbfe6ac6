#include "nfe/model/danfe/pintarqrcode.h"

#include "platform/report/qrcodebitmap.h"

namespace kd::nfe::danfe {

void PintarQRCodeBitmap(const QString &texto, QImage &bitmap, TQRCodeEncoding encoding)
{
    // The NFC-e readers take the bytes as they are, at level M.
    const QString dados = encoding == TQRCodeEncoding::qrUTF8BOM ? QChar(0xFEFF) + texto : texto;
    report::PintarQRCodeBitmap(dados, bitmap, report::QrCodificacao::Utf8, report::QrNivel::M);
}

} // namespace kd::nfe::danfe
