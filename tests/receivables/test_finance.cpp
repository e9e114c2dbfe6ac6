/*
 * Exercises the entries kept for financing companies: typing, changing, receiving and reversing
 * them, plus a report of them. The fixture registers two companies and one customer before a test
 * body runs. A modal window is driven by a callback given to the runner before the call that opens
 * it, and a message box by an answer given to m_script beforehand. Confirmed forms leave their
 * data as text in the lanc_ fields of m_modulo, which several tests read back, while stored
 * results are checked through the window's rows or directly in C000123.
 */
#include "receivables/financeentries.h"
#include "receivables/financeentryform.h"
#include "receivables/tfrmfinanceira.h"
#include "receivables/tfrmfinanceira_pgto.h"
#include "receivables/tfrmlista_financeira.h"

#include "platform/report/report.h"
#include "platform/ui/datebox.h"
#include "platform/ui/modalrunner.h"
#include "receivablesworkstation.h"
#include "registers/lookups/reportwindow.h"
#include "support/typeddates.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>

#include <algorithm>

using kd::dialogs::Button;
using kd::receivables::FinanceEntries;
using kd::receivables::FinanceEntry;
using kd::receivables::FinanceEntryForm;
using kd::receivables::TfrmFinanceira;
using kd::receivables::TfrmFinanceira_Pgto;

namespace {

class FinanceTest : public kd::testing::ReceivablesWorkstation
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the inserts below use its database helpers.
        ReceivablesWorkstation::SetUp();
        // The two companies carry opposite rules. 000201 reimburses on day 5 of the month and
        // 000202 thirty days after today, so with today set to 20/03/2026 the tests expect
        // 05/03/2026 and 19/04/2026.
        addCompany(QStringLiteral("000201"), QStringLiteral("FINANCIADORA ALFA"), 1, 5);
        addCompany(QStringLiteral("000202"), QStringLiteral("CREDITO BETA"), 0, 30);
        sql(QStringLiteral("INSERT INTO C000007 (CODIGO, NOME, SITUACAO) VALUES "
                           "('000007', 'ANA SOUZA', 1)"));
    }

    // FINANCEIRA is fixed at 1 and ADMIN_CARTAO at 0. The four bound values must stay in the order
    // of the placeholders: number, name, rule, term.
    void addCompany(const QString &numero, const QString &banco, int ressarcimento, int prazo)
    {
        sql(QStringLiteral("INSERT INTO C000013 (NUMERO, BANCO, FINANCEIRA, RESSARCIMENTO, "
                           "PRAZO, ADMIN_CARTAO) VALUES (?, ?, 1, ?, ?, 0)"),
            {numero, banco, ressarcimento, prazo});
    }

    // Inserts through FinanceEntries without a window, so nothing reaches logged and a test can
    // compare that list with its own actions alone. The returned code addresses the row later. The
    // fixed reimbursement date is the 30/03/2026 that later expectations and the report period
    // rely on.
    QString addEntry(const QString &codbanco, double valor, const QString &codvenda)
    {
        FinanceEntry e;
        e.codbanco = codbanco;
        e.data = QDate(2026, 3, 2);
        e.codcliente = QStringLiteral("000007");
        e.valor = valor;
        e.dataPgto = QDate(2026, 3, 30);
        e.codvenda = codvenda;
        return FinanceEntries(*m_modulo).insert(e);
    }

    // Condenses the stored row to SITUACAO|VALOR|VALOR_PAGO|DATA_PGTO, for instance
    // "1|1000.00|0.00|30/03/2026". A code without a row gives an empty string, so a lost row fails
    // the comparison instead of reading invalid values.
    QString row(const QString &codigo)
    {
        QSqlQuery q = kd::db::exec(
            m_modulo->Conexao,
            QStringLiteral(
                "SELECT SITUACAO, %1, %2, CAST(DATA_PGTO AS DATE) FROM C000123 WHERE CODIGO = ?")
                .arg(asDouble(QStringLiteral("VALOR")), asDouble(QStringLiteral("VALOR_PAGO"))),
            {codigo});
        if (!q.next())
            return {};
        return q.value(0).toString() + QLatin1Char('|')
               + QString::number(q.value(1).toDouble(), 'f', 2) + QLatin1Char('|')
               + QString::number(q.value(2).toDouble(), 'f', 2) + QLatin1Char('|')
               + q.value(3).toDate().toString(QStringLiteral("dd/MM/yyyy"));
    }

    // Authorisation is granted whatever is asked, so no window under test stops there. The log
    // callback captures this fixture, therefore a window built with these services must not
    // outlive the test.
    kd::receivables::FinanceServices services()
    {
        kd::receivables::FinanceServices s;
        s.autentica = [](const QString &, int) { return true; };
        s.logUC = [this](const QString &text, int kind) {
            logged << QString::number(kind) + QLatin1Char(':') + text;
        };
        return s;
    }

    // Holds "kind:text" in the order of the calls. Tests compare the complete list, so an extra
    // log line fails as surely as a missing one.
    QStringList logged;
};

} // namespace

