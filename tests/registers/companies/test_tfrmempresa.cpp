/*
 * Drives the company register through its buttons and edit boxes, then checks the result in the
 * database files, in the dataset being edited and in the dialogs shown. The fixture opens a
 * temporary BASE.fdb, builds the form on it and holds the multi-store flag that the form reads and
 * sets. Dialog answers are queued before the click that raises the dialog, and the recorded calls
 * are checked afterwards. Much of the code follows where a company is written: the directory
 * BASE.fdb, a database of its own named after its CNPJ, and the issuer row in c999999 of each.
 */
#include "registers/companies/tfrmempresa.h"
#include "support/shopscreen.h"

#include "registers/companies/tfrmmultiloja_selecao.h"

#include "frame/branchswitch.h"
#include "frame/branchswitch_testfolder.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/ui/datebox.h"
#include "platform/ui/registerwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using kd::testing::expectFitsAShopScreen;

using kd::companies::BranchMode;
using kd::companies::Tfrmempresa;
using kd::dialogs::ScopedDialogScript;

// The frame's services as a register sees them: codes from the data module, every
// authorisation granted, every control allowed.
class Services : public kd::ui::RegisterServices
{
public:
    explicit Services(kd::frame::Tfrmmodulo &modulo)
        : m_modulo(modulo)
    {
    }
    bool authorise(const QString &, int) override { return true; }
    void writeUserLog(const QString &text, int) override { log << text; }
    void writeAudit(const QString &, const QString &, const QString &, const QString &) override {}
    // Codes are really taken from and given back to the open database, so a test sees the
    // numbering a user would get.
    QString takeCode(const QString &counter) override { return m_modulo.codifica(counter); }
    bool giveCodeBack(const QString &counter, const QString &code) override
    {
        return m_modulo.devolveCodigo(counter, code);
    }
    bool registerControl(const QString &, const QString &, const QString &) override
    {
        return true;
    }

    QStringList log;

private:
    kd::frame::Tfrmmodulo &m_modulo;
};

// A company's database is named BASE plus the 14 digits of its CNPJ: 11.222.333/0001-81 gives
// BASE11222333000181.fdb. The first CNPJ is written with separators and the second as bare digits,
// so both ways of typing lead to a file name.
const QString kFirstCnpj = QStringLiteral("11.222.333/0001-81");
const QString kFirstFile = QStringLiteral("BASE11222333000181.fdb");
const QString kSecondCnpj = QStringLiteral("45997418000153");
const QString kSecondFile = QStringLiteral("BASE45997418000153.fdb");

// Gives each test a fresh folder, connection and form. Members are destroyed in reverse order, so
// the form goes first, while the services, data module, dialog script and folder it may use still
// exist; keep m_form last and m_services after m_modulo.
class CompanyRegisterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The folder has to start the data module on BASE.fdb before the form is built, because
        // the form works on that module's connection and datasets.
        m_folder.start(m_modulo, QStringLiteral("BASE.fdb"));
        m_form = std::make_unique<Tfrmempresa>(m_services, m_modulo, mode());
        m_form->start();
    }

    // Both functions work on the fixture's flag, not on a copy, so a second form built later in
    // the same test starts in the mode the first one left.
    BranchMode mode()
    {
        return {[this] { return m_multiloja; }, [this] { m_multiloja = true; }};
    }

    QLineEdit *edit(const QString &name) const
    {
        auto *e = m_form->findChild<QLineEdit *>(name);
        EXPECT_NE(e, nullptr) << name.toStdString();
        return e;
    }

    // Clears the box and then sends real key events, so the text passes through the box's own key
    // handling, which setText would bypass. An empty text just leaves the box cleared.
    void type(const QString &name, const QString &text)
    {
        QLineEdit *e = edit(name);
        e->clear();
        QTest::keyClicks(e, text);
    }

    // Adds a company as a user does and clicks save, without checking that the save went through.
    // Callers queue the answers to expected dialogs first and look at isEditing afterwards. The
    // ASSERT leaves only this helper, not the test that called it.
    void includeCompany(const QString &name, const QString &cnpj)
    {
        m_form->button(QStringLiteral("bincluir"))->click();
        ASSERT_TRUE(m_form->isEditing());
        type(QStringLiteral("efilial"), name);
        type(QStringLiteral("ecnpj"), cnpj);
        // Typed in lower case on purpose: the tests expect "RUA DAS FLORES" in the database.
        type(QStringLiteral("eendereco"), QStringLiteral("rua das flores"));
        m_form->button(QStringLiteral("bgravar"))->click();
    }

    // Reads the name in the issuer table of one database file. value(0) gives an empty string when
    // there is no row, so a missing issuer shows as a failed comparison.
    QString issuerName(const QString &file) const
    {
        return m_folder.column(file, QStringLiteral("select nome from c999999")).value(0);
    }

    kd::testing::BranchTestFolder m_folder;
    ScopedDialogScript m_script;
    kd::frame::Tfrmmodulo m_modulo;
    Services m_services{m_modulo};
    bool m_multiloja = false;
    std::unique_ptr<Tfrmempresa> m_form;
};

