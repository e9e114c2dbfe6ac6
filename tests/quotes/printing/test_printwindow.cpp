// The quote print window offscreen: the roll receipt goes to the workstation's sale printer
// (never a redirected file), a failing printer keeps the window open with its reason, the A4
// quote switches its signature by the item count, and "NFE - Devolução" bills the return
// invoice with the number and remarks as typed, or nothing when the number is cancelled.
#include "platform/ui/modalrunner.h"
#include "printtest.h"
#include "quotes/printing/quotereports.h"
#include "quotes/printing/tfrmnf_obs.h"
#include "quotes/printing/tfrmorcamento_impressao.h"
#include "registers/lookups/reportwindow.h"
#include "salesdocs/printing/tfrmvenda_nf.h"
#include "support/golden.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using quotes::printing::Tfrmorcamento_impressao;

class PrintWindowTest : public PrintTest
{
public:
    void SetUp() override
    {
        PrintTest::SetUp();
        // The items come to 5 x 10 + 2 x 25 = 100, which the two instalments of 50 cover: one due
        // on the quote's date and one 30 days later.
        addQuote(QStringLiteral("000100"),
                 {{QStringLiteral("000123"), 5, 10}, {QStringLiteral("000124"), 2, 25}},
                 {{QStringLiteral("DINHEIRO"), 50, 0}, {QStringLiteral("CARTEIRA"), 50, 30}});
    }
    // Shows the window without running it modally, so the test itself presses the buttons.
    // Settings that decide the initial model or copies must be written before this call. The
    // caller owns the window.
    std::unique_ptr<Tfrmorcamento_impressao> window()
    {
        auto w = std::make_unique<Tfrmorcamento_impressao>(m_print, QStringLiteral("000100"));
        w->show();
        return w;
    }
};

TEST_F(PrintWindowTest, TheRollReceiptGoesToTheSalePrinterAndNothingIsRedirected)
{
    // The redirected port is a sink: a receipt sent there would vanish and leave printed() without
    // it. The check after printing also proves that the window does not swap this port while it
    // works.
    m_modulo->porta_impressora = QStringLiteral("/dev/null");
    // Type 3 has to preselect the roll model. The two copies are set only to show that the roll
    // ignores them, since one heading is expected below.
    sql(QStringLiteral("update c000001 set ORCAMENTO_TIPONOTA = 3, ORCAMENTO_QTDE_VIAS_NOTA = 2"));
    auto w = window();
    EXPECT_EQ(w->combo_modelo()->currentIndex(), int(Tfrmorcamento_impressao::Bobina));
    EXPECT_TRUE(w->bgravarClick());
    const QByteArray bytes = printed();
    EXPECT_TRUE(bytes.contains("No. 000100  Emis: 10/01/2023"));
    EXPECT_TRUE(bytes.contains("Cliente...: 000007 MARIA SOUZA"));
    // Two instalments, one copy whatever the copies field says.
    EXPECT_EQ(bytes.count("O R C A M E N T O"), 1);
    // The due date is 10/01/2023 plus 30 days, which is 09/02/2023.
    EXPECT_TRUE(bytes.contains("002  09/02/2023          CARTEIRA          50,00"));
    EXPECT_EQ(m_modulo->porta_impressora, "/dev/null");
    // Where the backslash is no path separator, this is an ordinary file name in the working
    // folder, so the check still catches a text file written under that literal name.
    EXPECT_FALSE(QFile::exists(QStringLiteral("C:\\TEXTE.TXT")));
    EXPECT_FALSE(QFile::exists(m_folder.filePath(QStringLiteral("TEXTE.TXT"))));
    // Keeps the printed bytes for inspection by hand. A copy that can't be opened does not fail
    // the test.
    QDir().mkpath(artifactFolder(QStringLiteral("PrintWindow.Roll")));
    QFile copy(artifactFolder(QStringLiteral("PrintWindow.Roll")) + QStringLiteral("/bobina.prn"));
    if (copy.open(QIODevice::WriteOnly))
        copy.write(bytes);
}

TEST_F(PrintWindowTest, AFailingPrinterShowsWhyAndTheWindowStays)
{
    // The folders sem/pasta do not exist under the temporary folder, so opening the printer path
    // has to fail.
    sql(QStringLiteral("update c000001 set VENDA_PORTA_IMPRESSORA = ?"),
        {m_folder.filePath(QStringLiteral("sem/pasta/impressora.prn"))});
    auto w = window();
    w->combo_modelo()->setCurrentIndex(Tfrmorcamento_impressao::Bobina);
    // The answer is queued before the click because the error dialog opens and closes inside
    // bgravarClick.
    m_script.answer(dialogs::Button::Ok);
    EXPECT_FALSE(w->bgravarClick());
    // An assertion rather than an expectation: the next lines index the first call, which must
    // exist.
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().at(0).title, "Erro!");
    EXPECT_TRUE(m_script.calls().at(0).text.contains(QStringLiteral("sem/pasta")));
    EXPECT_TRUE(w->isVisible());
}

