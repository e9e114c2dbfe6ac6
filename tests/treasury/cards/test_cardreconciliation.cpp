/*
 * Follows card receivables through the reconciliation windows: they are entered, listed, settled
 * into a bank account, reversed, changed, deleted and printed. Sales come from the receivables
 * writer or from the entry form, and the list window reaches its sub-forms through a dialog runner
 * that the test sets beforehand. Results are read back from C000124 for the receivables, from
 * C000042 for the bank rows and from the account balance, so a settlement is checked on both
 * sides. A message box takes its answer from a queue filled before the call.
 */
#include "treasury/bank/tfrmcontasreceber_banco.h"
#include "treasury/cards/cardreceivables.h"
#include "treasury/cards/conci/cardforms.h"
#include "treasury/cards/conci/tfrm_conci_cartao.h"
#include "treasury/cards/conci/tfrmlista_cartao.h"

#include "frame/datamodule.h"
#include "platform/db/transaction.h"
#include "platform/report/report.h"
#include "platform/ui/datebox.h"
#include "registers/lookups/reportwindow.h"
#include "support/typedamounts.h"
#include "support/typeddates.h"
#include "treasury/bank/bankfixture.h"
#include "treasury/recordingreportservices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>

using namespace kd::cards;
using kd::dialogs::Button;

namespace {

class CardReconciliationTest : public kd::testing::BankWorkstation
{
protected:
    void SetUp() override
    {
        BankWorkstation::SetUp();
        // The rates differ, 2.5 percent for credit, 1 for debit and 1.5 for anticipation, so an
        // expected amount shows which of them was used.
        exec(QStringLiteral("INSERT INTO C000013 (NUMERO, BANCO, CARTAO_CREDITO, ADMIN_CARTAO, "
                            "COMISSAO_CREDITO, REC_CREDITO, COMISSAO_DEBITO, REC_DEBITO, TX_ANT) "
                            "VALUES ('000101', 'VISA', 1, 1, 2.5, 30, 1, 1, 1.5)"));
        exec(QStringLiteral(
            "INSERT INTO C000007 (CODIGO, NOME) VALUES ('000001', 'JOSE DA SILVA')"));
        addBankAccount(QStringLiteral("000001"), QStringLiteral("3000-1"), 500);
        setCounter(QStringLiteral("000042"), QStringLiteral("LANCAMENTOS"), 100);
    }

    // 100 in three parts gives 33.33, 33.33 and 33.34. The fee of 2.5 percent rounds to 0.83 on
    // each, so the nets are 32.50, 32.50 and 32.51, due after 30, 60 and 90 days. Many expected
    // values in the tests rest on these numbers.
    void creditSale(const QString &code, const QDate &date)
    {
        kd::db::Transaction unitOfWork(m_modulo->Conexao);
        CardReceivables writer(m_modulo->Conexao,
                               [this](const QString &t) { return m_modulo->codifica(t); });
        writer.writeSale(unitOfWork, {code, QStringLiteral("000001"), date, 100, 3,
                                      QStringLiteral("000101"), CardKind::Credito});
        unitOfWork.commit();
    }

    // "PARCELA|LIQUIDO|days from the sale to the receipt|SITUACAO" of the sale's rows.
    QString stored(const QString &sale)
    {
        // A part with a NULL among the joined columns would drop out of the text, as NULL spreads
        // through || and LIST skips it.
        return committed(
                   QStringLiteral(
                       "SELECT LIST(PARCELA || '|' || CAST(LIQUIDO AS NUMERIC(15,2)) || '|' || "
                       "DATEDIFF(DAY FROM DATA_VENDA TO DATA_RECEBIMENTO) || '|' || SITUACAO, ' "
                       "') "
                       "FROM (SELECT * FROM C000124 WHERE COD_VENDA = ? ORDER BY PARCELA)"),
                   {sale})
            .toString();
    }