TEST_F(CompanyRegisterTest, IncluirFillsTheDefaultsAndTheNextCode)
{
    m_form->button(QStringLiteral("bincluir"))->click();
    // The defaults are read from the dataset row being edited, before anything is saved.
    const kd::db::Dataset &row = *m_modulo.qrFilial;
    EXPECT_EQ(row.field(QStringLiteral("CODIGO")).asString(), QStringLiteral("000001"));
    EXPECT_EQ(row.field(QStringLiteral("TIPO")).asInt(), 1);
    for (const char *flag : {"EMPRESA_ESTADUAL", "CONTRIBUINTE_IPI", "OPTANTE_SIMPLES", "ECF",
                             "SUBSTITUTO_TRIBUTARIO", "OPTANTE_SUPER_SIMPLES"}) {
        SCOPED_TRACE(flag);
        EXPECT_EQ(row.field(QString::fromLatin1(flag)).asString(), QStringLiteral("N"));
    }
    EXPECT_EQ(row.field(QStringLiteral("IPI")).asDouble(), 0.0);
    EXPECT_EQ(row.field(QStringLiteral("ISS")).asDouble(), 0.0);
}

TEST_F(CompanyRegisterTest, SavingWithoutNameWritesNothing)
{
    // The answer must be queued before the click, since the dialog is raised within it.
    m_script.answer(kd::dialogs::Button::Ok);
    m_form->button(QStringLiteral("bincluir"))->click();
    m_form->button(QStringLiteral("bgravar"))->click();

    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("Favor informar um nome válido para esta empresa!"));
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Aviso"));
    EXPECT_TRUE(m_form->isEditing());
    // The table itself is read, as a form still in editing would not prove that no row was
    // written.
    EXPECT_TRUE(
        m_folder.column(QStringLiteral("BASE.fdb"), QStringLiteral("select codigo from c000004"))
            .isEmpty());
}

TEST_F(CompanyRegisterTest, ACepShortOfItsEightDigitsIsRefusedOnSaving)
{
    for (const char *field : {"ecep", "econtador_cep"}) {
        SCOPED_TRACE(field);
        // Drops the calls of the previous round, so that the count of one below holds for each
        // field on its own.
        m_script.clear();
        m_script.answer(kd::dialogs::Button::Ok);
        m_form->button(QStringLiteral("bincluir"))->click();
        type(QStringLiteral("efilial"), QStringLiteral("loja matriz"));
        // Six digits, two short of a full CEP. The name is filled in first so that its own check
        // does not refuse the record before the CEP is looked at.
        type(QString::fromLatin1(field), QStringLiteral("570000"));
        m_form->button(QStringLiteral("bgravar"))->click();
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_EQ(m_script.calls()[0].text,
                  QStringLiteral("CEP deve ter 8 dígitos. (Apenas números)"));
        EXPECT_TRUE(m_form->isEditing());
        // Ends the refused edit, so that the next round can start a new record with bincluir.
        m_form->button(QStringLiteral("bcancelar"))->click();
    }
    EXPECT_TRUE(
        m_folder.column(QStringLiteral("BASE.fdb"), QStringLiteral("select codigo from c000004"))
            .isEmpty());
}