TEST_F(PrintWindowTest, TheA4QuoteSignsBelowTheTotalsUpTo28Items)
{
    for (const auto &[items, line] : {std::pair{28, "1"}, {29, "2"}}) {
        SCOPED_TRACE(items);
        // Each pass starts from an empty item list. Otherwise the second pass would add to the
        // first one's rows, and neither the numbering nor the row count would hold.
        sql(QStringLiteral("delete from c000057 where CODORCAMENTO = '000100'"));
        // Item numbers are text of three digits, so item 7 is stored as "007".
        for (int i = 1; i <= items; ++i)
            sql(QStringLiteral("insert into c000057 (CODORCAMENTO, ITEM, CODPRODUTO, PRODUTO, "
                               "UNIDADE, QTDE, UNITARIO, DESCONTO, ACRESCIMO, TOTAL) values "
                               "('000100', ?, '000123', 'PARAFUSO', 'UN', 1, 10, 0, 0, 10)"),
                {QString::number(i).rightJustified(3, u'0')});
        report::Report report;
        quotes::printing::QuoteReportSources sources;
        lookups::ReportHeader header;
        ASSERT_TRUE(quotes::printing::prepareQuoteReport(
            *m_modulo, m_print.programFolder, QStringLiteral("000100"), sources, header, report))
            << report.errorString().toStdString();
        EXPECT_EQ(header.line(8), QString::fromLatin1(line));
        EXPECT_EQ(sources.items.rowCount(), items);
    }
    // Preparing the report must leave no rows behind in this table.
    EXPECT_EQ(count(QStringLiteral("L000003")), 0);
}

TEST_F(PrintWindowTest, PapelA4PreviewsTheQuote)
{
    auto w = window();
    w->combo_modelo()->setCurrentIndex(Tfrmorcamento_impressao::PapelA4);
    EXPECT_TRUE(w->bgravarClick());
    EXPECT_EQ(m_previews, 1);
    // The pages are joined first, so the text may stand on whichever page the layout puts it.
    EXPECT_TRUE(m_pageTexts.join(u'\n').contains(QStringLiteral("Nº 000100")));
    EXPECT_TRUE(m_pageTexts.join(u'\n').contains(QStringLiteral("MARIA SOUZA")));
}

TEST_F(PrintWindowTest, NfeDevolucaoBillsTheReturnInvoiceWithTheTypedNumberAndRemarks)
{
    auto w = window();
    w->combo_modelo()->setCurrentIndex(Tfrmorcamento_impressao::NfeDevolucao);
    // Both dialogs open inside bgravarClick, one after the other, so their handlers have to be
    // registered before that call. Each handler types its values and closes its dialog; without
    // that the call would not return.
    ui::ModalRunner number;
    number.whenShown<salesdocs::Tfrmvenda_nf>([](salesdocs::Tfrmvenda_nf &d) {
        // The dialog proposes the counter's next number, 41, padded to six digits. The typed 120
        // replaces it and is stored below as 000120.
        EXPECT_EQ(d.enf()->text(), "000041");
        d.enf()->setText(QStringLiteral("120"));
        d.bok()->click();
    });
    ui::ModalRunner remarks;
    remarks.whenShown<quotes::printing::Tfrmnf_obs>([](quotes::printing::Tfrmnf_obs &d) {
        // The first remark comes already filled and is left alone, so it ends up in INF1, while
        // the two typed ones go to INF2 and INF3.
        EXPECT_EQ(d.lines().at(0), "DOCUMENTO EMITIDO POR ME OU EPP");
        d.edit(1)->setText(QStringLiteral("DEVOLUCAO PARCIAL"));
        d.edit(2)->setText(QStringLiteral("REF. NF 000099"));
        // Return in this edit is what confirms the remarks; no button is pressed.
        QTest::keyClick(d.edit(2), Qt::Key_Return);
    });
    EXPECT_TRUE(w->bgravarClick());
    // The expectations inside a handler count only if it ran, so a dialog that did not open is
    // caught here.
    EXPECT_TRUE(number.called());
    EXPECT_TRUE(remarks.called());
    EXPECT_EQ(rows(QStringLiteral("select NUMERO, MODELO_NF, INF1, INF2, INF3 from c000061")),
              QStringList{"000120|01|DOCUMENTO EMITIDO POR ME OU EPP|DEVOLUCAO PARCIAL|REF. NF "
                          "000099"});
    EXPECT_EQ(m_modulo->obs_nf2, "DEVOLUCAO PARCIAL");
    // An untouched quote reads "|", as the cancelled case shows, so text after the bar means the
    // billing marked the quote.
    EXPECT_FALSE(quoteState(QStringLiteral("000100")).endsWith(u'|'));
}

