/*
 * Declares the label drivers: a base class that holds the printer settings and puts a label's
 * blocks together, and one final class for each of PPLA, ZPL II and EPL2. Callers set the public
 * fields, then ask for the opening block, the texts and the closing block, each returned as bytes.
 * The fields are not checked when set; a bad value is refused when its command is built. Units,
 * limits and line ends differ by language, so each constructor adjusts the defaults it needs to.
 */
#pragma once

#include "platform/error/error.h"

#include <QByteArray>
#include <QString>

// Label languages: each step of a label job as the command text of one printer language.
namespace kd::devices {

enum TFisETQModelo { etqNenhum, etqPpla, etqPplb, etqZPLII, etqEpl2 };
enum TFisETQDPI { dpi203, dpi300, dpi600 };
// The unit of the positions given to a driver, not of what is sent: each language converts them to
// its own.
enum TFisETQUnidade { etqMilimetros, etqPolegadas, etqDots, etqDecimoDeMilimetros };
// The values index the rotation table in each driver's ComandoImprimirTexto, so a new order here
// means changing all three. or90 is 3 and picks 4 in PPLA, R in ZPL II and 1 in EPL2.
enum TFisETQOrientacao { orNormal, or270, or180, or90 };
enum TFisETQBackFeed { bfNone, bfOn, bfOff };
enum TFisETQOrigem { ogNone, ogTop, ogBottom };
enum TFisETQPaginaCodigo { pceNone, pce437, pce850, pce852, pce860, pce1250, pce1252 };

class TFisETQ;

// The base driver: the printer settings, the order of a label's opening and closing blocks,
// unit conversion, and an empty text for every command.
class TFisETQClass
{
public:
    explicit TFisETQClass(TFisETQ *AOwner);
    virtual ~TFisETQClass() = default;
    // A driver can hold printer state, such as PPLA's reverse mode; a copy would track it
    // separately and the two would disagree.
    TFisETQClass(const TFisETQClass &) = delete;
    TFisETQClass &operator=(const TFisETQClass &) = delete;

    TFisETQPaginaCodigo fPaginaDeCodigo = pceNone;
    // PPLA changes this to millimetres and EPL2 to dots; ZPL II keeps tenths of a millimetre.
    TFisETQUnidade fUnidade = etqDecimoDeMilimetros;
    // The upper limit depends on the language: 20 in PPLA, 15 in EPL2 and 30 in ZPL II. The
    // default fits all three.
    int fTemperatura = 10;
    // A negative speed writes no command, which leaves the printer's own setting. Zero does the
    // same in PPLA and ZPL II, but EPL2 writes it as S0.
    int fVelocidade = -1;
    TFisETQDPI fDPI = dpi203;
    // Used by the base closing block when it is given a feed of zero or less.
    int fAvanco = 0;
    TFisETQBackFeed fpBackFeed = bfNone;
    bool fpLimparMemoria = true;
    // ogNone still writes a command in two languages: ^PON in ZPL II and ZB in EPL2.
    TFisETQOrigem fpOrigem = ogNone;

    QString ModeloStr() const { return fpModeloStr; }

    // Takes a value in fUnidade and returns it in AUnidade, rounded to a whole number.
    virtual int ConverterParaUnidade(TFisETQUnidade AUnidade, int AValor) const;
    virtual QByteArray ComandoAbertura() { return {}; }
    virtual QByteArray ComandoBackFeed() { return {}; }
    virtual QByteArray ComandoSistemaMedida() { return {}; }
    virtual QByteArray ComandoTemperatura() { return {}; }
    virtual QByteArray ComandoPaginaDeCodigo() { return {}; }
    virtual QByteArray ComandoTamanhoPixel() { return {}; }
    virtual QByteArray ComandoOrigemCoordenadas() { return {}; }
    virtual QByteArray ComandoVelocidade() { return {}; }
    // The whole job with its line breaks made the language's terminator.
    QByteArray TratarComandoAntesDeEnviar(const QByteArray &aCmd) const;
    virtual QByteArray ComandoLimparMemoria() { return {}; }
    // The override must call this one, which holds the check against fpLimiteCopias.
    virtual QByteArray ComandoCopias(int NumCopias);
    virtual QByteArray ComandoImprimir() { return {}; }
    virtual QByteArray ComandoAvancarEtiqueta(int) { return {}; }
    virtual QByteArray ComandosIniciarEtiqueta();
    virtual QByteArray ComandosFinalizarEtiqueta(int NumCopias, int aAvancoEtq);
    virtual QByteArray ComandoImprimirTexto(TFisETQOrientacao aOrientacao,
                                            const QByteArray &aFonte, int aMultHorizontal,
                                            int aMultVertical, int aVertical, int aHorizontal,
                                            const QByteArray &aTexto, int aSubFonte,
                                            bool aImprimirReverso);

protected:
    // CR, CR LF or LF: what ends a line in the language.
    virtual QByteArray TerminadorDeLinha() const { return QByteArrayLiteral("\n"); }
    // Whether the feed is a command of the label's format, written before the print command.
    virtual bool AvancoAntesDeImprimir() const { return false; }
    // The opening and closing blocks join their pieces with CR LF, skipping empty ones.
    static void juntar(QByteArray &block, const QByteArray &piece);
    // Throws kd::Error. As [[noreturn]] it lets a method that returns a value end with this call.
    [[noreturn]] static void recusar(const QString &message);