// Rule 1 reads the term as a day of today's month, rule 0 as a number of days to add. For
// 20/03/2026 plus 30, eleven days reach 31/03 and the other nineteen give 19/04/2026. A missing
// rule or a missing term leaves the date as it was.
TEST(ReimbursementDate, FollowsTheCompanysRule)
{
    struct Row
    {
        // QVariant instead of int lets a row pass a null, as an empty database column would.
        QVariant ressarcimento;
        QVariant prazo;
        QDate today;
        QDate proposed;
    } rows[] = {
        {1, 5, {2026, 3, 20}, {2026, 3, 5}},           // that day of the month, even when past
        {0, 30, {2026, 3, 20}, {2026, 4, 19}},         // today plus the days
        {1, 31, {2026, 4, 10}, {2026, 4, 30}},         // a day the month lacks: its last day
        {QVariant(), 5, {2026, 3, 20}, {2026, 3, 20}}, // no rule: the date stays
        {2, QVariant(), {2026, 3, 20}, {2026, 3, 20}},
    };
    for (const Row &r : rows) {
        // The same date is passed as today and as the date already in place, so "the date stays"
        // shows up as today in the last two rows.
        SCOPED_TRACE(r.today.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(kd::receivables::reimbursementDate(r.ressarcimento, r.prazo, r.today, r.today),
                  r.proposed);
    }
}

TEST_F(FinanceTest, AManualEntryTravelsThroughTheEntryBlockAndIsListed)
{
    TfrmFinanceira window(*m_modulo, services());
    kd::ui::ModalRunner runner;
    // The callback has to be registered before incluir(), because the form is modal and is filled
    // while that call is still running.
    runner.whenShown<kd::receivables::Tfrmfinanceira_ficha>([](FinanceEntryForm &f) {
        // Today must be fixed before enterFinanceira(), which works out the proposed reimbursement
        // date from it. Otherwise the expected 05/03/2026 would depend on the day the test runs.
        f.setToday(QDate(2026, 3, 20));
        // The short "201" has to find company 000201, so leaving the box completes the code with
        // zeros before the lookup. The customer's "7" works the same way for 000007.
        f.findChild<QLineEdit *>(QStringLiteral("efinanceira"))->setText(QStringLiteral("201"));
        f.enterFinanceira();
        EXPECT_EQ(f.findChild<QLineEdit *>(QStringLiteral("enome_financeira"))->text(),
                  QStringLiteral("FINANCIADORA ALFA"));
        EXPECT_EQ(f.findChild<kd::ui::DateBox *>(QStringLiteral("edata_pgto"))->date(),
                  QDate(2026, 3, 5));
        f.findChild<QLineEdit *>(QStringLiteral("ecliente"))->setText(QStringLiteral("7"));
        f.enterCliente();
        f.findChild<QDoubleSpinBox *>(QStringLiteral("evalor"))->setValue(1234.5);
        f.findChild<QLineEdit *>(QStringLiteral("ecodvenda"))->setText(QStringLiteral("000900"));
        EXPECT_TRUE(f.confirmar());
    });
    window.incluir();
    ASSERT_TRUE(runner.called());
    // The amount crosses the block as text with a decimal comma and two places, so 1234.5 becomes
    // "1234,50". The listed entry below shows that it is read back as the same number.
    EXPECT_EQ(m_modulo->lanc_valor, QStringLiteral("1234,50"));
    EXPECT_EQ(m_modulo->lanc_codcliente, QStringLiteral("000007"));
    ASSERT_EQ(window.rows().size(), 1);
    const FinanceEntry &e = window.rows().first();
    EXPECT_DOUBLE_EQ(e.valor, 1234.50);
    EXPECT_EQ(e.banco, QStringLiteral("FINANCIADORA ALFA"));
    EXPECT_EQ(e.nome, QStringLiteral("ANA SOUZA"));
    EXPECT_EQ(e.dataPgto, QDate(2026, 3, 5));
    // The entry date was not typed: it comes from the day given to setToday().
    EXPECT_EQ(e.data, QDate(2026, 3, 20));
    EXPECT_EQ(logged, QStringList{QStringLiteral("1:Incluiu Mov.Financeira - CodVenda: 000900")});
}

// The manual entry's "Data:" and "Data Ressarcimento:" are typed: a date without separators
// is listed as typed; an impossible, a five-digit or an empty one is refused by its caption
// and the form stays open with nothing listed.
TEST_F(FinanceTest, AManualEntryIsDatedAsTypedOrRefused)
{
    // Ties a date box to the caption its refusal must quote and to the FinanceEntry member it ends
    // up in. The pointer to member lets one loop check both boxes.
    struct Box
    {
        const char *name;
        const char *caption;
        QDate FinanceEntry::*date;
    };
    const Box boxes[] = {
        {"edata", "\"Data:\"", &FinanceEntry::data},
        {"edata_pgto", "\"Data Ressarcimento:\"", &FinanceEntry::dataPgto},
    };
    // Gives each case its own sale number, starting at "000911". Accepted entries stay in the
    // table while the loops run, so the number is what tells this case's entry from the earlier
    // ones.
    int sale = 910;
    for (const Box &b : boxes) {
        for (const kd::testing::TypedDate &c : kd::testing::typedDatesAfterBlank()) {
            SCOPED_TRACE(std::string(b.name) + " " + c.typed);
            const QString code = QString::number(++sale).rightJustified(6, u'0');
            TfrmFinanceira window(*m_modulo, services());
            // Counted afresh per case, since entries accepted by earlier cases are already listed
            // when the window opens.
            const qsizetype before = window.rows().size();
            kd::ui::ModalRunner runner;
            bool confirmed = false;
            runner.whenShown<kd::receivables::Tfrmfinanceira_ficha>([&](FinanceEntryForm &f) {
                f.findChild<QLineEdit *>(QStringLiteral("efinanceira"))
                    ->setText(QStringLiteral("201"));
                f.enterFinanceira();
                f.findChild<QLineEdit *>(QStringLiteral("ecliente"))->setText(QStringLiteral("7"));
                f.enterCliente();
                f.findChild<QDoubleSpinBox *>(QStringLiteral("evalor"))->setValue(250);
                f.findChild<QLineEdit *>(QStringLiteral("ecodvenda"))->setText(code);
                auto *date = f.findChild<kd::ui::DateBox *>(QString::fromLatin1(b.name));
                // The date is typed after enterFinanceira(), because that call puts its own
                // proposal into edata_pgto and would overwrite the typed text.
                kd::testing::typeInto(date, QString::fromLatin1(c.typed));
                // The answer is prepared before confirmar(), which shows the message, and just for
                // a text that should be refused.
                if (!c.read.isValid())
                    m_script.answer(Button::Ok);
                confirmed = f.confirmar();
                if (!confirmed) {
                    EXPECT_TRUE(
                        kd::testing::lastMessageNames(m_script, QString::fromUtf8(b.caption)))
                        << m_script.calls().last().text.toStdString();
                    // The refused text must remain in the box as typed, so the user can correct
                    // it.
                    EXPECT_EQ(date->text(), QString::fromLatin1(c.typed));
                    // A refused form is still open. Rejecting it lets incluir() return without an
                    // entry.
                    f.reject();
                }
            });
            window.incluir();
            ASSERT_TRUE(runner.called());
            EXPECT_EQ(confirmed, c.read.isValid());
            const QList<FinanceEntry> listed = window.rows();
            const auto entry = std::find_if(
                listed.begin(), listed.end(),
                [&](const FinanceEntry &e) { return e.codvenda == code; });
            if (!c.read.isValid()) {
                EXPECT_EQ(listed.size(), before);
                EXPECT_EQ(entry, listed.end());
                continue;
            }
            // This must stay an ASSERT: the next line dereferences the iterator, which is not
            // allowed for end().
            ASSERT_NE(entry, listed.end());
            EXPECT_EQ((*entry).*b.date, c.read);
        }
    }
}

// The receipt's "Data:" is typed: a date without separators is stored; an impossible or a
// five-digit one is refused by its caption, an empty one asked for, and the row stays open.
TEST_F(FinanceTest, AReceiptIsDatedAsTypedOrRefused)
{
    // One stored entry serves the whole loop. Nothing resets it between cases, so the open state
    // expected after a refusal requires the refused texts to come before an accepted one in the
    // shared list.
    const QString code = addEntry(QStringLiteral("000201"), 1000.0, QStringLiteral("000904"));
    FinanceEntry entry;
    entry.codigo = code;
    entry.valor = 1000.0;
    entry.codvenda = QStringLiteral("000904");
    for (const kd::testing::TypedDate &c : kd::testing::typedDatesAfterBlank()) {
        SCOPED_TRACE(c.typed);
        TfrmFinanceira_Pgto receipt(*m_modulo, entry, {});
        auto *date = receipt.findChild<kd::ui::DateBox *>(QStringLiteral("edata"));
        kd::testing::typeInto(date, QString::fromLatin1(c.typed));
        if (!c.read.isValid())
            m_script.answer(Button::Ok);
        EXPECT_EQ(receipt.confirmar(), c.read.isValid());
        if (!c.read.isValid()) {
            // An empty text has a zero first character and is asked for with its own message.
            // Other unreadable texts are refused by the caption of the box.
            const QString refusal = *c.typed ? QStringLiteral("\"Data:\"")
                                             : QStringLiteral("Favor informar a data!");
            EXPECT_TRUE(kd::testing::lastMessageNames(m_script, refusal))
                << m_script.calls().last().text.toStdString();
            EXPECT_EQ(date->text(), QString::fromLatin1(c.typed));
            EXPECT_EQ(row(code), QStringLiteral("1|1000.00|0.00|30/03/2026"));
            continue;
        }
        // Each accepted text in the shared list must therefore read as 15/03/2027. The paid amount
        // was not entered here, so 1000.00 is the value the receipt took from the entry.
        EXPECT_EQ(row(code), QStringLiteral("2|1000.00|1000.00|15/03/2027"));
    }
}

// baixar() works in two directions: on an open row it opens the receipt form, on a received row it
// offers to undo the receipt. The test follows one row through both and checks that alterar()
// refuses it in between.
TEST_F(FinanceTest, AReceiptStoresWhatCameInAndItsReversalKeepsTheReceiptDate)
{
    const QString code = addEntry(QStringLiteral("000201"), 1000.0, QStringLiteral("000901"));
    TfrmFinanceira window(*m_modulo, services());
    ASSERT_EQ(window.rows().size(), 1);
    kd::ui::ModalRunner runner;
    runner.whenShown<TfrmFinanceira_Pgto>([](TfrmFinanceira_Pgto &p) {
        p.findChild<QLineEdit *>(QStringLiteral("edata"))->setText(QStringLiteral("20/03/2026"));
        // 980 is less than the 1000 owed, yet the receipt closes the entry. VALOR keeps 1000.00
        // and VALOR_PAGO records what came in.
        p.findChild<QDoubleSpinBox *>(QStringLiteral("evalor"))->setValue(980.0);
        EXPECT_TRUE(p.confirmar());
    });
    window.baixar();
    ASSERT_TRUE(runner.called());
    EXPECT_EQ(row(code), QStringLiteral("2|1000.00|980.00|20/03/2026"));
    EXPECT_TRUE(window.rows().isEmpty()); // the default filter lists open rows

    // The received row left the default list, so the filter is switched to index 2 before
    // alterar() and the second baixar() can work on it.
    window.findChild<QComboBox *>(QStringLiteral("combo_situacao"))->setCurrentIndex(2);
    window.filtrar();
    ASSERT_EQ(window.rows().size(), 1);
    // A received row is not changed.
    m_script.answer(Button::Yes);
    window.alterar();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Este lançamento já foi baixado! Impossível alterá-lo!"));
    m_script.answer(Button::Yes);
    window.baixar();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Este lançamento já foi baixado! Deseja extornar a baixa?"));
    // The reversal reopens the row and clears the paid amount, but DATA_PGTO stays at the
    // receipt's 20/03/2026 and does not go back to the 30/03/2026 it was inserted with.
    EXPECT_EQ(row(code), QStringLiteral("1|1000.00|0.00|20/03/2026"));
    // The refused change adds no line. The receipt and its reversal are both logged with kind 3,
    // an inclusion with kind 1.
    EXPECT_EQ(logged, (QStringList{QStringLiteral("3:Baixou Mov.Financeira - CodVenda: 000901"),
                                   QStringLiteral("3:Estornou Baixa Mov.Financeira - CodVenda: "
                                                  "000901")}));
}

TEST_F(FinanceTest, TheChangeKeepsCompanyAndCustomerAndARowOfADeletedCompanyIsListed)
{
    const QString code = addEntry(QStringLiteral("000201"), 500.0, QStringLiteral("000902"));
    addEntry(QStringLiteral("000202"), 300.0, QStringLiteral("000903"));
    // The company goes after its entry exists. The list must still show that entry with an empty
    // name, which a query demanding a matching company would drop.
    sql(QStringLiteral("DELETE FROM C000013 WHERE NUMERO = '000202'"));
    TfrmFinanceira window(*m_modulo, services());
    ASSERT_EQ(window.rows().size(), 2);
    EXPECT_EQ(window.rows().at(1).banco, QString());
    // The total counts the row without a company too: 500 + 300 = 800.
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("ltotal"))->text(),
              QStringLiteral("800,00"));

    // Selects the entry of sale 000902, because the row whose company was deleted is at index 1.
    window.setCurrentRow(0);
    kd::ui::ModalRunner runner;
    runner.whenShown<kd::receivables::Tfrmfinanceira_alterar>([](FinanceEntryForm &f) {
        // Company and customer are locked in this form, which is why the stored codes are compared
        // again after the change.
        EXPECT_FALSE(f.findChild<QLineEdit *>(QStringLiteral("efinanceira"))->isEnabled());
        EXPECT_FALSE(f.findChild<QLineEdit *>(QStringLiteral("ecliente"))->isEnabled());
        f.findChild<QLineEdit *>(QStringLiteral("eproposta"))->setText(QStringLiteral("P-77"));
        f.findChild<QDoubleSpinBox *>(QStringLiteral("evalor"))->setValue(450.25);
        EXPECT_TRUE(f.confirmar());
    });
    window.alterar();
    ASSERT_TRUE(runner.called());
    EXPECT_EQ(m_modulo->lanc_valor, QStringLiteral("450,25"));
    const auto changed = FinanceEntries(*m_modulo).find(code);
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->proposta, QStringLiteral("P-77"));
    EXPECT_DOUBLE_EQ(changed->valor, 450.25);
    EXPECT_EQ(changed->codbanco, QStringLiteral("000201"));
    EXPECT_EQ(changed->codcliente, QStringLiteral("000007"));
    // The selection must still be on the changed entry once alterar() has finished, or a following
    // action would work on another row.
    EXPECT_EQ(window.rows().at(window.currentRow()).codigo, code);
}

