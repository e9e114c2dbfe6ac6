/*
 * Checks the fixed-width text that RpsFile builds from sales in the database: first its number and
 * value formatting, then whole files line by line, and last the export window that saves them.
 * RpsTest seeds a company and products and holds the options; tests add sales and items, and
 * build() turns both into lines. RpsWindowTest reuses that data but goes through the window, so
 * the company comes from the open qrFilial dataset and dialogs are answered by a script queued
 * before the click. The closing test repeats the build on a MariaDB server with tables of its own.
 */
#include "fiscalfiles/nfse/rpsfile.h"
#include "fiscalfiles/nfse/tfrmexportararquivorps.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/text/codepage.h"
#include "support/mariadbtestserver.h"
#include "support/missing.h"
#include "support/rows.h"
#include "support/workstation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimeEdit>

#include <gtest/gtest.h>

using namespace kd::fiscalfiles::nfse;
using kd::testing::Row;
using kd::text::Decimal4;

namespace {

// Gives the running test a folder named after its suite and name, emptied first so that output of
// an earlier run cannot be taken for this one's. It needs a running test, because
// current_test_info() is null outside one.
QString rpsArtifactFolder()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString dir = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
                        + QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.')
                        + QString::fromLatin1(info->name());
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

// Reads raw bytes without text-mode translation, so CRLF endings stay visible. A file that cannot
// be opened gives an empty array, which the golden-file test rules out by also checking the
// ending.
QByteArray rpsReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A field by its 1-based start and width.
QString at(const QString &line, int start, int width)
{
    // mid() counts from 0, hence the minus one. Past the end it returns a shorter string, so a
    // line that is too short fails the comparison.
    return line.mid(start - 1, width);
}

// The width is a minimum: width 0 pads nothing, and "12345678" at width 4 keeps all eight digits.
// A value wider than its field would push the later fields out of place, which is why build() has
// to refuse it.
TEST(RpsFormatting, NumbersKeepDigitsOnlyAndAreNeverCut)
{
    struct Case
    {
        const char *text;
        int width;
        const char *expected;
    } cases[] = {
        {"11.222.333/0001-81", 0, "11222333000181"},
        {"123", 15, "000000000000123"},
        {"", 8, "00000000"},
        {"12345678", 4, "12345678"},
        {"A-1 b2", 5, "00012"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RpsFile::FormataNumeroRPS(QString::fromUtf8(c.text), c.width), c.expected);
    }
}

TEST(RpsFormatting, ValuesAreCentsRoundedHalfAwayFromZero)
{
    struct Case
    {
        Decimal4 amount;
        int width;
        const char *expected;
    } cases[] = {
        {Decimal4::fromUnits(12345000), 15, "000000000123450"},
        {Decimal4(5), 5, "00500"},
        {Decimal4::fromUnits(25000), 5, "00250"},
        {Decimal4::fromUnits(50), 15, "000000000000001"},     // 0.005
        {Decimal4::fromUnits(617250), 15, "000000000006173"}, // 61.725
        {Decimal4::fromUnits(617249), 15, "000000000006172"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(RpsFile::FormataValorRPS(c.width, c.amount), c.expected);
    }
}

class RpsTest : public kd::testing::WorkstationTest
{
public: // the refusal cases arrange through a reference
    void SetUp() override
    {
        // The base has to run first: m_modulo, whose connection takes the rows below, comes from
        // it.
        WorkstationTest::SetUp();
        Row(QStringLiteral("C000004"))
            .set("CODIGO", "000001")
            .set("COD_EMP", 1)
            .set("CAMINHO_BANCO", "")
            .set("FILIAL", "LOJA MODELO LTDA")
            .set("CNPJ", "11.222.333/0001-81")
            .set("INSC_MUNICIPAL", "123")
            .insert(m_modulo->Conexao);
        product("000001", "CONSERTO", 5.0);
        product("000002", "INSTALACAO", 5.0);
        product("000003", "LIMPEZA", 2.5);
        // hrinicio and hrfim keep their defaults, under which an item sold at 23:55:00 is still
        // taken and one at 23:57 is not.
        options.cnpj = QStringLiteral("11.222.333/0001-81");
        options.inscMunicipal = QStringLiteral("123");
        options.dtinicio = QDate(2025, 3, 1);
        options.dtfim = QDate(2025, 3, 31);
        options.opcaoSimples = 1;
        options.servFed = QStringLiteral("0107");
        // The dots are dropped and 010701 is padded to the 20 positions of the municipal code.
        options.servMun = QStringLiteral("01.07.01");
    }

    // The rate is a percentage and part of the grouping of items: 5.0 is written as 00500 and 2.5
    // as 00250.
    void product(const char *code, const char *name, double rate)
    {
        kd::testing::product(QString::fromLatin1(code), QString::fromUtf8(name))
            .set("ALIQUOTA", rate)
            .insert(m_modulo->Conexao);
    }

    // DATA is 10 March whatever the day of the items, because the period is held against the
    // item's date: in the first build test, sale 5 drops out through its item of 1 April.
    void sale(const QString &code, int situacao = 1)
    {
        // HORA is a date-time on 30/12/1899 that carries just the clock time. It decides for items
        // that have no time of their own.
        Row(QStringLiteral("C000048"))
            .set("CODIGO", code)
            .set("SITUACAO", situacao)
            .set("DATA", QDate(2025, 3, 10).startOfDay())
            .set("HORA", QDateTime(QDate(1899, 12, 30), QTime(10, 0)))
            .insert(m_modulo->Conexao);
    }

    // An invalid time leaves the movement's HORA empty, as back-office sales write it.
    void item(const QString &sale, const char *product, double total, const QDate &day,
              const QTime &time, const char *note = "000045", const char *serial = "BE0912")
    {
        // The default note and serial put items of different sales on one note; a test that wants
        // separate details passes its own.
        Row row(QStringLiteral("C000032"));
        // The running number keeps item codes unique, even after a test has deleted its rows.
        row.set("CODIGO", QStringLiteral("%1").arg(++m_items, 10, 10, QLatin1Char('0')))
            .set("CODNOTA", sale)
            .set("CODPRODUTO", product)
            .set("ECF_SERIE", serial)
            .set("NUMERONOTA", note)
            .set("DATA", day.startOfDay())
            .set("TOTAL", total)
            .set("MOVIMENTO", 2)
            .set("QTDE", 1.0);
        if (time.isValid())
            row.set("HORA", QDateTime(QDate(1899, 12, 30), time));
        row.insert(m_modulo->Conexao);
    }

    // Reads the options at the moment of the call, so a test can change them and build again.
    QStringList build() { return RpsFile::build(m_modulo->Conexao, options); }

    RpsOptions options;
    int m_items = 0;
};

// Of five sales two survive: notes 46, 48 and 49 fall out by time, status and day. That leaves a
// header, two details and a trailer.
TEST_F(RpsTest, OneSaleOfOneItemGivesTheHeaderOneDetailAndTheTrailer)
{
    sale("0000000001");
    item("0000000001", "000001", 1234.50, QDate(2025, 3, 10), QTime(10, 0));
    // Outside the daily window by two minutes; exactly at its end is inside.
    sale("0000000002");
    item("0000000002", "000002", 100, QDate(2025, 3, 11), QTime(23, 57), "000046");
    sale("0000000003");
    item("0000000003", "000002", 10, QDate(2025, 3, 12), QTime(23, 55, 0), "000047");
    // A cancelled sale and a day outside the period count for nothing.
    sale("0000000004", 2);
    item("0000000004", "000001", 999, QDate(2025, 3, 10), QTime(11, 0), "000048");
    sale("0000000005");
    item("0000000005", "000001", 999, QDate(2025, 4, 1), QTime(11, 0), "000049");

    const QStringList lines = build();
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    const QString &h = lines.at(0);
    EXPECT_EQ(at(h, 1, 2), "10");
    EXPECT_EQ(at(h, 3, 3), "003");
    EXPECT_EQ(at(h, 6, 1), "2");
    EXPECT_EQ(at(h, 7, 14), "11222333000181");
    EXPECT_EQ(at(h, 21, 15), "000000000000123");
    EXPECT_EQ(at(h, 36, 8), "20250301");
    EXPECT_EQ(at(h, 44, 8), "20250331");
    EXPECT_EQ(h.size(), 51);

    const QString &d = lines.at(1);
    EXPECT_EQ(at(d, 1, 3), "302");
    // "BE0912" loses its letters, and 0912 is padded to five digits.
    EXPECT_EQ(at(d, 4, 5), "00912");
    EXPECT_EQ(at(d, 9, 15), "000000000000045");
    EXPECT_EQ(at(d, 24, 8), "20250310");
    EXPECT_EQ(at(d, 32, 2), "13");
    EXPECT_EQ(at(d, 34, 14), QString(14, '0'));
    EXPECT_EQ(at(d, 48, 1), "1");
    EXPECT_EQ(at(d, 49, 4), "0107");
    EXPECT_EQ(at(d, 53, 20), "00000000000000010701");
    EXPECT_EQ(at(d, 73, 5), "00500");
    EXPECT_EQ(at(d, 78, 15), "000000000123450");
    EXPECT_EQ(at(d, 93, 45), QString(45, '0'));
    // The tax comes from the total and the rate, 1234.50 × 5 / 100, and the half cent goes up.
    EXPECT_EQ(at(d, 138, 15), "000000000006173"); // 61.725, never 61.72
    EXPECT_EQ(at(d, 153, 1), "0");
    EXPECT_EQ(at(d, 154, 8), "20250310");
    EXPECT_EQ(at(d, 162, 50), QString(50, '0'));
    // The fixed fields end at position 211, so the description starts at index 211; it is not
    // padded and closes the line.
    EXPECT_EQ(d.mid(211), "CONSERTO");

    EXPECT_EQ(at(lines.at(2), 9, 15), "000000000000047");
    const QString &t = lines.at(3);
    // After the type come the number of details in 8 digits and their total in 15: 1234.50 + 10.00
    // = 1244.50.
    EXPECT_EQ(t, "90" + QStringLiteral("00000002") + "000000000124450" + QString(45, '0'));
}

TEST_F(RpsTest, ItemsGroupByNoteSerialRateAndDayWithTheirNamesByProductCode)
{
    // Two sales of one note, serial and day, one item of each rate-5 product, and a rate-2.5
    // item: one line per rate.
    sale("0000000001");
    item("0000000001", "000002", 10, QDate(2025, 3, 5), QTime(9, 0));
    item("0000000001", "000003", 40, QDate(2025, 3, 5), QTime(9, 0));
    sale("0000000002");
    item("0000000002", "000001", 20.005, QDate(2025, 3, 5), QTime(9, 30));
    // Another serial on the same note makes its own line.
    item("0000000002", "000001", 1, QDate(2025, 3, 5), QTime(9, 30), "000045", "BE0913");

    const QStringList lines = build();
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    EXPECT_EQ(at(lines.at(1), 4, 5), "00912");
    EXPECT_EQ(at(lines.at(1), 73, 5), "00250");
    EXPECT_EQ(lines.at(1).mid(211), "LIMPEZA");
    EXPECT_EQ(at(lines.at(2), 73, 5), "00500");
    EXPECT_EQ(at(lines.at(2), 78, 15), "000000000003001"); // 30.005 rounds up once
    // INSTALACAO was entered first, yet CONSERTO leads, because product code 000001 comes before
    // 000002.
    EXPECT_EQ(lines.at(2).mid(211), "CONSERTO,INSTALACAO");
    EXPECT_EQ(at(lines.at(3), 4, 5), "00913");
    // 40 + 30.005 + 1 = 71.005: the trailer rounds the exact sum once.
    EXPECT_EQ(lines.at(4).mid(2, 8 + 15), "00000003000000000007101");
}

// build() does not refuse a period without sales; it is the window that turns this result into a
// message and saves nothing.
TEST_F(RpsTest, AnEmptyPeriodGivesTheHeaderAndAZeroTrailer)
{
    const QStringList lines = build();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(0).startsWith("10003211222333000181"));
    EXPECT_EQ(lines.at(1), "90" + QString(8 + 15 + 45, '0'));
}

// A back-office sale keeps its time on the sale, not on its items: the window of hours is
// held against the sale's time.
TEST_F(RpsTest, ABackOfficeSaleIsReadByTheTimeOfTheSale)
{
    sale("0000000001"); // 10:00
    item("0000000001", "000001", 300, QDate(2025, 3, 10), QTime(), "000500", "");
    options.hrinicio = QTime(9, 0);
    options.hrfim = QTime(11, 0);
    QStringList lines = build();
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.at(1).startsWith("30200000000000000000500"));
    EXPECT_EQ(lines.at(1).mid(211), "CONSERTO");
    EXPECT_EQ(at(lines.at(1), 78, 15), "000000000030000");

