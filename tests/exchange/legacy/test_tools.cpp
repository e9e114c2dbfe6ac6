/*
 * Runs the maintenance tools of the legacy exchange window against a test database and checks what
 * they leave in the tables. A test seeds rows by SQL, opens the window, queues the answers its
 * dialogs will need, clicks a tool by object name and reads the texts shown from the script.
 * Answers have to be queued before the click that raises the dialog. Most results are read after
 * the window is closed, because the tools work inside a session that closing keeps or cancels; the
 * full wipe is the exception, being committed on its own. Stock figures tie the cases together:
 * initial stock plus entries minus exits gives the current balance.
 */
#include "legacytest.h"
#include "platform/ui/datebox.h"
#include "support/typeddates.h"

#include "support/testdatabase.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

namespace kd::testing {
namespace {

using dialogs::Button;

// Seeding helpers for products and stock movements, with a reader for the balance table c000100.
// The tests insert nothing into c000100 themselves: its rows come from triggers and from the tools
// under test.
class ToolsTest : public LegacyTest
{
protected:
    // The stock given here lands on the product row. The adjustment later takes it as the initial
    // stock, so a product made with 5 ends with ESTOQUE_INICIAL 5.
    void product(const QString &code, double estoque)
    {
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, ESTOQUE, INVERTE_PRECO_QTD)"
                           " values (?, 'P', ?, 0)"),
            {code, estoque});
    }
    // A movimento of 1 counts as an entry and 2 as an exit, and qtde is positive for both.
    // Movements get no branch here, so they belong to the balance row whose CODFILIAL is null.
    void movement(const QString &code, const QString &product, int movimento, double qtde,
                  const QString &date, const QVariant &modelo = QStringLiteral("2D"))
    {
        sql(QStringLiteral(
                "insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE, DATA,"
                " CUPOM_MODELO, ECF_CAIXA, ECF_SERIE) values (?, ?, ?, ?, ?, ?, '', '')"),
            {code, product, movimento, qtde, date, modelo});
    }
    // Sums over the branches, so a product with rows of 2 and 6 gives 8. A product without rows
    // gives a null sum, which reads as 0 and can't be told from a true zero.
    double balance(const QString &product, const char *col)
    {
        // A column name can't be a bound parameter, so it is put into the text; the product code
        // stays bound.
        return value(QStringLiteral("select sum(%1) from c000100 where CODPRODUTO = ?")
                         .arg(QString::fromLatin1(col)),
                     {product})
            .toDouble();
    }
};

TEST_F(ToolsTest, AjustarEstoqueRebuildsTheBalanceTheTriggersThenMove)
{
    // Two products on purpose: one with movements and one without, since the adjustment has to
    // build a right balance for both.
    product(QStringLiteral("000001"), 5);
    product(QStringLiteral("000002"), 9);
    movement(QStringLiteral("000001"), QStringLiteral("000001"), 1, 10,
             QStringLiteral("2024-01-02"));
    movement(QStringLiteral("000002"), QStringLiteral("000001"), 2, 4,
             QStringLiteral("2024-01-03"));
    // A balance gone wrong before the adjustment.
    sql(QStringLiteral("update c000100 set ESTOQUE_ATUAL = 999 where CODPRODUTO = '000001'"));
    // The window is opened after the seeding and the spoiled balance, so the tool starts from the
    // wrong 999.
    open();
    m_script.answer(Button::Ok);
    click(QStringLiteral("bajustar_estoque"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Pronto!"));
    close(true);
    // Entries 10 and exits 4 on an initial 5 give 5 + 10 - 4 = 11, with nothing left of the 999.
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000001"), "ENTRADAS"), 10);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000001"), "SAIDAS"), 4);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000001"), "ESTOQUE_INICIAL"), 5);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000001"), "ESTOQUE_ATUAL"), 11);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000002"), "ENTRADAS"), 0);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000002"), "SAIDAS"), 0);
    // Without movements the balance is just the product's own stock of 9.
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000002"), "ESTOQUE_ATUAL"), 9);
    // A later sale moves it from there through the triggers.
    movement(QStringLiteral("000003"), QStringLiteral("000002"), 2, 3,
             QStringLiteral("2024-02-01"));
    // The exit of 3 takes the rebuilt 9 down to 6, which shows that the triggers go on from the
    // adjusted figure.
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000002"), "ESTOQUE_ATUAL"), 6);
}

