/*
 * Drives the supplier window through its buttons and edits against a test database, then checks
 * the rows written, the questions asked and the log entries. The fixture stores two suppliers,
 * ALFA and BETA, and opens the window on ALFA with a fixed date. Answers to dialogues are queued
 * in m_script before the action that raises them, and the recorded calls are read afterwards;
 * modal forms are handled by a ModalRunner prepared before they open. Where the outcome of leaving
 * a field matters, the tests call sairDocumento, sairNome or sairPessoa themselves and check the
 * result.
 */
#include "fornecedorfixture.h"

#include "platform/dialogs/dialogs.h"
#include "platform/ui/modalrunner.h"
#include "registers/lookups/tfrmxloc_cidade.h"
#include "registers/partners/fornecedor.h"
#include "registers/partners/fornecedor_compras.h"
#include "registers/partners/fornecedorcadastro.h"
#include "support/windowdriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using kd::dialogs::Button;
using kd::partners::Tfrmfornecedor;

// The same number as kCnpj without punctuation. ALFA is stored with the punctuated form, so typing
// these digits finds it only if the window compares them in one common form.
const QString kCnpjDigits = QStringLiteral("11222333000181");
const QString kCnpj = QStringLiteral("11.222.333/0001-81");
const QString kSupplierCpf = QStringLiteral("529.982.247-25");

class FornecedorTest : public kd::testing::FornecedorFixture
{
protected:
    void SetUp() override
    {
        FornecedorFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // looked for here before m_modulo and m_services are dereferenced.
        if (HasFatalFailure())
            return;
        addSupplier(QStringLiteral("000001"), QStringLiteral("ALFA DISTRIBUIDORA"), kCnpj);
        addSupplier(QStringLiteral("000002"), QStringLiteral("BETA COMERCIO"));
        m_window = std::make_unique<Tfrmfornecedor>(*m_modulo, *m_services);
        // Set before start so that the registration date is predictable: the first test expects
        // 2025-03-14 in the data column.
        m_window->setToday([] { return QDate(2025, 3, 14); });
        m_window->start();
    }

    void TearDown() override
    {
        // The window was built on the fixture's m_modulo and m_services, so it is destroyed before
        // the base class tears down.
        m_window.reset();
        FornecedorFixture::TearDown();
    }

    // The QWidget default serves checks that need only the enabled or visible state, such as those
    // on the panels.
    template<typename T = QWidget>
    T *child(const QString &name) const
    {
        return kd::testing::WindowDriver(*m_window).child<T>(name);
    }

    void type(const QString &name, const QString &text)
    {
        kd::testing::WindowDriver(*m_window).type(name, text);
    }

    void click(const QString &name) { kd::testing::WindowDriver(*m_window).click(name); }

    // The condition is pasted into the statement and its values are bound through p. With no
    // arguments "1 = 1" counts the whole table.
    int suppliers(const QString &where = QStringLiteral("1 = 1"), const QVariantList &p = {})
    {
        return value(QStringLiteral("select count(*) from c000009 where ") + where, p).toInt();
    }

    // Held by pointer so that a test can destroy the window and build another with different
    // settings in m_modulo.
    std::unique_ptr<Tfrmfornecedor> m_window;
};

