/*
 * Encodes a text with Zint and copies the symbol's modules into an image, one pixel each, inside a
 * one-pixel white border.
 */
#include "platform/report/qrcodebitmap.h"

#include <zint.h>

#include <memory>

namespace kd::report {

void PintarQRCodeBitmap(const QString &texto, QImage &bitmap, QrCodificacao codificacao,
                        QrNivel nivel)
{
    // Cleared first, so that each early return leaves the caller an empty picture.
    bitmap = QImage();
    if (texto.isEmpty())
        return;
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> simbolo(ZBarcode_Create(),
                                                                     &ZBarcode_Delete);
    simbolo->symbology = BARCODE_QRCODE;
    simbolo->input_mode = codificacao == QrCodificacao::Utf8 ? DATA_MODE : UNICODE_MODE;
    simbolo->option_1 = nivel == QrNivel::L ? 1 : 2;
    const QByteArray bytes = texto.toUtf8();
    const int rc = ZBarcode_Encode(simbolo.get(),
                                   reinterpret_cast<const unsigned char *>(bytes.constData()),
                                   int(bytes.size()));
    // Codes below ZINT_ERROR are warnings, with which the symbol is still usable.
    if (rc >= ZINT_ERROR || simbolo->rows <= 0 || simbolo->rows != simbolo->width)
        return;
    const int n = simbolo->width;
    QImage imagem(n + 2, n + 2, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    for (int y = 0; y < n; ++y) {
        auto *linha = reinterpret_cast<QRgb *>(imagem.scanLine(y + 1));
        for (int x = 0; x < n; ++x) {
            // Eight modules share a byte, lowest bit first: x = 10 is bit 2 of byte 1. The + 1
            // steps over the border.
            if ((simbolo->encoded_data[y][x >> 3] >> (x & 7)) & 1)
                linha[x + 1] = qRgb(0, 0, 0);
        }
    }
    bitmap = imagem;
}

} // namespace kd::report
