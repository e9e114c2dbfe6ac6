// The pre-sale printouts: the razão and carta text layouts on the sale printer (golden
// files) and the A4 report through rel/f000131 with LINHA8 in the window's own header.
#include "presaletest.h"

#include "../platform/report/reporttools.h"
#include "platform/report/report.h"
#include "platform/textprint/printsink.h"
#include "presale/tfrmprevenda_impressao.h"
#include "support/golden.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace kd;
using namespace kd::testing;
using presale::Tfrmprevenda_impressao;

namespace {

// What the device received, and how often it was opened.
class CopySink final : public textprint::PrintSink
{
public:
    // The buffer and the counter belong to the fixture and are merely pointed to. A new sink is
    // made for a print, so what has to outlast it cannot live inside it.
    CopySink(QByteArray *bytes, int *opens)
        : m_bytes(bytes)
        , m_opens(opens)
    {
    }
    QString path() const override { return QStringLiteral("LPT1"); }
    bool open(QString *) override
    {
        // Emptying the buffer at each opening means it holds the last print alone, while the
        // counter goes on across prints.
        ++*m_opens;
        m_bytes->clear(); // created or emptied
        return true;
    }
    bool write(QByteArrayView bytes, QString *) override
    {
        m_bytes->append(bytes.data(), bytes.size());
        return true;
    }
    bool close(QString *) override { return true; }

private:
    QByteArray *m_bytes;
    int *m_opens;
};

// Gives a folder of its own to each test, named after suite and test. It works just while a test
// is running, because there is no current test otherwise.
QString printoutArtifacts()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/%1.%2")
        .arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()));
}

} // namespace

class PreSalePrintoutTest : public PreSaleTest
{
protected:
    // The base set-up comes first, since the statements below update rows that it has stored.
    // Model 1 and one copy become the shop's defaults, and the product gets a long name with
    // accents to try both the column width and the code page.
    void SetUp() override
    {
        PreSaleTest::SetUp();
        m_modulo->emitente_fantasia = QStringLiteral("PAPELARIA CENTRAL LTDA");
        m_modulo->emitente_telefone = QStringLiteral("(11) 3333-4444");
        sql(QStringLiteral("update c000001 set ORCAMENTO_TIPONOTA = 1, "
                           "ORCAMENTO_QTDE_VIAS_NOTA = 1"));
        sql(QStringLiteral("update c000007 set TELEFONE1 = '1111-1111', CELULAR = '9999-9999', "
                           "TELEFONE2 = '2222-2222' where CODIGO = '000001'"));
        sql(QStringLiteral(
            "update c000025 set PRODUTO = 'LÁPIS coração põe E CANETA ESFEROGRÁFICA "
            "AZUL DE TAMPA' where CODIGO = '000030'"));
    }

    // Pre-sale 000060 with n items of 000030 (2 × 1,50), of the customer given.
    void preSaleOf(int n, const QString &customer = QStringLiteral("000001"))
    {
        // Each item comes to 2 × 1,50 = 3,00, so 16 items make 48,00 and, after the discount of
        // 0,50, a total of 47,50.
        preSale(QStringLiteral("000060"), n * 3.0)
            .set(QStringLiteral("CODCLIENTE"), customer)
            .set(QStringLiteral("DESCONTO"), 0.5)
            .set(QStringLiteral("TOTAL"), n * 3.0 - 0.5)
            .insert(db());
        // The item codes are a 6 followed by five digits, from 600001 on, which keeps them unique
        // and in the order of insertion.
        for (int i = 1; i <= n; ++i)
            addItem(QStringLiteral("6%1").arg(i, 5, 10, QLatin1Char('0')),
                    QStringLiteral("000060"), QStringLiteral("000030"), 2, 1.5);
    }

    // The window as the customer-data window opens it, the model and copies chosen.
    std::unique_ptr<Tfrmprevenda_impressao> window(int model, int copies)
    {
        // Reads the header back from the database, so preSaleOf() must have run before this.
        presale::PreSaleDesk desk(db());
        const presale::PreSaleHeader header = desk.header(QStringLiteral("000060"));
        presale::PrintCustomer record;
        record.codigo = QStringLiteral("000001");
        record.nome = QStringLiteral("JOSÉ DA SILVA");
        record.endereco = QStringLiteral("RUA DAS FLORES 10");
        record.bairro = QStringLiteral("CENTRO");
        record.cidade = QStringLiteral("SÃO PAULO");
        record.uf = QStringLiteral("SP");
        record.cep = QStringLiteral("01010-000");
        record.telefone1 = QStringLiteral("1111-1111");
        record.celular = QStringLiteral("8888-8888"); // typed, not printed
        record.cpf = QStringLiteral("111.444.777-35");
        record.rg = QStringLiteral("12.345.678");
        auto w = std::make_unique<Tfrmprevenda_impressao>(services(), header, record);
        // Set after construction, so the test's choice replaces whatever the window took from the
        // settings.
        w->combo_modelo()->setCurrentIndex(model);
        w->evias()->setValue(copies);
        // Each sink made here writes to the same two members, so the test can read the bytes after
        // the sink is gone.
        w->setSinkFactory(
            [this](const QString &) { return std::make_unique<CopySink>(&m_device, &m_opens); });
        return w;
    }