TEST_F(FornecedorTest, CompanyWithCnpjIsSavedWithItsPhoneBookRowAndIsentoRegistration)
{
    EXPECT_EQ(m_window->windowTitle(), "FORNECEDORES | Ficha de Cadastro");
    click(QStringLiteral("bincluir"));
    ASSERT_TRUE(m_window->isEditing());
    // The highest stored code is 000002, so the new code is not simply the highest plus one.
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("ecodigo"))->text(), "000101");
    EXPECT_EQ(child<QComboBox>(QStringLiteral("combo_pessoa"))->currentText(), "JURÍDICA");
    EXPECT_EQ(child<QLabel>(QStringLiteral("lcnpj"))->text(), "CNPJ:");
    EXPECT_TRUE(child(QStringLiteral("pficha"))->isEnabled());

    type(QStringLiteral("enome"), QStringLiteral("gama pecas ltda"));
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("enome"))->text(), "GAMA PECAS LTDA");
    child<QComboBox>(QStringLiteral("euf"))->setCurrentText(QStringLiteral("SP"));
    // The letter is dropped while typing, leaving 14 digits; the punctuation appears only once
    // sairDocumento has accepted the number.
    type(QStringLiteral("ecnpj"), QStringLiteral("11a444777000161"));
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("ecnpj"))->text(), "11444777000161");
    EXPECT_TRUE(m_window->sairDocumento());
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("ecnpj"))->text(), "11.444.777/0001-61");
    type(QStringLiteral("eie"), QStringLiteral("12x3"));
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("eie"))->text(), "123");
    // An emptied registration is part of the case: the company's row must be saved with "ISENTO"
    // in ie.
    child<QLineEdit>(QStringLiteral("eie"))->clear();
    type(QStringLiteral("etelefone1"), QStringLiteral("1133334444"));
    type(QStringLiteral("eemail"), QStringLiteral("Vendas@Gama.COM"));
    click(QStringLiteral("bgravar"));

    ASSERT_FALSE(m_window->isEditing()) << m_script.problems().join('\n').toStdString();
    QSqlQuery row = kd::db::exec(m_modulo->Conexao,
                                 QStringLiteral("select nome, tipo, cnpj, ie, telefone1, email, "
                                                "assistencia_tecnica, data from c000009 "
                                                "where codigo = '000101'"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), "GAMA PECAS LTDA");
    // The stored kind counts from 1 while the combo counts from 0, so JURÍDICA, at index 1, is
    // stored as 2.
    EXPECT_EQ(row.value(1).toInt(), 2);
    EXPECT_EQ(row.value(2).toString(), "11.444.777/0001-61");
    EXPECT_EQ(row.value(3).toString(), "ISENTO");
    EXPECT_EQ(row.value(4).toString(), "(11)3333-4444");
    EXPECT_EQ(row.value(5).toString(), "vendas@gama.com");
    EXPECT_EQ(row.value(6).toInt(), 0);
    EXPECT_EQ(row.value(7).toDate(), QDate(2025, 3, 14));

    QSqlQuery agenda = kd::db::exec(m_modulo->Conexao,
                                    QStringLiteral("select tipo, tipoi, telefone1, email from "
                                                   "c000034 where nome = 'GAMA PECAS LTDA'"));
    ASSERT_TRUE(agenda.next());
    EXPECT_EQ(agenda.value(0).toString(), "FORNECEDOR");
    EXPECT_EQ(agenda.value(1).toInt(), 3);
    EXPECT_EQ(agenda.value(2).toString(), "(11)3333-4444");
    EXPECT_EQ(agenda.value(3).toString(), "vendas@gama.com");
    // The phone book is searched by name, and a second match would mean the save had added the
    // supplier twice.
    EXPECT_FALSE(agenda.next());

    EXPECT_EQ(userLog(), QStringList({"1:Incluiu Fornecedor - GAMA PECAS LTDA"}));
    EXPECT_EQ(m_services->rowPresentAtUserLog, QList<bool>({true}));
    EXPECT_TRUE(m_services->audits.isEmpty());
    EXPECT_TRUE(m_script.problems().isEmpty()) << m_script.problems().join('\n').toStdString();

    // A change logs kind 2 and adds no second phone-book row.
    click(QStringLiteral("balterar"));
    type(QStringLiteral("ebairro"), QStringLiteral("centro"));
    click(QStringLiteral("bgravar"));
    EXPECT_EQ(value(QStringLiteral("select bairro from c000009 where codigo = '000101'")),
              "CENTRO");
    // This counts the whole table, so it also shows that the fixture gives ALFA and BETA no
    // phone-book rows.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000034")).toInt(), 1);
    EXPECT_TRUE(userLog().contains("2:Alterou Fornecedor - GAMA PECAS LTDA"));
}