// The company's own CNPJ with a wrong check digit is refused on saving and nothing is written;
// the right one saves.
TEST_F(CompanyRegisterTest, ACnpjWithAWrongCheckDigitIsRefusedOnSaving)
{
    m_script.answer(kd::dialogs::Button::Ok);
    // The check digits for 27.481.356/0001 are 40: the first sum is 172, which leaves 7 when
    // divided by 11 and gives 4, and the second is 209, which leaves 0 and gives 0. So 41 is wrong
    // in its last digit only.
    includeCompany(QStringLiteral("loja gaucha de roupas"), QStringLiteral("27.481.356/0001-41"));
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("CNPJ Inválido!"));
    EXPECT_TRUE(m_form->isEditing());
    EXPECT_TRUE(
        m_folder.column(QStringLiteral("BASE.fdb"), QStringLiteral("select codigo from c000004"))
            .isEmpty());
    // The correction is typed into the same open edit, which shows that the refusal kept the
    // record ready to be saved again.
    type(QStringLiteral("ecnpj"), kFirstCnpj);
    m_form->button(QStringLiteral("bgravar"))->click();
    EXPECT_FALSE(m_form->isEditing());
    // Still the one call from before: the second save raised no dialog.
    EXPECT_EQ(m_script.calls().size(), 1);
}

// "Abertura:" typed by keys, with or without its separators, is saved as typed; an impossible
// day is refused by its caption, stays in the box and saves nothing.
TEST_F(CompanyRegisterTest, TheOpeningDateTypedByKeysIsSaved)
{
    struct Case
    {
        const char *typed;
        QDate saved; // null: refused
    };
    const Case cases[] = {
        {"15/03/2018", QDate(2018, 3, 15)},
        {"15032018", QDate(2018, 3, 15)},
        {"31/02/2018", QDate()},
    };
    m_form->show();
    // Focus changes reach a box only in the active window, and this test depends on the box really
    // gaining and losing focus.
    QApplication::setActiveWindow(m_form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        m_script.clear();
        m_form->button(QStringLiteral("bincluir"))->click();
        type(QStringLiteral("efilial"), QStringLiteral("loja gaucha de roupas"));
        auto *abertura = m_form->findChild<kd::ui::DateBox *>(QStringLiteral("edata_abertura"));
        ASSERT_NE(abertura, nullptr);
        abertura->setFocus();
        QTest::keyClicks(abertura, QString::fromLatin1(c.typed));
        // An impossible date may be reported on leaving the box and again on saving, so two
        // answers are queued. The checks below need at least one call and look at the first.
        if (!c.saved.isValid()) {
            m_script.answer(kd::dialogs::Button::Ok);
            m_script.answer(kd::dialogs::Button::Ok);
        }
        // Tab leaves the box, so the typed text is taken up before the save button is clicked.
        QTest::keyClick(abertura, Qt::Key_Tab);
        m_form->button(QStringLiteral("bgravar"))->click();
        if (c.saved.isValid()) {
            EXPECT_TRUE(m_script.calls().isEmpty()) << m_script.calls()[0].text.toStdString();
            EXPECT_FALSE(m_form->isEditing());
            // The highest code comes first, which is the row just saved when earlier rounds left
            // theirs in the table. left(10) keeps the yyyy-MM-dd part, so any time after it does
            // not matter.
            EXPECT_EQ(m_folder
                          .column(QStringLiteral("BASE.fdb"),
                                  QStringLiteral("select DATA_ABERTURA from c000004 order by "
                                                 "codigo desc"))
                          .value(0)
                          .left(10),
                      c.saved.toString(Qt::ISODate));
            // Holds for "15032018" too: the box puts in the separators itself.
            EXPECT_EQ(abertura->text(), QStringLiteral("15/03/2018"));
        } else {
            ASSERT_FALSE(m_script.calls().isEmpty());
            EXPECT_EQ(m_script.calls()[0].text,
                      QStringLiteral("A data digitada em \"Abertura:\" não é uma data válida: "
                                     "\"31/02/2018\"!"));
            EXPECT_TRUE(m_form->isEditing());
            EXPECT_EQ(abertura->text(), QStringLiteral("31/02/2018"));
            m_form->button(QStringLiteral("bcancelar"))->click();
        }
    }
    m_form->hide();
}

