/*
 * Drives the tax group, CFOP, ICMS rate and CST windows against a real database file and then
 * checks what reached the tables. FiscalTest starts a data module on BASE.fdb in a test folder,
 * and Services answers the questions a register window asks of its surroundings. Each test works a
 * window through its buttons, fields or methods, and most then read the tables with plain SQL
 * through the folder instead of the window's own dataset. Message boxes are answered by a script,
 * so an answer has to be queued before the step that raises the box.
 */
#include "frame/branchswitch_testfolder.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/registerwindow.h"
#include "registers/fiscal/codetableeditor.h"
#include "registers/fiscal/issuerstate.h"
#include "registers/fiscal/tfrm_gp_tributacao.h"
#include "registers/fiscal/tfrmaliquota.h"
#include "registers/fiscal/tfrmcfop.h"
#include "registers/lookups/tfrmloc_aliquota.h"
#include "registers/lookups/tfrmxloc_cfop.h"
#include "support/shopscreen.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using kd::testing::expectFitsAShopScreen;

using kd::dialogs::Button;

// Plays the application's part for a register window. Authorisation and the user log are in the
// test's hands, while the code counters go through to the data module, so codes are taken and
// given back by the module's own logic.
class Services : public kd::ui::RegisterServices
{
public:
    // Only a reference is kept, so the module has to outlive this object.
    explicit Services(kd::frame::Tfrmmodulo &modulo)
        : m_modulo(modulo)
    {
    }
    // Ignores what is being asked for and at which level: the answer is whatever granted holds at
    // the moment of the call.
    bool authorise(const QString &, int) override { return granted; }
    // Entries pile up in the order written and are not cleared within a test. Tests compare the
    // whole list, so one entry too many fails as surely as a missing one.
    void writeUserLog(const QString &text, int) override { log << text; }
    void writeAudit(const QString &, const QString &, const QString &, const QString &) override {}
    QString takeCode(const QString &counter) override { return m_modulo.codifica(counter); }
    bool giveCodeBack(const QString &counter, const QString &code) override
    {
        return m_modulo.devolveCodigo(counter, code);
    }
    // Reports success without doing anything, so a window that depends on the answer carries on.
    bool registerControl(const QString &, const QString &, const QString &) override
    {
        return true;
    }

    // True from the start, so only a test about refusal has to change it.
    bool granted = true;
    QStringList log;

private:
    kd::frame::Tfrmmodulo &m_modulo;
};

// Common ground of the tests here: one folder, one module and one set of services, built anew for
// every test.
class FiscalTest : public ::testing::Test
{
protected:
    // The folder is checked first, since start() needs it to create the database the module works
    // on.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_folder.start(m_modulo, QStringLiteral("BASE.fdb"));
    }

    // The queries passed here select a single expression, which makes one list entry per row.
    // Where several columns matter, the caller joins them with || in the SQL.
    QStringList column(const QString &sql, const QVariantList &params = {}) const
    {
        return m_folder.column(QStringLiteral("BASE.fdb"), sql, params);
    }
    void exec(const QString &sql, const QVariantList &params = {}) const
    {
        m_folder.exec(QStringLiteral("BASE.fdb"), sql, params);
    }
    // Has no where clause, so it relies on the issuer's row being there already and would change
    // nothing in an empty table. The module's open qremitente does not notice the update: close
    // and reopen it before relying on the new state.
    void setIssuerState(const QString &uf) const
    {
        exec(QStringLiteral("update c999999 set uf = ?"), {uf});
    }

    // The order of these members matters. They are destroyed from the bottom up, so the services
    // go before the module they refer to, and the folder goes last, after the module that has its
    // database open.
    kd::testing::BranchTestFolder m_folder;
    kd::dialogs::ScopedDialogScript m_script;
    kd::frame::Tfrmmodulo m_modulo;
    Services m_services{m_modulo};
};

// Tax groups ---------------------------------------------------------------------------