TEST_F(FornecedorTest, StateRegistrationIsCheckedOnSaveWhereTheFieldHoldsOne)
{
    // The order matters for the documents. The CNPJ appears three times and the CPF twice, but
    // each is saved only in its last row, so the window has no earlier supplier to ask about. The
    // two long registrations differ only in their final digit, 4 being the valid one, and "1"
    // passes for a person because the field then holds an identity card.
    const struct
    {
        const char *what;
        int pessoa; // index of "Pessoa"
        const char *document;
        const char *ie;
        bool saved;
    } rows[] = {
        {"a company's IE too short for SP", 1, "11.444.777/0001-61", "1", false},
        {"a company's IE with a wrong digit", 1, "11.444.777/0001-61", "110042490115", false},
        {"a company's valid IE", 1, "11.444.777/0001-61", "110042490114", true},
        {"a rural producer's IE", 2, "529.982.247-25", "1", false},
        {"a person's identity card", 0, "529.982.247-25", "1", true},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        m_script.clear();
        click(QStringLiteral("bincluir"));
        ASSERT_TRUE(m_window->isEditing());
        child<QComboBox>(QStringLiteral("combo_pessoa"))->setCurrentIndex(row.pessoa);
        // The counter gives each row its own name, "FORNECEDOR 1" to "FORNECEDOR 5", which keeps
        // the question about a repeated name out of this test.
        type(QStringLiteral("enome"), QStringLiteral("FORNECEDOR %1").arg(++n));
        child<QComboBox>(QStringLiteral("euf"))->setCurrentText(QStringLiteral("SP"));
        type(QStringLiteral("ecnpj"), QString::fromLatin1(row.document));
        type(QStringLiteral("eie"), QString::fromLatin1(row.ie));
        if (!row.saved)
            m_script.answer(Button::Ok);
        click(QStringLiteral("bgravar"));
        // Read before the cancel below, while the edit still shows the code of the row just tried.
        const QString code = child<QLineEdit>(QStringLiteral("ecodigo"))->text();
        EXPECT_EQ(suppliers(QStringLiteral("codigo = ?"), {code}), row.saved ? 1 : 0);
        EXPECT_EQ(m_window->isEditing(), !row.saved);
        if (!row.saved) {
            ASSERT_FALSE(m_script.calls().isEmpty());
            // Only the start of the last message is compared; its "SP" is the state chosen above.
            EXPECT_TRUE(m_script.calls().last().text.startsWith(
                QStringLiteral("Insc.Estadual inválida para SP")))
                << m_script.calls().last().text.toStdString();
            // A refused row stays in edit, so it is cancelled to let the next case start a new
            // inclusion.
            click(QStringLiteral("bcancelar"));
        }
    }
}

TEST_F(FornecedorTest, SaveIsRefusedWithoutNameOrStateAndTheRowStaysInEdit)
{
    // A blank state and an unknown one, "XX", are refused with different messages. Each case must
    // raise exactly one message, so the save has to stop at the first check that fails.
    struct Case
    {
        const char *name;
        const char *uf;
        const char *message;
    } cases[] = {
        {"", "SP", "Favor informar um nome válido para este fornecedor!"},
        {"DELTA", "", "Favor informar um Estado válido para este fornecedor!"},
        {"DELTA", "XX", "Unidade de Federação Inválida..."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        m_script.clear();
        click(QStringLiteral("bincluir"));
        m_script.answer(Button::Ok);
        type(QStringLiteral("enome"), QString::fromUtf8(c.name));
        child<QComboBox>(QStringLiteral("euf"))->setCurrentText(QString::fromUtf8(c.uf));
        click(QStringLiteral("bgravar"));
        EXPECT_TRUE(m_window->isEditing());
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_EQ(m_script.calls()[0].text, QString::fromUtf8(c.message));
        click(QStringLiteral("bcancelar"));
        m_script.clear();
    }
    // The count is still the two suppliers from SetUp: neither the refused saves nor the cancels
    // left a row behind.
    EXPECT_EQ(suppliers(), 2);
    EXPECT_TRUE(userLog().isEmpty());
}

TEST_F(FornecedorTest, CancelledInclusionKeepsItsCodeTaken)
{
    click(QStringLiteral("bincluir"));
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("ecodigo"))->text(), "000101");
    click(QStringLiteral("bcancelar"));
    EXPECT_FALSE(m_window->isEditing());
    // The code is not handed back on cancel, so the next inclusion gets 000102 and 000101 stays a
    // gap in the numbering.
    EXPECT_TRUE(m_services->givenBack.isEmpty());
    click(QStringLiteral("bincluir"));
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("ecodigo"))->text(), "000102");
    click(QStringLiteral("bcancelar"));
    EXPECT_EQ(suppliers(), 2);
}

