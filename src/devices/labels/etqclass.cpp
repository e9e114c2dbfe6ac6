/*
 * Builds label commands as text: the part shared by all printer languages, then the PPLA driver. A
 * job is an opening block made from the settings, text records, and a closing block with copies,
 * feed and print. The base class fixes the order of the blocks and calls virtual methods for the
 * pieces, so a language changes a piece by overriding it. Values out of range throw kd::Error
 * while the text is being built. TratarComandoAntesDeEnviar comes last, on the finished text, to
 * set the line ends.
 */
#include "devices/labels/etqclass.h"

#include <cmath>

namespace kd::devices {

TFisETQClass::TFisETQClass(TFisETQ *AOwner)
{
    // The owner is only tested, not kept; a null one makes the constructor throw.
    if (!AOwner)
        recusar(QStringLiteral("Essa Classe deve ser instanciada por TFisETQ"));
}

void TFisETQClass::recusar(const QString &message)
{
    throw kd::Error(message);
}

// The separator goes only between two non-empty pieces, so a block neither starts nor ends with a
// line break.
void TFisETQClass::juntar(QByteArray &block, const QByteArray &piece)
{
    if (piece.isEmpty())
        return;
    if (!block.isEmpty())
        block += "\r\n";
    block += piece;
}

// AValor is in fUnidade and AUnidade is the target. Values are converted to dots from the other
// units, and from dots to whole millimetres. At 203 dpi a millimetre is 203 / 25.4 = 7.99 dots, so
// 10 mm gives 79.9, rounded to 80.
int TFisETQClass::ConverterParaUnidade(TFisETQUnidade AUnidade, int AValor) const
{
    if (AUnidade == fUnidade)
        return AValor;
    const double dpi = fDPI == dpi600 ? 600.0 : fDPI == dpi300 ? 300.0 : 203.0;
    const double porMm = dpi / 2.54 / 10.0;
    double v = AValor;
    if (AUnidade == etqDots) {
        if (fUnidade == etqMilimetros)
            v = AValor * porMm;
        else if (fUnidade == etqPolegadas)
            v = AValor * dpi;
        else if (fUnidade == etqDecimoDeMilimetros)
            v = (AValor / 10.0) * porMm;
    } else if (AUnidade == etqMilimetros && fUnidade == etqDots) {
        v = AValor / porMm;
    }
    // Halves go to the even neighbour (the default rounding mode).
    return int(std::nearbyint(v));
}

QByteArray TFisETQClass::TratarComandoAntesDeEnviar(const QByteArray &aCmd) const
{
    if (aCmd.trimmed().isEmpty())
        return aCmd;
    QByteArray s = aCmd;
    // CR LF has to be reduced before the lone CR; the other way round each CR LF would become two
    // line ends.
    s.replace("\r\n", "\n");
    s.replace('\r', '\n');
    const QByteArray t = TerminadorDeLinha();
    if (t != "\n")
        s.replace("\n", t);
    return s;
}

// Only checks the range and returns an empty text. The drivers call it first and then write their
// own command, with the limit their constructor set in fpLimiteCopias.
QByteArray TFisETQClass::ComandoCopias(int NumCopias)
{
    if (NumCopias < 1 || NumCopias > fpLimiteCopias)
        recusar(QStringLiteral("NumCopias deve ser de 1 a %1").arg(fpLimiteCopias));
    return {};
}

// Pieces a language does not have come back empty and leave no blank line. With PPLA's default
// settings the block is STX L, STX m, STX Q, H10 and D11, one per line.
QByteArray TFisETQClass::ComandosIniciarEtiqueta()
{
    QByteArray b;
    juntar(b, ComandoBackFeed());
    juntar(b, ComandoAbertura());
    juntar(b, ComandoSistemaMedida());
    if (fpLimparMemoria)
        juntar(b, ComandoLimparMemoria());
    juntar(b, ComandoTemperatura());
    juntar(b, ComandoTamanhoPixel());
    juntar(b, ComandoOrigemCoordenadas());
    juntar(b, ComandoVelocidade());
    if (fPaginaDeCodigo != pceNone)
        juntar(b, ComandoPaginaDeCodigo());
    return b;
}

// Zero or negative arguments mean one copy and the feed in fAvanco. The feed is written once, on
// the side of the print command that AvancoAntesDeImprimir chooses.
QByteArray TFisETQClass::ComandosFinalizarEtiqueta(int NumCopias, int aAvancoEtq)
{
    if (NumCopias <= 0)
        NumCopias = 1;
    if (aAvancoEtq <= 0)
        aAvancoEtq = fAvanco;
    QByteArray b;
    juntar(b, ComandoCopias(NumCopias));
    if (AvancoAntesDeImprimir())
        juntar(b, ComandoAvancarEtiqueta(aAvancoEtq));
    juntar(b, ComandoImprimir());
    if (!AvancoAntesDeImprimir())
        juntar(b, ComandoAvancarEtiqueta(aAvancoEtq));
    return b;
}

// Unlike the other commands, text has no empty default: a language without an override throws, so
// a label cannot lose its text unnoticed.
QByteArray TFisETQClass::ComandoImprimirTexto(TFisETQOrientacao, const QByteArray &, int, int, int,
                                              int, const QByteArray &, int, bool)
{
    recusar(QStringLiteral(u"Metodo: ComandoImprimirTexto não implementada em: ") + fpModeloStr);
}

// ---- PPLA

namespace {

constexpr char STX = '\x02';

// Pads but does not cut: a value with more digits than width makes the field longer and shifts
// what follows it. Callers must check the range first.
QByteArray zeros(int value, int width)
{
    return QByteArray::number(value).rightJustified(width, '0');
}

} // namespace

TFisETQPpla::TFisETQPpla(TFisETQ *AOwner)
    : TFisETQClass(AOwner)
{
    fUnidade = etqMilimetros;
    fpModeloStr = QStringLiteral("PPLA");
    // The largest number that fits the four digits ComandoCopias writes.
    fpLimiteCopias = 9999;
}

QByteArray TFisETQPpla::ComandoAbertura()
{
    return QByteArray(1, STX) + 'L';
}

QByteArray TFisETQPpla::ComandoSistemaMedida()
{
    // Must agree with emUnidadesPpla: inches are sent as inches, and every other unit, dots
    // included, as metric.
    return QByteArray(1, STX) + (fUnidade == etqPolegadas ? 'n' : 'm');
}

QByteArray TFisETQPpla::ComandoTemperatura()
{
    if (fTemperatura < 0 || fTemperatura > 20)
        recusar(QStringLiteral("Temperatura deve ser de 0 a 20"));
    // Zero is accepted but writes no command; 8 gives H08.
    return fTemperatura == 0 ? QByteArray() : "H" + zeros(fTemperatura, 2);
}

QByteArray TFisETQPpla::ComandoPaginaDeCodigo()
{
    if (fPaginaDeCodigo == pceNone)
        return {};
    return QByteArray(1, STX) + "KI<" + (fPaginaDeCodigo == pce437 ? "0" : "2");
}

QByteArray TFisETQPpla::ComandoTamanhoPixel()
{
    return "D11";
}

QByteArray TFisETQPpla::ComandoVelocidade()
{
    if (fVelocidade > 4)
        recusar(QStringLiteral("Velocidade deve ser de 1 a 4 "));
    if (fVelocidade <= 0)
        return {};
    // Speeds 1 to 4 become the letters A to D; zero or less, such as the default -1, writes
    // nothing.
    return QByteArray("P") + char('A' + fVelocidade - 1);
}

QByteArray TFisETQPpla::ComandoLimparMemoria()
{
    return QByteArray(1, STX) + 'Q';
}

QByteArray TFisETQPpla::ComandoCopias(int NumCopias)
{
    TFisETQClass::ComandoCopias(NumCopias);
    return "Q" + zeros(NumCopias, 4);
}

QByteArray TFisETQPpla::ComandoImprimir()
{
    return "E";
}

QByteArray TFisETQPpla::ComandoAvancarEtiqueta(int aAvancoEtq)
{
    if (aAvancoEtq <= 0)
        return {};
    return QByteArray(1, STX) + 'f' + zeros(aAvancoEtq, 3);
}

// The feed is sent with 220 added, and 779 + 220 = 999 is the most the three-digit field holds. A
// feed of 0 with two copies gives Q0002, E and STX f220. The sum is always positive, so the base
// class does not fall back on fAvanco.
QByteArray TFisETQPpla::ComandosFinalizarEtiqueta(int NumCopias, int aAvancoEtq)
{
    if (aAvancoEtq < 0 || aAvancoEtq > 779)
        recusar(QStringLiteral(u"Avanço de Etiquetas deve ser de 0 a 779"));
    return TFisETQClass::ComandosFinalizarEtiqueta(NumCopias, aAvancoEtq + 220);
}

// Gives tenths of a millimetre, or hundredths of an inch when the unit is inches. Dots pass
// through whole millimetres: at 203 dpi 100 dots are 12.5 mm, rounded to 13, and give 130.
int TFisETQPpla::emUnidadesPpla(int valor) const
{
    switch (fUnidade) {
    case etqDecimoDeMilimetros:
        return valor;
    case etqMilimetros:
        return valor * 10;
    case etqPolegadas:
        return valor * 100;
    case etqDots:
        return ConverterParaUnidade(etqMilimetros, valor) * 10;
    }
    return valor;
}

// Builds one fixed-width record: rotation, font, two multipliers, three digits of subfont, four of
// row, four of column, then the text. Font 2 with multipliers 1 and 1, 10 mm down and 5 mm across,
// with the text ABC, gives 121100001000050ABC.
QByteArray TFisETQPpla::ComandoImprimirTexto(TFisETQOrientacao aOrientacao,
                                             const QByteArray &aFonte, int aMultHorizontal,
                                             int aMultVertical, int aVertical, int aHorizontal,
                                             const QByteArray &aTexto, int aSubFonte,
                                             bool aImprimirReverso)
{
    if (aTexto.size() >= 256)
        recusar(QStringLiteral(u"Tamanho máximo para o texto 255 caracteres"));
    const char fonte = aFonte.isEmpty() ? '0' : aFonte.at(0);
    if (fonte < '0' || fonte > '9')
        recusar(QStringLiteral("Fonte deve ser de 0 a 9"));
    const auto multiplicador = [](int v) {
        if (v < 0 || v >= 24)
            recusar(QStringLiteral("Informe um valor entre 0 e 24"));
        // One character per multiplier: 0 to 9 stay digits, and 10 to 23 become A to N, since 55 +
        // 10 is the code of A.
        return v <= 9 ? char('0' + v) : char(55 + v);
    };
    const char mh = multiplicador(aMultHorizontal);
    const char mv = multiplicador(aMultVertical);
    if (aSubFonte < 0 || aSubFonte > 999)
        recusar(QStringLiteral("Subfonte deve ser de 0 a 999"));
    const int linha = emUnidadesPpla(aVertical);
    const int coluna = emUnidadesPpla(aHorizontal);
    if (linha < 0 || linha > 9999)
        recusar(QStringLiteral("Vertical deve ser de 0 a 9999"));
    if (coluna < 0 || coluna > 9999)
        recusar(QStringLiteral("Horizontal deve ser de 0 a 9999"));

    // Every check is done before the reverse state moves, so a refused record leaves the
    // printer's state as the last record sent it.
    QByteArray out;
    // Reverse is a mode that lasts until changed, so a command is written only when it differs
    // from the previous record. Normal, reverse, reverse, normal writes nothing, A5, nothing, A1.
    if (aImprimirReverso != fImprimirReverso) {
        fImprimirReverso = aImprimirReverso;
        out = (aImprimirReverso ? "A5" : "A1") + QByteArray("\r\n");
    }
    // Indexed by TFisETQOrientacao, so it must follow the order of that enum.
    static const char rotacao[] = {'1', '2', '3', '4'};
    out += rotacao[aOrientacao];
    out += fonte;
    out += mh;
    out += mv;
    // Only font 9 uses the subfont; the other fonts still need the three digits to keep the
    // columns in place.
    out += fonte == '9' ? zeros(aSubFonte, 3) : QByteArray("000");
    out += zeros(linha, 4);
    out += zeros(coluna, 4);
    out += aTexto.left(255);
    return out;
}

} // namespace kd::devices