    // Settles the current row of the window: the payment form (anticipation or not), then
    // the bank form into account "3000-1" unless cancelled.
    void settleCurrent(Tfrm_conci_cartao &w, bool anticipation, bool cancelBank = false)
    {
        // The runner is called for the forms that baixar() opens and tells them apart by type. It
        // holds the parameters by reference, so it is good just while this call lasts; a test that
        // opens another form afterwards has to set its own runner. The returns are cast to int
        // because the lambda's return type is deduced and must be the same throughout.
        w.setDialogRunner([&](QDialog &d) {
            if (auto *pay = qobject_cast<Tfrm_conci_Cartao_PGTO *>(&d)) {
                pay->setAnticipation(anticipation);
                return pay->confirmar() ? int(QDialog::Accepted) : int(QDialog::Rejected);
            }
            if (auto *bankForm = qobject_cast<kd::bank::TfrmContasreceber_banco *>(&d)) {
                bankHistory = bankForm->Edit1()->text();
                bankCaption = bankForm->windowTitle();
                if (cancelBank)
                    return int(QDialog::Rejected);
                // The form takes the account number here, not the account's code 000001.
                bankForm->econta()->setText(QStringLiteral("3000-1"));
                return bankForm->gravar() ? int(QDialog::Accepted) : int(QDialog::Rejected);
            }
            // ADD_FAILURE marks the test as failed but does not leave the lambda, so a result
            // still has to be returned.
            ADD_FAILURE() << "unexpected form " << d.objectName().toStdString();
            return int(QDialog::Rejected);
        });
        w.baixar();
    }

    QString bankHistory;
    QString bankCaption;
    // Records the log lines and the log-in requests; its authorised flag decides whether a
    // deletion is let through.
    kd::testing::RecordingReportServices m_services;
};

} // namespace

TEST_F(CardReconciliationTest, ASaleListsOpenAndSettlesIntoTheBankAndBack)
{
    const QDate day(2026, 3, 10);
    creditSale(QStringLiteral("000321"), day);
    Tfrm_conci_cartao w(*m_modulo, m_services);
    EXPECT_EQ(w.combosituacao()->currentText(), QStringLiteral("Aberto"));
    EXPECT_EQ(w.comboperiodo()->currentText(), QStringLiteral("Recebto."));
    w.filtrar();
    ASSERT_EQ(w.rows().size(), 3);
    // The sale's remainder cent is on its last part.
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(w.rows().at(i).liquido, i < 2 ? 32.5 : 32.51);
        EXPECT_EQ(w.rows().at(i).receiptDate, day.addDays(30 * (i + 1)));
        EXPECT_EQ(w.rows().at(i).bandeira, QStringLiteral("VISA"));
    }
    EXPECT_EQ(w.ltotal()->text(), QStringLiteral("97,51"));
    EXPECT_EQ(w.lquantidade()->text(), QStringLiteral("3"));

    w.setCurrentIndex(0);
    settleCurrent(w, true);
    EXPECT_EQ(bankCaption, QStringLiteral("BAIXA DE CARTOES | Banco"));
    EXPECT_EQ(bankHistory, QStringLiteral("Baixa Adiantada VISA Venda :000321"));
    // Anticipation takes 1.5 percent off the net: 32.50 x 0.015 = 0.4875, rounded to 0.49, leaves
    // 32.01. That amount replaces the old one in LIQUIDO, while the receipt date stays at 30 days.
    EXPECT_EQ(stored(QStringLiteral("000321")),
              QStringLiteral("1|32.01|30|BAIXADO 2|32.50|60|ABERTO 3|32.51|90|ABERTO"));
    const QStringList credit = bankRows();
    ASSERT_EQ(credit.size(), 1);
    // The bank row has its own wording and does not store the text that the form proposed.
    EXPECT_TRUE(credit.first().endsWith(
        QStringLiteral("|000001|32.01|C|Baixa Cartao VISA Venda :000321|000321")))
        << credit.first().toStdString();
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000001")), 532.01);
    // The receivable keeps the code of its bank row, the first field of that row, as the link
    // between the two.
    EXPECT_EQ(committed(QStringLiteral("SELECT COD_LANCAMENTO FROM C000124 WHERE SITUACAO = "
                                       "'BAIXADO'"))
                  .toString(),
              credit.first().section(QLatin1Char('|'), 0, 0));
    // The settled row leaves the open list.
    EXPECT_EQ(w.rows().size(), 2);

    // The reversal opens it again and books the credit back; the received value stays.
    w.combosituacao()->setCurrentText(QStringLiteral("Todas"));
    w.comboperiodo()->setCurrentText(QStringLiteral("Baixa"));
    // Listed by settlement date, the sale shows just the one part that has such a date.
    w.filtrar();
    ASSERT_EQ(w.rows().size(), 1);
    w.setCurrentIndex(0);
    m_script.answer(Button::Yes);
    w.baixar();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Este lançamento já foi baixado! Deseja extornar a baixa?"));
    EXPECT_EQ(stored(QStringLiteral("000321")),
              QStringLiteral("1|32.01|30|ABERTO 2|32.50|60|ABERTO 3|32.51|90|ABERTO"));
    // The reversal does not clear the settlement date, so a value in DATA_BAIXA does not mean that
    // the part is settled; SITUACAO tells that.
    EXPECT_EQ(
        committed(QStringLiteral("SELECT COUNT(*) FROM C000124 WHERE DATA_BAIXA IS NOT NULL"))
            .toInt(),
        1);
    const QStringList after = bankRows();
    // The reversal adds a second row of -32.01 and leaves the first in place, which brings the
    // balance from 532.01 back to 500.
    ASSERT_EQ(after.size(), 2);
    EXPECT_TRUE(after.last().contains(QStringLiteral("|000001|-32.01|D|")))
        << after.last().toStdString();
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000001")), 500);
}

