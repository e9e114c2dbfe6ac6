#include "nfe/model/danfe/pintarqrcode.h"

#include "platform/report/barcode.h"

#include <QPainter>

#include <cmath>

namespace kd::nfe::danfe {

void PintarQRCodeBitmap(const QString &texto, QImage &bitmap, TQRCodeEncoding encoding)
{
    const QString dados = encoding == TQRCodeEncoding::qrUTF8BOM ? QChar(0xFEFF) + texto : texto;
    const report::Barcode codigo = report::Barcode::encode(report::BarcodeType::QrCode, dados);
    if (codigo.isEmpty()) {
        bitmap = QImage();
        return;
    }
    // The encoder's units per module: the narrowest dark run is one module wide.
    double unidade = codigo.size().width();
    for (const QRectF &m : codigo.modules())
        unidade = std::min({unidade, m.width(), m.height()});
    const int modulos = int(std::lround(codigo.size().width() / unidade));
    QImage imagem(modulos + 2, modulos + 2, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    for (const QRectF &m : codigo.modules()) {
        const QRect celula(
            int(std::lround(m.x() / unidade)) + 1, int(std::lround(m.y() / unidade)) + 1,
            int(std::lround(m.width() / unidade)), int(std::lround(m.height() / unidade)));
        pintor.fillRect(celula, Qt::black);
    }
    pintor.end();
    bitmap = imagem;
}

} // namespace kd::nfe::danfe
