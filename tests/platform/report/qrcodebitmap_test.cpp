#include "platform/report/barcode.h"
#include "platform/report/qrcodebitmap.h"
#include "reporttools.h"

#include <QColor>

#include <cmath>

#include <gtest/gtest.h>

using namespace kd::report;
using namespace kd::report::testing;

namespace {

bool bordaBranca(const QImage &imagem)
{
    const int ultimo = imagem.width() - 1;
    for (int i = 0; i <= ultimo; ++i) {
        for (const QPoint p : {QPoint(i, 0), QPoint(i, ultimo), QPoint(0, i), QPoint(ultimo, i)}) {
            if (imagem.pixel(p) != qRgb(255, 255, 255))
                return false;
        }
    }
    return true;
}

// The matrix as the report's own QR object draws it (dark rectangles in module units).
QImage pelaFiguraVetorial(const QString &texto)
{
    const Barcode codigo = Barcode::encode(BarcodeType::QrCode, texto);
    double unidade = codigo.size().width();
    for (const QRectF &m : codigo.modules())
        unidade = std::min({unidade, m.width(), m.height()});
    const int n = int(std::lround(codigo.size().width() / unidade));
    QImage imagem(n + 2, n + 2, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    for (const QRectF &m : codigo.modules()) {
        for (int y = 0; y < int(std::lround(m.height() / unidade)); ++y) {
            for (int x = 0; x < int(std::lround(m.width() / unidade)); ++x)
                imagem.setPixel(int(std::lround(m.x() / unidade)) + 1 + x,
                                int(std::lround(m.y() / unidade)) + 1 + y, qRgb(0, 0, 0));
        }
    }
    return imagem;
}

TEST(QrCodeBitmapTest, OnePixelPerModuleInsideAWhiteBorderReplacingTheTarget)
{
    QImage imagem(300, 120, QImage::Format_ARGB32);
    imagem.fill(Qt::red);
    PintarQRCodeBitmap(QStringLiteral("A"), imagem);
    EXPECT_EQ(imagem.size(), QSize(23, 23)); // version 1: 21 modules
    EXPECT_TRUE(bordaBranca(imagem));
    EXPECT_EQ(imagem.pixel(1, 1), qRgb(0, 0, 0)); // the finder pattern's corner

    PintarQRCodeBitmap(QString(), imagem);
    EXPECT_TRUE(imagem.isNull());
    PintarQRCodeBitmap(QString(8000, u'x'), imagem);
    EXPECT_TRUE(imagem.isNull());
}

TEST(QrCodeBitmapTest, LevelLPacksMoreAndOnlyTheUtf8FormKeepsTheBytesAsTheyAre)
{
    // 41 digits are the most version 1 holds at level L; level M needs version 2.
    const QString digitos(41, u'7');
    QImage nivelL, nivelM;
    PintarQRCodeBitmap(digitos, nivelL);
    PintarQRCodeBitmap(digitos, nivelM, QrCodificacao::Automatica, QrNivel::M);
    EXPECT_EQ(nivelL.width(), 23);
    EXPECT_EQ(nivelM.width(), 27);

    // The automatic form lets the encoder choose how to carry the text: "ção" goes in the
    // symbol's own Latin-1 bytes; the UTF-8 form writes its UTF-8 bytes unchanged.
    const QString folder = scratch("qrcodebitmap-modos");
    auto bytesLidos = [&](QrCodificacao codificacao) {
        QImage imagem;
        PintarQRCodeBitmap(QStringLiteral("ção"), imagem, codificacao);
        const QString f = folder + QStringLiteral("/%1.png").arg(int(codificacao));
        imagem.scaled(imagem.size() * 8).save(f);
        return decodeQrBytes(f);
    };
    EXPECT_EQ(bytesLidos(QrCodificacao::Automatica), QStringLiteral("ção").toLatin1());
    EXPECT_EQ(bytesLidos(QrCodificacao::Utf8), QStringLiteral("ção").toUtf8());
}

TEST(QrCodeBitmapTest, ReadersDecodeTheTextAndTheDanfeFormIsTheReportsOwnSymbol)
{
    const QString folder = scratch("qrcodebitmap");
    const QString emv = QStringLiteral("00020126180014br.gov.bcb.pix520400005303");
    QImage imagem;
    PintarQRCodeBitmap(emv, imagem);
    EXPECT_EQ(decode(imagem.scaled(imagem.size() * 8), folder + "/emv.png"),
              QStringList{"QR-Code:" + emv});

    // UTF-8 bytes at level M: exactly the matrix the report's QR object draws, which the
    // DANFE's printed codes were made with.
    const QString url = QStringLiteral("https://www.fazenda.sp.gov.br/nfce/qrcode?p=3519|2|1|ção");
    QImage danfe;
    PintarQRCodeBitmap(url, danfe, QrCodificacao::Utf8, QrNivel::M);
    EXPECT_EQ(danfe, pelaFiguraVetorial(url));
    EXPECT_EQ(decodeQrBytes([&] {
                  const QString f = folder + "/danfe.png";
                  danfe.scaled(danfe.size() * 8).save(f);
                  return f;
              }()),
              url.toUtf8());
}

} // namespace