TEST_F(CardReconciliationTest, NoBankCreditMeansNoSettlement)
{
    creditSale(QStringLiteral("000400"), QDate(2026, 3, 10));
    Tfrm_conci_cartao w(*m_modulo, m_services);
    w.filtrar();
    w.setCurrentIndex(0);
    // The payment form is accepted and just the bank form is cancelled: an accepted payment alone
    // must not change the receivable.
    settleCurrent(w, false, /*cancelBank=*/true);
    EXPECT_EQ(rows(QStringLiteral("C000042")), 0);
    EXPECT_EQ(stored(QStringLiteral("000400")),
              QStringLiteral("1|32.50|30|ABERTO 2|32.50|60|ABERTO 3|32.51|90|ABERTO"));

    // A failure after the bank row takes the bank row back with it.
    exec(QStringLiteral("CREATE TRIGGER T_FAIL_C000124 FOR C000124 BEFORE UPDATE AS "
                        "DECLARE X INTEGER; BEGIN X = 1 / 0; END"));
    // The division by zero in the trigger makes an update of C000124 fail, whereas inserts are not
    // touched. Both forms are accepted this time, so the empty C000042 shows that the bank row and
    // the update stand or fall together.
    w.setCurrentIndex(0);
    m_script.answer(Button::Ok);
    settleCurrent(w, false);
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro"));
    EXPECT_EQ(rows(QStringLiteral("C000042")), 0);
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000001")), 500);
    EXPECT_EQ(stored(QStringLiteral("000400")),
              QStringLiteral("1|32.50|30|ABERTO 2|32.50|60|ABERTO 3|32.51|90|ABERTO"));
}

