/*
 * The EPL2 driver: one short command per setting, and one A line for each text. Positions are in
 * dots unless fUnidade is changed, and then they are converted. Nothing is remembered between
 * calls, so texts can be built in any order.
 */
#include "devices/labels/etqclass.h"

namespace kd::devices {

TFisETQEpl2::TFisETQEpl2(TFisETQ *AOwner)
    : TFisETQClass(AOwner)
{
    fpModeloStr = QStringLiteral("EPL2");
    fpLimiteCopias = 65535;
    fUnidade = etqDots;
}

QByteArray TFisETQEpl2::ComandoAbertura()
{
    return "R0,0";
}

QByteArray TFisETQEpl2::ComandoBackFeed()
{
    // bfNone writes nothing and leaves the printer's back feed as it is.
    return fpBackFeed == bfOn ? "JF" : fpBackFeed == bfOff ? "JB" : QByteArray();
}

QByteArray TFisETQEpl2::ComandoTemperatura()
{
    if (fTemperatura < 0 || fTemperatura > 15)
        recusar(QStringLiteral("Temperatura deve ser de 0 a 15"));
    return "D" + QByteArray::number(fTemperatura);
}

QByteArray TFisETQEpl2::ComandoPaginaDeCodigo()
{
    switch (fPaginaDeCodigo) {
    case pce437:
        return "I8,0,001";
    case pce850:
        return "I8,1,001";
    case pce852:
        return "I8,2,001";
    case pce860:
        return "I8,3,001";
    case pce1250:
        return "I8,B,001";
    case pce1252:
        return "I8,A,001";
    case pceNone:
        break;
    }
    return {};
}

QByteArray TFisETQEpl2::ComandoOrigemCoordenadas()
{
    // Top is sent only for ogTop; ogNone counts as bottom.
    return fpOrigem == ogTop ? "ZT" : "ZB";
}

QByteArray TFisETQEpl2::ComandoVelocidade()
{
    // Zero is a real speed here and gives S0; only a negative value leaves the command out.
    if (fVelocidade < 0)
        return {};
    if (fVelocidade > 6)
        recusar(QStringLiteral("Velocidade deve ser de 0 a 6"));
    return "S" + QByteArray::number(fVelocidade);
}

QByteArray TFisETQEpl2::ComandoLimparMemoria()
{
    return "N";
}

QByteArray TFisETQEpl2::ComandoCopias(int NumCopias)
{
    TFisETQClass::ComandoCopias(NumCopias);
    return "P" + QByteArray::number(NumCopias);
}

// Horizontal comes before vertical in the command, the reverse of the parameters. Vertical 100,
// horizontal 50 in dots, font 3, multipliers 1 and the text ABC give A50,100,0,3,1,1,N,"ABC".
QByteArray TFisETQEpl2::ComandoImprimirTexto(TFisETQOrientacao aOrientacao,
                                             const QByteArray &aFonte, int aMultHorizontal,
                                             int aMultVertical, int aVertical, int aHorizontal,
                                             const QByteArray &aTexto, int, bool aImprimirReverso)
{
    char fonte = aFonte.isEmpty() ? '3' : aFonte.at(0);
    if (fonte < '0' || fonte > '5')
        recusar(QStringLiteral("Fonte deve ser de \"0\" a \"5\""));
    // Font 0 stands for the default, the same font 3 that an empty name gives.
    if (fonte == '0')
        fonte = '3';
    if (aMultHorizontal < 1 || aMultHorizontal > 24 || aMultVertical < 1 || aMultVertical > 24)
        recusar(QStringLiteral("Multiplicador deve ser de 1 a 24"));

    QByteArray texto = fonte == '5' ? aTexto.toUpper() : aTexto;
    // Text that starts with a quote is taken as already quoted and goes out as given. Otherwise
    // backslashes are doubled before quotes are escaped; in the other order the backslashes added
    // for the quotes would be doubled too.
    if (!texto.startsWith('"')) {
        texto.replace("\\", "\\\\");
        texto.replace("\"", "\\\"");
        texto = '"' + texto + '"';
    }
    // Indexed by TFisETQOrientacao; EPL2 counts its rotations the other way, so or270 is 3 and
    // or90 is 1.
    static const char rotacaoEpl[] = {'0', '3', '2', '1'};
    QByteArray out = "A" + QByteArray::number(ConverterParaUnidade(etqDots, aHorizontal)) + ','
                     + QByteArray::number(ConverterParaUnidade(etqDots, aVertical)) + ',';
    out += rotacaoEpl[aOrientacao];
    out += ',';
    out += fonte;
    out += ',' + QByteArray::number(aMultHorizontal) + ',' + QByteArray::number(aMultVertical)
           + ',' + (aImprimirReverso ? 'R' : 'N') + ',' + texto;
    return out;
}

} // namespace kd::devices
