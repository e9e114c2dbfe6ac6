/*
 * Turns a text into a one-label report with a Code 128 barcode. preparar() has codigoBarras()
 * encode the text with zint and paint the bars into an image, computes a centred place for it,
 * builds the report's XML and hands the image over in a before-print callback. A failing step
 * stops the sequence and leaves its reason in m_erro.
 */
#include "registers/partners/etiqueta_senha.h"

#include <QPainter>

#include <algorithm>

#include <zint.h>

#include <memory>

namespace kd::partners {

namespace {

const double kLargura = 95;
const double kAltura = 50;
const double kMargem = 10;
const double kAlturaBarras = 22;

bool comecaComDoisDigitos(const QString &texto)
{
    // isDigit() also accepts digits of other scripts, which toLatin1() could not keep, hence the
    // limit to ASCII. The size is tested first because at() needs a valid index.
    return texto.size() >= 2 && texto.at(0).isDigit() && texto.at(1).isDigit()
           && texto.at(0).unicode() < 128 && texto.at(1).unicode() < 128;
}

} // namespace

QImage EtiquetaSenha::codigoBarras(const QString &texto, int modulo, int *modulos, QString *erro)
{
    if (texto.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("no data to encode");
        return {};
    }
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                    &ZBarcode_Delete);
    QByteArray data;
    if (comecaComDoisDigitos(texto)) {
        // One element whose "identifier" is the first two digits: the bars are FNC1 and
        // then the text as it is, which is what a reader gives back.
        symbol->symbology = BARCODE_GS1_128;
        symbol->input_mode = GS1_MODE | GS1NOCHECK_MODE;
        // "12ABC" becomes "[12]ABC". The brackets only mark the identifier for zint and are not
        // encoded; GS1NOCHECK_MODE lets through data that does not fit the identifier's rules.
        data = "[" + texto.left(2).toLatin1() + "]" + texto.mid(2).toUtf8();
    } else {
        symbol->symbology = BARCODE_CODE128;
        symbol->input_mode = UNICODE_MODE;
        data = texto.toUtf8();
    }
    symbol->show_hrt = 0;
    // No white space is added around the bars, so the blank area beside them has to come from the
    // page layout.
    symbol->border_width = 0;
    symbol->whitespace_width = 0;
    symbol->height = 50;
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()),
        0);
    // Codes below ZINT_ERROR are warnings and still leave a usable symbol. The unique_ptr frees it
    // on each return.
    if (rc >= ZINT_ERROR || !symbol->vector) {
        if (erro)
            *erro = QString::fromUtf8(symbol->errtxt);
        return {};
    }
    const int largura = int(symbol->vector->width + 0.5);
    if (modulos)
        *modulos = largura;
    // The height is nominal: the bars fill it from top to bottom, and the report stretches the
    // picture to its final size.
    QImage image(largura * modulo, 10 * modulo, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (auto *barra = symbol->vector->rectangles; barra; barra = barra->next) {
        if (barra->colour == -1 || barra->colour == 7)
            painter.fillRect(QRectF(barra->x * modulo, 0, barra->width * modulo, image.height()),
                             Qt::black);
    }
    return image;
}

bool EtiquetaSenha::preparar(const QString &senha)
{
    m_erro.clear();
    int modulos = 0;
    m_codigo = codigoBarras(senha, 8, &modulos, &m_erro);
    if (m_codigo.isNull()) {
        if (m_erro.isEmpty())
            m_erro = QStringLiteral("no data to encode");
        return false;
    }
    // The printable width is 95 - 20 = 75. A narrower code keeps its natural width and is centred;
    // a wider one is squeezed to 75. Vertically, (50 - 20 - 22) / 2 leaves 4 above the bars.
    const double area = kLargura - 2 * kMargem;
    const double largura = std::min(area, modulos * kModulo);
    const double esquerda = (area - largura) / 2;
    const double topo = (kAltura - 2 * kMargem - kAlturaBarras) / 2;
    const QString xml = QStringLiteral(
                            "<report name=\"Etiqueta de senha\">"
                            "<page size=\"custom\" width=\"%1\" height=\"%2\" left=\"%3\" "
                            "top=\"%3\" right=\"%3\" bottom=\"%3\">"
                            "<data name=\"MasterData1\" height=\"%4\">"
                            "<picture name=\"BarCode1\" left=\"%5\" top=\"%6\" width=\"%7\" "
                            "height=\"%8\" keepAspect=\"false\"></picture>"
                            "</data></page></report>")
                            .arg(kLargura)
                            .arg(kAltura)
                            .arg(kMargem)
                            .arg(kAltura - 2 * kMargem)
                            .arg(esquerda, 0, 'f', 2)
                            .arg(topo, 0, 'f', 2)
                            .arg(largura, 0, 'f', 2)
                            .arg(kAlturaBarras);
    // The text itself is not part of the XML, so characters such as "<" need no escaping; it is
    // passed as a variable once the report is loaded.
    if (!m_report.loadFromText(xml.toUtf8())) {
        m_erro = m_report.errorString();
        return false;
    }
    m_report.setVariable(QStringLiteral("senha"), senha);
    // The callback holds its own copy, which shares the pixels, and so depends neither on this
    // object nor on a later change of m_codigo. It must be set before prepare().
    const QImage codigo = m_codigo;
    m_report.setBeforePrint(QStringLiteral("BarCode1"),
                            [codigo](report::PrintObject &object) { object.image = codigo; });
    if (!m_report.prepare()) {
        m_erro = m_report.errorString();
        return false;
    }
    return true;
}

} // namespace kd::partners