class TaxGroupTest : public FiscalTest
{
protected:
    // The base comes first because exec() needs the database. The group search and the modal
    // runner are in place before the form is built and started, since the form gets a pointer to
    // that registry.
    void SetUp() override
    {
        FiscalTest::SetUp();
        exec(QStringLiteral("insert into c000017 (codigo, grupo) values ('000007', "
                            "'BEBIDAS E REFRIGERANTES')"));
        // The catalogue's group search answers with that group.
        m_forms.add(QStringLiteral("Tfrmxloc_grupo"), [this](QWidget *owner) {
            // The choice is handed over as the dialog is created, not as it is accepted. That is
            // enough here because the runner below accepts at once.
            m_modulo.loc_retorno1 = QStringLiteral("000007");
            m_modulo.loc_retorno2 = QStringLiteral("BEBIDAS E REFRIGERANTES");
            return new QDialog(owner);
        });
        // Replaces the modal loop: any dialog counts as accepted without waiting for a user.
        m_forms.setModalRunner([](QDialog &) { return int(QDialog::Accepted); });
        m_form = std::make_unique<kd::fiscal::Tfrm_gp_tributacao>(m_services, m_modulo, &m_forms);
        m_form->start();
    }

    // Declared before m_form, so the form that points to it is destroyed first.
    kd::ui::FormRegistry m_forms;
    std::unique_ptr<kd::fiscal::Tfrm_gp_tributacao> m_form;
};

// Saving has to write two tables: the new tax group in c000143 and, on the product group it was
// made for, the reference back to it in c000017.
TEST_F(TaxGroupTest, GroupTaxGroupSetsCodTribOfTheGroupInTheSameCommit)
{
    m_form->button(QStringLiteral("bincluir"))->click();
    m_form->findChild<QComboBox *>(QStringLiteral("etipo"))->setCurrentIndex(1);
    m_form->escolheGrupo();
    QTest::keyClicks(m_form->findChild<QLineEdit *>(QStringLiteral("eicms")),
                     QStringLiteral("18"));
    m_form->button(QStringLiteral("bgravar"))->click();

    // Editing has ended and no transaction is left open, so both writes are finished before the
    // tables are read.
    EXPECT_FALSE(m_form->isEditing());
    EXPECT_FALSE(m_modulo.Conexao.inTransaction());
    // The tax group is looked up by the product group's code, then that same code is expected in
    // cod_trib, so the link is checked from both ends.
    const QString code = column(QStringLiteral("select codigo from c000143 where cod_grupo = ?"),
                                {QStringLiteral("000007")})
                             .value(0);
    EXPECT_EQ(code, QStringLiteral("1"));
    EXPECT_EQ(column(QStringLiteral("select cod_trib from c000017 where codigo = '000007'")),
              QStringList{code});
    // The group's name as the description, within the column's 15 characters, locked.
    EXPECT_EQ(column(QStringLiteral("select descricao from c000143 where codigo = '1'")),
              QStringList{QStringLiteral("BEBIDAS E REFRI")});
    // The log carries the shortened description too: "BEBIDAS E REFRIGERANTES" has 23 characters,
    // and the first 15 are "BEBIDAS E REFRI".
    EXPECT_EQ(m_services.log,
              QStringList{QStringLiteral("Criou GP Tributação - BEBIDAS E REFRI")});
}

TEST_F(TaxGroupTest, NewTaxGroupStartsWithTheDefaultsAndKeepsTheLongIncidence)
{
    m_form->button(QStringLiteral("bincluir"))->click();
    auto *incidencia = m_form->findChild<QComboBox *>(QStringLiteral("eincidencia"));
    EXPECT_EQ(incidencia->currentText(), QStringLiteral("NENHUMA"));
    // The list's item has 16 characters but the row keeps 10, "SUBST.TRIB". The window therefore
    // has to find the full item again from the shortened text after saving.
    incidencia->setCurrentIndex(incidencia->findText(QStringLiteral("SUBST.TRIBUTÁRIA")));
    m_form->gravarTributacao();

    // Joined into one text so that a single comparison covers all the defaults. In SQL a null
    // operand makes the whole || result null, so this also shows that none of the six columns was
    // left null.
    const QString row = QStringLiteral("select ipi || '|' || mva || '|' || iat || '|' || ippt "
                                       "|| '|' || usa_pis_cofins || '|' || incidencia "
                                       "from c000143 where codigo = '1'");
    EXPECT_EQ(column(row), QStringList{QStringLiteral("0|0|T|T|N|SUBST.TRIB")});
    // Shown again as the list's item.
    EXPECT_EQ(incidencia->currentText(), QStringLiteral("SUBST.TRIBUTÁRIA"));
    // isHidden() asks for the widget's own state. isVisible() would also be false whenever the
    // window around it is not shown, and would prove nothing.
    EXPECT_TRUE(m_form->combustiveis()->isHidden());
}

