/*
 * Drives the bank windows without a user: the account tree with its statement, the movement entry,
 * the account register and the form that credits a receipt. Each test seeds rows, fills the
 * fields, calls the window's own methods and then compares the committed rows with what the window
 * shows. Messages are answered by the dialog script, whose answer has to be queued before the call
 * that raises the message. Log entries and authorisation requests are collected in the shared
 * Services object, whose authorised flag decides whether a protected action goes on.
 */
#include "treasury/bank/tfrmcontacorrente.h"
#include "treasury/bank/tfrmcontacorrente_ficha.h"
#include "treasury/bank/tfrmcontacorrente_lancamento.h"
#include "treasury/bank/tfrmcontasreceber_banco.h"

#include "bankfixture.h"
#include "platform/db/transaction.h"
#include "platform/report/report.h"
#include "platform/ui/datebox.h"
#include "registers/lookups/reportwindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace kd::bank;
using kd::dialogs::Button;

namespace {

// Stands in for the services that the windows ask for: it records log entries as "kind:text" and
// requests as "text/level", and answers each request with the current value of authorised.
class Services : public kd::lookups::ReportServices
{
public:
    QString programFolder() const override
    {
        return QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
    }
    void writeUserLog(const QString &text, int kind) override
    {
        log << QStringLiteral("%1:%2").arg(kind).arg(text);
    }
    bool authorise(const QString &text, int level) override
    {
        asked << QStringLiteral("%1/%2").arg(text).arg(level);
        return authorised;
    }
    bool openForm(const QString &, QWidget *) override { return false; }
    QStringList log;
    QStringList asked;
    bool authorised = true;
};

// Gives each test a folder named after its suite and itself. It is emptied first, so a PDF left by
// an earlier run cannot pass for one that this run failed to write.
QString artifactFolder()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/%1.%2")
                               .arg(QString::fromLatin1(info->test_suite_name()),
                                    QString::fromLatin1(info->name()));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

// Three banks and three accounts, chosen so that sorting shows: the account codes run against the
// account numbers (000003 is 1000-5, 000001 is 3000-1), and bank 104 has no account at all.
class BankWindowsTest : public kd::testing::BankWorkstation
{
protected:
    void SetUp() override
    {
        BankWorkstation::SetUp();
        addBank(QStringLiteral("237"), QStringLiteral("BRADESCO"));
        addBank(QStringLiteral("001"), QStringLiteral("BANCO DO BRASIL"));
        addBank(QStringLiteral("104"), QStringLiteral("CAIXA"));
        addBankAccount(QStringLiteral("000001"), QStringLiteral("3000-1"), 500,
                       QStringLiteral("237"));
        addBankAccount(QStringLiteral("000002"), QStringLiteral("2000-9"), 50);
        addBankAccount(QStringLiteral("000003"), QStringLiteral("1000-5"), 0);
        // The next codes start above those the tests write by hand (accounts up to 000003,
        // movements up to 000013), so a row saved by a window cannot collide with a seeded one.
        setCounter(QStringLiteral("000041"), QStringLiteral("CONTA CORRENTE"), 10);
        setCounter(QStringLiteral("000042"), QStringLiteral("LANCAMENTOS"), 100);
    }

    // Inserts the row alone and leaves SALDO untouched, so after it the account's balance and the
    // sum of its movements differ. The type follows the sign: a negative valor is stored as D,
    // zero or more as C.
    void movement(const QString &code, const QString &account, const QDateTime &when, double valor,
                  const QString &document, const QString &history)
    {
        exec(QStringLiteral("INSERT INTO C000042 (CODIGO, CODCONTACORRENTE, DATA, HISTORICO, "
                            "VALOR, TIPO, DOCUMENTO) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {code, account, when, history, valor,
              valor < 0 ? QStringLiteral("D") : QStringLiteral("C"), document});
    }