TEST_F(ToolsTest, AjustarEstoqueKeepsEachBranchOnItsOwnRow)
{
    product(QStringLiteral("000003"), 2);
    // The product has its stock of 2 without a branch while this entry of 6 belongs to branch
    // 000002, so one product needs two balance rows.
    sql(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, CODFILIAL, MOVIMENTO, QTDE, DATA)"
                       " values ('000010', '000003', '000002', 1, 6, '2024-01-02')"));
    open();
    m_script.answer(Button::Ok);
    click(QStringLiteral("bajustar_estoque"));
    close(true);
    // The product's own stock stays on the row without a branch; the entry of 6 must not raise it
    // to 8.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO ="
                                          " '000003' and CODFILIAL is null"))
                         .toDouble(),
                     2);
    // The branch row starts from nothing and holds its movement alone, so the initial 2 is not
    // counted a second time here.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO ="
                                          " '000003' and CODFILIAL = '000002'"))
                         .toDouble(),
                     6);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000003"), "ESTOQUE_ATUAL"), 8);
}

TEST_F(ToolsTest, ZerarMovimentoDeletesOnlyWhatIsTickedAndKeepsTheBalances)
{
    // The January and March rows lie on either side of the limit typed later, 31/01/2024, so one
    // must go and the other stay.
    sql(QStringLiteral("insert into c000048 (CODIGO, DATA, HORA) values ('000001', '2024-01-05', "
                       "'2024-01-05 10:00:00')"));
    sql(QStringLiteral("insert into c000048 (CODIGO, DATA, HORA) values ('000002', '2024-03-05', "
                       "'2024-03-05 10:00:00')"));
    // Dated before the limit, but its kind is never ticked below; it is there to show that an
    // unticked kind is left alone.
    sql(QStringLiteral(
        "insert into c000044 (CODIGO, DATA, SITUACAO) values ('000001', '2024-01-05', 1)"));
    product(QStringLiteral("000001"), 0);
    movement(QStringLiteral("000001"), QStringLiteral("000001"), 1, 10,
             QStringLiteral("2024-01-02"));
    movement(QStringLiteral("000002"), QStringLiteral("000001"), 2, 4,
             QStringLiteral("2024-01-03"));
    movement(QStringLiteral("000003"), QStringLiteral("000001"), 2, 1,
             QStringLiteral("2024-03-03"));
    const double before = balance(QStringLiteral("000001"), "ESTOQUE_ATUAL");
    // 0 + 10 - 4 - 1 = 5. The test stops here if the triggers gave something else, as the later
    // comparisons would then prove nothing.
    ASSERT_DOUBLE_EQ(before, 5);

    auto &w = open();
    auto *data = w.findChild<QLineEdit *>(QStringLiteral("edata"));
    // February has no 31st, so the tool has to answer with its message about the date. One Ok is
    // queued because no confirmation comes before it.
    data->setText(QStringLiteral("31/02/2024"));
    m_script.answer(Button::Ok);
    click(QStringLiteral("bzerar_movimento"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Favor informar uma data válida!"));

    data->setText(QStringLiteral("31/01/2024"));
    // The sales are cleared alone first and the movements alone afterwards, so each tick box is
    // seen to act on its own table.
    w.findChild<QCheckBox *>(QStringLiteral("cbvendas"))->setChecked(true);
    m_script.answer(Button::Yes);
    click(QStringLiteral("bzerar_movimento"));
    // The confirmation must offer No by default, so that pressing Enter by habit deletes nothing.
    EXPECT_EQ(m_script.calls().last().defaultButton, Button::No);
    w.findChild<QCheckBox *>(QStringLiteral("cbvendas"))->setChecked(false);
    w.findChild<QCheckBox *>(QStringLiteral("cbmovimento"))->setChecked(true);
    m_script.answer(Button::Yes);
    click(QStringLiteral("bzerar_movimento"));
    close(true);

    EXPECT_EQ(column(QStringLiteral("select CODIGO from c000048")),
              QStringList{QStringLiteral("000002")});
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000044")).toInt(), 1);
    // The movements of 2 and 3 January are gone and that of 3 March stays.
    EXPECT_EQ(column(QStringLiteral("select CODIGO from c000032")),
              QStringList{QStringLiteral("000003")});
    // Deleting an entry of 10 and an exit of 4 would normally pull the balance down by 6. The
    // clearing has to keep it at 5, though the rows that explained it are gone.
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000001"), "ESTOQUE_ATUAL"), before);
    // The kept balance must still add up from its parts; correcting ESTOQUE_ATUAL alone would pass
    // the check above and fail this one.
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000001"), "ESTOQUE_INICIAL")
                         + balance(QStringLiteral("000001"), "ENTRADAS")
                         - balance(QStringLiteral("000001"), "SAIDAS"),
                     before);
}

// The date the movement is cleared up to, typed by keys: a date without separators is taken
// (the clearing asks to go on), an impossible day or a five-digit year is refused before
// anything is asked.
TEST_F(ToolsTest, ZerarMovimentoTakesADateTypedWithoutSeparatorsAndRefusesAnImpossibleOne)
{
    auto &w = open();
    auto *data = w.findChild<kd::ui::DateBox *>(QStringLiteral("edata"));
    ASSERT_NE(data, nullptr);
    for (const kd::testing::TypedDate &c : kd::testing::kTypedDates) {
        SCOPED_TRACE(c.typed);
        // Forgetting the earlier calls lets the check below demand exactly one dialog for this
        // date and read it at index 0.
        m_script.clear();
        data->clear();
        QTest::keyClicks(data, QString::fromLatin1(c.typed));
        // A date that is taken leads to the confirmation, answered No so that nothing is deleted
        // and the loop can go on. A refused date leads to a plain message, which needs Ok.
        m_script.answer(c.read.isValid() ? Button::No : Button::Ok);
        click(QStringLiteral("bzerar_movimento"));
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_EQ(m_script.calls()[0].text,
                  c.read.isValid()
                      ? QStringLiteral("Tem certeza que deseja continuar com a limpeza dos dados?")
                      : QStringLiteral("Favor informar uma data válida!"));
    }
}

TEST_F(ToolsTest, ZerarBancoWithoutAuthorisationChangesNothing)
{
    sql(QStringLiteral("insert into c000048 (CODIGO, DATA, HORA) values ('000001', '2024-01-05', "
                       "'2024-01-05 10:00:00')"));
    // The authorisation is turned down for this test, and the base class notes what was asked for
    // so that the request itself can be checked.
    m_authorised = false;
    open();
    // A single Ok is enough: the refusal comes in place of the confirmation.
    m_script.answer(Button::Ok);
    click(QStringLiteral("bzerar_banco"));
    EXPECT_EQ(m_authorisations, QStringList{QStringLiteral("Zerar Banco de Dados/4")});
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Acesso não permitido!"));
    close(true);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000048")).toInt(), 1);
}

TEST_F(ToolsTest, ZerarBancoCopiesTheFileFirstAndEmptiesTheNumberedTables)
{
    sql(QStringLiteral("insert into c000048 (CODIGO, DATA, HORA) values ('000001', '2024-01-05', "
                       "'2024-01-05 10:00:00')"));
    sql(QStringLiteral("insert into c000035 (CODIGO, CONTA) values ('000001', 'Caixa')"));
    // Counted after the insert instead of expecting 1, so rows the table may already hold don't
    // matter. The wipe has to leave this table as it is.
    const int contas = value(QStringLiteral("select count(*) from c000035")).toInt();
    open();
    // Two dialogs follow in this order: the confirmation, answered Yes, and the closing message,
    // answered Ok.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    click(QStringLiteral("bzerar_banco"));
    // The confirmation is the last call but one, since the closing message comes after it. Its
    // default has to be No.
    EXPECT_EQ(m_script.calls()[m_script.calls().size() - 2].defaultButton, Button::No);
    const QString copy = m_window->lastBackup();
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(QFileInfo(copy).size() > 0);
    close(true);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000048")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000035")).toInt(), contas);
    // The copy holds the rows as they were.
    auto other = std::make_unique<db::Connection>(QStringLiteral("copia"),
                                                  TestDatabase::embeddedParams(copy));
    other->open();
    // One row here against none in the wiped database proves that the copy was taken before the
    // deletion.
    EXPECT_EQ(db::scalar(*other, QStringLiteral("select count(*) from c000048")).toInt(), 1);
}