// A single company stays in BASE.fdb even with a valid CNPJ: no file is created for it and the
// multi-store flag stays off.
TEST_F(CompanyRegisterTest, FirstCompanyIsSavedInTheMainDatabaseAsItsIssuer)
{
    includeCompany(QStringLiteral("loja matriz"), kFirstCnpj);

    EXPECT_FALSE(m_form->isEditing());
    EXPECT_FALSE(m_multiloja);
    EXPECT_FALSE(QFile::exists(m_folder.file(kFirstFile)));
    EXPECT_EQ(
        m_folder.column(QStringLiteral("BASE.fdb"), QStringLiteral("select filial from c000004")),
        QStringList{QStringLiteral("LOJA MATRIZ")});
    EXPECT_EQ(issuerName(QStringLiteral("BASE.fdb")), QStringLiteral("LOJA MATRIZ"));
    EXPECT_EQ(m_folder.column(QStringLiteral("BASE.fdb"),
                              QStringLiteral("select endereco from c999999")),
              QStringList{QStringLiteral("RUA DAS FLORES")});
}

TEST_F(CompanyRegisterTest, SecondCompanyCreatesADatabaseForEachAndBecomesMultiStore)
{
    includeCompany(QStringLiteral("loja matriz"), kFirstCnpj);
    // Queued after the first company, whose save raises no dialog, and used up by the success
    // message of the second.
    m_script.accept();
    includeCompany(QStringLiteral("loja centro"), kSecondCnpj);

    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Loja criada com sucesso."));
    EXPECT_EQ(m_script.calls()[0].dialogoTipo, kd::dialogs::tdtInfo);
    // The form turned the mode on through the second function of BranchMode.
    EXPECT_TRUE(m_multiloja);
    EXPECT_FALSE(m_form->isEditing());

    // Each company's database lists that company alone, with itself as the issuer; the
    // directory keeps both and the issuer it had.
    const QString codes = QStringLiteral("select filial from c000004 order by codigo");
    EXPECT_EQ(m_folder.column(kFirstFile, codes), QStringList{QStringLiteral("LOJA MATRIZ")});
    EXPECT_EQ(m_folder.column(kSecondFile, codes), QStringList{QStringLiteral("LOJA CENTRO")});
    EXPECT_EQ(m_folder.column(QStringLiteral("BASE.fdb"), codes),
              (QStringList{QStringLiteral("LOJA MATRIZ"), QStringLiteral("LOJA CENTRO")}));
    EXPECT_EQ(issuerName(kFirstFile), QStringLiteral("LOJA MATRIZ"));
    EXPECT_EQ(issuerName(kSecondFile), QStringLiteral("LOJA CENTRO"));
    EXPECT_EQ(issuerName(QStringLiteral("BASE.fdb")), QStringLiteral("LOJA MATRIZ"));
    // After the save the connection is left on the new company's database, not on the directory.
    EXPECT_EQ(m_modulo.Conexao.params().database, m_folder.file(kSecondFile));

    // What the main window lists afterwards, and where it goes.
    kd::frame::BranchSwitch branches(m_modulo);
    // Index 0 is the branch chosen before the register was opened. The call lists the branches and
    // moves the connection from the second company's file back to the first one's.
    const kd::frame::BranchSwitchResult result = branches.afterCompanyRegister(0);
    EXPECT_EQ(result.branches.names,
              (QStringList{QStringLiteral("LOJA MATRIZ"), QStringLiteral("LOJA CENTRO")}));
    // The CNPJ typed as digits is kept in its printed form.
    EXPECT_EQ(result.branches.cnpjs,
              (QStringList{kFirstCnpj, QStringLiteral("45.997.418/0001-53")}));
    EXPECT_EQ(result.index, 0);
    EXPECT_EQ(m_modulo.Conexao.params().database, m_folder.file(kFirstFile));
}

TEST_F(CompanyRegisterTest, ThirdCompanyCreatesOnlyItsOwnDatabase)
{
    includeCompany(QStringLiteral("loja matriz"), kFirstCnpj);
    m_script.accept();
    includeCompany(QStringLiteral("loja centro"), kSecondCnpj);
    // The register in the per-branch mode works on the directory.
    m_form = std::make_unique<Tfrmempresa>(m_services, m_modulo, mode());
    m_form->start();
    // The previous save left the connection on the second company's file, so start() has brought
    // it back to the directory.
    EXPECT_EQ(m_modulo.Conexao.params().database, m_folder.file(QStringLiteral("BASE.fdb")));
    // With the first company's file gone, its absence after the third save shows that existing
    // companies are not given a database again.
    QFile::remove(m_folder.file(kFirstFile));
    // From now on new branches are copies of the reference database.
    m_folder.install(QStringLiteral("BASEREF.fdb"));

    m_script.accept();
    includeCompany(QStringLiteral("loja sul"), QStringLiteral("11444777000161"));

    EXPECT_TRUE(QFile::exists(m_folder.file(QStringLiteral("BASE11444777000161.fdb"))));
    EXPECT_FALSE(QFile::exists(m_folder.file(kFirstFile)));
    // Adding a branch leaves the directory's issuer as it was.
    EXPECT_EQ(issuerName(QStringLiteral("BASE.fdb")), QStringLiteral("LOJA MATRIZ"));
}