    // The same rows against hours that start after 10:00: the detail goes, and header and trailer
    // remain.
    options.hrinicio = QTime(11, 0);
    options.hrfim = QTime(23, 0);
    lines = build();
    EXPECT_EQ(lines.size(), 2);
}

// The option cases run without any sale, so they also show that the options are checked when there
// is nothing to write.
TEST_F(RpsTest, AFileTheMunicipalSystemWouldMisreadIsRefusedNamingTheField)
{
    struct Case
    {
        const char *name;
        std::function<void(RpsTest &)> arrange;
        const char *message; // a part of it
    } cases[] = {
        {"no Simples option", [](RpsTest &t) { t.options.opcaoSimples = -1; },
         "Selecione a opção pelo simples"},
        {"an 11-digit CNPJ", [](RpsTest &t) { t.options.cnpj = "111.444.777-35"; },
         "deve ter 14 dígitos"},
        {"a six-digit ECF serial",
         [](RpsTest &t) {
             // BE091234 leaves 091234, six digits for a field of five.
             t.sale("0000000001");
             t.item("0000000001", "000001", 10, QDate(2025, 3, 5), QTime(9, 0), "000045",
                    "BE091234");
         },
         "\"ECF_SERIE da nota 000045\" (BE091234) não cabe nas 5 posições"},
        {"a long municipal code", [](RpsTest &t) { t.options.servMun = QString(21, '1'); },
         "\"Código do Serviço Municipal\""},
        {"a negative total",
         [](RpsTest &t) {
             t.sale("0000000001");
             t.item("0000000001", "000001", -10, QDate(2025, 3, 5), QTime(9, 0));
         },
         "\"TOTAL da nota 000045\" (-10.00) é negativo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The options are put back after each case, so one case's change cannot cause the next
        // refusal.
        RpsOptions saved = options;
        c.arrange(*this);
        try {
            build();
            // This failure is not fatal, so the clean-up below and the remaining cases still run.
            ADD_FAILURE() << "built";
        } catch (const RpsRefused &refused) {
            EXPECT_TRUE(refused.text().contains(QString::fromUtf8(c.message)))
                << refused.text().toStdString();
        }
        options = saved;
        // The cases reuse sale 0000000001, so rows left here would be built into the next case.
        sql("DELETE FROM C000032");
        sql("DELETE FROM C000048");
    }
}

// Here the company is not taken from the options: the window reads it from qrFilial, and the tests
// fill the other inputs in its widgets.
class RpsWindowTest : public RpsTest
{
protected:
    void SetUp() override
    {
        RpsTest::SetUp();
        // The dataset is opened again after the base has inserted the company row and before the
        // window is built on it.
        m_modulo->qrFilial->close();
        m_modulo->qrFilial->setSql(QStringLiteral("SELECT * FROM C000004 ORDER BY CODIGO"));
        m_modulo->qrFilial->open();
        folder = rpsArtifactFolder();
        window = std::make_unique<TfrmExportarArquivoRPS>(*m_modulo);
        // findChild() goes by object name and returns null when no widget has it, so renaming a
        // widget breaks these calls.
        window->findChild<QDateEdit *>("dtinicio")->setDate(QDate(2025, 3, 1));
        window->findChild<QDateEdit *>("dtfim")->setDate(QDate(2025, 3, 31));
        window->findChild<QLineEdit *>("edtservfed")->setText("0107");
        window->findChild<QLineEdit *>("edtservmun")->setText("01.07.01");
    }

    QString folder;
    std::unique_ptr<TfrmExportarArquivoRPS> window;
};

// The items make two details: 1234.50 + 15.25 = 1249.75 at 5 % on note 45, and 80.00 at 2.5 % on
// note 46. The comparison is byte for byte, so encoding and line ends count too.
TEST_F(RpsWindowTest, TheFileIsWrittenWholeAfterTheSaveDialogAndEqualsItsGoldenFile)
{
    EXPECT_EQ(window->findChild<QTimeEdit *>("hrinicio")->time(), QTime(0, 0, 0));
    EXPECT_EQ(window->findChild<QTimeEdit *>("hrfim")->time(), QTime(23, 55, 0));
    EXPECT_EQ(window->findChild<QComboBox *>("cbopcaosimples")->currentIndex(), -1);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_LE(window->width(), 1366);
    EXPECT_LE(window->height(), 728);
    window->findChild<QComboBox *>("cbopcaosimples")->setCurrentIndex(1);
    sale("0000000001");
    item("0000000001", "000001", 1234.50, QDate(2025, 3, 10), QTime(10, 0));
    item("0000000001", "000002", 15.25, QDate(2025, 3, 10), QTime(10, 0));
    sale("0000000002");
    item("0000000002", "000003", 80, QDate(2025, 3, 11), QTime(14, 30), "000046");
    const QString path = folder + "/rps.txt";
    // Answers are used in order: the path for the save dialog, then OK for the message that
    // reports it. They are queued first because the dialogs open inside the click.
    m_script.answerText(path);
    m_script.answer(kd::dialogs::Button::Ok);

    EXPECT_TRUE(window->btnGerarClick());

    EXPECT_EQ(m_script.calls().last().text, "Arquivo salvo em " + path);
    const QByteArray file = rpsReadFile(path);
    EXPECT_EQ(file, rpsReadFile(KARDOMIR_FIXTURES "/nfse/rps_march.txt"));
    EXPECT_TRUE(file.endsWith("\r\n"));
}

TEST_F(RpsWindowTest, APeriodWithoutSalesSaysSoAndAsksForNoFile)
{
    window->findChild<QComboBox *>("cbopcaosimples")->setCurrentIndex(0);
    m_script.answer(kd::dialogs::Button::Ok);
    EXPECT_FALSE(window->btnGerarClick());
    // A single call is the message itself, so no save dialog was opened.
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_TRUE(m_script.calls().at(0).text.startsWith(QStringLiteral("Nenhuma venda entre ")))
        << m_script.calls().at(0).text.toStdString();
    EXPECT_TRUE(m_script.calls().at(0).text.contains(QStringLiteral("nenhum arquivo foi gerado")));
}

// Three attempts on one window, each returning false: no Simples option, a CNPJ of 11 digits, and
// a rejected save dialog.
TEST_F(RpsWindowTest, ARefusalOrACancelledDialogWritesNothing)
{
    sale("0000000001");
    item("0000000001", "000001", 10, QDate(2025, 3, 10), QTime(10, 0));
    const QString path = folder + "/rps.txt";
    m_script.answer(kd::dialogs::Button::Ok); // the refusal's message
    EXPECT_FALSE(window->btnGerarClick());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().at(0).text, "Selecione a opção pelo simples");

    window->findChild<QComboBox *>("cbopcaosimples")->setCurrentIndex(0);
    sql("UPDATE C000004 SET CNPJ = '111.444.777-35'");
    // The window sees the company through the open dataset, which would otherwise still hold the
    // old CNPJ.
    m_modulo->qrFilial->refresh();
    m_script.answer(kd::dialogs::Button::Ok);
    EXPECT_FALSE(window->btnGerarClick());
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("14 dígitos")));

    sql("UPDATE C000004 SET CNPJ = '11222333000181'");
    m_modulo->qrFilial->refresh();
    // The data is valid by now, so the next dialog is the one for saving and the rejection goes to
    // it.
    m_script.reject(); // the save dialog
    EXPECT_FALSE(window->btnGerarClick());
    EXPECT_EQ(m_script.calls().last().kind, kd::dialogs::DialogCall::Kind::File);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace

namespace {

// The same statement and grouping on the MariaDB engine, over the three tables it reads.
TEST(RpsOnMariaDb, GivesTheSameLinesAsOnFirebird)
{
    QString reason;
    auto server = kd::testing::MariaDbTestServer::start(&reason);
    if (!server)
        KARDOMIR_MISSING(reason);
    kd::db::Connection c(QStringLiteral("rps-mariadb"), server->createDatabase());
    c.open();
    // The column names have to match those in the statement that build() runs; a column added
    // there is needed here as well.
    for (const char *ddl :
         {"CREATE TABLE C000048 (CODIGO VARCHAR(10), SITUACAO INTEGER, HORA DATETIME)",
          "CREATE TABLE C000025 (CODIGO VARCHAR(6), ALIQUOTA DOUBLE, PRODUTO VARCHAR(150))",
          "CREATE TABLE C000032 (CODIGO VARCHAR(10), CODNOTA VARCHAR(15), CODPRODUTO "
          "VARCHAR(6), ECF_SERIE VARCHAR(20), NUMERONOTA VARCHAR(10), DATA DATETIME, HORA "
          "DATETIME, TOTAL DOUBLE)"})
        kd::db::exec(c, QString::fromLatin1(ddl));
    // HORA stays null on both sales, so the time has to come from the items.
    kd::db::exec(c, "INSERT INTO C000048 (CODIGO, SITUACAO) VALUES ('0000000001', 1), "
                    "('0000000002', 1)");
    // Entered in reverse order of code, so that the expected order of names cannot come from
    // insertion.
    kd::db::exec(c, "INSERT INTO C000025 VALUES ('000002', 5, 'INSTALACAO'), "
                    "('000001', 5, 'CONSERTO')");
    // Item 3 was sold at 23:57, after the default end of the hours, so note 46 gives no detail.
    kd::db::exec(c, "INSERT INTO C000032 VALUES "
                    "('1', '0000000001', '000002', 'BE0912', '000045', '2025-03-10', "
                    "'1899-12-30 10:00:00', 15.25), "
                    "('2', '0000000001', '000001', 'BE0912', '000045', '2025-03-10', "
                    "'1899-12-30 10:00:00', 1234.5), "
                    "('3', '0000000002', '000001', 'BE0912', '000046', '2025-03-11', "
                    "'1899-12-30 23:57:00', 99)");
    RpsOptions o;
    o.cnpj = QStringLiteral("11222333000181");
    o.inscMunicipal = QStringLiteral("123");
    o.dtinicio = QDate(2025, 3, 1);
    o.dtfim = QDate(2025, 3, 31);
    o.opcaoSimples = 0;
    const QStringList lines = RpsFile::build(c, o);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(at(lines.at(1), 78, 15), "000000000124975");
    // 5 % of 1249.75 is 62.4875, which rounds to 6249 cents.
    EXPECT_EQ(at(lines.at(1), 138, 15), "000000000006249");
    EXPECT_EQ(lines.at(1).mid(211), "CONSERTO,INSTALACAO");
}

} // namespace
