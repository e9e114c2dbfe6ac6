/*
 * Turns text into black rectangles with zint and places them for a page or a picture. encode()
 * runs zint once and copies the rectangles and the total size into the object; fit() and toImage()
 * then scale that copy without calling zint again. A failed encode leaves no rectangles, which
 * fit() answers with an empty list and toImage() with a null image.
 */
#include "platform/report/barcode.h"

#include <QPainter>

#include <zint.h>

#include <memory>

namespace kd::report {

Barcode Barcode::encode(BarcodeType type, const QString &data, QString *error)
{
    Barcode b;
    if (data.isEmpty()) {
        if (error)
            *error = QStringLiteral("no data to encode");
        return b;
    }
    // Every return below frees the symbol, and its vector with it, so the rectangles have to be
    // copied out before the function ends.
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                    &ZBarcode_Delete);
    switch (type) {
    case BarcodeType::Code128:
        symbol->symbology = BARCODE_CODE128;
        break;
    case BarcodeType::Ean13:
        symbol->symbology = BARCODE_EANX;
        break;
    case BarcodeType::Interleaved2of5:
        symbol->symbology = BARCODE_C25INTER;
        break;
    case BarcodeType::QrCode:
        symbol->symbology = BARCODE_QRCODE;
        // The bytes of the UTF-8 text as they are, as the NFC-e readers expect.
        symbol->input_mode = DATA_MODE;
        symbol->option_1 = 2; // error correction M
        break;
    }
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    symbol->whitespace_height = 0;
    symbol->border_width = 0;
    symbol->height = 50;
    const QByteArray bytes = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(bytes.constData()),
        int(bytes.size()), 0);
    // Results under ZINT_ERROR are warnings, and the symbol made with them is kept.
    if (rc >= ZINT_ERROR || !symbol->vector) {
        if (error)
            *error = QString::fromUtf8(symbol->errtxt);
        return b;
    }
    b.m_size = QSizeF(symbol->vector->width, symbol->vector->height);
    for (auto *r = symbol->vector->rectangles; r; r = r->next) {
        if (r->colour == -1 || r->colour == 7)
            b.m_modules.append(QRectF(r->x, r->y, r->width, r->height));
    }
    return b;
}

QVector<QRectF> Barcode::fit(const QRectF &box, bool keepAspect) const
{
    QVector<QRectF> out;
    if (isEmpty() || m_size.isEmpty())
        return out;
    double sx = box.width() / m_size.width(), sy = box.height() / m_size.height();
    double ox = box.left(), oy = box.top();
    if (keepAspect) {
        // The smaller scale fits both ways and the spare room is halved: a 20 x 20 code in a 100 x
        // 60 box has scales 5 and 3, takes 3, and moves right by (100 - 60) / 2 = 20.
        const double s = std::min(sx, sy);
        ox += (box.width() - m_size.width() * s) / 2;
        oy += (box.height() - m_size.height() * s) / 2;
        sx = sy = s;
    }
    out.reserve(m_modules.size());
    for (const QRectF &m : m_modules)
        out.append(QRectF(ox + m.x() * sx, oy + m.y() * sy, m.width() * sx, m.height() * sy));
    return out;
}

QImage Barcode::toImage(int moduleSize, int quietModules) const
{
    if (isEmpty())
        return QImage();
    // The margin is added on both sides: a size of 25 with moduleSize 4 and 4 quiet modules gives
    // 100 + 2 * 16 = 132 pixels.
    const int q = quietModules * moduleSize;
    QImage image(int(m_size.width() * moduleSize) + 2 * q,
                 int(m_size.height() * moduleSize) + 2 * q, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (const QRectF &m : m_modules)
        p.fillRect(QRectF(q + m.x() * moduleSize, q + m.y() * moduleSize, m.width() * moduleSize,
                          m.height() * moduleSize),
                   Qt::black);
    return image;
}

} // namespace kd::report