TEST_F(FornecedorTest, DocumentIsCheckedByKindOfPerson)
{
    // Here pessoa is the stored kind, counted from 1, and the loop subtracts 1 to get the combo
    // index. The last number is a valid CNPJ, saved for a company in the first test, so it is the
    // kind of person alone that makes it fail. None of these documents belongs to ALFA or BETA,
    // which keeps the question about a known document away.
    struct Case
    {
        int pessoa;
        const char *typed;
        const char *stored; // nullptr: refused
        const char *message;
    } cases[] = {
        {1, "52998224725", "529.982.247-25", nullptr},
        {1, "52998224700", nullptr, "CPF Inválido!"},
        {2, "11222333000100", nullptr, "CNPJ Inválido!"},
        {3, "52998224725", "529.982.247-25", nullptr},   // producers carry a CPF
        {4, "11444777000161", nullptr, "CPF Inválido!"}, // and so do the others
    };
    click(QStringLiteral("bincluir"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        m_script.clear();
        child<QComboBox>(QStringLiteral("combo_pessoa"))->setCurrentIndex(c.pessoa - 1);
        type(QStringLiteral("ecnpj"), QString::fromLatin1(c.typed));
        // An answer is queued only where a message is due; the accepted cases must raise none.
        if (!c.stored)
            m_script.answer(Button::Ok);
        EXPECT_EQ(m_window->sairDocumento(), c.stored != nullptr);
        if (c.stored) {
            EXPECT_EQ(child<QLineEdit>(QStringLiteral("ecnpj"))->text(),
                      QString::fromLatin1(c.stored));
            EXPECT_TRUE(m_script.calls().isEmpty());
        } else {
            ASSERT_EQ(m_script.calls().size(), 1);
            EXPECT_EQ(m_script.calls()[0].text, QString::fromUtf8(c.message));
        }
    }
    // Already punctuated: checked again and kept as it is.
    EXPECT_EQ(kd::partners::conferirDocumentoFornecedor(kSupplierCpf, false).texto, kSupplierCpf);
    // The same CPF as kSupplierCpf with its last digit changed from 5 to 6, so punctuation alone
    // does not make a document valid.
    EXPECT_FALSE(
        kd::partners::conferirDocumentoFornecedor(QStringLiteral("529.982.247-26"), false).valido);
    click(QStringLiteral("bcancelar"));
}

TEST_F(FornecedorTest, LabelsFollowTheKindOfPerson)
{
    click(QStringLiteral("bincluir"));
    // These are the labels while editing. Browsing uses another set, checked further down, for
    // example "C.Identidade:" here and "C.IDENTID.:" there, so the comparisons are exact in case
    // and punctuation.
    struct Case
    {
        int pessoa;
        const char *fantasia, *ie, *cnpj;
    } cases[] = {{1, "Apelido:", "C.Identidade:", "CPF"},
                 {2, "Fantasia:", "Insc.Est.:", "CNPJ:"},
                 {3, "Nome:", "Insc.Est.:", "CPF:"},
                 {4, "Nome:", "IE/RG:", "CPF/CNPJ::"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pessoa);
        child<QComboBox>(QStringLiteral("combo_pessoa"))->setCurrentIndex(c.pessoa - 1);
        EXPECT_TRUE(m_window->sairPessoa());
        EXPECT_EQ(child<QLabel>(QStringLiteral("lfantasia"))->text(),
                  QString::fromUtf8(c.fantasia));
        EXPECT_EQ(child<QLabel>(QStringLiteral("lie"))->text(), QString::fromUtf8(c.ie));
        EXPECT_EQ(child<QLabel>(QStringLiteral("lcnpj"))->text(), QString::fromUtf8(c.cnpj));
    }
    click(QStringLiteral("bcancelar"));
    // Browsing: a company's labels for ALFA, a person's once BETA is a person.
    m_window->primeiro();
    EXPECT_EQ(child<QLabel>(QStringLiteral("lfantasia"))->text(), "FANTASIA:");
    EXPECT_EQ(child<QLabel>(QStringLiteral("lcnpj"))->text(), "CNPJ:");
    // The table is changed behind the window's back, so the open dataset has to be refreshed
    // before moving to BETA can show the new kind.
    sql(QStringLiteral("update c000009 set tipo = 1 where codigo = '000002'"));
    m_modulo->dataset(QStringLiteral("qrfornecedor")).refresh();
    m_window->ultimo();
    EXPECT_EQ(child<QComboBox>(QStringLiteral("combo_pessoa"))->currentText(), "FÍSICA");
    EXPECT_EQ(child<QLabel>(QStringLiteral("lfantasia"))->text(), "APELIDO:");
    EXPECT_EQ(child<QLabel>(QStringLiteral("lie"))->text(), "C.IDENTID.:");
    EXPECT_EQ(child<QLabel>(QStringLiteral("lcnpj"))->text(), "CPF");
}

TEST_F(FornecedorTest, SameNameAsksAndNoAbandonsTheChange)
{
    m_window->proximo(); // BETA
    click(QStringLiteral("balterar"));
    // Typed in lower case, yet it must match the stored upper-case name of ALFA.
    type(QStringLiteral("enome"), QStringLiteral("alfa distribuidora"));
    m_script.answer(Button::No);
    EXPECT_FALSE(m_window->sairNome());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, "Atenção");
    EXPECT_EQ(m_script.calls()[0].icon, kd::dialogs::Icon::Warning);
    EXPECT_EQ(m_script.calls()[0].defaultButton, Button::No);
    // The question quotes the code, name and address of the supplier already stored, with "\r"
    // between its lines.
    EXPECT_EQ(m_script.calls()[0].text,
              "Existe um fornecedor cadastrado com este nome!\r000001 - ALFA DISTRIBUIDORA\r"
              "Endereço: RUA DO PORTO, 5!\rDeseja prosseguir?");
    // Answering No gives up the whole edit and not just the name, so BETA keeps its stored name
    // and nothing is logged.
    EXPECT_FALSE(m_window->isEditing());
    EXPECT_EQ(value(QStringLiteral("select nome from c000009 where codigo = '000002'")),
              "BETA COMERCIO");
    EXPECT_TRUE(userLog().isEmpty());
}