TEST_F(ToolsTest, AFailingDeletionRollsTheWholeWipeBackAndIsShown)
{
    sql(QStringLiteral("insert into c000048 (CODIGO, DATA, HORA) values ('000001', '2024-01-05', "
                       "'2024-01-05 10:00:00')"));
    sql(QStringLiteral(
        "insert into c000044 (CODIGO, DATA, SITUACAO) values ('000001', '2024-01-05', 1)"));
    sql(QStringLiteral("create exception E_LEGACY_TEST 'cheque preso'"));
    // The trigger fires for a deleted row, so the row inserted into c000055 below is needed to
    // make the wipe fail.
    sql(QStringLiteral("create trigger T_LEGACY_TEST for c000055 before delete as begin"
                       " exception E_LEGACY_TEST; end"));
    sql(QStringLiteral("insert into c000055 (CODIGO, CODPRODUTO) values ('000001', '000001')"));
    open();
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    click(QStringLiteral("bzerar_banco"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro!"));
    // The message has to tell the user that nothing was deleted, which the two counts after
    // closing confirm.
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("nada foi apagado")));
    close(true);
    // Both tables must keep their row whether the wipe got to them before or after c000055, as its
    // deletions stand or fall together.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000044")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000048")).toInt(), 1);
}

// The wipe is committed through a connection of its own: another workstation sees the
// emptied tables before "Fechar", cancelling the session at "Fechar" does not bring the rows
// back, and the session's later tools read the emptied database.
TEST_F(ToolsTest, TheWipeIsCommittedAtOnceApartFromTheSession)
{
    sql(QStringLiteral("insert into c000048 (CODIGO, DATA, HORA) values ('000001', '2024-01-05', "
                       "'2024-01-05 10:00:00')"));
    product(QStringLiteral("000001"), 5);
    open();
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    click(QStringLiteral("bzerar_banco"));
    // Stops here with the real message if the wipe failed, since the counts below would then only
    // repeat that failure.
    ASSERT_TRUE(m_script.calls().last().text.startsWith(QStringLiteral("Banco de dados limpo.")))
        << m_script.calls().last().text.toStdString();
    // A second connection to the same database file stands for another workstation: it sees
    // committed changes alone, and it is opened while the session is still running.
    auto other = TestDatabase::embeddedParams(m_modulo->Conexao.params().database);
    kd::db::Connection workstation(QStringLiteral("outra_estacao"), other);
    workstation.open();
    EXPECT_EQ(db::scalar(workstation, QStringLiteral("select count(*) from c000048")).toInt(), 0);
    EXPECT_EQ(db::scalar(workstation, QStringLiteral("select count(*) from c000025")).toInt(), 0);
    // The session's own connection has to see the emptied table too, or its later tools would work
    // on products that are gone.
    EXPECT_EQ(db::scalar(m_window->session().connection(),
                         QStringLiteral("select count(*) from c000025"))
                  .toInt(),
              0);
    // Closing with a refusal cancels what the session did, yet the counts afterwards stay 0
    // because the wipe was not part of it.
    close(false);
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Cancelado!"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000048")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000025")).toInt(), 0);
}