    QString fpModeloStr = QStringLiteral(u"Não Definida");
    // Highest number of copies accepted; a driver's constructor sets its own.
    int fpLimiteCopias = 999;
};

// The one driver here with state between calls: its text records depend on the reverse mode left
// by the record before. Use one object for one printer's stream of labels.
class TFisETQPpla final : public TFisETQClass
{
public:
    explicit TFisETQPpla(TFisETQ *AOwner);

    QByteArray ComandoAbertura() override;
    QByteArray ComandoSistemaMedida() override;
    QByteArray ComandoTemperatura() override;
    QByteArray ComandoPaginaDeCodigo() override;
    QByteArray ComandoTamanhoPixel() override;
    QByteArray ComandoVelocidade() override;
    QByteArray ComandoLimparMemoria() override;
    QByteArray ComandoCopias(int NumCopias) override;
    QByteArray ComandoImprimir() override;
    QByteArray ComandoAvancarEtiqueta(int aAvancoEtq) override;
    QByteArray ComandosFinalizarEtiqueta(int NumCopias, int aAvancoEtq) override;
    QByteArray ComandoImprimirTexto(TFisETQOrientacao aOrientacao, const QByteArray &aFonte,
                                    int aMultHorizontal, int aMultVertical, int aVertical,
                                    int aHorizontal, const QByteArray &aTexto, int aSubFonte,
                                    bool aImprimirReverso) override;

protected:
    QByteArray TerminadorDeLinha() const override { return QByteArrayLiteral("\r"); }

private:
    // Converts a position to the unit that ComandoSistemaMedida announces.
    int emUnidadesPpla(int valor) const;

    // The mode last written to the job. It starts as false, so a first record in normal print
    // writes no mode command.
    bool fImprimirReverso = false;
};

// Keeps no state between texts: reverse print is marked on each field. The print command closes
// the format, so the feed has to come before it.
class TFisETQZplII final : public TFisETQClass
{
public:
    explicit TFisETQZplII(TFisETQ *AOwner);

    QByteArray ComandoAbertura() override;
    QByteArray ComandoBackFeed() override;
    QByteArray ComandoTemperatura() override;
    QByteArray ComandoPaginaDeCodigo() override;
    QByteArray ComandoOrigemCoordenadas() override;
    QByteArray ComandoVelocidade() override;
    QByteArray ComandoLimparMemoria() override;
    QByteArray ComandoCopias(int NumCopias) override;
    QByteArray ComandoImprimir() override;
    QByteArray ComandoAvancarEtiqueta(int aAvancoEtq) override;
    QByteArray ComandoImprimirTexto(TFisETQOrientacao aOrientacao, const QByteArray &aFonte,
                                    int aMultHorizontal, int aMultVertical, int aVertical,
                                    int aHorizontal, const QByteArray &aTexto, int aSubFonte,
                                    bool aImprimirReverso) override;

protected:
    QByteArray TerminadorDeLinha() const override { return QByteArrayLiteral("\r\n"); }
    // ^PH is a format command: after ^XZ a printer ignores it.
    bool AvancoAntesDeImprimir() const override { return true; }
};

// EPL2, also for PPLB.
class TFisETQEpl2 final : public TFisETQClass
{
public:
    explicit TFisETQEpl2(TFisETQ *AOwner);

    QByteArray ComandoAbertura() override;
    QByteArray ComandoBackFeed() override;
    QByteArray ComandoTemperatura() override;
    QByteArray ComandoPaginaDeCodigo() override;
    QByteArray ComandoOrigemCoordenadas() override;
    QByteArray ComandoVelocidade() override;
    QByteArray ComandoLimparMemoria() override;
    // Writes P, which also prints. That is why this class leaves ComandoImprimir and
    // ComandoAvancarEtiqueta empty, and its closing block is this one command.
    QByteArray ComandoCopias(int NumCopias) override;
    QByteArray ComandoImprimirTexto(TFisETQOrientacao aOrientacao, const QByteArray &aFonte,
                                    int aMultHorizontal, int aMultVertical, int aVertical,
                                    int aHorizontal, const QByteArray &aTexto, int aSubFonte,
                                    bool aImprimirReverso) override;
};

} // namespace kd::devices
