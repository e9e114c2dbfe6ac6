// A stored legacy invoice through its print window: the continuous form against its golden
// files, two prints at once, an unwritable printer, the template layout, "Personalizado"
// and "Alterar".
#include "printtest.h"

#include "invoicing/printing/continuousform.h"
#include "invoicing/printing/invoiceprint.h"
#include "invoicing/printing/tfrmnotafiscal_impressao.h"
#include "support/golden.h"

#include <QComboBox>
#include <QDir>

using kd::dialogs::Button;
using kd::invoicing::printing::InvoicePrint;
using kd::invoicing::printing::prepareInvoicePrint;
using kd::invoicing::printing::Tfrmnotafiscal_impressao;

namespace kd::testing {
namespace {

// Two stored invoices for the window: 000501 is an exit with three items and two CFOPs, 000502 an
// entry with one item. The golden files depend on these rows, so changing a value here changes the
// expected printouts.
class InvoicePrintTest : public PrintTest
{
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        m_artifacts = testArtifactFolder();
        // The number is stored short, as 123, and is expected on paper as 000123. The first item's
        // complement has two lines and so takes two more rows; the third item has quantity zero
        // but brings in a second CFOP.
        invoice(QStringLiteral("000501"), QStringLiteral("123"), QStringLiteral("S"),
                {{"000040", "5102", 2, 35.9, "COR AZUL\nTAMANHO M"},
                 {"000041", "5102", 1, 129.9},
                 {"000042", "5405", 0, 0}});
        invoice(QStringLiteral("000502"), QStringLiteral("000124"), QStringLiteral("E"),
                {{"000042", "1102", 12, 4.5}});
    }

    // The window over the invoice, shown as the program shows it (NF_TIPO read).
    std::unique_ptr<Tfrmnotafiscal_impressao> window(const QString &codigo)
    {
        // FormShow picks the layout from NF_TIPO, so a test that wants another layout sets the
        // combo box after this call.
        auto w = std::make_unique<Tfrmnotafiscal_impressao>(
            printServices(), prepareInvoicePrint(*m_modulo, codigo));
        w->FormShow();
        return w;
    }

    void expectGolden(const QString &printed, const QString &golden)
    {
        // An empty difference means the bytes are equal; otherwise its text explains the failure.
        // The artifacts folder is where the comparison leaves its copy.
        const QString diff = kd::testing::compareWithGolden(
            QStringLiteral(KARDOMIR_FIXTURES "/invoicing/printing/") + golden, fileBytes(printed),
            m_artifacts);
        EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    }