TEST_F(FinanceTest, TheSaleFormLeavesTheBlockEmptyUnlessACompanyIsConfirmed)
{
    // Emptied first, so that the isEmpty() check after the refused form says something about the
    // form and not about leftovers.
    m_modulo->lanc_codbanco.clear();
    {
        // The inner scope destroys the refused form before the second one is built on the same
        // m_modulo.
        kd::receivables::Tfrmvenda_financeira form(*m_modulo);
        m_script.answer(Button::Ok);
        EXPECT_FALSE(form.confirmar());
        EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Favor informar a Financeira!"));
        form.reject();
        EXPECT_TRUE(m_modulo->lanc_codbanco.isEmpty());
    }
    kd::receivables::Tfrmvenda_financeira form(*m_modulo);
    form.setToday(QDate(2026, 3, 20));
    form.findChild<QLineEdit *>(QStringLiteral("efinanceira"))->setText(QStringLiteral("000202"));
    form.enterFinanceira();
    form.findChild<QLineEdit *>(QStringLiteral("eproposta"))->setText(QStringLiteral("PR1"));
    form.findChild<QLineEdit *>(QStringLiteral("ebordero"))->setText(QStringLiteral("B9"));
    ASSERT_TRUE(form.confirmar());
    EXPECT_EQ(m_modulo->lanc_codbanco, QStringLiteral("000202"));
    EXPECT_EQ(m_modulo->lanc_nome, QStringLiteral("CREDITO BETA"));
    // Company 000202 adds days: 20/03/2026 plus 30 is 19/04/2026. The block holds it as dd/MM/yyyy
    // text, while result() offers the same day as a QDate.
    EXPECT_EQ(m_modulo->lanc_data_pgto, QStringLiteral("19/04/2026"));
    EXPECT_EQ(m_modulo->lanc_proposta, QStringLiteral("PR1"));
    EXPECT_EQ(m_modulo->lanc_bordero, QStringLiteral("B9"));
    ASSERT_TRUE(form.result().has_value());
    EXPECT_EQ(form.result()->dataPgto, QDate(2026, 4, 19));

    // This answer is for the lookup message of enterFinanceira(), which comes up on leaving the
    // box and not at confirmation.
    m_script.answer(Button::Ok);
    kd::receivables::Tfrmvenda_financeira unknown(*m_modulo);
    unknown.findChild<QLineEdit *>(QStringLiteral("efinanceira"))->setText(QStringLiteral("999"));
    unknown.enterFinanceira();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Registro não encontrado!"));
}