TEST_F(TaxGroupTest, GroupSearchClosedWithoutChoiceChangesNothing)
{
    m_forms.release(QStringLiteral("Tfrmxloc_grupo"));
    // This registry holds no group search and its runner rejects, so nothing fills the return
    // values. The form under test is a second one, built on this registry instead of the
    // fixture's.
    kd::ui::FormRegistry empty;
    empty.setModalRunner([](QDialog &) { return int(QDialog::Rejected); });
    kd::fiscal::Tfrm_gp_tributacao form(m_services, m_modulo, &empty);
    form.start();
    form.button(QStringLiteral("bincluir"))->click();
    form.findChild<QComboBox *>(QStringLiteral("etipo"))->setCurrentIndex(1);
    form.escolheGrupo();
    // Without a choice the group code stays empty and the description stays open for typing. The
    // lock goes only with a group that was really picked.
    EXPECT_TRUE(form.qr_trib().field(QStringLiteral("COD_GRUPO")).asString().isEmpty());
    EXPECT_FALSE(form.findChild<QLineEdit *>(QStringLiteral("edescricao"))->isReadOnly());
    // Leaves the insert begun by bincluir before the form goes out of scope.
    form.cancelar();
}

// CFOP --------------------------------------------------------------------------------

class CfopTest : public FiscalTest
{
protected:
    // Three rows of the kinds 1, 2 and 3 whose texts all begin with "COMPRA". A search for that
    // word matches every one of them, so only the kind can keep a row out of the list.
    void SetUp() override
    {
        FiscalTest::SetUp();
        const QString insert = QStringLiteral("insert into c000030 (cfop, natureza, tipo) "
                                              "values (?, ?, ?)");
        exec(insert, {QStringLiteral("1102"), QStringLiteral("COMPRA PARA COMERCIALIZACAO"), 1});
        exec(insert,
             {QStringLiteral("5202"), QStringLiteral("COMPRA DEVOLVIDA AO FORNECEDOR"), 2});
        exec(insert, {QStringLiteral("5933"), QStringLiteral("COMPRA DE SERVICO"), 3});
    }
};

