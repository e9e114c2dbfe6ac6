/*
 * Builds a label job as a list of printer commands and sends it to the device as one block.
 * IniciarEtiqueta, ImprimirTexto and FinalizarEtiqueta fill the list, and two flags, open and
 * finished, decide where opening and closing commands go. Imprimir closes the last label, hands
 * the joined text to the device and clears the list. Ativar may swap the language driver for the
 * one the device reports, so it runs before a label is opened or printed. ImprimirTexto does not
 * activate anything, and its text may be queued before a label is opened.
 */
#include "devices/labels/fisetq.h"

#include "devices/ports/backends.h"
#include "devices/ports/fisusb.h"
#include "platform/text/codepage.h"

#include <QDateTime>
#include <QFile>

namespace kd::devices {

// Returns the position of the new entry, or -1 when S is empty and nothing was added.
int TFisETQCmdList::Add(const QByteArray &S)
{
    if (S.isEmpty())
        return -1;
    m_items.append(S);
    return int(m_items.size()) - 1;
}

void TFisETQCmdList::Insert(int Index, const QByteArray &S)
{
    // The index is clamped: a negative one inserts at the front, one past the end appends.
    if (!S.isEmpty())
        m_items.insert(qBound(0, Index, int(m_items.size())), S);
}

QByteArray TFisETQCmdList::Text() const
{
    QByteArray out;
    for (const QByteArray &s : m_items)
        out += s + "\r\n";
    return out;
}

namespace {

const char *nomeModelo(TFisETQModelo m)
{
    // The enum's value indexes this table with no range check, so a new model needs its name at
    // the matching position.
    static const char *nomes[] = {"etqNenhum", "etqPpla", "etqPplb", "etqZPLII", "etqEpl2"};
    return nomes[m];
}

const char *nomeOrientacao(TFisETQOrientacao o)
{
    static const char *nomes[] = {"orNormal", "or270", "or180", "or90"};
    return nomes[o];
}

QByteArray traduzirControles(const QByteArray &s)
{
    static const char *nomes[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                    "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                    "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                    "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    QByteArray out;
    for (const char c : s) {
        // Without the cast, where char is signed, a byte such as 0xE7 would compare as -25 and be
        // taken for a control code.
        if (uchar(c) < 32)
            out += '[' + QByteArray(nomes[uchar(c)]) + ']';
        else
            out += c;
    }
    return out;
}

} // namespace

// The plain TFisETQClass serves until setModelo picks a language, so the accessors find a driver
// from the start.
TFisETQ::TFisETQ()
    : fsETQ(std::make_unique<TFisETQClass>(this))
    , fsDevice(std::make_unique<TFisDevice>())
{
    fsDevice->setPorta(QStringLiteral("LPT1"));
    fsDevice->Serial().setDeadlockTimeout(1000);
    fsDevice->WinUSB().HardwareType = htLabelPrinter;
}

TFisETQ::~TFisETQ()
{
    // A destructor is noexcept by default, so an exception leaving it would end the program.
    try {
        Desativar();
    } catch (...) {
        // Closing on the way out never fails the caller.
    }
}

// The handler sees the line first and keeps it out of the file by setting tratado to true. With
// Traduz, control bytes become names, so byte 27 shows as [ESC].
void TFisETQ::GravarLog(const QByteArray &aString, bool Traduz)
{
    const QString linha = QString::fromLatin1(Traduz ? traduzirControles(aString) : aString);
    if (OnGravarLog) {
        bool tratado = false;
        OnGravarLog(linha, tratado);
        if (tratado)
            return;
    }
    if (ArqLOG.isEmpty())
        return;
    QFile f(ArqLOG);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write("-- "
                + QDateTime::currentDateTime()
                      .toString(QStringLiteral("dd/MM hh:mm:ss:zzz"))
                      .toLatin1()
                + ' ' + linha.toLatin1() + "\r\n");
}

void TFisETQ::setModelo(TFisETQModelo V)
{
    GravarLog(QByteArray("- SetModelo. ") + nomeModelo(V));
    // Tested before fsAtivo, so setting the current model again is accepted even while active.
    if (V == fsModelo)
        return;
    // These settings live in the driver object, so they are read before it is replaced and written
    // to the new one below.
    const int temperatura = fsETQ->fTemperatura;
    const bool limpar = fsETQ->fpLimparMemoria;
    const int avanco = fsETQ->fAvanco;
    const TFisETQUnidade unidade = fsETQ->fUnidade;
    const TFisETQDPI dpi = fsETQ->fDPI;
    const int velocidade = fsETQ->fVelocidade;
    if (fsAtivo)
        throw kd::Error(QStringLiteral(u"Não é possível mudar o Modelo com FisETQ Ativo"));
    std::unique_ptr<TFisETQClass> novo;
    switch (V) {
    case etqPpla:
        novo = std::make_unique<TFisETQPpla>(this);
        break;
    case etqPplb:
    case etqEpl2:
        novo = std::make_unique<TFisETQEpl2>(this);
        break;
    case etqZPLII:
        novo = std::make_unique<TFisETQZplII>(this);
        break;
    case etqNenhum:
        novo = std::make_unique<TFisETQClass>(this);
        break;
    }
    // Destroys the old driver; a reference taken earlier from ETQ() dangles from here on.
    fsETQ = std::move(novo);
    fsETQ->fTemperatura = temperatura;
    fsETQ->fpLimparMemoria = limpar;
    fsETQ->fAvanco = avanco;
    fsETQ->fUnidade = unidade;
    fsETQ->fDPI = dpi;
    fsETQ->fVelocidade = velocidade;
    fsModelo = V;
}

// Leaves fsListaCmd alone, so commands queued before Ativar survive the reset.
void TFisETQ::novoEstado()
{
    fsEtqInicializada = false;
    fsEtqFinalizada = false;
    fsCopias = 1;
    fsAvancoEtq = 0;
}

void TFisETQ::Ativar()
{
    if (fsAtivo)
        return;
    const QByteArray traco(80, '-');
    GravarLog(
        "\r\n" + traco + "\r\nATIVAR - "
        + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yy hh:mm:ss:zzz")).toLatin1()
        + " - Modelo: " + ModeloStr().toLatin1() + " - Porta: " + Porta().toLatin1()
        + " - Device: " + fsDevice->DeviceToString(false).toLatin1() + "\r\n" + traco + "\r\n");
    // With no port the object becomes active without opening a device.
    if (!Porta().isEmpty()) {
        TFisUSBHardwareType tipo = htLabelPrinter;
        int protocolo = 0;
        fsDevice->DetectarTipoEProtocoloDispositivoUSB(tipo, protocolo);
        if (tipo != htUnknown && tipo != htLabelPrinter)
            throw kd::Error(
                QStringLiteral(u"Porta: ") + Porta()
                + QStringLiteral(u" não está conectada a uma Impressora de Etiquetas"));
        // Must come before fsAtivo is set, because setModelo refuses a different model on an
        // active object. A protocol of 0 keeps the chosen model.
        if (protocolo > 0 && protocolo <= etqEpl2)
            setModelo(TFisETQModelo(protocolo));
        fsDevice->Ativar();
    }
    // Reached only when detection and opening raised nothing, so a failed attempt leaves the
    // object inactive.
    fsAtivo = true;
    novoEstado();
}

void TFisETQ::Desativar()
{
    if (!fsAtivo)
        return;
    GravarLog("DESATIVAR");
    if (!Porta().isEmpty())
        fsDevice->Desativar();
    fsAtivo = false;
}

void TFisETQ::IniciarEtiqueta()
{
    GravarLog("- IniciarEtiqueta");
    // Comes first, since activation may replace the driver and reset the flags read below.
    Ativar();
    const QByteArray abertura = fsETQ->ComandosIniciarEtiqueta();
    // Text queued with no open label gets the opening placed in front of it. After a finished
    // label the pending closing goes first: opening, text, FinalizarEtiqueta(2) and a new start
    // give opening, text, closing for 2 copies, opening.
    if (!fsEtqInicializada && !fsEtqFinalizada) {
        fsListaCmd.Insert(0, abertura);
    } else {
        if (fsEtqFinalizada)
            fsListaCmd.Add(fsETQ->ComandosFinalizarEtiqueta(fsCopias, fsAvancoEtq));
        fsListaCmd.Add(abertura);
    }
    fsEtqInicializada = true;
    fsEtqFinalizada = false;
    fsCopias = 1;
    fsAvancoEtq = 0;
}

// Writes no closing command itself; it keeps the copies and feed until the next IniciarEtiqueta or
// Imprimir writes it.
void TFisETQ::FinalizarEtiqueta(int Copias, int AvancoEtq)
{
    GravarLog("- FinalizarEtiqueta: Copias:" + QByteArray::number(Copias)
              + ", AvancoEtq:" + QByteArray::number(AvancoEtq));
    if (!fsEtqInicializada)
        IniciarEtiqueta();
    fsEtqInicializada = false;
    fsEtqFinalizada = true;
    fsCopias = Copias;
    fsAvancoEtq = AvancoEtq;
}

void TFisETQ::Imprimir(int Copias, int AvancoEtq)
{
    GravarLog("- Imprimir. Copias:" + QByteArray::number(Copias)
              + ", AvancoEtq:" + QByteArray::number(AvancoEtq));
    // Runs before the guard below exists, so if activation throws, the queued commands are kept.
    Ativar();
    // Whatever happens from here, the next job starts clean.
    struct Limpeza
    {
        TFisETQ *etq;
        ~Limpeza()
        {
            etq->fsListaCmd.Clear();
            etq->novoEstado();
        }
    } limpeza{this};

    if (!fsEtqInicializada && !fsEtqFinalizada)
        IniciarEtiqueta();
    if (fsEtqFinalizada) {
        // The values from FinalizarEtiqueta stand unless larger than default ones arrive: after
        // FinalizarEtiqueta(3), Imprimir() uses 3 copies and Imprimir(5) uses 5.
        if (Copias > 1)
            fsCopias = Copias;
        if (AvancoEtq > 0)
            fsAvancoEtq = AvancoEtq;
    } else {
        FinalizarEtiqueta(Copias, AvancoEtq);
    }
    fsListaCmd.Add(fsETQ->ComandosFinalizarEtiqueta(fsCopias, fsAvancoEtq));
    if (fsETQ->fpLimparMemoria)
        fsListaCmd.Add(fsETQ->ComandoLimparMemoria());
    // The driver works on the joined text before it is logged, so the log shows the job as handed
    // to the device.
    const QByteArray job = fsETQ->TratarComandoAntesDeEnviar(fsListaCmd.Text());
    GravarLog(job, true);
    fsDevice->EnviaString(job);
}

void TFisETQ::ImprimirTexto(TFisETQOrientacao Orientacao, int Fonte, int MultiplicadorH,
                            int MultiplicadorV, int Vertical, int Horizontal, const QString &Texto,
                            int SubFonte, bool ImprimirReverso)
{
    // Fonts past 9 continue with letters: 9 gives '9' (48 + 9 = 57) and 10 gives 'A' (55 + 10 =
    // 65).
    const QChar fonte = Fonte <= 9 ? QChar(48 + Fonte) : QChar(55 + Fonte);
    ImprimirTexto(Orientacao, QString(fonte), MultiplicadorH, MultiplicadorV, Vertical, Horizontal,
                  Texto, SubFonte, ImprimirReverso);
}

void TFisETQ::ImprimirTexto(TFisETQOrientacao Orientacao, const QString &Fonte, int MultiplicadorH,
                            int MultiplicadorV, int Vertical, int Horizontal, const QString &Texto,
                            int SubFonte, bool ImprimirReverso)
{
    GravarLog(QByteArray("- ImprimirTexto:  Orientacao:") + nomeOrientacao(Orientacao) + ", Fonte:"
              + Fonte.toLatin1() + ", MultiplicadorH:" + QByteArray::number(MultiplicadorH)
              + ", MultiplicadorV:" + QByteArray::number(MultiplicadorV) + ", Vertical:"
              + QByteArray::number(Vertical) + ", Horizontal:" + QByteArray::number(Horizontal)
              + ", Texto:" + Texto.toLatin1() + ", SubFonte:" + QByteArray::number(SubFonte)
              + ", ImprimirReverso:" + (ImprimirReverso ? "True" : "False"));
    // The left margin is added here, after logging, so the logged Horizontal is the caller's
    // value.
    fsListaCmd.Add(fsETQ->ComandoImprimirTexto(
        Orientacao, Fonte.toLatin1(), MultiplicadorH, MultiplicadorV, Vertical,
        Horizontal + fsMargemEsquerda, TextoNaPagina(Texto), SubFonte, ImprimirReverso));
}

QByteArray TFisETQ::TextoNaPagina(const QString &Texto) const
{
    switch (fsETQ->fPaginaDeCodigo) {
    case pce1252:
        return kd::text::toWindows1252(Texto);
    case pce437:
        return kd::text::toCp437(Texto);
    case pceNone:
        break;
    default:
        throw kd::Error(QStringLiteral(u"Página de código não suportada nesta estação"));
    }
    // Accents folded: the letter of the decomposed form, its marks dropped.
    const QString decomposto = Texto.normalized(QString::NormalizationForm_D);
    QByteArray out;
    out.reserve(Texto.size());
    for (const QChar c : decomposto) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const char16_t u = c.unicode();
        // Works on UTF-16 units, so a character outside the basic plane leaves two blanks.
        out += (u == 8 || u == 10 || u == 13 || (u >= 32 && u <= 126)) ? char(u) : ' ';
    }
    return out;
}

} // namespace kd::devices