TEST_F(CompanyRegisterTest, CompanyChangedInTheDirectoryFollowsInItsOwnDatabaseOnly)
{
    includeCompany(QStringLiteral("loja matriz"), kFirstCnpj);
    m_script.accept();
    includeCompany(QStringLiteral("loja centro"), kSecondCnpj);
    m_form = std::make_unique<Tfrmempresa>(m_services, m_modulo, mode());
    m_form->start();

    // Moves to the second company, so that the change falls on a row that is not the directory's
    // issuer.
    m_modulo.qrFilial->last();
    m_form->button(QStringLiteral("balterar"))->click();
    type(QStringLiteral("efilial"), QStringLiteral("loja centro norte"));
    m_form->button(QStringLiteral("bgravar"))->click();

    const QString names = QStringLiteral("select filial from c000004");
    // The new name reaches the company list and the issuer row of its own file, while the first
    // company's file and the issuer in the directory keep theirs.
    EXPECT_EQ(m_folder.column(kSecondFile, names),
              QStringList{QStringLiteral("LOJA CENTRO NORTE")});
    EXPECT_EQ(issuerName(kSecondFile), QStringLiteral("LOJA CENTRO NORTE"));
    EXPECT_EQ(m_folder.column(kFirstFile, names), QStringList{QStringLiteral("LOJA MATRIZ")});
    EXPECT_EQ(issuerName(kFirstFile), QStringLiteral("LOJA MATRIZ"));
    EXPECT_EQ(issuerName(QStringLiteral("BASE.fdb")), QStringLiteral("LOJA MATRIZ"));
}

TEST_F(CompanyRegisterTest, ADatabaseThatCannotBeCreatedIsReportedAndNothingIsSaved)
{
    includeCompany(QStringLiteral("loja matriz"), kFirstCnpj);
    // A file that is no database already sits where the second company's database would go, which
    // makes the creation fail.
    QFile existing(m_folder.file(kSecondFile));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("not a database");
    existing.close();

    m_script.answer(kd::dialogs::Button::Ok);
    includeCompany(QStringLiteral("loja centro"), kSecondCnpj);

    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_TRUE(m_script.calls()[0].text.startsWith(
        QStringLiteral("Não foi possível criar o banco de dados da loja.")));
    // The failure has to leave everything as before the click: the edit still open, the mode off,
    // no database for the first company either, one row in the directory and the connection on
    // BASE.fdb.
    EXPECT_TRUE(m_form->isEditing());
    EXPECT_FALSE(m_multiloja);
    EXPECT_FALSE(QFile::exists(m_folder.file(kFirstFile)));
    EXPECT_EQ(
        m_folder.column(QStringLiteral("BASE.fdb"), QStringLiteral("select filial from c000004")),
        QStringList{QStringLiteral("LOJA MATRIZ")});
    EXPECT_EQ(m_modulo.Conexao.params().database, m_folder.file(QStringLiteral("BASE.fdb")));
}

TEST_F(CompanyRegisterTest, ChangingAnotherCompanyLeavesTheIssuerOfThisDatabase)
{
    // Without a CNPJ both companies are saved in BASE.fdb, with no dialog and no files of their
    // own, so one database holds an issuer and another company.
    includeCompany(QStringLiteral("loja matriz"), QString());
    includeCompany(QStringLiteral("deposito"), QString());
    ASSERT_EQ(issuerName(QStringLiteral("BASE.fdb")), QStringLiteral("LOJA MATRIZ"));

    m_modulo.qrFilial->last();
    m_form->button(QStringLiteral("balterar"))->click();
    type(QStringLiteral("efilial"), QStringLiteral("deposito norte"));
    // The CNPJ arrives with a change, not with a new record; the check below shows that this
    // creates no file.
    type(QStringLiteral("ecnpj"), kSecondCnpj);
    m_form->button(QStringLiteral("bgravar"))->click();

    EXPECT_EQ(issuerName(QStringLiteral("BASE.fdb")), QStringLiteral("LOJA MATRIZ"));
    // A changed company never gets a database.
    EXPECT_FALSE(QFile::exists(m_folder.file(kSecondFile)));
    EXPECT_EQ(m_folder.column(QStringLiteral("BASE.fdb"),
                              QStringLiteral("select filial from c000004 order by codigo")),
              (QStringList{QStringLiteral("LOJA MATRIZ"), QStringLiteral("DEPOSITO NORTE")}));
}