    // Searches the whole tree for the code in its square brackets, so the same digits inside an
    // account number do not match. Returns null when no node carries the code.
    QTreeWidgetItem *accountNode(Tfrmcontacorrente &w, const QString &code)
    {
        const QList<QTreeWidgetItem *> found = w.arvore()->findItems(
            QStringLiteral("[%1]").arg(code), Qt::MatchContains | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    // The windows are given this object by reference; as a fixture member it outlives those that a
    // test body creates.
    Services m_reports;
};

} // namespace

TEST_F(BankWindowsTest, TheTreeListsBanksWithAccountsInNumberOrder)
{
    Tfrmcontacorrente w(*m_modulo, m_reports);
    w.FormShow();
    QTreeWidget *tree = w.arvore();
    // Three banks are seeded, but CAIXA has no account and so gets no node.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("BANCO DO BRASIL"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("BRADESCO"));
    QTreeWidgetItem *bb = tree->topLevelItem(0);
    ASSERT_EQ(bb->childCount(), 2);
    // The order is by account number and not by code: 1000-5 comes first although its code,
    // 000003, is the higher one.
    EXPECT_EQ(bb->child(0)->text(0), QStringLiteral("C/C: 1000-5   [000003]"));
    EXPECT_EQ(bb->child(1)->text(0), QStringLiteral("C/C: 2000-9   [000002]"));
    EXPECT_TRUE(bb->isExpanded());

    // A bank node clears the selection; an operation then says so.
    w.nodeClicked(bb->child(1));
    EXPECT_EQ(w.selectedAccount(), QStringLiteral("000002"));
    w.nodeClicked(bb);
    EXPECT_TRUE(w.selectedAccount().isEmpty());
    // Queued before filtrar(), because the message is raised and answered inside that call.
    m_script.answer(Button::Ok);
    w.filtrar();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Não há nenhuma conta selecionada!"));
}

TEST_F(BankWindowsTest, TheStatementListsThePeriodAndItsBalance)
{
    const QDate first(2026, 2, 1);
    const QDate last(2026, 2, 28);
    // The four rows surround the period: one on its first day, one on the evening of its last day,
    // one at midnight just after it, and one inside it that belongs to another account. Only the
    // first two may be listed.
    movement(QStringLiteral("000010"), QStringLiteral("000001"), QDateTime(first, QTime(8, 0)),
             300, QStringLiteral("DEP77"), QStringLiteral("DEPOSITO EM CHEQUE"));
    movement(QStringLiteral("000011"), QStringLiteral("000001"), QDateTime(last, QTime(18, 30)),
             -120.5, QStringLiteral("TAR01"), QStringLiteral("TARIFA BANCARIA"));
    movement(QStringLiteral("000012"), QStringLiteral("000001"),
             QDateTime(last.addDays(1), QTime(0, 0)), 999, QStringLiteral("FORA"),
             QStringLiteral("NO MES SEGUINTE"));
    movement(QStringLiteral("000013"), QStringLiteral("000002"), QDateTime(first, QTime(9, 0)), 40,
             QStringLiteral("OUTRA"), QStringLiteral("OUTRA CONTA"));

    Tfrmcontacorrente w(*m_modulo, m_reports);
    w.FormShow();
    w.nodeClicked(accountNode(w, QStringLiteral("000001")));
    w.DateEdit1()->setDate(first);
    w.DateEdit2()->setDate(last);
    w.filtrar();
    EXPECT_EQ(w.movementCodes(), (QStringList{"000010", "000011"}));
    // 300 - 120.5 = 179.5, the sum of the two listed rows.
    EXPECT_DOUBLE_EQ(w.saldoPeriodo(), 179.5);
    EXPECT_EQ(w.rsaldo()->text(), QStringLiteral("179,50"));
    // The current balance comes from the account and not from the listed rows; movement() did not
    // change it, so it is still the seeded 500.
    EXPECT_EQ(w.rsaldo_Atual()->text(), QStringLiteral("500,00"));
    // Row 1 is the debit of 120.50, the second movement in the period; its amount is expected in
    // red.
    EXPECT_EQ(w.grid()->item(1, 3)->foreground().color(), QColor(Qt::red));

    const QString pdf = artifactFolder() + QStringLiteral("/extrato.pdf");
    // The runner writes the report to a PDF, so the printed text can be checked. The assertion
    // inside it leaves only the lambda: after a failed export the test still goes on to the steps
    // below.
    w.setPreviewRunner([&pdf](kd::report::Report &r) {
        ASSERT_TRUE(r.exportPdf(pdf)) << r.errorString().toStdString();
        EXPECT_EQ(r.warnings(), QStringList());
    });
    w.imprimir();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The test needs the pdftotext program. If it cannot be started or takes longer than a minute,
    // waitForFinished() returns false and the test stops here.
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("EXTRATO DE CONTA CORRENTE"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("BANCO: BRADESCO AGÊNCIA: 1234")));
    // The -layout option keeps the columns apart with runs of spaces whose length depends on the
    // page, hence the pattern instead of a fixed text.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("CONTA: 3000-1\\s+-\\s+TITULAR: LOJA"))
                    .match(out)
                    .hasMatch());
    EXPECT_TRUE(out.contains(QStringLiteral("PERÍODO: 01/02/2026 A 28/02/2026")));
    EXPECT_TRUE(out.contains(QStringLiteral("DEPOSITO EM CHEQUE")));
    EXPECT_TRUE(out.contains(QStringLiteral("-120,50")));
    // The row after the period and the row of the other account must be missing from the print as
    // well as from the grid.
    EXPECT_FALSE(out.contains(QStringLiteral("NO MES SEGUINTE")));
    EXPECT_FALSE(out.contains(QStringLiteral("OUTRA CONTA")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("SALDO:\\s+179,50")).match(out).hasMatch())
        << out.toStdString();
}