    // Compares the device's raw bytes with the stored file, so control codes and line ends count
    // too. An empty text means that there is no difference.
    void expectGoldenFile(const char *name)
    {
        const QString diff = kd::testing::compareWithGolden(
            QStringLiteral(KARDOMIR_FIXTURES "/printing/") + QString::fromLatin1(name), m_device,
            printoutArtifacts());
        EXPECT_TRUE(diff.isEmpty()) << name << ": " << diff.toStdString();
    }

    QByteArray m_device;
    int m_opens = 0;
};

TEST_F(PreSalePrintoutTest, RazaoPagesBreakAfterSixteenRows)
{
    // The continuation line is expected once for 16 items as well as for 17: a page that is full
    // is broken even if no seventeenth row follows.
    for (const auto &[items, golden] : {std::pair{16, "prevenda-razao-16-itens.prn"},
                                        std::pair{17, "prevenda-razao-17-itens.prn"}}) {
        SCOPED_TRACE(items);
        // The number is used again in each round, so the rows of the previous one have to go
        // first.
        sql(QStringLiteral("delete from c000075 where NUMERONOTA = '000060'"));
        sql(QStringLiteral("delete from c000074 where CODIGO = '000060'"));
        preSaleOf(items);
        window(1, 1)->imprimir();
        expectGoldenFile(golden);
        EXPECT_EQ(m_device.count("**** Continua na proxima pagina ****"), 1);
        // "ç" as code page 437 has it; "ã", which it lacks, plain rather than as "å".
        EXPECT_TRUE(m_device.contains(QByteArray("cora\x87"
                                                 "ao poe")));
        EXPECT_FALSE(m_device.contains('\x86'));
        // The register's mobile, not the one typed for the printout.
        EXPECT_TRUE(m_device.contains("Telefones.: 1111-1111/9999-9999/ CPF"));
    }
}

TEST_F(PreSalePrintoutTest, ThePrinterCodePageDecidesTheBytesOfTheAccents)
{
    sql(QStringLiteral(u"update c000025 set PRODUTO = 'coração Ângelo' where CODIGO = '000030'"));
    preSaleOf(1);
    struct Case
    {
        QVariant setting;
        QByteArray product; // as the item line prints it
    };
    // The ç is 0x87 in all three pages, so the ã and the  tell them apart. Page 437 has neither
    // and prints plain letters, 850 has them at C6 and B6, and 860 at 84 and 8F.
    const Case cases[] = {
        {QVariant(), QByteArray("cora\x87"
                                "ao Angelo")}, // never set: 437
        {QStringLiteral("437"), QByteArray("cora\x87"
                                           "ao Angelo")},
        {QStringLiteral("850"), QByteArray("cora\x87\xC6o \xB6ngelo")},
        {QStringLiteral("860"), QByteArray("cora\x87\x84o \x8Fngelo")},
    };
    for (const Case &c : cases) {
        const QString page = c.setting.isNull() ? QStringLiteral("unset") : c.setting.toString();
        SCOPED_TRACE(page.toStdString());
        sql(QStringLiteral("update c000001 set VENDA_PAGINA_CODIGO = ?"), {c.setting});
        // A new window for each case, made after the update, so that no page read earlier can be
        // carried over.
        window(1, 1)->imprimir();
        // The plain spelling of the city is expected exactly where the product is spelled plainly,
        // that is for 437 and for the unset page.
        EXPECT_TRUE(m_device.contains(c.product));
        // "SÃO PAULO" of the customer block on the same page.
        EXPECT_EQ(m_device.contains("SAO PAULO"), c.product.contains("Angelo"));
        const QString folder = printoutArtifacts();
        QDir().mkpath(folder);
        // Keeps one file per code page, so the bytes can be looked at or sent to a printer by
        // hand.
        QFile out(folder + QStringLiteral("/prevenda-razao-%1.prn").arg(page));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(m_device);
    }
}