TEST_F(CardReconciliationTest, TheEntrySplitsTheNetIntoCentsWithTheFirstPartDueFirst)
{
    const QDate first(2026, 4, 1);
    struct Case
    {
        QString sale;
        QString net;
        QString expected;
    } cases[] = {
        {QStringLiteral("000501"), QStringLiteral("300,00"),
         QStringLiteral("1|100.00|0|ABERTO 2|100.00|30|ABERTO 3|100.00|60|ABERTO")},
        {QStringLiteral("000502"), QStringLiteral("100,00"),
         QStringLiteral("1|33.33|0|ABERTO 2|33.33|30|ABERTO 3|33.34|60|ABERTO")},
    };
    for (const Case &c : cases) {
        Tfrm_conci_cartao_ficha f(*m_modulo);
        f.setSomatorio(300);
        f.setDiferenca(0);
        f.setSaleCode(c.sale);
        EXPECT_EQ(f.rsomatorio()->text(), QStringLiteral("300,00"));
        EXPECT_EQ(f.ecodvenda()->text(), c.sale);
        f.ebanco()->setText(QStringLiteral("000101"));
        // The leave methods are called by hand where a user would move out of the box; this one
        // looks the card up and fills in its name.
        f.leaveAdmin();
        EXPECT_EQ(f.ebanco()->text(), QStringLiteral("000101"));
        EXPECT_EQ(f.enome_banco()->text(), QStringLiteral("VISA"));
        f.setCustomer(QStringLiteral("000001"));
        f.edata()->setDate(first);
        f.edata_pgto()->setDate(first);
        f.evalor()->setText(c.net);
        // With the fee at zero the net is the whole amount, so the split can be read straight from
        // the rows: 100,00 gives 33.33 twice and then 33.34.
        f.ecomissao()->setText(QStringLiteral("0,00"));
        f.leaveFee();
        f.eparcela()->setValue(3);
        m_script.answer(Button::Ok);
        EXPECT_TRUE(f.confirmar());
        EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Procedimento Concluido!"));
        // DATA_VENDA is the first receipt here, so the days count from it.
        EXPECT_EQ(stored(c.sale), c.expected);
    }
    EXPECT_EQ(committed(QStringLiteral("SELECT LIST(DISTINCT BANDEIRA) FROM C000124")).toString(),
              QStringLiteral("VISA"));

    // The fee from the card's rate; an unknown card is refused and nothing written.
    Tfrm_conci_cartao_ficha f(*m_modulo);
    f.ebanco()->setText(QStringLiteral("000101"));
    f.leaveAdmin();
    f.evalor()->setText(QStringLiteral("200,00"));
    f.leaveValue();
    // 5,00 is 2.5 percent of 200, so the form works with the credit rate here; the debit rate of 1
    // would give 2,00.
    EXPECT_EQ(f.ecomissao()->text(), QStringLiteral("5,00"));
    EXPECT_EQ(f.eliquido()->text(), QStringLiteral("195,00"));
    m_script.answer(Button::Ok);
    // The failed lookup empties the box, and the empty box is what confirmar() then refuses.
    f.ebanco()->setText(QStringLiteral("999"));
    f.leaveAdmin();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Registro não encontrado!"));
    EXPECT_TRUE(f.ebanco()->text().isEmpty());
    m_script.answer(Button::Ok);
    EXPECT_FALSE(f.confirmar());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Favor informar a cartao!"));
    // The six rows are the two sales of three parts from the loop; neither the fee trial nor the
    // refusal added one.
    EXPECT_EQ(rows(QStringLiteral("C000124")), 6);
}

TEST_F(CardReconciliationTest, AnAmountTypedIsReadAloneAndARefusalNamesItsBoxAndWritesNothing)
{
    for (const kd::testing::TypedAmount &c : kd::testing::kTypedAmounts) {
        SCOPED_TRACE(c.typed);
        Tfrm_conci_Cartao_PGTO pay(100, 0);
        kd::testing::typeInto(pay.evalor(), QString::fromLatin1(c.typed));
        // A message is expected for a refused text alone, so an answer is queued just then.
        if (c.refused)
            m_script.answer(Button::Ok);
        EXPECT_EQ(pay.confirmar(), !c.refused);
        if (c.refused)
            EXPECT_TRUE(
                kd::testing::lastMessageNames(m_script, QStringLiteral("Valor Recebido:")));
        else
            EXPECT_DOUBLE_EQ(pay.received(), c.value);
    }

    // A fee that is no amount was taken as none: the entry is refused by its caption.
    Tfrm_conci_cartao_ficha f(*m_modulo);
    f.ebanco()->setText(QStringLiteral("000101"));
    f.leaveAdmin();
    f.setCustomer(QStringLiteral("000001"));
    f.evalor()->setText(QStringLiteral("200,00"));
    f.leaveValue();
    kd::testing::typeInto(f.ecomissao(), QStringLiteral("abc"));
    f.leaveFee();
    m_script.answer(Button::Ok);
    EXPECT_FALSE(f.confirmar());
    EXPECT_TRUE(kd::testing::lastMessageNames(m_script, QStringLiteral("Taxa Administrativa:")));
    EXPECT_EQ(rows(QStringLiteral("C000124")), 0);
}

