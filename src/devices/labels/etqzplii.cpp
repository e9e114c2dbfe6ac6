/*
 * The ZPL II driver. A label is a format between ^XA and ^XZ, and each text is a field of its own
 * with position, font, data and end mark. Positions are converted to dots, while character height
 * and width are taken as dots already. Copies and feed must be written before ^XZ, and the base
 * class sees to that through AvancoAntesDeImprimir.
 */
#include "devices/labels/etqclass.h"

namespace kd::devices {

TFisETQZplII::TFisETQZplII(TFisETQ *AOwner)
    : TFisETQClass(AOwner)
{
    fpModeloStr = QStringLiteral("ZPLII");
    fpLimiteCopias = 999;
}

QByteArray TFisETQZplII::ComandoAbertura()
{
    return "^XA";
}

QByteArray TFisETQZplII::ComandoBackFeed()
{
    return fpBackFeed == bfOn ? "~JSA" : fpBackFeed == bfOff ? "~JSO" : QByteArray();
}

QByteArray TFisETQZplII::ComandoTemperatura()
{
    if (fTemperatura < 0 || fTemperatura > 30)
        recusar(QStringLiteral("Temperatura deve ser de 0 a 30"));
    // Always two digits, and zero is sent too: 0 gives ~SD00 and 10 gives ~SD10.
    return "~SD" + QByteArray::number(fTemperatura).rightJustified(2, '0');
}

QByteArray TFisETQZplII::ComandoPaginaDeCodigo()
{
    switch (fPaginaDeCodigo) {
    case pce437:
        return "^CI0";
    // Pages 850, 852 and 860 share one command, and so do 1250 and 1252, so changing within a
    // group does not change the job.
    case pce850:
    case pce852:
    case pce860:
        return "^CI13";
    case pce1250:
    case pce1252:
        return "^CI27";
    case pceNone:
        break;
    }
    return {};
}

QByteArray TFisETQZplII::ComandoOrigemCoordenadas()
{
    return fpOrigem == ogBottom ? "^POI" : "^PON";
}

QByteArray TFisETQZplII::ComandoVelocidade()
{
    if (fVelocidade > 12)
        recusar(QStringLiteral("Velocidade deve ser de 2 a 12 "));
    if (fVelocidade <= 0)
        return {};
    // The lowest speed sent is 2, so 1 gives ^PR2; zero or less writes nothing.
    return "^PR" + QByteArray::number(qMax(fVelocidade, 2));
}

QByteArray TFisETQZplII::ComandoLimparMemoria()
{
    return "^MCY";
}

QByteArray TFisETQZplII::ComandoCopias(int NumCopias)
{
    TFisETQClass::ComandoCopias(NumCopias);
    return "^PQ" + QByteArray::number(qMax(NumCopias, 1));
}

QByteArray TFisETQZplII::ComandoImprimir()
{
    return "^XZ";
}

QByteArray TFisETQZplII::ComandoAvancarEtiqueta(int aAvancoEtq)
{
    // The amount only decides whether the command is written: a feed of 1 and one of 50 both give
    // a single ^PH.
    return aAvancoEtq > 0 ? QByteArray("^PH") : QByteArray();
}

// In tenths of a millimetre at 203 dpi, horizontal 100 and vertical 50 become 80 and 40 dots. With
// height 30, width 20, no font name and the text ABC the field is ^FO80,40^AAN,30,20^FDABC^FS.
QByteArray TFisETQZplII::ComandoImprimirTexto(TFisETQOrientacao aOrientacao,
                                              const QByteArray &aFonte, int aMultHorizontal,
                                              int aMultVertical, int aVertical, int aHorizontal,
                                              const QByteArray &aTexto, int, bool aImprimirReverso)
{
    // Counts the bytes of the text as given; the escapes added below may make the field longer.
    if (aTexto.size() >= 256)
        recusar(QStringLiteral(u"Tamanho máximo para o texto 255 caracteres"));
    if (aVertical < 0 || aVertical > 32000)
        recusar(QStringLiteral("Vertical deve estar entre 0 e 32000"));
    if (aHorizontal < 0 || aHorizontal > 32000)
        recusar(QStringLiteral("Horizontal deve estar entre 0 e 32000"));
    // Heights and widths in dots: ZPL's least is 10.
    if (aMultVertical < 10 || aMultVertical > 32000)
        recusar(QStringLiteral("Multiplicador Vertical deve estar entre 10 e 32000"));
    if (aMultHorizontal < 10 || aMultHorizontal > 32000)
        recusar(QStringLiteral("Multiplicador Horizontal deve estar entre 10 e 32000"));
    const char fonte = aFonte.isEmpty() ? 'A' : aFonte.at(0);
    if (!((fonte >= '0' && fonte <= '9') || (fonte >= 'A' && fonte <= 'Z')))
        recusar(QStringLiteral("Fonte deve \"0\" a \"9\" e \"A\" a \"Z\""));

    // Indexed by TFisETQOrientacao, in the order normal, 270, 180 and 90 degrees.
    static const char rotacaoZpl[] = {'N', 'B', 'I', 'R'};
    QByteArray out = "^FO" + QByteArray::number(ConverterParaUnidade(etqDots, aHorizontal)) + ','
                     + QByteArray::number(ConverterParaUnidade(etqDots, aVertical));
    out += "^A";
    out += fonte;
    out += rotacaoZpl[aOrientacao];
    // Height comes before width, so the vertical multiplier goes first.
    out += ',' + QByteArray::number(aMultVertical) + ',' + QByteArray::number(aMultHorizontal);
    if (aImprimirReverso)
        out += "^FR";

    // The field's own control characters travel as hexadecimal under ^FH.
    QByteArray dados;
    bool escapado = false;
    for (const char c : aTexto) {
        // Unsigned, so that a byte above 0x7F gives two hexadecimal digits and not a negative
        // number.
        const auto b = uchar(c);
        // ^ and ~ would start a command inside the data, and the backslash is the escape mark
        // itself. A^B becomes A\5EB.
        if (c == '\\' || c == '^' || c == '~' || b < 0x20 || b > 0x7F) {
            dados += '\\' + QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
            escapado = true;
        } else {
            dados += c;
        }
    }
    // ^FH names the backslash as the escape mark for the ^FD that follows, so it must come first.
    // Without it the escapes would print as plain text.
    if (escapado)
        out += "^FH\\";
    out += "^FD" + dados + "^FS";
    return out;
}

} // namespace kd::devices