    QString m_artifacts;
};

TEST_F(InvoicePrintTest, TheContinuousFormPutsEveryFieldInItsBox)
{
    const QString device = devicePath(QStringLiteral("lpt.prn"));
    setPrinterPath(device);
    auto w = window(QStringLiteral("000501"));
    EXPECT_EQ(w->combo_modelo()->currentIndex(), 1);
    ASSERT_TRUE(w->bgravarClick());
    expectGolden(device, QStringLiteral("nota-000123-saida.prn"));

    const QList<QByteArray> lines = fileBytes(device).split('\n');
    // This stops the test when the file is missing or short, before the fixed indexes below go out
    // of range.
    ASSERT_GT(lines.size(), 100);
    // The literal is split because a hex escape takes in all the hex digits that follow: written
    // together, the 3 would become part of the escape instead of the character after ESC.
    EXPECT_EQ(lines[0], QByteArray("\x1B"
                                   "3\r"));
    EXPECT_EQ(lines[3].left(125), QByteArray(125, ' '));
    EXPECT_EQ(lines[3].mid(129, 6), "000123");
    // The exit box is at column index 83; the entry box is 15 columns further right, at 98.
    EXPECT_EQ(lines[4].indexOf('X'), 83);
    // The name in its 90 columns, printed without its accents.
    EXPECT_TRUE(lines[26].startsWith("JOSE DA CONCEICAO NNN"));
    // The stored name has 80 characters, so index 79 holds its last N. Ten blanks fill the field
    // up to 90 and one more separates it from the next field.
    EXPECT_EQ(lines[26].mid(79, 12), "N" + QByteArray(11, ' '));
    EXPECT_TRUE(lines[32].startsWith("RUA DA ESTACAO, 10"));
    // 18 rows on lines 49 to 84, each with its blank line; the totals on 85.
    EXPECT_TRUE(lines[48].startsWith("000040    CAMISETA ALGODAO"));
    // The complement starts on the row after its product, two lines further down because of the
    // blank line between rows, and is indented past the ten columns of the code.
    EXPECT_TRUE(lines[50].startsWith("          COR AZUL"));
    // 18 rows of two lines take 36 lines, indexes 48 to 83, so the last of them is blank and the
    // totals stand at index 84.
    EXPECT_EQ(lines[83], "\r");
    // 2 x 35,90 plus 129,90; the third item adds nothing.
    EXPECT_TRUE(lines[84].trimmed().startsWith("201,70")) << lines[84].toStdString();
    // The number again near the end, then ESC 2 and 14 blank lines.
    const int n = int(lines.size()) - 1; // after the last LF
    EXPECT_EQ(lines[n - 16].mid(129, 6), "000123");
    EXPECT_EQ(lines[n - 15], QByteArray("\x1B"
                                        "2\r"));
    for (int i = n - 14; i < n; ++i)
        EXPECT_EQ(lines[i], "\r");
}

// Builds the form from values in memory, with neither database nor window, so each field shows
// exactly what its width does to the text.
TEST(ContinuousForm, ALongNameIsCutToItsColumnAndAnEmptyFormStillHasEveryLine)
{
    invoicing::printing::ContinuousForm form;
    // Five characters plus 95 Z make 100, ten more than the column holds, so 85 Z are left after
    // the cut.
    form.customer.insert(QStringLiteral("NOME"), QStringLiteral("Ação ") + QString(95, u'Z'));
    form.customer.insert(QStringLiteral("CPF"), QStringLiteral("1"));
    form.header.insert(QStringLiteral("NUMERO"), QStringLiteral("12345678"));
    const QList<QByteArray> lines
        = invoicing::printing::continuousFormDocument(form, report::RowSet()).lines();
    // The document number is padded from 1 to 32 characters and the missing last field still takes
    // its ten blanks. lines() keeps the CR and LF that a split at LF would remove in part.
    EXPECT_EQ(lines[26], "Acao " + QByteArray(85, 'Z') + " 1" + QByteArray(31, ' ') + " "
                             + QByteArray(10, ' ') + "\r\n");
    // A number longer than 6 keeps its first 6 characters.
    EXPECT_EQ(lines[3].mid(129, 6), "123456");
    // No item rows: the totals follow the bills' blank lines directly.
    EXPECT_EQ(lines.size(), 48 + 1 + 4 + 1 + 9 + 1 + 4 + 1 + 4 + 1 + 8 + 9 + 17 + 1 + 1 + 14);
}

TEST(ContinuousForm, ThePreSaleOptionsBlankTheIcmsAmountsAndEndTheTotalsWithABlank)
{
    // The fields not inserted here print as blanks, not as zeros, so the three amounts stand alone
    // on their lines.
    invoicing::printing::ContinuousForm form;
    form.header.insert(QStringLiteral("BASE_CALCULO"), 100.0);
    form.header.insert(QStringLiteral("VALOR_PRODUTOS"), 100.0);
    form.header.insert(QStringLiteral("TOTAL_NOTA"), 100.0);
    const report::RowSet none;
    const QByteArray plain = invoicing::printing::continuousFormDocument(form, none).lines()[48];
    // Five amounts of 24 columns with two blanks between them make 128 columns. The first and the
    // last are filled: 18 blanks and six characters, then 98 blanks and six characters.
    EXPECT_EQ(plain, QByteArray(18, ' ') + "100,00" + QByteArray(4 * 26 - 6, ' ') + "100,00\r\n");
    const QList<QByteArray> simples
        = invoicing::printing::continuousFormDocument(form, none, {false, true}).lines();
    // The amount still ends at column 128, after 122 blanks, because the emptied amounts keep
    // their width. The extra blank comes after it, before the CR.
    EXPECT_EQ(simples[48], QByteArray(4 * 25 + 4 + 24 - 6, ' ') + "100,00 \r\n");
    // Index 53 is the second line of totals, after the first one at 48 and four blank lines.
    EXPECT_TRUE(simples[53].endsWith("100,00 \r\n"));
}

TEST_F(InvoicePrintTest, AnEntryInvoiceMarksTheEntryBox)
{
    const QString device = devicePath(QStringLiteral("lpt.prn"));
    setPrinterPath(device);
    auto w = window(QStringLiteral("000502"));
    // This button handler prints as bgravarClick does in the test above, so both ways into the
    // print are held to golden files.
    ASSERT_TRUE(w->tprazaoClick());
    expectGolden(device, QStringLiteral("nota-000124-entrada.prn"));
    EXPECT_EQ(fileBytes(device).split('\n')[4].indexOf('X'), 98);
}

TEST_F(InvoicePrintTest, TwoPrintsAtOnceKeepTheirOwnLines)
{
    // Both laid out before either prints, as two workstations would: nothing is shared.
    auto first = window(QStringLiteral("000501"));
    auto second = window(QStringLiteral("000502"));
    // Each CFOP is named once, in the order of the items: 5102 occurs twice in the invoice and
    // once here.
    EXPECT_EQ(first->print().reportHeader.line(8), "5102/5405");
    EXPECT_EQ(second->print().reportHeader.line(8), "1102");
    const QString a = devicePath(QStringLiteral("a.prn"));
    const QString b = devicePath(QStringLiteral("b.prn"));
    // c000001 has room for one path, so it is changed before each print and FormShow runs again on
    // the window about to print. The second window goes first, which would expose lines kept in a
    // common place by the order of opening.
    setPrinterPath(b);
    second->FormShow();
    ASSERT_TRUE(second->tprazaoClick());
    setPrinterPath(a);
    first->FormShow();
    ASSERT_TRUE(first->tprazaoClick());
    expectGolden(a, QStringLiteral("nota-000123-saida.prn"));
    expectGolden(b, QStringLiteral("nota-000124-entrada.prn"));
    // No rows may remain in this table after the two prints.
    EXPECT_EQ(value(QStringLiteral("select count(*) from CL00004")).toInt(), 0);
}

TEST_F(InvoicePrintTest, ADevicePathOfTwoHundredCharactersIsKeptWhole)
{
    // A CUPS queue or a file deep in a shared folder: the setting keeps the path as typed.
    QString folder = devicePath(QStringLiteral("impressoras"));
    // Each turn adds 13 characters, so a folder that starts below 190 ends between 190 and 202;
    // the file name adds 14 and takes the path past 200.
    while (folder.size() < 190)
        folder += QStringLiteral("/fila-da-loja");
    // The whole chain of folders has to exist before the print, which is expected to create just
    // the file.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString device = folder + QStringLiteral("/Matricial.prn");
    ASSERT_GT(device.size(), 200);
    setPrinterPath(device);
    EXPECT_EQ(value(QStringLiteral("select NF_IMPRESSORA from C000001")).toString(), device);
    auto w = window(QStringLiteral("000502"));
    ASSERT_TRUE(w->tprazaoClick());
    expectGolden(device, QStringLiteral("nota-000124-entrada.prn"));
}

TEST_F(InvoicePrintTest, AnUnwritablePrinterIsReportedAndChangesNothing)
{
    // No file can be created under /proc, even by a privileged user, so opening the printer fails
    // wherever the test runs on Linux.
    setPrinterPath(QStringLiteral("/proc/nao-existe/lpt1"));
    const QVariant before = value(QStringLiteral("select TOTAL_NOTA from C000061 where CODIGO "
                                                 "= '000501'"));
    auto w = window(QStringLiteral("000501"));
    // The answer is queued before the click because the message box is opened, and answered,
    // inside the call.
    m_script.answer(Button::Ok);
    EXPECT_FALSE(w->bgravarClick());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("/proc/nao-existe/lpt1")))
        << m_script.calls().last().text.toStdString();
    // The system's "No such file or directory" reaches the clerk in Portuguese.
    EXPECT_TRUE(
        m_script.calls().last().text.contains(QStringLiteral("Arquivo ou pasta não encontrado")))
        << m_script.calls().last().text.toStdString();
    EXPECT_EQ(value(QStringLiteral("select TOTAL_NOTA from C000061 where CODIGO = '000501'")),
              before);
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000062 where CODNOTA = '000501'")), 3);
}