// The sale's date and the first receipt's are typed: each is stored as typed without
// separators; an impossible, a five-digit or an empty one is refused by its caption and no
// receivable is written.
TEST_F(CardReconciliationTest, AnEntryIsDatedAsTypedOrRefusedByItsDate)
{
    struct Box
    {
        const char *caption;
        const char *column;
        // Pointer to the form's accessor, so that one loop can serve both date boxes; it is called
        // as (f.*b.box)().
        kd::ui::DateBox *(Tfrm_conci_cartao_ficha::*box)() const;
    };
    const Box boxes[] = {
        {"\"Data:\"", "DATA_VENDA", &Tfrm_conci_cartao_ficha::edata},
        {"\"Dt.Recebimento:\"", "DATA_RECEBIMENTO", &Tfrm_conci_cartao_ficha::edata_pgto},
    };
    // Counted up before use, so the first sale is 000701. Each case needs a code of its own,
    // because an accepted case leaves its row in the table and the query at the end of the loop
    // finds it by COD_VENDA.
    int sale = 700;
    for (const Box &b : boxes) {
        for (const kd::testing::TypedDate &c : kd::testing::typedDatesAfterBlank()) {
            SCOPED_TRACE(std::string(b.column) + " " + c.typed);
            const QString code = QString::number(++sale).rightJustified(6, u'0');
            Tfrm_conci_cartao_ficha f(*m_modulo);
            f.setSaleCode(code);
            f.ebanco()->setText(QStringLiteral("000101"));
            f.leaveAdmin();
            f.setCustomer(QStringLiteral("000001"));
            // Both boxes first get a valid date, so the one typed into afterwards is the sole
            // cause of a refusal.
            f.edata()->setDate(QDate(2026, 3, 10));
            f.edata_pgto()->setDate(QDate(2026, 4, 9));
            kd::testing::typeInto((f.*b.box)(), QString::fromLatin1(c.typed));
            f.evalor()->setText(QStringLiteral("90,00"));
            f.leaveValue();
            // Earlier accepted cases have left rows, so the count is compared with its value
            // before the call and not with zero.
            const int before = rows(QStringLiteral("C000124"));
            // One answer serves either outcome, as confirmar() shows a message both when it stores
            // the entry and when it refuses it.
            m_script.answer(Button::Ok);
            EXPECT_EQ(f.confirmar(), c.read.isValid());
            if (!c.read.isValid()) {
                EXPECT_TRUE(kd::testing::lastMessageNames(m_script, QString::fromUtf8(b.caption)))
                    << m_script.calls().last().text.toStdString();
                // A refused text stays in the box as it was typed.
                EXPECT_EQ((f.*b.box)()->text(), QString::fromLatin1(c.typed));
                EXPECT_EQ(rows(QStringLiteral("C000124")), before);
                continue;
            }
            // The column comes from the fixed list above.
            EXPECT_EQ(committed(QStringLiteral("SELECT CAST(%1 AS DATE) FROM C000124 WHERE "
                                               "COD_VENDA = ?")
                                    .arg(QString::fromLatin1(b.column)),
                                {code})
                          .toDate(),
                      c.read);
        }
    }
}