// Follows one movement through its life on account 000002, which starts at 50: a debit of 100
// gives -50, changing it to 80 gives -30, and deleting it brings back 50.
TEST_F(BankWindowsTest, EntryChangeAndDeletionOfMovementsMoveTheBalance)
{
    std::optional<BankAccount> account = accountByCode(m_modulo->Conexao,
                                                       QStringLiteral("000002"));
    ASSERT_TRUE(account);
    {
        Tfrmcontacorrente_lancamento entry(*m_modulo, *account);
        // Index 1 is the debit. The amount is typed without a sign, and the stored value must come
        // out negative.
        entry.ctipo()->setCurrentIndex(1);
        entry.emotivo()->setText(QStringLiteral("TARIFA"));
        entry.evalor()->setText(QStringLiteral("100,00"));
        ASSERT_TRUE(entry.gravar());
        // Only the first four characters are compared, because the decimals that follow -100
        // depend on how the database turns the number into text.
        EXPECT_EQ(committed(QStringLiteral("SELECT VALOR || TIPO FROM C000042 WHERE CODIGO = ?"),
                            {entry.ecodigo()->text()})
                      .toString()
                      .left(4),
                  QStringLiteral("-100"));
    }
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000002")), -50);

    Tfrmcontacorrente w(*m_modulo, m_reports);
    w.FormShow();
    w.nodeClicked(accountNode(w, QStringLiteral("000002")));
    ASSERT_EQ(w.movementCodes().size(), 1);
    // The balance is now -50, and a negative one is shown in red.
    EXPECT_EQ(w.rsaldo_Atual()->palette().color(QPalette::Text), QColor(Qt::red));
    {
        // "Alterar" shows the debit as a positive amount and changes the row in place.
        Tfrmcontacorrente_lancamento change(*m_modulo, *account, w.movementCodes().first());
        EXPECT_EQ(change.evalor()->text(), QStringLiteral("100,00"));
        EXPECT_EQ(change.ctipo()->currentIndex(), 1);
        change.evalor()->setText(QStringLiteral("80"));
        ASSERT_TRUE(change.gravar());
    }
    EXPECT_EQ(rows(QStringLiteral("C000042")), 1);
    // The old debit of 100 is taken back and the new one of 80 applied: -50 + 100 - 80 = -30. The
    // row count of 1 above shows that no second movement was written.
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000002")), -30);

    // The first attempt is refused by the services: one message appears, and the row must still be
    // there. The answer queued here is for that message.
    m_reports.authorised = false;
    m_script.answer(Button::Ok);
    w.filtrar();
    w.excluir();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Acesso não permitido!"));
    EXPECT_EQ(rows(QStringLiteral("C000042")), 1);
    m_reports.authorised = true;
    // No answer is queued for this call. A message here would be left unanswered, and the fixture
    // fails a test for that.
    w.excluir();
    EXPECT_EQ(m_reports.asked.last(), QStringLiteral("Excluir Lancto. Conta/4"));
    EXPECT_EQ(rows(QStringLiteral("C000042")), 0);
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000002")), 50);
}