TEST_F(InvoicePrintTest, TheTemplateLayoutMarksTheExitBoxAndPrintsTheItems)
{
    auto w = window(QStringLiteral("000501"));
    w->combo_modelo()->setCurrentIndex(0);
    QString text;
    // An ASSERT in here leaves just the lambda, not the test. text then stays empty and the checks
    // after the click fail with it.
    onPreview = [&](report::Report &r) {
        ASSERT_TRUE(r.prepare()) << r.errorString().toStdString();
        const QString pdf = m_artifacts + QStringLiteral("/f000061.pdf");
        ASSERT_TRUE(r.exportPdf(pdf)) << r.errorString().toStdString();
        text = pdfText(pdf);
    };
    ASSERT_TRUE(w->bgravarClick());
    // Of these two header lines the first is the exit box and the second the entry box; one of
    // them is marked and the other stays empty.
    EXPECT_EQ(w->print().reportHeader.line(9), "X");
    EXPECT_EQ(w->print().reportHeader.line(10), QString());
    EXPECT_DOUBLE_EQ(w->print().reportHeader.value(QStringLiteral("VALOR1")).toDouble(), 3);
    EXPECT_TRUE(text.contains(QStringLiteral("CAMISETA ALGODÃO"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("COR AZUL")));
    EXPECT_TRUE(text.contains(QStringLiteral("VENDA DE MERCADORIA")));
    // The figures match the freight of 12,50 split in two equal parts over the CFOPs: 201,70 +
    // 6,25 = 207,95 and 0 + 6,25 = 6,25. simplified() evens out line breaks and runs of blanks in
    // the extracted text.
    EXPECT_TRUE(text.simplified().contains(
        QStringLiteral("CFOP 5102 = R$ 207,95 / CFOP 5405 = R$ 6,25 /")));
}

TEST_F(InvoicePrintTest, PersonalizadoNumbersItsOwnRowsAndLeavesTheItemsAlone)
{
    sql(QStringLiteral("update C000061 set DESCONTO = 5 where CODIGO = '000501'"));
    // The third item now points to a product the fixture does not insert. It drops out of the rows
    // below while the discount adds one, so 3 - 1 + 1 leaves three rows.
    sql(QStringLiteral("update C000062 set CODPRODUTO = '777777' where CODIGO = '501003'"));
    auto w = window(QStringLiteral("000501"));
    const int lines = w->print().lines.rowCount();
    w->combo_modelo()->setCurrentIndex(2);
    ASSERT_TRUE(w->bgravarClick());
    // The rows belong to the window, so w has to stay alive while this reference is used.
    const report::RowSet &rows = w->personalizado();
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.at(0, QStringLiteral("TEXTO10")).toString(), "000001");
    EXPECT_EQ(rows.at(1, QStringLiteral("CODPRODUTO")).toString(), "000041");
    EXPECT_EQ(rows.at(2, QStringLiteral("PRODUTO")).toString(), "D E S C O N T O ");
    EXPECT_EQ(rows.at(2, QStringLiteral("TOTAL")).toString(), "5,00");
    // The numbering runs on over the discount row, which is the third although it is no item of
    // the invoice.
    EXPECT_EQ(rows.at(2, QStringLiteral("TEXTO10")).toString(), "000003");
    // The prepared lines keep their count from before the print, and the stored item keeps its
    // classification.
    EXPECT_EQ(w->print().lines.rowCount(), lines);
    EXPECT_EQ(value(QStringLiteral("select CLASSIFICACAO_FISCAL from C000062 where CODIGO = "
                                   "'501001'")),
              "61091000");
}

TEST_F(InvoicePrintTest, AlterarNeedsASupervisor)
{
    auto w = window(QStringLiteral("000501"));
    w->combo_modelo()->setCurrentIndex(0);
    authorised = false;
    m_script.answer(Button::Ok);
    EXPECT_FALSE(w->BitBtn1Click());
    EXPECT_EQ(m_script.calls().last().title, "Erro!");
    EXPECT_EQ(m_script.calls().last().text, "Acesso não permitido!");
    EXPECT_EQ(editorsShown, 0);
    // The callback reads this flag on each call, so the same window can be refused first and
    // admitted afterwards.
    authorised = true;
    EXPECT_TRUE(w->BitBtn1Click());
    EXPECT_EQ(editorsShown, 1);
    // Two entries show that the second click asks again instead of relying on the first answer.
    EXPECT_EQ(asked, (QStringList{"Editar Relatórios/4", "Editar Relatórios/4"}));
}

} // namespace
} // namespace kd::testing