TEST_F(CfopTest, EntrySearchNeverListsOtherKindsEvenWhenTheTextMatches)
{
    // Pairs the condition a caller leaves in loc_sql with the codes that may be listed. A bare "1"
    // has to mean the same as " = 1", and " is not null " lets every kind through.
    struct Row
    {
        const char *condition;
        QStringList listed;
    };
    const Row rows[] = {
        {" = 1", {QStringLiteral("1102")}},
        {"1", {QStringLiteral("1102")}},
        {" = 2", {QStringLiteral("5202")}},
        {" is not null ",
         {QStringLiteral("1102"), QStringLiteral("5202"), QStringLiteral("5933")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.condition);
        // Set before the window is built, as a caller does, and set anew for each round.
        m_modulo.loc_sql = QString::fromLatin1(row.condition);
        kd::lookups::Tfrmxloc_cfop search(m_modulo);
        search.prepare();
        search.searchEdit()->setText(QStringLiteral("COMPRA"));
        search.search();
        QStringList listed;
        for (int i = 0; i < search.query().recordCount(); ++i)
            listed << search.query()
                          .rowValue(i, search.query().fieldIndex(QStringLiteral("CFOP")))
                          .toString();
        // The order of the rows is not the subject here, so both sides are compared in ascending
        // order.
        listed.sort();
        EXPECT_EQ(listed, row.listed);
    }
}

// Goes through the refusals one after another on the same unsaved record and then saves it, which
// shows that a refusal costs the user nothing already entered.
TEST_F(CfopTest, RegisterRefusesDuplicateCodeWrongKindAndMissingFields)
{
    kd::fiscal::Tfrmcfop form(m_services, m_modulo);
    form.start();
    form.button(QStringLiteral("bincluir"))->click();
    auto *cfop = form.findChild<QLineEdit *>(QStringLiteral("ecfop"));
    auto *tipo = form.findChild<QLineEdit *>(QStringLiteral("etipo"));

    // One answer is queued ahead of each step that must complain. The first complaint is about
    // 1102, which SetUp has already stored.
    m_script.answer(Button::Ok);
    QTest::keyClicks(cfop, QStringLiteral("1102"));
    EXPECT_FALSE(form.leaveCfop());
    m_script.answer(Button::Ok);
    QTest::keyClicks(tipo, QStringLiteral("5"));
    EXPECT_FALSE(form.leaveTipo());
    // The refused 1102 would still stand in the field, so it is cleared to bring about the missing
    // code.
    cfop->clear();
    m_script.answer(Button::Ok);
    form.button(QStringLiteral("bgravar"))->click();
    QTest::keyClicks(cfop, QStringLiteral("1403"));
    m_script.answer(Button::Ok);
    form.button(QStringLiteral("bgravar"))->click();

    QStringList texts;
    for (const auto &call : m_script.calls())
        texts << call.text;
    // Four steps, four messages, in this order. Each save stops at its first complaint: with no
    // code only the CFOP is asked for, and once 1403 is typed the next save asks for the
    // description.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("CFOP já Cadastrada! Verifique..."),
                                  QStringLiteral("Favor digitar 1,2,3 ou 4!"),
                                  QStringLiteral("Favor informar o CFOP!"),
                                  QStringLiteral("Favor informar a Natureza da Operação!")}));
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Atenção!"));
    EXPECT_TRUE(form.isEditing());

    QTest::keyClicks(form.findChild<QLineEdit *>(QStringLiteral("enatureza")),
                     QStringLiteral("COMPRA PARA INDUSTRIALIZACAO"));
    // setText() replaces what the field holds, whereas keyClicks() would add to it.
    tipo->setText(QStringLiteral("1"));
    form.button(QStringLiteral("bgravar"))->click();
    EXPECT_FALSE(form.isEditing());
    EXPECT_EQ(column(QStringLiteral("select natureza from c000030 where cfop = '1403'")),
              QStringList{QStringLiteral("COMPRA PARA INDUSTRIALIZACAO")});
    // A single entry, so the refused attempts left nothing in the log.
    EXPECT_EQ(m_services.log,
              QStringList{QStringLiteral("Incluiu CFOP - COMPRA PARA INDUSTRIALIZACAO")});
}

// ICMS rates -------------------------------------------------------------------------

TEST_F(FiscalTest, RatePickerAndRateGridFollowTheIssuerState)
{
    exec(QStringLiteral("insert into c000023 (codigo, tributado, sp, toc, es) "
                        "values ('T18', 'S', 18, 17, 12)"));
    // For each issuer state, the rate column and heading the picker must show and the column the
    // rate grid must highlight, with -1 for none. The state TO has its rates in the column TOC.
    // With no state the picker falls back to ES, yet the grid highlights nothing.
    struct Row
    {
        const char *uf;
        const char *column;
        const char *title;
        int painted;
    };
    const Row rows[] = {
        {"SP", "SP", "ICMS - SP", 27},
        {"TO", "TOC", "ICMS - TO", 28},
        {"EX", "EX", "ICMS - EX", -1},
        {"", "ES", "ICMS - ES", -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.uf);
        setIssuerState(QString::fromLatin1(row.uf));
        // The state was changed directly in the table, so the issuer has to be read again.
        // Otherwise each round would still see the state of the round before.
        m_modulo.qremitente->close();
        m_modulo.qremitente->open();

        kd::lookups::Tfrmloc_aliquota picker(m_modulo);
        picker.show();
        const kd::ui::DataGridModel *model = picker.grid()->gridModel();
        // Fatal, because the next lines index the second column.
        ASSERT_EQ(model->columnCount(), 2);
        EXPECT_EQ(model->columns()[1].field, QString::fromLatin1(row.column));
        EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QString::fromLatin1(row.title));
        picker.hide();

        kd::fiscal::TfrmAliquota grid(m_services, m_modulo);
        grid.prepare();
        EXPECT_EQ(grid.highlightedColumn(), row.painted);
    }
    // The mapping accepts small letters and gives an empty name for an empty state, so the
    // fallback to ES seen above is not made here.
    EXPECT_EQ(kd::fiscal::rateColumnOfState(QStringLiteral("to")), QStringLiteral("TOC"));
    EXPECT_EQ(kd::fiscal::rateColumnOfState(QString()), QString());
}