// Rows the session holds changed would wait on it for ever: the wipe says so and deletes
// nothing until the session is ended.
TEST_F(ToolsTest, TheWipeIsRefusedWhileTheSessionHoldsChanges)
{
    sql(QStringLiteral("insert into c000048 (CODIGO, DATA, HORA) values ('000001', '2024-01-05', "
                       "'2024-01-05 10:00:00')"));
    auto &w = open();
    // Merging columns of c000048 is used merely to leave uncommitted changes in the session, on a
    // table that the wipe would empty.
    w.findChild<QLineEdit *>(QStringLiteral("etabela2"))->setText(QStringLiteral("c000048"));
    w.findChild<QLineEdit *>(QStringLiteral("ecampo2"))->setText(QStringLiteral("CODIGO"));
    w.findChild<QLineEdit *>(QStringLiteral("ecampo1"))->setText(QStringLiteral("CODIGO"));
    w.findChild<QLineEdit *>(QStringLiteral("ecampo_unificado"))->setText(QStringLiteral("OBS"));
    m_script.answer(Button::Ok);
    click(QStringLiteral("bunificar"));
    ASSERT_EQ(m_script.calls().last().text, QStringLiteral("Pronto!"));
    // The confirmation is still asked, so Yes is queued first; the Ok is for the error that
    // follows.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    click(QStringLiteral("bzerar_banco"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro!"));
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("ainda não gravados")));
    // No backup path means that the refusal came before the database was copied.
    EXPECT_TRUE(m_window->lastBackup().isEmpty());
    close(true);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000048")).toInt(), 1);
}

TEST_F(ToolsTest, ItemsWithoutACodeGetCodesOfTheItemCounter)
{
    // The codes for items in c000062 come from the counter of c000032, set to 700 here so that the
    // expected codes are known.
    setCounter(QStringLiteral("000032"), QStringLiteral("c000032"), 700);
    sql(QStringLiteral(
        "insert into c000062 (CODIGO, CODNOTA, CODPRODUTO) values (null, '1', 'A')"));
    // An empty code counts as missing just as a null one does, so both kinds are seeded beside a
    // row that already has its code.
    sql(QStringLiteral("insert into c000062 (CODIGO, CODNOTA, CODPRODUTO) values ('', '1', 'B')"));
    sql(QStringLiteral("insert into c000062 (CODIGO, CODNOTA, CODPRODUTO) values ('000500', '1',"
                       " 'C')"));
    auto &w = open();
    m_script.answer(Button::Ok);
    click(QStringLiteral("bajustar_nf"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Quantidade de Registros: 2"));
    EXPECT_EQ(w.findChild<QPushButton *>(QStringLiteral("bajustar_nf"))->text(),
              QStringLiteral("Pronto!"));
    close(true);
    // The existing 000500 is kept, and the two items without a code take 000700 and 000701.
    EXPECT_EQ(column(QStringLiteral("select CODIGO from c000062 order by CODIGO")),
              (QStringList{QStringLiteral("000500"), QStringLiteral("000700"),
                           QStringLiteral("000701")}));
    // The counter must have moved past the codes given out, otherwise the next record would get
    // 000700 again.
    EXPECT_EQ(m_modulo->codifica(QStringLiteral("000032")), QStringLiteral("000702"));
}

} // namespace
} // namespace kd::testing