TEST_F(PreSalePrintoutTest, CartaOfTheWalkInCustomerEndsWithAFormFeed)
{
    preSaleOf(40, presale::kWalkIn);
    window(2, 1)->imprimir();
    expectGoldenFile("prevenda-carta-40-itens.prn");
    EXPECT_TRUE(m_device.contains("S/CLIE CLIENTE ESPECIAL"));
    // The form feed is followed by a line end, so the check covers both and not the feed alone.
    EXPECT_TRUE(m_device.endsWith("\x0C\r\n"));
}

TEST_F(PreSalePrintoutTest, CopiesShareOneOpenDevice)
{
    preSaleOf(2);
    // Zero copies still open the device once but send nothing to it.
    window(1, 0)->imprimir();
    EXPECT_EQ(m_opens, 1);
    EXPECT_TRUE(m_device.isEmpty());
    window(1, 3)->imprimir();
    // Three copies add a single opening to the earlier one. Since an opening empties the buffer,
    // three signature lines in it prove that the copies went out through the same opening.
    EXPECT_EQ(m_opens, 2);
    EXPECT_EQ(m_device.count("----------- Assinatura ----------"), 3);
    expectGoldenFile("prevenda-razao-3-vias.prn");
}

TEST_F(PreSalePrintoutTest, TheModelOutsideTheListPrintsNothing)
{
    sql(QStringLiteral("update c000001 set ORCAMENTO_TIPONOTA = 7, ORCAMENTO_QTDE_VIAS_NOTA = 2"));
    preSaleOf(1);
    presale::PreSaleDesk desk(db());
    // Built directly and not through window(), which would set a model and a number of copies and
    // so hide what comes from the settings.
    Tfrmprevenda_impressao w(services(), desk.header(QStringLiteral("000060")), std::nullopt);
    // 7 is not an entry of the model list, so nothing is selected, whereas the number of copies is
    // still taken over.
    EXPECT_EQ(w.combo_modelo()->currentIndex(), -1);
    EXPECT_EQ(w.evias()->value(), 2);
    w.imprimir();
    EXPECT_EQ(m_opens, 0);
}

TEST_F(PreSalePrintoutTest, A4SignsUnderTheTotalsUpToTwentyEightItems)
{
    for (const auto &[items, linha8] : {std::pair{28, "1"}, std::pair{29, "2"}}) {
        SCOPED_TRACE(items);
        sql(QStringLiteral("delete from c000075 where NUMERONOTA = '000060'"));
        sql(QStringLiteral("delete from c000074 where CODIGO = '000060'"));
        preSaleOf(items);
        auto w = window(0, 1);
        w->setProgramFolder(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime"));
        QStringList pages;
        // The runner exports the report in place of showing it. An ASSERT in here leaves just the
        // lambda, and the pages then stay empty, which the check after the print notices.
        w->setPreviewRunner([&](report::Report &r) {
            const QString folder = printoutArtifacts();
            QDir().mkpath(folder);
            const QString pdf = folder + QStringLiteral("/prevenda-a4-%1.pdf").arg(items);
            ASSERT_TRUE(r.exportPdf(pdf));
            pages = kd::report::testing::pdfPages(pdf);
        });
        w->imprimir();
        EXPECT_EQ(w->reportHeader().line(8), QString::fromLatin1(linha8));
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_TRUE(pages.first().contains(QStringLiteral("000060")));
        EXPECT_TRUE(pages.last().contains(QStringLiteral("ASSINATURA DO CLIENTE")));
    }
}

TEST_F(PreSalePrintoutTest, EnterInTheModelAndCopiesGoesToImprimirWhichPrints)
{
    preSaleOf(1);
    auto w = window(1, 1);
    w->show();
    // Qt reports a focus widget just for the active window, so without this the focus checks below
    // would have nothing to compare.
    QApplication::setActiveWindow(w.get());
    auto *bgravar = w->findChild<QPushButton *>(QStringLiteral("bgravar"));
    ASSERT_NE(bgravar, nullptr);
    // The casts give both entries one type, which the braced list needs to be looped over.
    for (QWidget *field :
         {static_cast<QWidget *>(w->combo_modelo()), static_cast<QWidget *>(w->evias())}) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), bgravar) << field->objectName().toStdString();
    }
    // Up to here Enter has moved the focus and nothing else.
    EXPECT_EQ(m_opens, 0);
    // Key_Enter is the key of the numeric pad, while the fields above were left with Key_Return,
    // so both keys are covered.
    QTest::keyClick(bgravar, Qt::Key_Enter);
    EXPECT_EQ(m_opens, 1);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_TRUE(m_device.contains("ORCAMENTO: "));
}