TEST_F(CardReconciliationTest, ChangeAndDeletionOfReceivables)
{
    creditSale(QStringLiteral("000600"), QDate(2026, 3, 10));
    Tfrm_conci_cartao w(*m_modulo, m_services);
    w.filtrar();
    w.setCurrentIndex(1);
    // The code is kept because the list is read again later in the test, and a position alone
    // would then no longer name the same row for certain.
    const QString code = w.rows().at(1).code;
    w.setDialogRunner([](QDialog &d) {
        auto *form = qobject_cast<Tfrm_conci_cartao_alterar *>(&d);
        EXPECT_NE(form, nullptr);
        // EXPECT_NE does not stop the lambda, and ASSERT_NE cannot be used in one that returns a
        // value, so this check guards the lines after it against a null form.
        if (!form)
            return int(QDialog::Rejected);
        EXPECT_EQ(form->evalor()->text(), QStringLiteral("33,33"));
        form->ecomissao()->setText(QStringLiteral("1,33"));
        form->leaveFee();
        form->edata_pgto()->setDate(QDate(2026, 5, 20));
        return form->confirmar() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    w.alterar();
    EXPECT_EQ(m_services.log.last(),
              QStringLiteral("2:Alterou Mov.Cartao Credito Nr: 000600 Cliente: JOSE DA SILVA"));
    // 33.33 - 1.33 = 32.00. The receipt date moves from 2026-05-09, 60 days after the sale, to
    // 2026-05-20.
    EXPECT_EQ(
        committed(QStringLiteral("SELECT CAST(LIQUIDO AS NUMERIC(15,2)) || '|' || "
                                 "CAST(DATA_RECEBIMENTO AS DATE) FROM C000124 WHERE CODIGO = ?"),
                  {code})
            .toString(),
        QStringLiteral("32.00|2026-05-20"));
    EXPECT_EQ(w.rows().at(w.currentIndex()).code, code);

    // A settled row is not changed.
    exec(QStringLiteral("UPDATE C000124 SET SITUACAO = 'BAIXADO' WHERE CODIGO = ?"), {code});
    // The list of open parts would not show a settled one, so the row is listed under "Todas" and
    // then found again by its code.
    w.combosituacao()->setCurrentText(QStringLiteral("Todas"));
    w.filtrar();
    for (int i = 0; i < w.rows().size(); ++i)
        if (w.rows().at(i).code == code)
            w.setCurrentIndex(i);
    m_script.answer(Button::Ok);
    w.alterar();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Este lançamento já foi baixado! Impossível alterá-lo!"));

    // Deletion needs the log-in.
    m_services.authorised = false;
    m_script.answer(Button::Ok);
    w.excluir();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Acesso não permitido!"));
    EXPECT_EQ(rows(QStringLiteral("C000124")), 3);
    m_services.authorised = true;
    // Deletion takes one part and not the whole sale: three rows become two, although all three
    // share the sale code 000600.
    w.excluir();
    EXPECT_EQ(m_services.asked.last(), QStringLiteral("Excluir Lançamento/4"));
    EXPECT_EQ(rows(QStringLiteral("C000124")), 2);
    EXPECT_EQ(m_services.log.last(),
              QStringLiteral("3:Excluiu Mov.Cartao Credito Nr: 000600 Cliente: JOSE DA SILVA"));
    EXPECT_EQ(w.rows().size(), 2);
}

TEST_F(CardReconciliationTest, ListedRowsKeepTheirNameAndAnUnknownCodeIsSaid)
{
    // A row of another code space still lists, with the name it carries.
    exec(QStringLiteral("INSERT INTO C000124 (CODIGO, COD_VENDA, BANCO, COD_CLIENTE, DATA_VENDA, "
                        "LIQUIDO, DATA_RECEBIMENTO, SITUACAO, TIPO, PARCELA, BANDEIRA) VALUES "
                        "('000900', '000900', '000007', '000999', '2026-03-01', 10, '2026-03-02', "
                        "'ABERTO', 'DEBITO', 1, 'REDE ANTIGA')"));
    // Neither card 000007 nor customer 000999 is registered, so the list must not drop a
    // receivable whose lookups find nothing.
    Tfrm_conci_cartao w(*m_modulo, m_services);
    w.filtrar();
    ASSERT_EQ(w.rows().size(), 1);
    EXPECT_EQ(w.rows().first().bandeira, QStringLiteral("REDE ANTIGA"));

    w.eadmin()->setText(QStringLiteral("000007"));
    m_script.answer(Button::Ok);
    w.leaveAdmin();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Registro não encontrado!"));
    w.eadmin()->setText(QStringLiteral("000101"));
    w.leaveAdmin();
    EXPECT_EQ(w.enome_admin()->text(), QStringLiteral("VISA"));
    // The filter goes by the stored card code: the row has 000007, so choosing 000101 leaves the
    // list empty.
    w.filtrar();
    EXPECT_EQ(w.rows().size(), 0);
}

TEST_F(CardReconciliationTest, TheReportGroupsByCardWithItsTotals)
{
    creditSale(QStringLiteral("000700"), QDate(2026, 3, 10));
    Tfrmlista_cartao r(*m_modulo, m_services);
    r.show();
    // The choice of period matters: the sale is of 10 March but its first receipt falls on 9
    // April, so by receipt date the March range would be empty.
    r.combo_periodo()->setCurrentText(QStringLiteral("VENDA"));
    r.edata1()->setDate(QDate(2026, 3, 1));
    r.edata2()->setDate(QDate(2026, 3, 31));
    const QString pdf = kd::testing::testArtifactFolder() + QStringLiteral("/cartoes.pdf");
    r.setPreviewRunner([&pdf](kd::report::Report &report) {
        ASSERT_TRUE(report.exportPdf(pdf)) << report.errorString().toStdString();
        EXPECT_EQ(report.warnings(), QStringList());
    });
    ASSERT_TRUE(r.visualizar());
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished());
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("MOVIMENTO DE CARTÃO"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("PERÍODO DA VENDA: 01/03/2026 A 31/03/2026")));
    EXPECT_TRUE(out.contains(QStringLiteral("BANCO: 000101 - VISA")));
    // 32,50 + 32,50 + 32,51 = 97,51; with a single card the group total and the grand total are
    // the same.
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("TOTAL DA BANDEIRA:\\s+97,51"))));
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("TOTAL GERAL:\\s+97,51"))));
    EXPECT_TRUE(out.contains(QStringLiteral("JOSE DA SILVA")));
}