TEST_F(FornecedorTest, KnownDocumentLeadsToTheExistingSupplierWhoseSaveStillAddsThePhoneBookRow)
{
    click(QStringLiteral("bincluir"));
    type(QStringLiteral("ecnpj"), kCnpjDigits);
    // Yes drops the new record and opens ALFA for editing. sairDocumento still returns false, so
    // its result alone does not tell whether the window is editing, or which supplier.
    m_script.answer(Button::Yes);
    EXPECT_FALSE(m_window->sairDocumento());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text,
              "Existe um fornecedor cadastrado com este CNPJ/CPF! Deseja cancelar esta ficha de "
              "cadastro e ir até a ficha deste fornecedor?");
    ASSERT_TRUE(m_window->isEditing());
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("ecodigo"))->text(), "000001");
    // Edit rather than insert: the save that follows is therefore logged as a change, kind 2, of
    // ALFA.
    EXPECT_EQ(m_modulo->dataset(QStringLiteral("qrfornecedor")).state(),
              kd::db::DatasetState::Edit);
    click(QStringLiteral("bgravar"));
    EXPECT_EQ(userLog(), QStringList({"2:Alterou Fornecedor - ALFA DISTRIBUIDORA"}));
    // ALFA had no phone-book row, so saving a change creates one. In the first test the row
    // already existed and the change added none.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000034 where nome = ?"),
                    {QStringLiteral("ALFA DISTRIBUIDORA")})
                  .toInt(),
              1);

    // No: the document is emptied and the new supplier stays.
    m_script.clear();
    click(QStringLiteral("bincluir"));
    type(QStringLiteral("ecnpj"), kCnpjDigits);
    m_script.answer(Button::No);
    // False again, as for Yes, but this time the inclusion goes on and only the document edit is
    // emptied.
    EXPECT_FALSE(m_window->sairDocumento());
    EXPECT_TRUE(m_window->isEditing());
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("ecnpj"))->text(), "");
    click(QStringLiteral("bcancelar"));
}

