/*
 * Checks the bytes that label printing produces, at two levels. The driver tests build each
 * language's driver directly, call its command methods and compare the returned bytes or the
 * refusal text. The component tests drive TFisETQ from ImprimirTexto to Imprimir and compare what
 * arrived at a FILE: port or a pseudo-terminal posing as a USB printer, often against golden files
 * that both routes share. Refusals are thrown as kd::Error and turned into strings by one helper,
 * so success and failure are both plain value comparisons. Port, model and paths are set before
 * Ativar, because an open component refuses a model change.
 */
#include "deviceenv.h"
#include "devices/labels/etqclass.h"
#include "devices/labels/fisetq.h"
#include "devices/ports/fisusb.h"
#include "platform/textprint/golden.h"
#include "support/devicepeers.h"
#include "support/golden.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using namespace kd::devices;
using kd::testing::devicesScratch;

namespace {

// Gives the message of the kd::Error thrown by f, or an empty string when f returns normally, so
// an empty result means "not refused". Any other exception type passes through and fails the test.
QString falhaDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const kd::Error &e) {
        return e.text();
    }
    return {};
}

// Must run inside a test, since current_test_info() is null elsewhere. Parameterized names contain
// slashes, which would create nested folders; Languages/OneLabelJob with
// MatchesTheGoldenFileTwiceBackToBack/0 becomes
// Languages_OneLabelJob.MatchesTheGoldenFileTwiceBackToBack_0.
QString artifactFolder()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
           + QString::fromLatin1(info->test_suite_name())
                 .replace(QLatin1Char('/'), QLatin1Char('_'))
           + QLatin1Char('.')
           + QString::fromLatin1(info->name()).replace(QLatin1Char('/'), QLatin1Char('_'));
}