TEST_F(CardReconciliationTest, TheChangeFormHandsItsAmountsAsTyped)
{
    struct Case
    {
        const char *valor, *comissao;
        const char *row; // VALOR|COMISSAO|LIQUIDO as written
        const char *lancValor;
    };
    // The net is the value less the fee: 1234567.89 - 0.01 = 1234567.88, and a fee equal to the
    // value is accepted with a net of 0.00. lancValor has a decimal comma and two places but no
    // thousands points, so "100" becomes "100,00".
    const Case cases[] = {
        {"1.234.567,89", "0,01", "1234567.89|0.01|1234567.88", "1234567,89"},
        {"0,05", "0,05", "0.05|0.05|0.00", "0,05"},
        {"100", "2,5", "100.00|2.50|97.50", "100,00"},
    };
    creditSale(QStringLiteral("000610"), QDate(2026, 3, 10));
    Tfrm_conci_cartao w(*m_modulo, m_services);
    w.filtrar();
    w.setCurrentIndex(0);
    const QString code = w.rows().at(0).code;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.valor);
        // The case is held by reference, which works because alterar() runs the form within the
        // same pass of the loop.
        w.setDialogRunner([&c](QDialog &d) {
            auto *form = qobject_cast<Tfrm_conci_cartao_alterar *>(&d);
            if (!form)
                return int(QDialog::Rejected);
            form->evalor()->setText(QString::fromUtf8(c.valor));
            form->ecomissao()->setText(QString::fromUtf8(c.comissao));
            form->leaveFee();
            return form->confirmar() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        // The same receivable is changed in each pass, so it is selected by its code and not by a
        // position that a reread list might shift.
        for (int i = 0; i < w.rows().size(); ++i)
            if (w.rows().at(i).code == code)
                w.setCurrentIndex(i);
        w.alterar();
        EXPECT_EQ(committed(QStringLiteral("SELECT CAST(VALOR AS NUMERIC(15,2)) || '|' || "
                                           "CAST(COMISSAO AS NUMERIC(15,2)) || '|' || "
                                           "CAST(LIQUIDO AS NUMERIC(15,2)) FROM C000124 "
                                           "WHERE CODIGO = ?"),
                            {code})
                      .toString(),
                  QString::fromUtf8(c.row));
        // The data module's pending block is still filled for what reads it.
        EXPECT_EQ(m_modulo->lanc_valor, QString::fromUtf8(c.lancValor));
    }

    // A cancelled form changes nothing, whatever the block still holds from before.
    w.setDialogRunner([](QDialog &) { return int(QDialog::Rejected); });
    w.alterar();
    // 100 is what the last case stored, not the 33.33 that the sale began with.
    EXPECT_DOUBLE_EQ(
        committed(QStringLiteral("SELECT VALOR FROM C000124 WHERE CODIGO = ?"), {code}).toDouble(),
        100.0);
}