TEST_F(FornecedorTest, SupplierInUseIsNotDeleted)
{
    // Each statement ties supplier 000002 to one table. The last two share a message although they
    // fill different tables, so the table under test shows only in the statement.
    struct Case
    {
        const char *statement;
        const char *message;
    } cases[] = {
        {"insert into c000046 (codigo, codfornecedor, situacao, valor) "
         "values ('000001', '000002', 2, 10)",
         "Este fornecedor possue movimento de parcelas (contas a pagar/pagas) em seu nome! "
         "Impossível excluir!"},
        {"insert into c000087 (codigo, numero, codfornecedor) values ('0000000001', '000010', "
         "'000002')",
         "Este fornecedor possue movimento de compras em seu nome! Impossível excluir!"},
        {"insert into c000031 (codigo, numero, codfornecedor) values ('000001', '000011', "
         "'000002')",
         "Este fornecedor possue movimento de compras em seu nome! Impossível excluir!"},
    };
    // Paired by index with the cases above. Each row is removed after its turn, otherwise it would
    // still block the deletion and hide what the next table does.
    const char *cleanups[] = {"delete from c000046", "delete from c000087", "delete from c000031"};
    m_window->proximo();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].message);
        sql(QString::fromLatin1(cases[i].statement));
        m_script.clear();
        m_script.answer(Button::Ok);
        click(QStringLiteral("bexcluir"));
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_EQ(m_script.calls()[0].title, "Erro");
        EXPECT_EQ(m_script.calls()[0].icon, kd::dialogs::Icon::Critical);
        EXPECT_EQ(m_script.calls()[0].text, QString::fromUtf8(cases[i].message));
        EXPECT_EQ(suppliers(QStringLiteral("codigo = '000002'")), 1);
        sql(QString::fromLatin1(cleanups[i]));
    }
    // Authorisation was asked for on all three attempts, including those that ended in refusal;
    // QStringList(3, text) is a list of three equal entries.
    EXPECT_EQ(m_services->authorisations, QStringList(3, QStringLiteral("Excluir FORNECEDOR/4")));
    EXPECT_TRUE(userLog().isEmpty());
}

TEST_F(FornecedorTest, DeletionNeedsTheSupervisorAndIgnoresProductsAndProductCodes)
{
    m_window->proximo();
    // With authorisation denied the deletion ends at one message and both suppliers remain. The
    // second half repeats the click with it granted.
    m_services->authorised = false;
    m_script.answer(Button::Ok);
    click(QStringLiteral("bexcluir"));
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, "Acesso não permitido!");
    EXPECT_EQ(m_script.calls()[0].title, "Erro!");
    EXPECT_EQ(suppliers(), 2);

    m_services->authorised = true;
    // The product and its supplier code below both refer to BETA, and neither may stop the
    // deletion, unlike the purchases and instalments of the test above.
    addProduct(QStringLiteral("000050"), QStringLiteral("PARAFUSO"), QStringLiteral("000002"), 1);
    sql(QStringLiteral("insert into fornecedor_codigo (codfornecedor, codproduto, codigo, preco) "
                       "values ('000002', '000050', 'REF-1', 2.5)"));
    m_script.clear();
    click(QStringLiteral("bexcluir"));
    // Once authorised, the deletion goes through without any question, so no answer is queued for
    // it.
    EXPECT_TRUE(m_script.calls().isEmpty()) << m_script.problems().join('\n').toStdString();
    EXPECT_EQ(suppliers(QStringLiteral("codigo = '000002'")), 0);
    EXPECT_EQ(userLog(), QStringList({"3:Excluiu Fornecedor - BETA COMERCIO"}));
    // The supervisor only authorised: the session's user is the same.
    EXPECT_EQ(m_modulo->codigo_usuario, "admin");
}