namespace {

// Supplies the least the report window needs: authorisation is granted, log lines are dropped and
// no form is opened.
class ReportStub : public kd::lookups::ReportServices
{
public:
    QString programFolder() const override
    {
        // The macro has to expand to a string literal, as it is joined with "/runtime/" at compile
        // time.
        return QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
    }
    void writeUserLog(const QString &, int) override {}
    bool authorise(const QString &, int) override { return true; }
    bool openForm(const QString &, QWidget *) override { return false; }
};

} // namespace

TEST_F(FinanceTest, TheReportRestrictedToOneCompanyListsOnlyItsRows)
{
    // Both entries fall due on 30/03/2026, inside the period chosen below, so the company filter
    // alone can be what removes sale 000902.
    addEntry(QStringLiteral("000201"), 500.0, QStringLiteral("000902"));
    addEntry(QStringLiteral("000202"), 300.0, QStringLiteral("000903"));
    ReportStub stub;
    kd::receivables::Tfrmlista_financeira report(*m_modulo, stub);
    auto *financeira = report.findChild<QComboBox *>(QStringLiteral("combo_financeira"));
    // The item is appended by hand and picked by position, so index 2 is right just as long as the
    // combo already holds two items. Its text begins with the company code, as the printed filter
    // line does.
    financeira->addItem(QStringLiteral("000202 CREDITO BETA"));
    financeira->setCurrentIndex(2);
    report.findChild<QDateEdit *>(QStringLiteral("edata1"))->setDate(QDate(2026, 3, 1));
    report.findChild<QDateEdit *>(QStringLiteral("edata2"))->setDate(QDate(2026, 3, 31));
    QStringList texts;
    // Stands in for the preview, so the test needs nobody to close a window. It gathers the text
    // of the page items for the checks below and also writes the report as a PDF; texts is
    // captured by reference and must outlive visualizar().
    report.setPreviewRunner([&texts](kd::report::Report &r) {
        for (const auto &page : r.pages())
            for (const auto &item : page.items)
                texts << item.text();
        r.exportPdf(QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/f000182.pdf"));
    });
    ASSERT_TRUE(report.visualizar());
    ASSERT_EQ(report.rows().rowCount(), 1);
    EXPECT_EQ(report.rows().at(0, QStringLiteral("CODVENDA")).toString(),
              QStringLiteral("000903"));
    // SIT is the printable form of the situation, here for an entry that was not received.
    EXPECT_EQ(report.rows().at(0, QStringLiteral("SIT")).toString(), QStringLiteral("ABERTO"));
    EXPECT_TRUE(texts.contains(QStringLiteral("MOVIMENTO DE FINANCEIRA")));
    EXPECT_TRUE(texts.contains(QStringLiteral("BANCO: 000202 CREDITO BETA")));
    EXPECT_TRUE(texts.contains(QStringLiteral("PERÍODO DO PAGAMENTO: 01/03/2026 A 31/03/2026")));
}