// A file that can't be opened reads as empty, so callers can't tell a missing file from one with
// no bytes.
QByteArray lerArquivo(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A component as the label form sets it up, writing to a FILE: port.
struct Rotuladora
{
    // The unit of the coordinates is not set here: the tests print in whatever unit the component
    // has once the model is chosen.
    explicit Rotuladora(TFisETQModelo modelo)
        : arquivo(devicesScratch(QStringLiteral("etq")) + QStringLiteral("/rotulos.prn"))
    {
        etq.setDPI(dpi203);
        etq.setModelo(modelo);
        etq.setPorta(QStringLiteral("FILE:") + arquivo);
    }
    // Returns everything in the file since it was created, so consecutive jobs show up one after
    // the other.
    QByteArray saida() const { return lerArquivo(arquivo); }

    QString arquivo;
    TFisETQ etq;
};

// ---- the one-label jobs of each language, equal to the hand-written golden files

struct JobCase
{
    TFisETQModelo modelo;
    const char *golden;
    // Same order as the ImprimirTexto arguments, vertical before horizontal; avanco goes to
    // Imprimir. The cases are filled by position, so swapping fields here would silently swap
    // their values.
    int fonte, multH, multV, vertical, horizontal, avanco;
};

class OneLabelJob : public ::testing::TestWithParam<JobCase>
{};

// Both jobs run within one activation, and the whole file must be the golden job twice. State left
// over from the first job, or extra bytes sent by Ativar or Desativar, would break the equality.
TEST_P(OneLabelJob, MatchesTheGoldenFileTwiceBackToBack)
{
    const JobCase c = GetParam();
    Rotuladora r(c.modelo);
    r.etq.Ativar();
    for (int i = 0; i < 2; ++i) {
        r.etq.ImprimirTexto(orNormal, c.fonte, c.multH, c.multV, c.vertical, c.horizontal,
                            QStringLiteral("12 - CAFE"));
        r.etq.Imprimir(1, c.avanco);
    }
    r.etq.Desativar();
    const QByteArray golden = kd::testing::goldenJob(QString::fromLatin1(c.golden));
    // With an empty golden the comparison below would also pass when nothing was printed.
    ASSERT_FALSE(golden.isEmpty());
    const QByteArray got = r.saida();
    EXPECT_EQ(got, golden + golden) << kd::textprint::byteDiff(golden + golden, got).toStdString();
    // The fixture holds a single job, so only the first half of the output is compared with it.
    const QString diff = kd::testing::compareWithGolden(
        QStringLiteral(KARDOMIR_FIXTURES "/devices/labels/") + QString::fromLatin1(c.golden),
        got.left(golden.size()), artifactFolder());
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
}

// PPLB and EPL2 are held to the same golden file, as they are the same language to the component.
// The multipliers are not comparable across rows: 2 is a factor in PPLA and EPL2, while ZPL's 20
// and 30 are dots.
INSTANTIATE_TEST_SUITE_P(
    Languages, OneLabelJob,
    ::testing::Values(JobCase{etqPpla, "ppla_um_rotulo.prn", 2, 2, 2, 190, 5, 600},
                      JobCase{etqZPLII, "zpl_um_rotulo.prn", 0, 20, 30, 100, 200, 0},
                      JobCase{etqEpl2, "epl2_um_rotulo.prn", 1, 2, 2, 100, 200, 0},
                      JobCase{etqPplb, "epl2_um_rotulo.prn", 1, 2, 2, 100, 200, 0}));

// ---- drivers: each command's text, or its refusal

struct DriverCase
{
    const char *nome;
    // Takes the base class, so the generic lambdas in the tables see only its members and reach
    // the driver's own version through virtual calls.
    std::function<QByteArray(TFisETQClass &)> comando;
    QByteArray esperado; // empty when a refusal is expected
    // Empty when the command must be accepted. Where esperado is empty too, the driver has to send
    // nothing and raise nothing.
    QString recusa;
};

// Runs each case on a new driver, so settings or reverse state changed by one case can't reach the
// next. When comando throws, got keeps its initial empty value, so a refusal case checks the
// message and also that no bytes came back.
template<typename Driver>
void conferir(const std::vector<DriverCase> &casos, TFisETQUnidade unidade)
{
    // Drivers need an owner; without one the constructor throws. Its DPI is left at the default,
    // which the ZPL case in tenths of a millimetre depends on.
    TFisETQ dono;
    for (const DriverCase &c : casos) {
        Driver d(&dono);
        d.fUnidade = unidade;
        QByteArray got;
        const QString falha = falhaDe([&] { got = c.comando(d); });
        EXPECT_EQ(falha, c.recusa) << c.nome;
        EXPECT_EQ(got, c.esperado) << c.nome << ": " << got.toStdString();
    }
}

// Shortens the table entries by supplying defaults for the trailing arguments. Horizontal comes
// first for the multipliers but vertical comes first for the position.
QByteArray texto(TFisETQClass &d, const char *fonte, int mh, int mv, int v, int h,
                 const QByteArray &t, int sub = 0, bool rev = false,
                 TFisETQOrientacao o = orNormal)
{
    return d.ComandoImprimirTexto(o, fonte, mh, mv, v, h, t, sub, rev);
}

// A record is orientation, font, horizontal and vertical multiplier, three digits of sub-font,
// four of row, four of column, then the text: 1 2 2 2 000 0190 0005 T. Multipliers from 10 on
// become letters, so 10 is A and 23 is N. The sub-font is written for font 9 and stays 000 for
// font 3. The feed is the advance plus 220 in three digits: 0 gives f220 and 779 gives f999, which
// is why 780 is refused.
TEST(PplaDriver, CommandsAndRefusals)
{
    // Kept apart from the text after it because a hex escape takes in every hex digit that
    // follows: "\x02f220" would be read as one oversized character.
    const QByteArray stx(1, '\x02');
    conferir<TFisETQPpla>(
        {
            {"record",
             [](auto &d) { return texto(d, "2", 2, 2, 190, 5, "T"); },
             "1222"
             "000"
             "0190"
             "0005"
             "T",
             {}},
            {"rotation 90",
             [](auto &d) { return texto(d, "2", 1, 1, 0, 0, "T", 0, false, or90); },
             "4211000"
             "00000000"
             "T",
             {}},
            {"sub-font of font 9",
             [](auto &d) { return texto(d, "9", 1, 1, 0, 0, "T", 7); },
             "1911007"
             "00000000T",
             {}},
            {"sub-font of another font",
             [](auto &d) { return texto(d, "3", 1, 1, 0, 0, "T", 7); },
             "1311000"
             "00000000T",
             {}},
            {"multiplier 10 and 23",
             [](auto &d) { return texto(d, "1", 10, 23, 0, 0, "T"); },
             "11AN000"
             "00000000T",
             {}},
            {"multiplier 24",
             [](auto &d) { return texto(d, "1", 24, 1, 0, 0, "T"); },
             {},
             QStringLiteral("Informe um valor entre 0 e 24")},
            {"font A",
             [](auto &d) { return texto(d, "A", 1, 1, 0, 0, "T"); },
             {},
             QStringLiteral("Fonte deve ser de 0 a 9")},
            {"255 characters",
             [](auto &d) { return texto(d, "1", 1, 1, 0, 0, QByteArray(255, 'x')).right(255); },
             QByteArray(255, 'x'),
             {}},
            {"256 characters",
             [](auto &d) { return texto(d, "1", 1, 1, 0, 0, QByteArray(256, 'x')); },
             {},
             QStringLiteral(u"Tamanho máximo para o texto 255 caracteres")},
            {"row 10000",
             [](auto &d) { return texto(d, "1", 1, 1, 10000, 0, "T"); },
             {},
             QStringLiteral("Vertical deve ser de 0 a 9999")},
            {"advance 0",
             [](auto &d) { return d.ComandosFinalizarEtiqueta(1, 0); },
             "Q0001\r\nE\r\n" + stx + "f220",
             {}},
            {"advance 779",
             [](auto &d) { return d.ComandosFinalizarEtiqueta(1, 779); },
             "Q0001\r\nE\r\n" + stx + "f999",
             {}},
            {"advance 780",
             [](auto &d) { return d.ComandosFinalizarEtiqueta(1, 780); },
             {},
             QStringLiteral(u"Avanço de Etiquetas deve ser de 0 a 779")},
            {"copies 10000",
             [](auto &d) { return d.ComandosFinalizarEtiqueta(10000, 0); },
             {},
             QStringLiteral("NumCopias deve ser de 1 a 9999")},
            {"temperature 0",
             [](auto &d) {
                 // The range check happens when the opening block is built, not when the field is
                 // assigned. Both ends are tried: 0 here, and 21 just past the upper limit of 20.
                 d.fTemperatura = 0;
                 return d.ComandosIniciarEtiqueta();
             },
             stx + "L\r\n" + stx + "m\r\n" + stx + "Q\r\nD11",
             {}},
            {"temperature 21",
             [](auto &d) {
                 d.fTemperatura = 21;
                 return d.ComandosIniciarEtiqueta();
             },
             {},
             QStringLiteral("Temperatura deve ser de 0 a 20")},
            {"speed 4",
             [](auto &d) {
                 // The speed is sent as a letter, 4 being D.
                 d.fVelocidade = 4;
                 return d.ComandoVelocidade();
             },
             "PD",
             {}},
            {"speed 5",
             [](auto &d) {
                 // The trailing blank in the expected message is part of the comparison.
                 d.fVelocidade = 5;
                 return d.ComandoVelocidade();
             },
             {},
             QStringLiteral("Velocidade deve ser de 1 a 4 ")},
        },
        etqDecimoDeMilimetros);
}

// The driver remembers the last reverse state it sent and writes A5 (on) or A1 (off) only before a
// record that differs. A new driver starts in normal state, so the first reversed record carries
// A5 and the second does not.
TEST(PplaDriver, ReverseLineOnlyWhenTheStateChanges)
{
    TFisETQ dono;
    TFisETQPpla d(&dono);
    d.fUnidade = etqDecimoDeMilimetros;
    EXPECT_EQ(texto(d, "1", 1, 1, 0, 0, "a", 0, true), "A5\r\n1111000"
                                                       "00000000a");
    EXPECT_EQ(texto(d, "1", 1, 1, 0, 0, "b", 0, true), "1111000"
                                                       "00000000b");
    // A refused record leaves the state as the last record sent it.
    EXPECT_FALSE(falhaDe([&] { texto(d, "X", 1, 1, 0, 0, "c", 0, false); }).isEmpty());
    // Had the refused record stored its normal state, no A1 would be sent here and "d" would still
    // print reversed.
    EXPECT_EQ(texto(d, "1", 1, 1, 0, 0, "d", 0, false), "A1\r\n1111000"
                                                        "00000000d");
}

// ZPL wants column before row and height before width, so multipliers 20 and 30 come out as 30,20.
// Position 200 in tenths of a millimetre is 20 mm, and 20 / 25.4 * 203 = 159.8, rounded to 160;
// likewise 100 becomes 80. ^FH appears only when the text has bytes to escape, each written as a
// backslash and two hex digits.
TEST(ZplDriver, CommandsAndRefusals)
{
    conferir<TFisETQZplII>(
        {
            {"caret escaped",
             [](auto &d) { return texto(d, "0", 20, 30, 0, 0, "A^B"); },
             "^FO0,0^A0N,30,20^FH\\^FDA\\5EB^FS",
             {}},
            {"plain text",
             [](auto &d) { return texto(d, "0", 20, 30, 0, 0, "AB"); },
             "^FO0,0^A0N,30,20^FDAB^FS",
             {}},
            {"line feed and high byte",
             [](auto &d) { return texto(d, "0", 10, 10, 0, 0, "a\nb\xe7~\\"); },
             "^FO0,0^A0N,10,10^FH\\^FDa\\0Ab\\E7\\7E\\5C^FS",
             {}},
            {"tenths at 203 dpi",
             [](auto &d) { return texto(d, "B", 10, 11, 100, 200, "X", 0, true, or270); },
             "^FO160,80^ABB,11,10^FR^FDX^FS",
             {}},
            {"empty font",
             [](auto &d) { return texto(d, "", 15, 15, 0, 0, "X"); },
             "^FO0,0^AAN,15,15^FDX^FS",
             {}},
            // Heights and widths are dots, 10 at least: a multiplier of 2 would print a text
            // two dots tall.
            {"height 9",
             [](auto &d) { return texto(d, "0", 10, 9, 0, 0, "X"); },
             {},
             QStringLiteral("Multiplicador Vertical deve estar entre 10 e 32000")},
            {"width 2",
             [](auto &d) { return texto(d, "0", 2, 10, 0, 0, "X"); },
             {},
             QStringLiteral("Multiplicador Horizontal deve estar entre 10 e 32000")},
            {"lower-case font",
             [](auto &d) { return texto(d, "a", 15, 15, 0, 0, "X"); },
             {},
             QStringLiteral("Fonte deve \"0\" a \"9\" e \"A\" a \"Z\"")},
            {"vertical 32001",
             [](auto &d) { return texto(d, "0", 15, 15, 32001, 0, "X"); },
             {},
             QStringLiteral("Vertical deve estar entre 0 e 32000")},
            {"speed 1",
             [](auto &d) {
                 // A speed of 1 is raised to 2, the lowest in the range, instead of being refused.
                 d.fVelocidade = 1;
                 return d.ComandoVelocidade();
             },
             "^PR2",
             {}},
            {"speed 12",
             [](auto &d) {
                 d.fVelocidade = 12;
                 return d.ComandoVelocidade();
             },
             "^PR12",
             {}},
            {"speed 0",
             [](auto &d) {
                 // Zero means no speed command at all: empty output and no refusal, unlike 13
                 // below.
                 d.fVelocidade = 0;
                 return d.ComandoVelocidade();
             },
             {},
             {}},
            {"speed 13",
             [](auto &d) {
                 d.fVelocidade = 13;
                 return d.ComandoVelocidade();
             },
             {},
             QStringLiteral("Velocidade deve ser de 2 a 12 ")},
            {"temperature 30",
             [](auto &d) {
                 d.fTemperatura = 30;
                 return d.ComandoTemperatura();
             },
             "~SD30",
             {}},
            {"temperature 31",
             [](auto &d) {
                 d.fTemperatura = 31;
                 return d.ComandoTemperatura();
             },
             {},
             QStringLiteral("Temperatura deve ser de 0 a 30")},
            {"copies 0, advance from Avanco",
             [](auto &d) {
                 // An advance argument of 0 falls back to fAvanco, and 0 copies are sent as 1. The
                 // advance acts as a switch here: 5 gives one ^PH, and so does 10 in the two-label
                 // test further down.
                 d.fAvanco = 5;
                 return d.ComandosFinalizarEtiqueta(0, 0);
             },
             // The feed is a format command: inside ^XA...^XZ.
             "^PQ1\r\n^PH\r\n^XZ",
             {}},
            {"copies 1000",
             [](auto &d) { return d.ComandoCopias(1000); },
             {},
             QStringLiteral("NumCopias deve ser de 1 a 999")},
        },
        etqDecimoDeMilimetros);
}

// The unit is dots, so row 80 and column 160 pass through unscaled as A160,80. Text is wrapped in
// quotes, with inner quotes and backslashes escaped, but a text that already begins with a quote
// goes out as given.
TEST(Epl2Driver, CommandsAndRefusals)
{
    conferir<TFisETQEpl2>(
        {
            {"text line",
             [](auto &d) { return texto(d, "1", 2, 2, 80, 160, "12 - CAFE"); },
             "A160,80,0,1,2,2,N,\"12 - CAFE\"",
             {}},
            {"quote and backslash",
             [](auto &d) { return texto(d, "2", 1, 1, 0, 0, "a\"b\\c", 0, true, or90); },
             "A0,0,1,2,1,1,R,\"a\\\"b\\\\c\"",
             {}},
            {"leading quote",
             [](auto &d) { return texto(d, "2", 1, 1, 0, 0, "\"x\\\""); },
             "A0,0,0,2,1,1,N,\"x\\\"",
             {}},
            {"font 0 and empty font",
             [](auto &d) {
                 // Both spellings select font 3. The two results are joined so that one table
                 // entry covers them.
                 return texto(d, "0", 1, 1, 0, 0, "a") + texto(d, "", 1, 1, 0, 0, "b");
             },
             "A0,0,0,3,1,1,N,\"a\"A0,0,0,3,1,1,N,\"b\"",
             {}},
            {"font 5 in capitals",
             [](auto &d) { return texto(d, "5", 1, 1, 0, 0, "cafe"); },
             "A0,0,0,5,1,1,N,\"CAFE\"",
             {}},
            {"font 6",
             [](auto &d) { return texto(d, "6", 1, 1, 0, 0, "a"); },
             {},
             QStringLiteral("Fonte deve ser de \"0\" a \"5\"")},
            {"multiplier 25",
             [](auto &d) { return texto(d, "1", 25, 1, 0, 0, "a"); },
             {},
             QStringLiteral("Multiplicador deve ser de 1 a 24")},
            {"speed -1", [](auto &d) { return d.ComandoVelocidade(); }, {}, {}},
            {"speed 0",
             [](auto &d) {
                 // Zero is a real speed in this language and yields S0. The case above, which
                 // leaves fVelocidade untouched, yields no command.
                 d.fVelocidade = 0;
                 return d.ComandoVelocidade();
             },
             "S0",
             {}},
            {"speed 7",
             [](auto &d) {
                 d.fVelocidade = 7;
                 return d.ComandoVelocidade();
             },
             {},
             QStringLiteral("Velocidade deve ser de 0 a 6")},
            {"temperature 15",
             [](auto &d) {
                 d.fTemperatura = 15;
                 return d.ComandoTemperatura();
             },
             "D15",
             {}},
            {"temperature 16",
             [](auto &d) {
                 d.fTemperatura = 16;
                 return d.ComandoTemperatura();
             },
             {},
             QStringLiteral("Temperatura deve ser de 0 a 15")},
        },
        etqDots);
}

// The base class returns empty opening and closing blocks but refuses text, naming the model in
// the message.
TEST(BaseDriver, EmptyBlocksAndNoTextCommand)
{
    TFisETQ dono;
    TFisETQClass d(&dono);
    EXPECT_TRUE(d.ComandosIniciarEtiqueta().isEmpty());
    EXPECT_TRUE(d.ComandosFinalizarEtiqueta(1, 0).isEmpty());
    EXPECT_EQ(falhaDe([&] { texto(d, "1", 1, 1, 0, 0, "a"); }),
              QStringLiteral(u"Metodo: ComandoImprimirTexto não implementada em: Não Definida"));
    EXPECT_EQ(falhaDe([] { TFisETQPpla semDono(nullptr); }),
              QStringLiteral("Essa Classe deve ser instanciada por TFisETQ"));
}

// ---- the component

TEST(FisEtq, StoredCopiesAndAdvanceOfAFinishedLabel)
{
    struct Caso
    {
        // What Imprimir receives after the label was closed with 3 copies and advance 100. Copies
        // of 0 or 1 keep the stored 3, while 5 replaces it. An advance of 0 keeps the stored 100
        // (220 + 100 = f320), and 50 replaces it (f270).
        int copias, avanco;
        const char *q, *f;
    };
    // The literals are split after \x02 because the following f is a hex digit and would be
    // absorbed into the escape.
    for (const Caso c : {Caso{0, 0, "Q0003",
                              "\x02"
                              "f320"},
                         Caso{5, 0, "Q0005",
                              "\x02"
                              "f320"},
                         Caso{1, 50, "Q0003",
                              "\x02"
                              "f270"}}) {
        Rotuladora r(etqPpla);
        r.etq.Ativar();
        r.etq.ImprimirTexto(orNormal, 1, 1, 1, 0, 0, QStringLiteral("x"));
        r.etq.FinalizarEtiqueta(3, 100);
        r.etq.Imprimir(c.copias, c.avanco);
        const QByteArray job = r.saida();
        // The carriage return pins the end of the command, so a longer number starting with the
        // same digits can't match.
        EXPECT_TRUE(job.contains(QByteArray(c.q) + '\r')) << job.toStdString();
        EXPECT_TRUE(job.contains(QByteArray(c.f) + '\r')) << job.toStdString();
    }
}

// With the default code page, accented letters lose their accents, and the tab and the euro sign
// turn into blanks. The expected text therefore ends in two blanks: the one before the euro sign
// and the one replacing it.
TEST(FisEtq, AccentsFoldedAndNonPrintablesBlanked)
{
    Rotuladora r(etqPpla);
    r.etq.Ativar();
    r.etq.ImprimirTexto(orNormal, 3, 1, 1, 0, 0, QStringLiteral(u"ção Ñ\tR$ 1,00 €"));
    // Only the text record is queued at this point; the opening block is not in the list.
    // Asserting the count also keeps the index below from reading an empty list.
    ASSERT_EQ(r.etq.ListaCmd().Count(), 1);
    EXPECT_EQ(r.etq.ListaCmd()[0], "1311000"
                                   "00000000cao N R$ 1,00  ");
    // With this code page the accented letters go out as their single-byte codes, E7 and E3.
    r.etq.setPaginaDeCodigo(pce1252);
    r.etq.ImprimirTexto(orNormal, 3, 1, 1, 0, 0, QStringLiteral(u"ção"));
    EXPECT_EQ(r.etq.ListaCmd()[1], "1311000"
                                   "00000000\xe7\xe3o");

    // The setter accepts the code page; the refusal comes with the next text, which must leave the
    // queue as it was.
    r.etq.setPaginaDeCodigo(pce850);
    EXPECT_FALSE(falhaDe([&] {
                     r.etq.ImprimirTexto(orNormal, 3, 1, 1, 0, 0, QStringLiteral("x"));
                 }).isEmpty());
    EXPECT_EQ(r.etq.ListaCmd().Count(), 2);

    // Font numbers from 10 on are letters.
    Rotuladora z(etqZPLII);
    // Queuing text doesn't need an open port: z is never activated. Font 10 becomes A, and 10 is
    // also the smallest dot size ZPL accepts.
    z.etq.ImprimirTexto(orNormal, 10, 10, 10, 0, 0, QStringLiteral("x"));
    EXPECT_EQ(z.etq.ListaCmd()[0], "^FO0,0^AAN,10,10^FDx^FS");
}

// The device's log: one line per call in ArqLOG, the job's control characters by name; a
// handler that takes a line over keeps it out of the file.
TEST(FisEtq, LogLinesGoToTheLogFileUnlessTheHandlerTakesThem)
{
    Rotuladora r(etqPpla);
    r.etq.ArqLOG = devicesScratch(QStringLiteral("etqlog")) + QStringLiteral("/etq.log");
    // Lines left by an earlier run would spoil the count of exactly one below.
    QFile::remove(r.etq.ArqLOG);
    r.etq.Ativar();
    r.etq.ImprimirTexto(orNormal, 2, 2, 2, 190, 5, QStringLiteral("12 - CAFE"));
    r.etq.Imprimir(1, 600);
    r.etq.Desativar();
    // Each call's line: two hyphens, the time to the millisecond, the text (a block such as
    // the opening's may run over several lines).
    const QRegularExpression forma(
        QStringLiteral(R"(^-- \d\d/\d\d \d\d:\d\d:\d\d:\d{3} - ImprimirTexto: .+\r$)"));
    int linhasDoTexto = 0;
    for (const QByteArray &linha : lerArquivo(r.etq.ArqLOG).split('\n'))
        linhasDoTexto += forma.match(QString::fromLatin1(linha)).hasMatch() ? 1 : 0;
    EXPECT_EQ(linhasDoTexto, 1);
    const QByteArray tudo = lerArquivo(r.etq.ArqLOG);
    EXPECT_TRUE(tudo.contains("- ImprimirTexto:  Orientacao:orNormal, Fonte:2, MultiplicadorH:2, "
                              "MultiplicadorV:2, Vertical:190, Horizontal:5, Texto:12 - CAFE"))
        << tudo.constData();
    // The job's 0x02 byte must be logged by name, and the raw byte must not appear anywhere in the
    // file.
    EXPECT_TRUE(tudo.contains("[STX]")) << tudo.constData();
    EXPECT_TRUE(tudo.contains("DESATIVAR"));
    EXPECT_FALSE(tudo.contains('\x02'));

    QStringList tomadas;
    // Setting tratado to true claims the line, and the component then doesn't write it to ArqLOG.
    r.etq.OnGravarLog = [&](const QString &linha, bool &tratado) {
        tomadas << linha;
        tratado = true;
    };
    const qsizetype antes = lerArquivo(r.etq.ArqLOG).size();
    r.etq.Ativar();
    r.etq.Desativar();
    // Without this, the unchanged file size would also be satisfied by a component that had logged
    // nothing.
    EXPECT_FALSE(tomadas.isEmpty());
    EXPECT_EQ(lerArquivo(r.etq.ArqLOG).size(), antes);
}

// Temperature and advance survive the change of model, while the origin falls back to ogNone even
// though ogBottom was set before.
TEST(FisEtq, ModelChangeKeepsSixSettingsAndIsRefusedWhileOpen)
{
    TFisETQ etq;
    etq.setTemperatura(7);
    etq.setAvanco(30);
    etq.setOrigem(ogBottom);
    etq.setModelo(etqPpla);
    EXPECT_EQ(etq.Unidade(), etqDecimoDeMilimetros);
    EXPECT_EQ(etq.Temperatura(), 7);
    EXPECT_EQ(etq.Avanco(), 30);
    EXPECT_EQ(etq.Origem(), ogNone);
    EXPECT_EQ(etq.ModeloStr(), QStringLiteral("PPLA"));
    etq.setModelo(etqPplb);
    EXPECT_EQ(etq.ModeloStr(), QStringLiteral("EPL2"));

    etq.setPorta(QStringLiteral("NULL"));
    etq.Ativar();
    // Setting the model already in use is accepted while open; only a real change is refused, and
    // it leaves both Modelo and ModeloStr as they were.
    EXPECT_NO_THROW(etq.setModelo(etqPplb));
    EXPECT_EQ(falhaDe([&] { etq.setModelo(etqZPLII); }),
              QStringLiteral(u"Não é possível mudar o Modelo com FisETQ Ativo"));
    EXPECT_EQ(etq.Modelo(), etqPplb);
    EXPECT_EQ(etq.ModeloStr(), QStringLiteral("EPL2"));
}

TEST(FisEtq, TwoLabelsInOneJobEachWithItsOwnClosing)
{
    Rotuladora r(etqZPLII);
    r.etq.IniciarEtiqueta();
    r.etq.ImprimirTexto(orNormal, 0, 10, 10, 0, 0, QStringLiteral("um"));
    // Closes the first label with its own values: ^PQ2, and ^PH because the advance is not zero.
    // The later Imprimir(1, 0) closes only the second label, giving ^PQ1 without ^PH.
    r.etq.FinalizarEtiqueta(2, 10);
    r.etq.IniciarEtiqueta();
    r.etq.ImprimirTexto(orNormal, 0, 10, 10, 0, 0, QStringLiteral("dois"));
    r.etq.Imprimir(1, 0);
    // The port was never opened explicitly; Imprimir delivers the job all the same. The last ^MCY
    // stands after the final ^XZ and is sent once per job, not once per label.
    EXPECT_EQ(r.saida(),
              QByteArray("^XA\r\n^MCY\r\n~SD10\r\n^PON\r\n^FO0,0^A0N,10,10^FDum^FS\r\n"
                         "^PQ2\r\n^PH\r\n^XZ\r\n"
                         "^XA\r\n^MCY\r\n~SD10\r\n^PON\r\n^FO0,0^A0N,10,10^FDdois^FS\r\n"
                         "^PQ1\r\n^XZ\r\n^MCY\r\n"));
}

// With no text queued, Imprimir still sends the opening and closing blocks. EPL2 lines end in a
// bare line feed, where PPLA and ZPL use CR LF.
TEST(FisEtq, AnEmptyJobIsOneCompleteLabel)
{
    Rotuladora r(etqEpl2);
    r.etq.Imprimir(1, 0);
    EXPECT_EQ(r.saida(), QByteArray("R0,0\nN\nD10\nZB\nP1\nN\n"));
}

TEST(FisEtq, AfterAFailedJobTheNextStartsClean)
{
    Rotuladora r(etqPpla);
    r.etq.Ativar();
    r.etq.ImprimirTexto(orNormal, 2, 2, 2, 190, 5, QStringLiteral("perdido"));
    // The advance is refused while the closing block is being built, before any byte is written.
    // The queue and both label flags must be reset even so, or "perdido" would appear in the next
    // job.
    EXPECT_EQ(falhaDe([&] { r.etq.Imprimir(1, 780); }),
              QStringLiteral(u"Avanço de Etiquetas deve ser de 0 a 779"));
    EXPECT_EQ(r.etq.ListaCmd().Count(), 0);
    EXPECT_FALSE(r.etq.EtqInicializada() || r.etq.EtqFinalizada());
    EXPECT_TRUE(r.saida().isEmpty());

    // The device fails: its file's folder is gone.
    QDir(QFileInfo(r.arquivo).path()).removeRecursively();
    r.etq.ImprimirTexto(orNormal, 2, 2, 2, 190, 5, QStringLiteral("perdido"));
    EXPECT_FALSE(falhaDe([&] { r.etq.Imprimir(1, 600); }).isEmpty());
    // A failure of the device has to empty the queue just as a refused value does.
    EXPECT_EQ(r.etq.ListaCmd().Count(), 0);

    QDir().mkpath(QFileInfo(r.arquivo).path());
    r.etq.ImprimirTexto(orNormal, 2, 2, 2, 190, 5, QStringLiteral("12 - CAFE"));
    r.etq.Imprimir(1, 600);
    // The component is not activated again after the failures. Equality with a single golden job
    // shows that neither lost text nor a doubled opening came along.
    EXPECT_EQ(r.saida(), kd::testing::goldenJob(QStringLiteral("ppla_um_rotulo.prn")));
}

// The model is never set here: Ativar must find the printer in the fake device tree, look it up in
// the ini file and switch the component to ZPL. DPI also stays at its default, so that default has
// to give the same positions as the 203 dpi setup behind the golden file.
TEST(FisEtq, ALabelPrinterOnUsbNamesItsLanguage)
{
    kd::testing::PtyPeer pty;
    ASSERT_TRUE(pty.ok());
    const QString scratch = devicesScratch(QStringLiteral("usb-zpl"));
    kd::testing::FakeSysfs tree(scratch + QStringLiteral("/tree"));
    tree.addPrinter(QStringLiteral("1-1"), QStringLiteral("0a5f"), QStringLiteral("00d3"), 0,
                    pty.slavePath());
    QFile ini(scratch + QStringLiteral("/FisUSBID.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Vendors]\n0a5f=Zebra\n[0a5f]\n00d3=GC420t;2;3\n");
    ini.close();

    TFisETQ etq;
    // All three paths must be redirected before Ativar, which does the lookup; otherwise the
    // machine's real USB devices would be searched.
    etq.Device().WinUSB().SysfsRoot = tree.sysfs();
    etq.Device().WinUSB().DevRoot = tree.dev();
    etq.Device().WinUSB().DeviceList().Database().setFileName(ini.fileName());
    // The name after the colon is matched to the vendor name in the ini file regardless of case.
    etq.setPorta(QStringLiteral("USB:zebra"));
    etq.Ativar();
    EXPECT_EQ(etq.Modelo(), etqZPLII);
    etq.ImprimirTexto(orNormal, 0, 20, 30, 100, 200, QStringLiteral("12 - CAFE"));
    etq.Imprimir(1, 0);
    etq.Desativar();
    const QByteArray golden = kd::testing::goldenJob(QStringLiteral("zpl_um_rotulo.prn"));
    const QByteArray got = pty.read(golden.size());
    // Stored before the comparison, so the received bytes are kept whether or not they match.
    kd::testing::keepArtifact(QStringLiteral("zpl_um_rotulo.prn"), got);
    EXPECT_EQ(got, golden);
}

TEST(FisEtq, AReceiptPrinterOnUsbIsRefused)
{
    kd::testing::PtyPeer pty;
    ASSERT_TRUE(pty.ok());
    kd::testing::FakeSysfs tree(devicesScratch(QStringLiteral("usb-etq")));
    tree.addPrinter(QStringLiteral("1-1"), QStringLiteral("04b8"), QStringLiteral("0e03"), 0,
                    pty.slavePath());
    TFisETQ etq;
    etq.Device().WinUSB().SysfsRoot = tree.sysfs();
    etq.Device().WinUSB().DevRoot = tree.dev();
    // Choosing a label language by hand doesn't get the device accepted: Ativar checks what is
    // connected, refuses it and leaves the component inactive.
    etq.setModelo(etqPpla);
    etq.setPorta(QStringLiteral("USB"));
    EXPECT_EQ(falhaDe([&] { etq.Ativar(); }),
              QStringLiteral(u"Porta: USB não está conectada a uma Impressora de Etiquetas"));
    EXPECT_FALSE(etq.Ativo());
}

} // namespace