TEST_F(FornecedorTest, CitySearchFillsTheAddressWhateverItsOutcome)
{
    // In this row municipio is estado followed by ibge: "35" and "09502" give "3509502", the value
    // expected in COD_MUNICIPIO_IBGE.
    sql(QStringLiteral("insert into c000006 (codigo, cidade, uf, ibge, estado, municipio) "
                       "values ('000001', 'CAMPINAS', 'SP', '09502', '35', '3509502')"));
    click(QStringLiteral("bincluir"));
    // The handler is registered before the click because a modal form holds the click until it is
    // closed.
    kd::ui::ModalRunner chosen;
    chosen.whenShown<kd::lookups::Tfrmxloc_cidade>(
        [](kd::lookups::Tfrmxloc_cidade &w) { w.chooseAny(); });
    click(QStringLiteral("bcidade"));
    ASSERT_TRUE(chosen.called());
    kd::db::Dataset &ds = m_modulo->dataset(QStringLiteral("qrfornecedor"));
    EXPECT_EQ(ds.field(QStringLiteral("CIDADE")).asString(), "CAMPINAS");
    EXPECT_EQ(ds.field(QStringLiteral("UF")).asString(), "SP");
    EXPECT_EQ(ds.field(QStringLiteral("IBGE")).asString(), "09502");
    EXPECT_EQ(ds.field(QStringLiteral("COD_MUNICIPIO_IBGE")).asString(), "3509502");
    EXPECT_EQ(child<QComboBox>(QStringLiteral("euf"))->currentText(), "SP");

    kd::ui::ModalRunner escaped;
    // Escaping the search does not keep the earlier choice: CAMPINAS and its municipality code are
    // replaced by empty text.
    escaped.whenShown<kd::lookups::Tfrmxloc_cidade>(
        [](kd::lookups::Tfrmxloc_cidade &w) { w.escape(); });
    m_window->pesquisarCidade();
    ASSERT_TRUE(escaped.called());
    EXPECT_EQ(ds.field(QStringLiteral("CIDADE")).asString(), "");
    EXPECT_EQ(ds.field(QStringLiteral("COD_MUNICIPIO_IBGE")).asString(), "");
    click(QStringLiteral("bcancelar"));
}

TEST_F(FornecedorTest, ComprasOpensOnTheCurrentSupplier)
{
    m_window->proximo();
    kd::ui::ModalRunner runner;
    QString header;
    // The code is copied out while the form exists, then reject() closes it so that the click
    // below can return.
    runner.whenShown<kd::partners::Tfrmfornecedor_compras>(
        [&header](kd::partners::Tfrmfornecedor_compras &w) {
            header = w.codigoFornecedor();
            w.reject();
        });
    click(QStringLiteral("bcompras"));
    ASSERT_TRUE(runner.called());
    EXPECT_EQ(header, "000002");
}

TEST_F(FornecedorTest, ShowPositionsOnTheAskedSupplierOnce)
{
    // The window from SetUp has already started, so it is replaced by one built after the request
    // is placed in m_modulo: abrir_no_registro asks for the jump and loc_sql holds the code.
    m_window.reset();
    m_modulo->abrir_no_registro = true;
    m_modulo->loc_sql = QStringLiteral("000002");
    m_window = std::make_unique<Tfrmfornecedor>(*m_modulo, *m_services);
    m_window->start();
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("ecodigo"))->text(), "000002");
    // Starting uses up the request, so a window opened later is not sent to 000002 again.
    EXPECT_FALSE(m_modulo->abrir_no_registro);
    EXPECT_FALSE(child(QStringLiteral("ptopo"))->isEnabled());
    EXPECT_FALSE(child(QStringLiteral("pficha"))->isEnabled());
    // isVisibleTo asks whether the panel would show if the window did, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(child(QStringLiteral("pgravar"))->isVisibleTo(m_window.get()));
}

} // namespace