// The movement's date is typed: with or without separators it is stored as typed; an impossible
// or a missing one is refused by "Data:" and the balance does not move.
TEST_F(BankWindowsTest, AMovementIsDatedAsTypedOrRefusedByItsDate)
{
    std::optional<BankAccount> account = accountByCode(m_modulo->Conexao,
                                                       QStringLiteral("000002"));
    ASSERT_TRUE(account);
    // A valid stored date means that the entry must be saved with it. A null one means that it
    // must be refused with a message containing refusal.
    struct Case
    {
        const char *typed;
        QDate stored; // null: refused
        const char *refusal;
    };
    // Eight digits without separators are read as day, month and year, so 05112026 is 5 November
    // 2026. The refused ones are a day that February does not have, a year of five digits and an
    // empty box.
    const Case cases[] = {
        {"05112026", QDate(2026, 11, 5), nullptr},
        {"30/11/2026", QDate(2026, 11, 30), nullptr},
        {"31/02/2027", QDate(), "\"Data:\""},
        {"28/12/20262", QDate(), "\"Data:\""},
        {"", QDate(), "Informe a data em \"Data:\"!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Counted again for each case, because the accepted ones leave their rows in the table.
        const int before = rows(QStringLiteral("C000042"));
        Tfrmcontacorrente_lancamento entry(*m_modulo, *account);
        entry.ctipo()->setCurrentIndex(0);
        entry.emotivo()->setText(QStringLiteral("DEPOSITO"));
        entry.evalor()->setText(QStringLiteral("10,00"));
        // Clears whatever the box holds before typing. The text is sent as key presses and not set
        // directly, so it passes through the same input handling as a user's typing.
        entry.edata()->selectAll();
        QTest::keyClick(entry.edata(), Qt::Key_Delete);
        QTest::keyClicks(entry.edata(), QString::fromLatin1(c.typed));
        if (c.refusal)
            m_script.answer(Button::Ok);
        EXPECT_EQ(entry.gravar(), c.stored.isValid());
        if (!c.stored.isValid()) {
            // Two cases give only the caption to look for and the empty one gives the full
            // sentence, so the check is for a contained text.
            EXPECT_TRUE(m_script.calls().last().text.contains(QString::fromUtf8(c.refusal)))
                << m_script.calls().last().text.toStdString();
            // After a refusal the box keeps the text exactly as typed, so the user can correct it.
            EXPECT_EQ(entry.edata()->text(), QString::fromLatin1(c.typed));
            EXPECT_EQ(rows(QStringLiteral("C000042")), before);
            continue;
        }
        EXPECT_EQ(
            committed(QStringLiteral("SELECT CAST(DATA AS DATE) FROM C000042 WHERE CODIGO = ?"),
                      {entry.ecodigo()->text()})
                .toDate(),
            c.stored);
    }
}

TEST_F(BankWindowsTest, TheRegisterZeroFillsTheBankAndRefusesANumberInUse)
{
    {
        Tfrmcontacorrente_ficha ficha(*m_modulo, m_reports, {});
        // The empty code in the constructor makes this a new account. The short bank number 1 is
        // to become 001, the form in which the banks are stored, before its name can be found.
        ficha.field("CODBANCO")->setText(QStringLiteral("1"));
        ficha.leaveBank();
        EXPECT_EQ(ficha.field("CODBANCO")->text(), QStringLiteral("001"));
        EXPECT_EQ(ficha.field("nome_banco")->text(), QStringLiteral("BANCO DO BRASIL"));
        // This number already belongs to account 000002, so the first save must be refused. The
        // form stays usable, and the same object saves once the number is changed.
        ficha.field("CONTA")->setText(QStringLiteral("2000-9"));
        ficha.field("NOME_AGENCIA")->setText(QStringLiteral("CENTRO"));
        m_script.answer(Button::Ok);
        EXPECT_FALSE(ficha.gravar());
        EXPECT_TRUE(m_script.calls().last().text.startsWith(
            QStringLiteral("Esta conta já está cadastrada!")));
        ficha.field("CONTA")->setText(QStringLiteral("7777-0"));
        // Typed with a dot for the thousands and a comma for the decimals: 1.250,40 is stored as
        // 1250.4.
        ficha.field("SALDO")->setText(QStringLiteral("1.250,40"));
        ASSERT_TRUE(ficha.gravar());
        EXPECT_DOUBLE_EQ(saldo(ficha.savedCode()), 1250.4);
    }
    EXPECT_EQ(m_reports.log.last(), QStringLiteral("1:Incluiu Conta Corrente - Nr: CENTRO"));
    // Three seeded accounts plus the one saved; the refused attempt added nothing.
    EXPECT_EQ(rows(QStringLiteral("C000041")), 4);
}

TEST_F(BankWindowsTest, DeletingAnAccountTakesExactlyItsMovements)
{
    // One movement for each account, so the test can tell a deletion limited to the chosen account
    // from one that empties the table.
    movement(QStringLiteral("000010"), QStringLiteral("000001"), QDateTime::currentDateTime(), 5,
             {}, {});
    movement(QStringLiteral("000011"), QStringLiteral("000002"), QDateTime::currentDateTime(), 7,
             {}, {});
    Tfrmcontacorrente w(*m_modulo, m_reports);
    w.FormShow();
    w.nodeClicked(accountNode(w, QStringLiteral("000001")));
    m_script.answer(Button::Yes);
    w.excluirConta();
    EXPECT_EQ(m_script.calls().last().icon, kd::dialogs::Icon::Warning);
    EXPECT_EQ(
        committed(QStringLiteral("SELECT COUNT(*) FROM C000041 WHERE CODIGO = '000001'")).toInt(),
        0);
    EXPECT_EQ(committed(QStringLiteral("SELECT CODIGO FROM C000042")).toString(),
              QStringLiteral("000011"));
    // Account 000001 was the only one of BRADESCO, so that bank's node goes with it and BANCO DO
    // BRASIL remains.
    EXPECT_EQ(w.arvore()->topLevelItemCount(), 1);
}

// Covers both ways of saving: inside a transaction that the caller has open, where the caller
// decides whether the credit stays, and alone, where the form has to commit by itself. The
// balances are read as committed, so they tell the two apart.
TEST_F(BankWindowsTest, TheCreditFormJoinsTheCallersUnitOfWork)
{
    {
        // Opened before the form saves. gravar() reports success, yet the rollback below must take
        // both the movement and the balance change with it.
        kd::db::Transaction caller(m_modulo->Conexao);
        TfrmContasreceber_banco credit(*m_modulo);
        credit.setAmount(75);
        credit.econta()->setText(QStringLiteral("2000-9"));
        credit.Edit1()->setText(QStringLiteral("Recebto. Convênio: UNIMED"));
        ASSERT_TRUE(credit.gravar());
        EXPECT_TRUE(credit.success());
        // The caller gives up: nothing of the credit stays.
        caller.rollback();
    }
    EXPECT_EQ(rows(QStringLiteral("C000042")), 0);
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000002")), 50);

    // The value that the plain credit below must carry in CODCONTA. The card credit at the end
    // must leave that column empty although this setting is still in place.
    exec(QStringLiteral("UPDATE C000001 SET PLANO_RECEBTO_CREDIARIO = '000031'"));
    TfrmContasreceber_banco alone(*m_modulo);
    alone.setAmount(75);
    m_script.answer(Button::Ok);
    // No account has been entered yet, so the form refuses and both result() and success() show
    // that nothing was saved. The same form is then filled in and tried again.
    EXPECT_FALSE(alone.gravar());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Escolha uma Conta!"));
    EXPECT_EQ(alone.result(), 0);
    EXPECT_FALSE(alone.success());

    alone.econta()->setText(QStringLiteral("2000-9"));
    alone.Edit2()->setText(QStringLiteral("CV01"));
    // An impossible day of the entry is refused by its caption; the balance waits.
    alone.DateEdit1()->setText(QStringLiteral("31/02/2027"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(alone.gravar());
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("\"Data do Lançamento:\"")))
        << m_script.calls().last().text.toStdString();
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000002")), 50);
    // Eight digits without separators, 15 March 2027. With the account and the date now valid, the
    // third attempt is the one that saves.
    alone.DateEdit1()->setText(QStringLiteral("15032027"));
    ASSERT_TRUE(alone.gravar());
    // 50 + 75 = 125: the two refused attempts and the credit rolled back earlier left no trace.
    EXPECT_DOUBLE_EQ(saldo(QStringLiteral("000002")), 125);
    EXPECT_EQ(
        committed(QStringLiteral("SELECT CODCONTA || '|' || DOCUMENTO FROM C000042")).toString(),
        QStringLiteral("000031|CV01"));

    // For a card sale neither history nor document is typed: the history is built from the card
    // name and the sale number, and the sale number becomes the document.
    TfrmContasreceber_banco card(*m_modulo);
    card.setTag(100);
    card.setAmount(19.9);
    card.setCardSale(QStringLiteral("VISA"), QStringLiteral("004411"));
    card.econta()->setText(QStringLiteral("2000-9"));
    ASSERT_TRUE(card.gravar());
    // COALESCE is needed because joining a NULL column would make the whole text NULL. The row is
    // found by its code, since the previous credit is still in the table.
    EXPECT_EQ(committed(QStringLiteral("SELECT HISTORICO || '|' || DOCUMENTO || '|' || "
                                       "COALESCE(CODCONTA, '') FROM C000042 WHERE CODIGO = ?"),
                        {card.writtenCode()})
                  .toString(),
              QStringLiteral("Baixa Cartao VISA Venda :004411|004411|"));
}