// Types into a box, makes it lose focus and reads the value from the dataset, not from a saved
// row. Ten phone digits gain an area code, 8233334444 becoming (82)3333-4444, while 3333-4444 has
// none and stays as it is.
TEST_F(CompanyRegisterTest, FieldRulesOnLeaving)
{
    m_form->button(QStringLiteral("bincluir"))->click();
    struct Case
    {
        const char *field;
        const char *typed;
        const char *stored;
        const char *column;
    };
    const Case cases[] = {
        {"etelefone", "8233334444", "(82)3333-4444", "TELEFONE"},
        {"etelefone", "3333-4444", "3333-4444", "TELEFONE"},
        {"ecep", "57000000", "57000-000", "CEP"},
        // The street number beside the address, as typed: it is the NF-e's nro.
        {"enumero", "100", "100", "NUMERO"},
        {"econtador_cpf", "11144477735", "111.444.777-35", "CONTADOR_CPF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field + std::string(" ") + c.typed);
        QLineEdit *e = edit(QString::fromLatin1(c.field));
        e->setFocus();
        type(QString::fromLatin1(c.field), QString::fromLatin1(c.typed));
        // The form is not shown in this test, so the focus-out event is sent straight to the box
        // instead of waiting for the window system to deliver it.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e, &out);
        EXPECT_EQ(m_modulo.qrFilial->field(QString::fromLatin1(c.column)).asString(),
                  QString::fromUtf8(c.stored));
    }
}

TEST_F(CompanyRegisterTest, EmailIsKeptAsTypedAndTheCnpjIsFormatted)
{
    m_form->button(QStringLiteral("bincluir"))->click();
    type(QStringLiteral("efilial"), QStringLiteral("loja matriz"));
    type(QStringLiteral("ecnpj"), QStringLiteral("11222333000181"));
    type(QStringLiteral("eemail"), QStringLiteral("Contato@Loja.com.br"));
    m_form->button(QStringLiteral("bgravar"))->click();
    // A save that is refused stops the test here and prints what the dialog script recorded as
    // problems.
    ASSERT_FALSE(m_form->isEditing()) << m_script.problems().join('\n').toStdString();

    // The company row and the issuer row must agree. Unlike the name and address, the e-mail keeps
    // its capitals.
    for (const char *table : {"c000004", "c999999"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(m_folder.column(QStringLiteral("BASE.fdb"),
                                  QStringLiteral("select email from %1").arg(table)),
                  QStringList{QStringLiteral("Contato@Loja.com.br")});
        EXPECT_EQ(m_folder.column(QStringLiteral("BASE.fdb"),
                                  QStringLiteral("select cnpj from %1").arg(table)),
                  QStringList{QStringLiteral("11.222.333/0001-81")});
    }
}

// The argument of crtChanged is a position counted from zero: 2 stores CRT "3" and "N" for
// Simples, while 0 stores "S" and opens the credit box.
TEST_F(CompanyRegisterTest, RegimeChoiceSetsSimplesAndTheCreditBox)
{
    m_form->button(QStringLiteral("bincluir"))->click();
    auto *credit = m_form->findChild<QWidget *>(QStringLiteral("epermite_credito"));
    ASSERT_NE(credit, nullptr);
    // isEnabledTo asks about the box relative to the form, so the state of the form itself does
    // not affect the answer.
    EXPECT_FALSE(credit->isEnabledTo(m_form.get()));

    m_form->crtChanged(2);
    EXPECT_EQ(m_modulo.qrFilial->field(QStringLiteral("OPTANTE_SIMPLES")).asString(),
              QStringLiteral("N"));
    EXPECT_EQ(m_modulo.qrFilial->field(QStringLiteral("CRT")).asString(), QStringLiteral("3"));
    EXPECT_FALSE(credit->isEnabledTo(m_form.get()));

    m_form->crtChanged(0);
    EXPECT_EQ(m_modulo.qrFilial->field(QStringLiteral("OPTANTE_SIMPLES")).asString(),
              QStringLiteral("S"));
    EXPECT_TRUE(credit->isEnabledTo(m_form.get()));
}

TEST_F(CompanyRegisterTest, InvalidAccountantCnpjKeepsTheFocusValidOneIsFormatted)
{
    m_form->button(QStringLiteral("bincluir"))->click();
    m_script.answer(kd::dialogs::Button::Ok);
    // The right check digits for this number are 81, so 00 is refused. The method's false result
    // is what keeps the focus in the box.
    type(QStringLiteral("econtador_cnpj"), QStringLiteral("11222333000100"));
    EXPECT_FALSE(m_form->leaveContadorCnpj());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("CNPJ Inválido!"));

    type(QStringLiteral("econtador_cnpj"), QStringLiteral("11222333000181"));
    EXPECT_TRUE(m_form->leaveContadorCnpj());
    EXPECT_EQ(m_modulo.qrFilial->field(QStringLiteral("CONTADOR_CNPJ")).asString(),
              QStringLiteral("11.222.333/0001-81"));
}

TEST_F(CompanyRegisterTest, BranchSelectionTicksTheCurrentBranchAndCollectsTheTickedOnes)
{
    kd::frame::BranchSwitch branches(m_modulo);
    // The last argument is the current branch counted from zero, so 1 ticks LOJA 2 and leaves the
    // others unticked.
    kd::companies::Tfrmmultiloja_selecao form(
        branches, {QStringLiteral("LOJA 1"), QStringLiteral("LOJA 2"), QStringLiteral("LOJA 3")},
        {QStringLiteral("11"), QStringLiteral("22"), QStringLiteral("33")}, 1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Multi Loja - Seleção"));
    QListWidget *lojas = form.lojas();
    ASSERT_EQ(lojas->count(), 3);
    EXPECT_EQ(lojas->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(lojas->item(0)->checkState(), Qt::Unchecked);

    form.findChild<QCheckBox *>(QStringLiteral("cbtodas"))->setChecked(true);
    // Taken off after "all" was ticked, so the result also shows that one branch can be left out
    // again: 11 and 33 remain, in list order.
    form.setTicked(1, false);
    form.AddQuery(*m_modulo.qrFilial, kd::frame::tdtler);
    // Collects the ticked CNPJs and closes the dialog as accepted, so it comes after the ticks are
    // set.
    form.gravar();

    EXPECT_EQ(form.multiloja_cnpjs_sel(),
              (QStringList{QStringLiteral("11"), QStringLiteral("33")}));
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

} // namespace

namespace {

// Run under a real display (Xvfb) with KARDOMIR_SCREENS naming a folder to keep a picture
// of the register as a user sees it.
TEST_F(CompanyRegisterTest, PictureOfTheRegister)
{
    const QString folder = qEnvironmentVariable("KARDOMIR_SCREENS");
    // Without the variable the test is skipped rather than failed, so ordinary runs need no folder
    // for pictures.
    if (folder.isEmpty())
        GTEST_SKIP() << "KARDOMIR_SCREENS not set";
    includeCompany(QStringLiteral("loja matriz comercio de alimentos"), kFirstCnpj);
    m_form->show();
    m_form->button(QStringLiteral("balterar"))->click();
    type(QStringLiteral("ecidade"), QStringLiteral("maceio"));
    type(QStringLiteral("etelefone"), QStringLiteral("(82)3333-4444"));
    m_form->crtChanged(0);
    // Lets the event loop run for a moment, so that the window is laid out and painted before it
    // is grabbed.
    QTest::qWait(300);
    EXPECT_TRUE(m_form->grab().save(folder + QStringLiteral("/tfrmempresa.png")));
    // Ends the open edit before the window is hidden; the changes typed for the picture are not
    // saved.
    m_form->cancelar();
    m_form->hide();
}

TEST_F(CompanyRegisterTest, WindowFitsAShopScreen)
{
    // Measures the form as SetUp leaves it, started but with no record being edited.
    expectFitsAShopScreen(*m_form, QStringLiteral("Tfrmempresa"));
}

} // namespace