TEST_F(PrintWindowTest, NfeDevolucaoCancelledAtTheNumberWritesNothing)
{
    auto w = window();
    w->combo_modelo()->setCurrentIndex(Tfrmorcamento_impressao::NfeDevolucao);
    ui::ModalRunner number;
    number.whenShown<salesdocs::Tfrmvenda_nf>(
        [](salesdocs::Tfrmvenda_nf &d) { d.bcancelar()->click(); });
    w->bgravarClick();
    EXPECT_TRUE(number.called());
    // None of these tables may hold a row once the number is refused.
    EXPECT_EQ(written(), (QStringList{"c000044=0", "c000048=0", "c000032=0", "c000049=0",
                                      "c000061=0", "c000062=0", "c000130=0"}));
    EXPECT_EQ(quoteState(QStringLiteral("000100")), "|");
    // The counter stands where it was, so cancelling uses up no invoice number.
    EXPECT_EQ(counterNf(), "41");
}

} // namespace
} // namespace kd::testing

namespace kd::testing {
namespace {

// Covers the Carta layout with lists long enough to wrap, comparing the whole output with a golden
// file first and then checking the parts that matter one by one.
TEST_F(PrintWindowTest, TheCartaOfFortyItemsAndEightInstalmentsInThreeCopies)
{
    QList<QItem> items;
    for (int i = 0; i < 40; ++i)
        items << QItem(i % 2 ? QStringLiteral("000124") : QStringLiteral("000123"), 1, 10);
    QList<QPay> pays;
    // Eight instalments of 50 match the 40 items of 10 each, 400 in all. They fall due 30, 60 and
    // so on up to 240 days after the quote.
    for (int i = 0; i < 8; ++i)
        pays << QPay{QStringLiteral("CARTEIRA"), 50, 30 * (i + 1)};
    addQuote(QStringLiteral("000101"), items, pays);
    // The first remark has 68 characters, so the cut at 60 falls inside "cliente" and leaves "cl".
    sql(QStringLiteral("update c000056 set OBS1 = ?, OBS2 = 'Garantia de 90 dias' where "
                       "CODIGO = '000101'"),
        {QStringLiteral("Entrega em domicílio após a confirmação do pagamento pelo cliente "
                        "ok")});
    sql(QStringLiteral("update c000001 set ORCAMENTO_TIPONOTA = 1, ORCAMENTO_QTDE_VIAS_NOTA = 3"));
    // Built directly because window() is tied to quote 000100.
    Tfrmorcamento_impressao w(m_print, QStringLiteral("000101"));
    w.show();
    EXPECT_EQ(w.combo_modelo()->currentIndex(), int(Tfrmorcamento_impressao::Carta));
    EXPECT_EQ(w.evias()->value(), 3);
    EXPECT_TRUE(w.bgravarClick());
    const QByteArray bytes = printed();
    EXPECT_EQ(
        kd::testing::compareWithGolden(fixture(QStringLiteral("orcamento-carta-40-itens.prn")),
                                       bytes, artifactFolder(QStringLiteral("PrintWindow.Carta"))),
        QString());
    // One form feed for each of the three copies, so forty items add no further page breaks.
    EXPECT_EQ(bytes.count('\x0C'), 3);
    EXPECT_EQ(bytes.count("COND. DE PAGAMENTO: "), 3);
    // Six instalments on the payment line, the other two on the next.
    const QList<QByteArray> lines = bytes.split('\n');
    // Stops at the first payment line, that of the first copy; at stays -1 when there is none,
    // which the assertion below catches before the list is indexed.
    qsizetype at = -1;
    for (qsizetype i = 0; i < lines.size() && at < 0; ++i)
        if (lines.at(i).contains("COND. DE PAGAMENTO: "))
            at = i;
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines.at(at).count(" -> "), 6);
    EXPECT_EQ(lines.at(at + 1).count(" -> "), 2);
    // The last instalment falls 240 days after 10/01/2023, on 7 September.
    EXPECT_TRUE(lines.at(at + 1).contains("07/09/2023 -> 50,00 | "));
    // The remark is printed up to 60 characters.
    EXPECT_TRUE(
        bytes.contains("Observacoes: Entrega em domic\xA1lio ap\xA2s a confirma\x87\x86o do "
                       "pagamento pelo cl\r\n"));
    EXPECT_FALSE(QFile::exists(m_folder.filePath(QStringLiteral("TEXTE.TXT"))));
}

} // namespace
} // namespace kd::testing