// Deletes the same rate twice, first refused and then granted, so the only difference between the
// two outcomes is the authorisation.
TEST_F(FiscalTest, RateDeleteNeedsTheLogIn)
{
    exec(QStringLiteral("insert into c000023 (codigo) values ('T18')"));
    kd::fiscal::TfrmAliquota form(m_services, m_modulo);
    form.prepare();
    m_services.granted = false;
    m_script.answer(Button::Ok);
    form.excluir();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Acesso não permitido!"));
    // Read from the table, so a row that merely stayed on the screen would not pass.
    EXPECT_EQ(column(QStringLiteral("select codigo from c000023")),
              QStringList{QStringLiteral("T18")});

    m_services.granted = true;
    form.excluir();
    EXPECT_TRUE(column(QStringLiteral("select codigo from c000023")).isEmpty());
}

// CST and document models -------------------------------------------------------------

TEST_F(FiscalTest, CstIsStoredUpperCaseAndEveryChangeIsCommittedAtOnce)
{
    kd::fiscal::Tfrmcst form(m_services, m_modulo);
    form.prepare();
    // The row is posted through the module's dataset and not through the window's fields, so the
    // capitals and the commit have to come with the post itself.
    kd::db::Dataset &cst = m_modulo.dataset(QStringLiteral("qrfiscal_cst"));
    cst.append();
    cst.field(QStringLiteral("CODIGO")).setValue(QStringLiteral("060"));
    cst.field(QStringLiteral("SITUACAO")).setValue(QStringLiteral("cobrado anteriormente"));
    ASSERT_TRUE(cst.post());
    EXPECT_FALSE(m_modulo.Conexao.inTransaction());
    EXPECT_EQ(column(QStringLiteral("select situacao from c000083")),
              QStringList{QStringLiteral("COBRADO ANTERIORMENTE")});

    // Deletes the row the dataset stands on, which is the one just posted. The log shows its text
    // in capitals, as stored.
    form.excluir();
    EXPECT_EQ(m_services.log, QStringList{QStringLiteral("Excluiu CST - COBRADO ANTERIORMENTE")});
    EXPECT_FALSE(m_modulo.Conexao.inTransaction());
    EXPECT_TRUE(column(QStringLiteral("select codigo from c000083")).isEmpty());
}

// The counterpart of the test above: when a caller already has a transaction open, the window's
// post and delete must join it and leave the decision to the caller.
TEST_F(FiscalTest, CstWindowOpenedInsideACallersUnitOfWorkGoesWithItsRollback)
{
    // Written before the transaction begins, so the rollback cannot take it away.
    exec(QStringLiteral("insert into c000083 (codigo, situacao) values ('040', 'ISENTA')"));
    {
        kd::db::Transaction caller(m_modulo.Conexao);
        kd::fiscal::Tfrmcst form(m_services, m_modulo);
        form.prepare();
        kd::db::Dataset &cst = m_modulo.dataset(QStringLiteral("qrfiscal_cst"));
        cst.append();
        cst.field(QStringLiteral("CODIGO")).setValue(QStringLiteral("060"));
        cst.field(QStringLiteral("SITUACAO")).setValue(QStringLiteral("cobrado"));
        ASSERT_TRUE(cst.post());
        // After the append the dataset stands on 060, and excluir() takes the current row, so it
        // is moved to 040 first.
        ASSERT_TRUE(cst.locate(QStringLiteral("CODIGO"), QStringLiteral("040")));
        form.excluir();
        EXPECT_TRUE(m_script.calls().isEmpty());
        // Still open after a post and a delete: neither has committed the caller's work.
        EXPECT_TRUE(m_modulo.Conexao.inTransaction());
        caller.rollback();
    }
    // The rollback undoes both changes: the deleted 040 is back and the appended 060 is gone.
    EXPECT_EQ(column(QStringLiteral("select codigo || situacao from c000083")),
              QStringList{QStringLiteral("040ISENTA")});
}

TEST_F(TaxGroupTest, WindowFitsAShopScreen)
{
    expectFitsAShopScreen(*m_form, QStringLiteral("Tfrm_gp_tributacao"));
}

} // namespace
