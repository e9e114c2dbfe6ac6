/*
 * Checks which report templates each sale layout prints, in what order, and what text reaches
 * them. The first tests call planTemplateLayout directly on a sale built in memory and read the
 * header lines and template list it produces. The TemplateDialog tests go through the real form:
 * they store receivables and the layout in the database, press the record button and catch each
 * report where the preview would open. Each caught report is exported to PDF and read back as
 * text, so the tests from there on need the pdftotext program.
 */
#include "dialogfixture.h"

#include "salesdocs/printing/templateprintouts.h"
#include "salesdocs/printing/tfrmvenda_impressaocp.h"

#include "platform/dialogs/scopeddialogscript.h"
#include "platform/report/report.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace kd::salesdocs;
using namespace kd::testing;
using kd::dialogs::Button;
using kd::dialogs::ScopedDialogScript;

namespace {

// Both the original and the current value get the same amount, so a plan gives the same figures
// whichever it reads.
SaleReceivable receivable(const QDate &due, double amount, int situacao = 1)
{
    return {{{QStringLiteral("DATA_VENCIMENTO"), due},
             {QStringLiteral("VALOR_ORIGINAL"), amount},
             {QStringLiteral("VALOR_ATUAL"), amount},
             {QStringLiteral("SITUACAO"), situacao}}};
}

// The text of a prepared report as pdftotext reads its PDF, which stays in the artifacts.
QString pdfText(kd::report::Report &report, const QString &name)
{
    const QString folder = artifactFolder();
    QDir().mkpath(folder);
    const QString pdf = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    // The failure is returned as the text itself, so the caller's check for expected words fails
    // and can print the reason.
    if (!report.exportPdf(pdf))
        return QStringLiteral("PDF not written: ") + report.errorString();
    QProcess p;
    // -layout keeps words on the same printed line together, which the phrase checks rely on, and
    // the last "-" sends the text to standard output. If the program can't run, the result is
    // empty and the callers' checks fail.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(TemplatePrintouts, InstalmentListsRunInTheOrderTheirLayoutWants)
{
    SalePrintContext v = walkInSale();
    // Given with the later due date first, so neither sort order can pass just by keeping the
    // order of the input.
    v.contasReceber = {receivable(QDate(2022, 7, 10), 120), receivable(QDate(2022, 6, 10), 100)};
    kd::lookups::ReportHeader h;

    TemplatePlan plan = planTemplateLayout(kLayoutPedidoCarne, v, h);
    EXPECT_EQ(h.line(8), QStringLiteral("10/06/2022 - R$   100,00 | 10/07/2022 - R$   120,00 | "));
    EXPECT_EQ(plan.templates, (QStringList{QStringLiteral("rel\\f000110.fr3"),
                                           QStringLiteral("rel\\f000049.fr3")}));
    // Layout 14 puts the credit card in LINHA4 and the debit card in LINHA5; layout 04 the reverse.
    v.fechamento.rcartaocred = 7;
    // Two different amounts, so a swap of the credit and debit lines shows.
    v.fechamento.rcartaodeb = 9;
    planTemplateLayout(kLayoutPedidoCarne, v, h);
    EXPECT_EQ(h.line(4), QStringLiteral("7,00"));
    EXPECT_EQ(h.line(5), QStringLiteral("9,00"));
    planTemplateLayout(kLayoutRazao, v, h);
    EXPECT_EQ(h.line(4), QStringLiteral("9,00"));
    EXPECT_EQ(h.line(5), QStringLiteral("7,00"));
    // The header was not cleared since the previous plan, which filled LINHA8 with the
    // instalments. This layout must empty the line itself.
    EXPECT_EQ(h.line(8), QString());

    h.clear();
    plan = planTemplateLayout(kLayoutPedidoBarras, v, h);
    // This layout lists the latest due date first, the reverse of the booklet order above, and
    // LINHA4 takes the first amount of that list.
    EXPECT_EQ(h.line(8), QStringLiteral("10/07/2022 - R$   120,00 | 10/06/2022 - R$   100,00 | "));
    EXPECT_EQ(h.line(3), QStringLiteral("2"));
    EXPECT_EQ(h.line(4), QStringLiteral("120,00")); // the latest
    EXPECT_EQ(h.line(1), QStringLiteral(u"SAO PAULO/SP, sábado, 5 de março de 2022"));
    // The words spell the sale's total of 50, not the 220 that the two instalments add up to.
    EXPECT_EQ(h.line(2), QStringLiteral("CINQUENTA REAIS."));
    EXPECT_EQ(plan.templates, (QStringList{QStringLiteral("rel\\f000154.fr3"),
                                           QStringLiteral("rel\\f000153.fr3")}));

    h.clear();
    planTemplateLayout(kLayoutRazaoLaser, v, h);
    // Earliest first again, but in a field of its own and with a space instead of the bar between
    // instalments.
    EXPECT_EQ(h.value(QStringLiteral("TEXTO_GRANDE")).toString(),
              QStringLiteral("10/06/2022 - R$   100,00 10/07/2022 - R$   120,00 "));
    EXPECT_EQ(h.line(4), QStringLiteral("100,00")); // the earliest

    // Cash sale: "A VISTA", and the booklet is not shown.
    v.contasReceber.clear();
    h.clear();
    plan = planTemplateLayout(kLayoutPedidoCarne, v, h);
    EXPECT_EQ(h.line(8), QStringLiteral("A VISTA"));
    EXPECT_EQ(plan.templates, QStringList{QStringLiteral("rel\\f000110.fr3")});
    planTemplateLayout(kLayoutPedidoBarras, v, h);
    // Without receivables the count and the amount are written as zeros, not left empty.
    EXPECT_EQ(h.line(3), QStringLiteral("0"));
    EXPECT_EQ(h.line(4), QStringLiteral("0,00"));
}

TEST(TemplatePrintouts, TheLaserLedgerOrderTakesASecondPageFrom25Items)
{
    SalePrintContext v = walkInSale();
    kd::lookups::ReportHeader h;
    // Pads the sale to exactly 24 items by repeating its first one, so the next append crosses the
    // limit. The sale must start with at least one item.
    while (v.itens.size() < 24)
        v.itens.append(v.itens.first());
    planTemplateLayout(kLayoutRazaoLaser, v, h);
    EXPECT_EQ(h.line(6), QStringLiteral("1"));
    v.itens.append(v.itens.first());
    planTemplateLayout(kLayoutRazaoLaser, v, h);
    EXPECT_EQ(h.line(6), QStringLiteral("2"));
}

TEST(TemplatePrintouts, AnAmountBeyondTheWordsTellsSoAndLeavesTheWordsEmpty)
{
    SalePrintContext v = walkInSale();
    v.venda.total = 1000000;
    v.contasReceber = {receivable(QDate(2022, 6, 10), 1000000)};
    kd::lookups::ReportHeader h;
    QStringList told;
    // The callback receives the message in place of a dialog. It must be called once, and planning
    // still returns with LINHA2 empty.
    planTemplateLayout(kLayoutContrato, v, h, [&told](const QString &m) { told << m; });
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(h.line(2), QString());
}

// Opens the real form on the in-memory sale and records what it would preview. Receivables are
// added before dialog() is called, since it already runs FormShow.
class TemplateDialog : public SaleDialogFixture
{
protected:
    std::unique_ptr<Tfrmvenda_impressaoCP> dialog(
        int layout, const QString &programFolder = QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/"))
    {
        // The form is not handed the layout; it takes it from this settings row, which is why the
        // row is written first.
        sql("UPDATE c000001 SET VENDA_TIPONOTA = ?", {layout});
        auto form = std::make_unique<Tfrmvenda_impressaoCP>(m_modulo, walkInSale());
        // Points to the test's own folder, so the settings of the machine running the tests have
        // no influence.
        form->setWorkstationSettingsPath(m_folder + QStringLiteral("/com.ini"));
        form->setProgramFolder(programFolder);
        // Stands in for the preview window, so nothing waits for a user. The name is added before
        // the PDF is written, so numbering starts at 1, as in "1-f000048". The lambda keeps a
        // pointer to the fixture, so the form must not outlive the test.
        form->setPreviewRunner([this](kd::report::Report &r) {
            m_shown << QFileInfo(r.fileName()).baseName();
            m_texts << pdfText(r, QStringLiteral("%1-%2").arg(m_shown.size()).arg(m_shown.last()));
        });
        form->FormShow();
        return form;
    }

    // Filled in step: m_texts[i] is the text of the report named in m_shown[i].
    QStringList m_shown;
    QStringList m_texts;
};

TEST_F(TemplateDialog, ContractThenBookletForThreeInstalments)
{
    // Due on 5 April, 5 May and 5 June 2022.
    for (int i = 1; i <= 3; ++i)
        addReceivable(i, QDate(2022, 3 + i, 5), 100);
    auto form = dialog(kLayoutContrato);
    EXPECT_TRUE(form->bgravarClick());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(form->header().line(3), QStringLiteral("3"));
    EXPECT_EQ(form->header().line(4), QStringLiteral("100,00"));
    EXPECT_EQ(form->header().line(6), QStringLiteral("2"));
    ASSERT_EQ(m_shown, (QStringList{QStringLiteral("f000048"), QStringLiteral("f000049")}));
    EXPECT_TRUE(m_texts[0].contains(QStringLiteral("CONTRATO DE COMPRA E VENDA")))
        << m_texts[0].toStdString();
    EXPECT_TRUE(m_texts[0].contains(QStringLiteral("3 parcela(s) de R$ 100,00")))
        << m_texts[0].toStdString();
    EXPECT_TRUE(m_texts[0].contains(QStringLiteral("CINQUENTA REAIS.")))
        << m_texts[0].toStdString();
    // The amount appears twice for each instalment, so three instalments give 6.
    EXPECT_EQ(m_texts[1].count(QStringLiteral("Valor: R$ 100,00")), 6) << m_texts[1].toStdString();
    EXPECT_TRUE(m_texts[1].contains(QStringLiteral("000123-3")));
}

TEST_F(TemplateDialog, ACashSaleGetsOnlyTheDeliveryGuide)
{
    // No receivable was added, which makes this a cash sale: the contract and the booklet give way
    // to the guide alone.
    auto form = dialog(kLayoutContrato);
    EXPECT_TRUE(form->bgravarClick());
    ASSERT_EQ(m_shown, QStringList{QStringLiteral("f000050")});
    EXPECT_EQ(form->header().line(6), QStringLiteral("2"));
    EXPECT_TRUE(m_texts[0].contains(QStringLiteral("GUIA DE ENTREGA")));
    EXPECT_TRUE(m_texts[0].contains(QStringLiteral("Quantidade de itens: 2")));
}

TEST_F(TemplateDialog, TheBarcodeBookletFollowsItsOrder)
{
    addReceivable(1, QDate(2022, 6, 10), 100);
    addReceivable(2, QDate(2022, 7, 10), 100);
    addReceivable(3, QDate(2022, 8, 10), 100, 2); // already paid: not in the booklet
    auto form = dialog(kLayoutPedidoBarras);
    EXPECT_TRUE(form->bgravarClick());
    ASSERT_EQ(m_shown, (QStringList{QStringLiteral("f000154"), QStringLiteral("f000153")}));
    // Counts the two open instalments; the third, with situation 2, is left out here and in the
    // booklet's headings below.
    EXPECT_EQ(form->header().line(3), QStringLiteral("2"));
    EXPECT_EQ(m_texts[1].count(QStringLiteral("CARNÊ - LOJA MODELO")), 2)
        << m_texts[1].toStdString();
}

TEST_F(TemplateDialog, AMissingTemplateIsReportedAndTheLayoutGoesOn)
{
    const QString folder = m_folder + QStringLiteral("/programa/");
    QDir().mkpath(folder + QStringLiteral("rel"));
    // Only the second template of the contract layout is put in this program folder, so f000048 is
    // sure to be missing. The plan names templates with .fr3, while the file on disk ends in .xml.
    QFile::copy(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/rel/f000049.xml"),
                folder + QStringLiteral("rel/f000049.xml"));
    addReceivable(1, QDate(2022, 6, 10), 100);
    auto form = dialog(kLayoutContrato, folder);
    // Must exist before the click, so that the error message is answered by the script.
    ScopedDialogScript script;
    script.answer(Button::Ok);
    EXPECT_TRUE(form->bgravarClick());
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_TRUE(script.calls()[0].text.contains(QStringLiteral("f000048")))
        << script.calls()[0].text.toStdString();
    // The runner is not called for the missing template, and the one after it is still shown.
    EXPECT_EQ(m_shown, QStringList{QStringLiteral("f000049")});
}

TEST_F(TemplateDialog, EveryTemplateLayoutPreparesItsTemplates)
{
    // Two instalments of 25 make up the sale's total of 50. Having receivables keeps every layout
    // below on its instalment form, with the booklet where it has one.
    addReceivable(1, QDate(2022, 6, 10), 25);
    addReceivable(2, QDate(2022, 7, 10), 25);
    struct Row
    {
        int layout;
        QStringList shown;
    };
    // The names are compared as whole lists, so the order of printing counts as much as the set.
    const Row rows[] = {
        {kLayoutRazao, {QStringLiteral("f000110")}},
        {kLayoutContrato, {QStringLiteral("f000048"), QStringLiteral("f000049")}},
        {kLayoutContratoCapa,
         {QStringLiteral("f000048"), QStringLiteral("f000049"), QStringLiteral("f000081")}},
        {kLayoutPedidoCarne, {QStringLiteral("f000110"), QStringLiteral("f000049")}},
        {kLayoutContratoCarne, {QStringLiteral("f000048_1"), QStringLiteral("f000049")}},
        {kLayoutPedidoBarras, {QStringLiteral("f000154"), QStringLiteral("f000153")}},
        {kLayoutRazaoLaser, {QStringLiteral("f000155")}},
    };
    for (const Row &row : rows) {
        // Both lists start empty for each layout, so the PDF numbers start at 1 again and a later
        // layout can reuse a name such as "1-f000048".
        m_shown.clear();
        m_texts.clear();
        auto form = dialog(row.layout); // a template that fails shows an unscripted error
        EXPECT_TRUE(form->bgravarClick()) << row.layout;
        EXPECT_EQ(m_shown, row.shown) << row.layout;
        EXPECT_EQ(form->templatesShown().size(), row.shown.size());
        // Each report must show the sale number, which proves that the sale's data reached it. An
        // empty text or a failed export doesn't contain it.
        for (const QString &text : m_texts)
            EXPECT_TRUE(text.contains(QStringLiteral("000123"))) << row.layout;
    }
}

TEST_F(TemplateDialog, LedgerPaperOnALaserPrintsTheLaserLedgerOrder)
{
    addReceivable(1, QDate(2022, 6, 10), 100);
    auto form = dialog(kLayoutPapelRazao);
    EXPECT_TRUE(form->bgravarClick());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // The same template that kLayoutRazaoLaser prints, reached here through another layout, with
    // the instalment count and first amount filled in the same header lines.
    ASSERT_EQ(m_shown, QStringList{QStringLiteral("f000155")});
    EXPECT_EQ(form->header().line(3), QStringLiteral("1"));
    EXPECT_EQ(form->header().line(4), QStringLiteral("100,00"));
}
