// The print run: the PPLA command files, the ESC/P form and the price tags as the printer
// path receives them, and the refusals that leave the printer and the command file alone.
#include "devices/labels/screen/labellayouts.h"
#include "devices/labels/screen/labelrun.h"
#include "labelfixture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kd::devices;
using kd::testing::printerLines;

namespace {

const QByteArray kStxL("\x02L", 2);

// Each test queues rows, runs one label type through runType and reads the printer file back. The
// golden file pins the whole job, and the line checks beside it say which part of the job matters.
class LabelRunTest : public kd::testing::LabelTest
{
protected:
    LabelRun makeRun()
    {
        LabelRun run(m_modulo->Conexao, m_modulo->numero_terminal);
        run.porta_impressora = printerPath();
        // The folder is handed over with its closing slash, and the tests then look for the
        // command file directly inside it, at commandFile().
        run.programFolder = m_folder.path() + QStringLiteral("/");
        run.texts.fantasia = m_modulo->emitente_fantasia;
        return run;
    }
    // Runs the type at its position of the type list; the error text, empty when none.
    QString runType(int type, const std::function<void(LabelRun &)> &tune = {})
    {
        LabelRun run = makeRun();
        // The changes come after the defaults of makeRun, so a test can replace the printer path
        // or the texts for a single run.
        if (tune)
            tune(run);
        // run() takes a position in the type list, not the type number, so the position is
        // searched for first. A type found at none of the 25 positions leaves -1, which is passed
        // on as it is.
        int index = -1;
        for (int i = 0; i < 25; ++i)
            if (labels::typeOfIndex(i) == type)
                index = i;
        try {
            run.run(index);
        } catch (const kd::Error &e) {
            // A refusal comes back as text to compare. An exception of another kind is not caught
            // here and fails the test.
            return e.text();
        }
        return {};
    }
    static int countOf(const QList<QByteArray> &lines, const QByteArray &line)
    {
        // Whole lines are compared, so "E" does not count a longer record that merely begins with
        // E.
        return int(std::count(lines.begin(), lines.end(), line));
    }
    static QList<QByteArray> startingWith(const QList<QByteArray> &lines, const QByteArray &start)
    {
        QList<QByteArray> found;
        for (const QByteArray &l : lines)
            if (l.startsWith(start))
                found << l;
        return found;
    }
};

// 3 + 4 = 7 labels fill groups of 3, 3 and 1, hence three of each group command. The ^07 in each
// group is the total of the run, not the size of that group.
TEST_F(LabelRunTest, ThreeAcrossPrintsGroupsOfThreeWithTheCountOfAllLabels)
{
    queueRow(QStringLiteral("123"), QStringLiteral("CAFE PILAO 500G"), 3, 12.5, {},
             QStringLiteral("7891234567895"));
    queueRow(QStringLiteral("124"), QStringLiteral("ACUCAR UNIAO 1KG"), 4, 4.99, {},
             QStringLiteral("7890000000124"));
    ASSERT_EQ(runType(2), QString());
    const QByteArray bytes = printed();
    expectGolden(QStringLiteral("tipo2_123x3_124x4.prn"), bytes);
    const QList<QByteArray> lines = printerLines(bytes);
    // Stops the test before lines[4] is read from a job that is too short.
    ASSERT_GE(lines.size(), 10);
    EXPECT_EQ(lines[4], QByteArray("\x02KW0425"));
    EXPECT_EQ(countOf(lines, "A2"), 3);
    EXPECT_EQ(countOf(lines, "D11"), 3);
    EXPECT_EQ(countOf(lines, "^07"), 3);
    EXPECT_EQ(countOf(lines, "Q0001"), 3);
    EXPECT_EQ(countOf(lines, "E"), 3);
    // One STX L among the opening lines, then one after each group but the last.
    EXPECT_EQ(countOf(lines, kStxL), 3);
    EXPECT_NE(lines.last(), kStxL);
    const QList<QByteArray> codes = startingWith(lines, "1A42021001");
    ASSERT_EQ(codes.size(), 7);
    // Columns start at 010, 152 and 294. The three labels of 123 fill the first group, and 124
    // starts again at column 010.
    EXPECT_EQ(codes[0], QByteArray("1A4202100150010000123"));
    EXPECT_EQ(codes[1], QByteArray("1A4202100150152000123"));
    EXPECT_EQ(codes[2], QByteArray("1A4202100150294000123"));
    EXPECT_EQ(codes[3], QByteArray("1A4202100150010000124"));
    // The seventh label stands alone in the third group, so it is back in the first column.
    EXPECT_EQ(codes[6], QByteArray("1A4202100150010000124"));
    // The command file stays behind with what was sent.
    QFile file(commandFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    // The work table holds one row per label, not per product: 3 + 4 = 7.
    EXPECT_EQ(queue().workTableCount(), 7);
}

// Each literal ends in its column, and the step is constant within a type: 89, 228, 367 is 139
// apart for type 11, 141 for type 19 and 142 for type 8.
TEST_F(LabelRunTest, ThreeAcrossLayoutsShiftTheColumnByThePitch)
{
    struct Case
    {
        int type;
        const char *first, *second, *third;
    };
    const Case cases[] = {
        {11, "191100200010089", "191100200010228", "191100200010367"},
        {19, "1A4202000000018", "1A4202000000159", "1A4202000000300"},
        {8, "191100200640010Cod: ", "191100200640152Cod: ", "191100200640294Cod: "}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // A run leaves its rows in the queue, so without this the row of the case before would
        // print again and each literal would be found twice.
        queue().clear();
        // A quantity of 3 fills exactly one group, so each column is used once.
        queueRow(QStringLiteral("7"), QStringLiteral("CANETA AZUL"), 3, 2.5, QStringLiteral("38"));
        ASSERT_EQ(runType(c.type), QString());
        const QList<QByteArray> lines = printerLines(printed());
        for (const char *literal : {c.first, c.second, c.third})
            EXPECT_EQ(startingWith(lines, literal).size(), 1u) << literal;
    }
}

// The name has 25 + 26 + 9 = 60 characters. The first record takes 25, the second the next 26, and
// the digits from position 52 on appear in neither of these two.
TEST_F(LabelRunTest, LongDescriptionSplitsAtTwentyFiveAndFiftyOne)
{
    const QString name = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY")    // 1 to 25
                         + QStringLiteral("abcdefghijklmnopqrstuvwxyz") // 26 to 51
                         + QStringLiteral("123456789");                 // 52 to 60
    queueRow(QStringLiteral("123"), name, 1, 1);
    ASSERT_EQ(runType(2), QString());
    const QList<QByteArray> lines = printerLines(printed());
    // value(0) gives an empty array when no line matches, so a lost record fails the comparison
    // instead of reading past the list.
    EXPECT_EQ(startingWith(lines, "111200000610010").value(0),
              QByteArray("111200000610010ABCDEFGHIJKLMNOPQRSTUVWXY"));
    EXPECT_EQ(startingWith(lines, "111200000480010").value(0),
              QByteArray("111200000480010abcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(startingWith(lines, "1A4202100150010").value(0),
              QByteArray("1A4202100150010000123"));
}

TEST_F(LabelRunTest, EmptyQueueSendsOnlyTheOpeningCommands)
{
    ASSERT_EQ(runType(2), QString());
    expectGolden(QStringLiteral("abertura_kw0425.prn"), printed());
    EXPECT_EQ(printerLines(printed()).size(), 10);
    // The one-per-product types open and close the path without writing.
    ASSERT_EQ(runType(1), QString());
    EXPECT_TRUE(QFile::exists(printerPath()));
    EXPECT_TRUE(printed().isEmpty());
}

// The two quantities sit at the edges of the four-digit Q field: 0 is padded to Q0000, while 12345
// is written out in full rather than cut. The ^ field takes the number without padding.
TEST_F(LabelRunTest, OnePerProductCountsAndCopiesFollowTheQuantity)
{
    queueRow(QStringLiteral("000012"), QStringLiteral("CAFE PILAO 500G"), 0, 12.5);
    queueRow(QStringLiteral("000013"), QStringLiteral("LEITE INTEGRAL"), 12345, 4.2);
    m_modulo->emitente_fantasia = QStringLiteral("  LOJA MODELO  ");
    ASSERT_EQ(runType(1, [&](LabelRun &r) { r.texts.fantasia = m_modulo->emitente_fantasia; }),
              QString());
    const QByteArray bytes = printed();
    expectGolden(QStringLiteral("tipo1_qtde0_12345.prn"), bytes);
    const QList<QByteArray> lines = printerLines(bytes);
    EXPECT_EQ(countOf(lines, "^0"), 1);
    EXPECT_EQ(countOf(lines, "Q0000"), 1);
    EXPECT_EQ(countOf(lines, "^12345"), 1);
    EXPECT_EQ(countOf(lines, "Q12345"), 1);
    // One form command per product, so two rows give two.
    EXPECT_EQ(countOf(lines, "\x02KW0437"), 2);
    // The shop name is centred in 24 columns. Its 11 letters leave 13 blanks, seven before and six
    // after.
    EXPECT_EQ(countOf(lines, QByteArray("103200000120028       LOJA MODELO      ")), 2);
    EXPECT_EQ(countOf(lines, QByteArray("125400000390076R$ 12,50")), 1);
    // Nothing goes through the command file.
    EXPECT_FALSE(QFile::exists(commandFile()));
}

// The row's texto is the number of instalments: 100 / 3 gives 33,33. The 90,00 is ten per cent
// below the price, although this test sets no desconto.
TEST_F(LabelRunTest, TypeSixShowsCashPriceAndInstalments)
{
    queueRow(QStringLiteral("55"), QStringLiteral("CAMISA POLO"), 1, 100, QStringLiteral("3"));
    ASSERT_EQ(runType(6), QString());
    const QByteArray bytes = printed();
    expectGolden(QStringLiteral("tipo6_100_3x.prn"), bytes);
    const QList<QByteArray> lines = printerLines(bytes);
    EXPECT_EQ(countOf(lines, "321100002600139R$ 100,00"), 1);
    EXPECT_EQ(countOf(lines, "321100002400139R$ 90,00"), 1);
    EXPECT_EQ(countOf(lines, "311100002580084(3 x R$33,33)"), 1);
    EXPECT_EQ(lines[4], QByteArray("\x02KW0394"));
}

// With a discount of 10 the price of 100 becomes 90, so the interest is 10 / 90 = 11,11%. Spread
// over 3 instalments it is 3,70% a month.
TEST_F(LabelRunTest, TypeSevenInterestPerInstalment)
{
    queueRow(QStringLiteral("55"), QStringLiteral("CAMISA POLO"), 1, 100, QStringLiteral("3"));
    queueRow(QStringLiteral("56"), QStringLiteral("BERMUDA"), 1, 100);
    ASSERT_EQ(runType(7, [](LabelRun &r) { r.texts.desconto = 10; }), QString());
    const QByteArray bytes = printed();
    expectGolden(QStringLiteral("tipo7_desconto10.prn"), bytes);
    const QList<QByteArray> lines = printerLines(bytes);
    EXPECT_EQ(countOf(lines, "121100000100026Taxa de Juros 3,70% a.m."), 1);
    // The empty count divides by one; its instalment record carries no data.
    EXPECT_EQ(countOf(lines, "121100000100223Taxa de Juros 11,11% a.m."), 1);
    EXPECT_EQ(countOf(lines, "121100000270312"), 1);
    // Type 7 goes straight to the printer.
    EXPECT_FALSE(QFile::exists(commandFile()));
}

TEST_F(LabelRunTest, TypeSevenSmallLayoutAndExtraText)
{
    // Two copies show both halves of a layout. The small one repeats at 006 and 163, the large one
    // at 019 and 216.
    queueRow(QStringLiteral("55"), QStringLiteral("CAMISA POLO"), 2, 50, QStringLiteral("2"));
    ASSERT_EQ(runType(7,
                      [](LabelRun &r) {
                          r.texts.desconto = 10;
                          r.texts.etiqueta07_2 = 1;
                      }),
              QString());
    const QList<QByteArray> lines = printerLines(printed());
    EXPECT_EQ(countOf(lines, "122200001860006LOJA MODELO"), 1);
    EXPECT_EQ(countOf(lines, "122200001860163LOJA MODELO"), 1);
    EXPECT_TRUE(startingWith(lines, "111100000730117").isEmpty());
    // The queue still holds the row, so the second run needs no new one. makeRun builds a fresh
    // LabelRun, so etiqueta07_2 does not carry over and the large layout comes back with its extra
    // code record.
    ASSERT_EQ(runType(7,
                      [](LabelRun &r) {
                          r.texts.desconto = 10;
                          r.texts.etiqueta07 = 1;
                          r.texts.etiqueta07_1 = 1;
                      }),
              QString());
    const QList<QByteArray> large = printerLines(printed());
    EXPECT_EQ(countOf(large, "111100000730117" + QByteArray("55")), 1);
    EXPECT_EQ(startingWith(large, "121100002080019REF : ").size(), 1u);
    EXPECT_EQ(startingWith(large, "121100002080216REF : ").size(), 1u);
}

// Three rows of one label each need two groups, the second one only partly filled.
TEST_F(LabelRunTest, TypeTwelveMakesTwoGroupsOfThreeRows)
{
    queueRow(QStringLiteral("1"), QStringLiteral("PARAFUSO SEXTAVADO 10MM INOX"), 1, 0.5);
    queueRow(QStringLiteral("2"), QStringLiteral("PORCA 10MM"), 1, 0.25);
    queueRow(QStringLiteral("3"), QStringLiteral("ARRUELA LISA"), 1, 0.1);
    ASSERT_EQ(runType(12), QString());
    const QByteArray bytes = printed();
    expectGolden(QStringLiteral("tipo12_tres.prn"), bytes);
    const QList<QByteArray> lines = printerLines(bytes);
    EXPECT_EQ(lines[4], QByteArray("\x02KW0343"));
    EXPECT_EQ(countOf(lines, "A2"), 2);
    EXPECT_EQ(countOf(lines, kStxL), 2); // the opening one and after the first group
    EXPECT_EQ(lines.last(), QByteArray("E"));
    // The name breaks after 24 characters, and the blank at the end of the first part is kept.
    // INOX goes to the record below.
    EXPECT_EQ(countOf(lines, "121100001700012PARAFUSO SEXTAVADO 10MM "), 1);
    EXPECT_EQ(countOf(lines, "121100001580012INOX"), 1);
}

// Seven rows, five across, make two groups of four lines each: 8 lines after the 5 that open the
// form.
TEST_F(LabelRunTest, ContinuousFormFiveAcross)
{
    for (int i = 1; i <= 7; ++i)
        queueRow(QString::number(i), QStringLiteral("PRODUTO ÁGUA %1").arg(i), 1,
                 i == 7 ? 1234.56 : i);
    ASSERT_EQ(runType(4), QString());
    const QByteArray bytes = printed();
    expectGolden(QStringLiteral("tipo4_sete.prn"), bytes);
    const QList<QByteArray> lines = printerLines(bytes);
    ASSERT_EQ(lines.size(), 5 + 8);
    const QByteArray prefix("\x1b\x4d\x0f\x1b\x48\x14", 6);
    for (int l = 5; l < 13; ++l) {
        if ((l - 5) % 4 == 3) {
            EXPECT_TRUE(lines[l].isEmpty());
            continue;
        }
        // Blank cells carry the prefix too, so each printed line has five of them even when the
        // group is not full.
        EXPECT_EQ(lines[l].count(prefix), 5) << l;
        EXPECT_TRUE(lines[l].startsWith(prefix)) << l;
    }
    // The second group: columns 3 to 5 blank after their prefixes.
    EXPECT_TRUE(lines[10].endsWith(prefix + QByteArray(18, ' ')));
    // The wide price takes the space of the currency sign: the amount stays whole and
    // right-aligned, and the "R$ " is dropped.
    EXPECT_TRUE(lines[11].contains("  1.234,56"));
    EXPECT_FALSE(lines[11].contains("R$ 1.234,5"));
    EXPECT_TRUE(lines[6].contains("PRODUTO AGUA 1"));
}

// Price and complemento belong to the second of two queued rows. The first row is printable for
// each type used.
struct RefusalCase
{
    const char *name;
    int type;
    double price;
    const char *complemento;
    const char *message;
};

class LabelRefusalTest : public LabelRunTest, public ::testing::WithParamInterface<RefusalCase>
{};

// A good row stands before the bad one, so a run that printed while it checked would leave bytes
// behind. That neither file exists shows the whole queue is checked before the printer path or the
// command file is opened.
TEST_P(LabelRefusalTest, NothingIsSentNorWritten)
{
    const RefusalCase c = GetParam();
    queueRow(QStringLiteral("10"), QStringLiteral("BLUSA"), 1, 50, QStringLiteral("2"));
    queueRow(QStringLiteral("11"), QStringLiteral("SAIA"), 1, c.price,
             QString::fromUtf8(c.complemento));
    EXPECT_EQ(runType(c.type, [](LabelRun &r) { r.texts.desconto = 10; }),
              QString::fromUtf8(c.message));
    EXPECT_FALSE(QFile::exists(printerPath()));
    EXPECT_FALSE(QFile::exists(commandFile()));
}

// Instalment counts are refused when they are zero, not a number or not whole. The zerado row has
// an empty count, which type 7 accepts as one, so it is the zero price that is refused. Type 4
// refuses 12.345.678,90 as too wide and names the product as queued, 11, where the others pad it
// to 000011.
INSTANTIATE_TEST_SUITE_P(
    Rows, LabelRefusalTest,
    ::testing::Values(
        RefusalCase{"zero", 6, 10, "0", "Quantidade de parcelas inválida para o produto 000011"},
        RefusalCase{"letra", 6, 10, "x", "Quantidade de parcelas inválida para o produto 000011"},
        RefusalCase{"meia", 6, 10, "1,5", "Quantidade de parcelas inválida para o produto 000011"},
        RefusalCase{"letra7", 7, 10, "x", "Quantidade de parcelas inválida para o produto 000011"},
        RefusalCase{"zerado", 7, 0, "", "Preço à vista zerado para o produto 000011"},
        RefusalCase{"largo", 4, 12345678.9, "",
                    "O preço 12.345.678,90 não cabe na etiqueta do produto 11"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LabelRunTest, UnopenablePrinterKeepsTheQueue)
{
    queueRow(QStringLiteral("10"), QStringLiteral("BLUSA"), 2, 50);
    const QString message = runType(2, [&](LabelRun &r) {
        r.porta_impressora = m_folder.path() + QStringLiteral("/nao/existe/porta.prn");
    });
    EXPECT_TRUE(message.contains(QStringLiteral("nao/existe"))) << message.toStdString();
    // count() is of rows, not labels: one row with a quantity of 2 counts as 1.
    EXPECT_EQ(queue().count(), 1);
}

// A workstation without a printer path is told where to set it, and keeps its queue.
TEST_F(LabelRunTest, AnEmptyPrinterPathSaysWhereToSetIt)
{
    queueRow(QStringLiteral("10"), QStringLiteral("BLUSA"), 2, 50);
    // A path of blanks is treated like an empty one and gets the same message.
    for (const QString &path : {QString(), QStringLiteral("   ")}) {
        const QString message = runType(2, [&](LabelRun &r) { r.porta_impressora = path; });
        EXPECT_EQ(message, QStringLiteral(u"A impressora não está configurada. Informe o seu "
                                          u"caminho em CONFIGURAÇÕES | Painel, página "
                                          u"\"Faturamento\", campo \"Caminho\" da impressora."));
        EXPECT_EQ(queue().count(), 1);
    }
}

// Position 23 of the list is type 27. A fixed now makes the stored date exact: 30 days are 720
// hours, so 1 March 10:00 becomes 31 March.
TEST_F(LabelRunTest, TypeTwentySevenStoresValidityFromNow)
{
    LabelQueueRow r;
    r.codproduto = QStringLiteral("000020");
    r.produto = QStringLiteral("IOGURTE");
    r.qtde = 2;
    r.validade = QStringLiteral("30");
    queue().append({r});
    const QDateTime now(QDate(2026, 3, 1), QTime(10, 0));
    QString templ;
    LabelRun run = makeRun();
    run.now = now;
    // Records the template's name in place of printing, so the test checks the choice and the
    // stored rows alone.
    run.report = [&](const QString &name, int) { templ = name; };
    run.run(23);
    EXPECT_EQ(templ, QStringLiteral("rel\\ETQ_008.fr3"));
    // Two rows, one for each copy of the single queued product.
    EXPECT_EQ(value(QStringLiteral("select count(*) from cl00007 where terminal = '0001' and "
                                   "validade = ?"),
                    {now.addSecs(720 * 3600)})
                  .toInt(),
              2);
}

} // namespace
