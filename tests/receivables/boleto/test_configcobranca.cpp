/*
 * Tests the form that maintains billing accounts: inserting, checking on save, cancelling,
 * deleting, the account look-up and reopening. The fixture starts the form on the seeded account;
 * a test then inserts or moves to a row, fills the edits by object name and saves. Results are
 * read from the table itself, not from the form, so they prove what was stored. Form and tests
 * share the module's datasets and the code counter, and messages are answered by the script, which
 * must be filled before the action that shows them.
 */
#include "slipfixture.h"

#include "platform/db/dataset.h"
#include "platform/dialogs/dialogs.h"
#include "receivables/boleto/tfrmconfig_cobranca.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using kd::dialogs::Button;
using kd::receivables::boleto::Tfrmconfig_cobranca;
using namespace kd::receivables::boleto::testing;

namespace {

class BillingAccountForm : public SlipWorkstation
{
protected:
    void SetUp() override
    {
        // The order matters: the base class prepares the database and services, the counter is
        // set, and just then is the window built and started on them.
        SlipWorkstation::SetUp();
        setCounter(QStringLiteral("000064"), QStringLiteral("C000064"), 2);
        window = std::make_unique<Tfrmconfig_cobranca>(*m_services, *m_modulo);
        window->start();
    }
    // Fills an edit as if the user had typed and left it. setText alone clears the modified flag
    // and does not emit editingFinished, so both are done by hand, and the flag must be set after
    // the text.
    void type(const char *name, const QString &text)
    {
        auto *e = window->findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_NE(e, nullptr) << name;
        e->setText(text);
        e->setModified(true);
        emit e->editingFinished();
    }
    QString stored(const char *column, const QString &code)
    {
        // A column name cannot be a bound parameter, so it is put into the statement, while the
        // code is bound. The value is trimmed so that padding in the column does not matter.
        return value(QStringLiteral("SELECT %1 FROM C000064 WHERE CODIGO = ?")
                         .arg(QString::fromLatin1(column)),
                     {code})
            .toString()
            .trimmed();
    }

    std::unique_ptr<Tfrmconfig_cobranca> window;
};

} // namespace

TEST_F(BillingAccountForm, ANewAccountIsOfTheBankLayoutKindAndItsCnpjIsMaskedWhenValid)
{
    struct Caso
    {
        const char *digitado;
        const char *gravado;
        bool invalido;
    };
    // The two numbers differ only in their check digits: 81 is right for 112223330001 and 00 is
    // not.
    for (const Caso c : {Caso{"11222333000181", "11.222.333/0001-81", false},
                         Caso{"11222333000100", "11222333000100", true}}) {
        SCOPED_TRACE(c.digitado);
        window->incluir();
        // Taken while the new row is current, because the stored values are looked up by this code
        // after the save.
        const QString code = window->dataset().field(QStringLiteral("CODIGO")).asString();
        type("edescricao", QStringLiteral("CONTA %1").arg(code));
        type("econta", QStringLiteral("12345"));
        type("ecnpj", QString::fromLatin1(c.digitado));
        if (c.invalido)
            m_script.answer(Button::Ok);
        // True means the number was accepted and the user may leave the field.
        EXPECT_EQ(window->leaveCnpj(), !c.invalido);
        if (c.invalido) {
            EXPECT_EQ(m_script.calls().last().text, QStringLiteral("CNPJ Inválido!"));
        }
        // An invalid number is reported but does not block the save: it is stored as typed,
        // without the mask, which a valid one receives.
        window->gravar();
        EXPECT_EQ(stored("TIPO", code), QStringLiteral("3"));
        EXPECT_EQ(stored("CNPJ", code), QString::fromLatin1(c.gravado));
    }
}

TEST_F(BillingAccountForm, IntegerFieldsAreCheckedOnSave)
{
    window->incluir();
    const QString code = window->dataset().field(QStringLiteral("CODIGO")).asString();
    type("edescricao", QStringLiteral("CONTA NOVA"));
    type("econta", QStringLiteral("12345"));
    type("emargem", QStringLiteral("dez"));
    m_script.answer(Button::Ok);
    // The refused save leaves the form editing, so the next lines can correct the field and save
    // the same row under the same code.
    window->gravar();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("O campo \"Margem Superior\" deve ser um número inteiro!"));
    EXPECT_TRUE(window->isEditing());
    type("emargem", QStringLiteral("5"));
    window->gravar();
    EXPECT_EQ(stored("MARGEM_SUPERIOR", code), QStringLiteral("5"));
}

// What the slip run would stop on is said at the save, in the clerk's words.
TEST_F(BillingAccountForm, ABeneficiaryAndARegisteredAccountOfABankWithSlipsAreAskedOnSave)
{
    struct Caso
    {
        const char *cedente;
        const char *conta;
        const char *mensagem;
    };
    // An unregistered account gets one of two texts: "12345-6" is told to drop the digit, whereas
    // "999" is told to register the account or choose another.
    const Caso casos[] = {
        {"", "12345", "Informe o nome do cedente: é o beneficiário que sai no boleto!"},
        {"LOJA", "", "Informe a conta corrente do cedente!"},
        {"LOJA", "12345-6",
         "A conta \"12345-6\" não está cadastrada em Contas Correntes. Informe o número da "
         "conta sem o dígito: o dígito vai no campo \"Dígito\"."},
        {"LOJA", "999",
         "A conta \"999\" não está cadastrada em Contas Correntes. Cadastre a conta ou escolha "
         "uma das contas cadastradas."},
    };
    // A single insert serves the four cases, since a refused save keeps the row open with what was
    // typed.
    window->incluir();
    const QString code = window->dataset().field(QStringLiteral("CODIGO")).asString();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.conta);
        type("edescricao", QString::fromUtf8(c.cedente));
        type("econta", QString::fromUtf8(c.conta));
        m_script.answer(Button::Ok);
        window->gravar();
        EXPECT_EQ(m_script.calls().last().text, QString::fromUtf8(c.mensagem));
        EXPECT_TRUE(window->isEditing());
    }
    type("edescricao", QStringLiteral("LOJA"));
    type("econta", QStringLiteral("12345"));
    window->gravar();
    EXPECT_FALSE(window->isEditing());
    // With name and account both valid the same row is saved at last, so the refusals left nothing
    // behind that blocks it.
    EXPECT_EQ(stored("CODCONTA", code), QStringLiteral("12345"));
}

TEST_F(BillingAccountForm, ACancelledInsertGivesItsCodeBackOnlyWhileItWasTheLastTaken)
{
    window->incluir();
    // The insert takes its code at once, not at the save: the counter goes from 2 to 3.
    EXPECT_EQ(counter(QStringLiteral("000064")), 3);
    window->cancelar();
    EXPECT_EQ(counter(QStringLiteral("000064")), 2);

    window->incluir();
    m_services->takeCode(QStringLiteral("000064")); // another workstation takes the next
    window->cancelar();
    // The insert moved the counter to 3 and the other workstation to 4. Going back now would hand
    // out again a code that is in use there, so the cancelled one is left as a gap.
    EXPECT_EQ(counter(QStringLiteral("000064")), 4);
}

TEST_F(BillingAccountForm, AnAccountThatReceivablesNameIsNotDeleted)
{
    // One receivable naming the account is enough to keep it from being deleted.
    sql(QStringLiteral("UPDATE C000049 SET CODCEDENTE = '000001' WHERE CODIGO = ?"), {codigos[0]});
    window->dataset().first();
    m_script.answer(Button::Ok);
    window->excluir();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Este cedente está em contas a receber e não pode ser excluído!"));
    // The message alone would not prove it: the row must still be in the table.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM C000064")).toInt(), 1);
}

TEST_F(BillingAccountForm, EnterSeeksTheTypedAccountAndAMistypedOneOpensTheLookUp)
{
    // The digit "X" is there to show later that it comes from this row, since the test types just
    // the account number.
    sql(QStringLiteral("INSERT INTO C000041 (CODIGO, CONTA, CODBANCO, AGENCIA, NOME_AGENCIA, "
                       "TITULAR, CONTADIG) VALUES ('000002', '98765', '001', '4321', "
                       "'BANCO DO BRASIL', 'LOJA EXEMPLO', 'X')"));
    int lookUps = 0;
    // The window reads this same dataset, so moving its cursor here is what the window sees as the
    // user's pick.
    kd::db::Dataset &accounts = m_modulo->dataset(QStringLiteral("qrcontacorrente"));
    accounts.close(); // opened by the window before the row above existed
    accounts.open();
    // The look-up window stands in: the user picks account 98765.
    window->setAccountLookUp([&] {
        ++lookUps;
        accounts.locate(QStringLiteral("CONTA"), QStringLiteral("98765"));
    });
    // The focus checks and key presses below need a window that is shown.
    window->show();
    window->incluir();
    const QString code = window->dataset().field(QStringLiteral("CODIGO")).asString();
    type("edescricao", QStringLiteral("CONTA BB"));
    auto *conta = window->findChild<QLineEdit *>(QStringLiteral("econta"));
    auto *codigoCedente = window->findChild<QLineEdit *>(QStringLiteral("ecodigo_cedente"));
    ASSERT_NE(conta, nullptr);

    auto *busca = window->findChild<QPushButton *>(QStringLiteral("bconta"));
    ASSERT_NE(busca, nullptr);
    // The clerk types into the account box and presses Enter there.
    const auto typeAndEnter = [&](const QString &text) {
        conta->setFocus(Qt::OtherFocusReason);
        conta->selectAll();
        QTest::keyClick(conta, Qt::Key_Backspace);
        QTest::keyClicks(conta, text);
        QTest::keyClick(conta, Qt::Key_Return);
    };

    typeAndEnter(QStringLiteral("12345"));
    // An exact match moves the dataset to that row and leaves the look-up closed.
    EXPECT_EQ(lookUps, 0);
    EXPECT_EQ(accounts.field(QStringLiteral("CONTA")).asString().trimmed(),
              QStringLiteral("12345"));
    // Where the platform activates no window, as may happen without a screen, no widget can have
    // the focus, so the check then passes without it.
    EXPECT_TRUE(codigoCedente->hasFocus() || !QApplication::activeWindow());

    m_script.answer(Button::Ok);
    // The beginning of 98765 is not taken for the account: the message comes first, then the
    // look-up opens once.
    typeAndEnter(QStringLiteral("9876")); // mistyped
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Registro não encontrado!!"));
    EXPECT_EQ(lookUps, 1);
    // The box takes the account of the row picked in the look-up, replacing the mistyped text.
    EXPECT_EQ(conta->text(), QStringLiteral("98765"));
    EXPECT_TRUE(codigoCedente->hasFocus() || !QApplication::activeWindow());

    // The keypad's Enter does the same; an empty account only moves to the search button.
    conta->setFocus(Qt::OtherFocusReason);
    conta->selectAll();
    QTest::keyClick(conta, Qt::Key_Backspace);
    // Qt reports the keypad's Enter as another key than Return, so handling one does not cover the
    // other.
    QTest::keyClick(conta, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(lookUps, 1);
    EXPECT_TRUE(busca->hasFocus() || !QApplication::activeWindow());
    QTest::mouseClick(busca, Qt::LeftButton);
    // The button opens the look-up even though the account box is empty, which brings the count
    // from 1 to 2.
    EXPECT_EQ(lookUps, 2);
    window->gravar();
    EXPECT_EQ(stored("CODCONTA", code), QStringLiteral("98765"));
    // The digit was not typed: it follows from the picked account's CONTADIG.
    EXPECT_EQ(stored("CODCONTADIG", code), QStringLiteral("X"));
}

TEST_F(BillingAccountForm, TheStatementKindAndTheReturnFileSettingsAreStored)
{
    window->incluir();
    const QString code = window->dataset().field(QStringLiteral("CODIGO")).asString();
    type("edescricao", QStringLiteral("CONTA RETORNO"));
    type("econta", QStringLiteral("12345"));
    auto *personalizado = window->findChild<QRadioButton *>(QStringLiteral("rdemonstrativo3"));
    auto *retorno = window->findChild<QCheckBox *>(QStringLiteral("cretorno"));
    auto *retornoLayout = window->findChild<QComboBox *>(QStringLiteral("cretorno_layout"));
    ASSERT_NE(personalizado, nullptr);
    ASSERT_NE(retorno, nullptr);
    ASSERT_NE(retornoLayout, nullptr);
    EXPECT_EQ(retornoLayout->count(), 8);
    personalizado->setChecked(true);
    // click() also emits clicked, as a user's click does; setChecked would not.
    retorno->click();
    type("eretorno_local", QStringLiteral("/srv/retorno"));
    retornoLayout->setCurrentText(QStringLiteral("CNAB400"));
    window->gravar();
    // The third statement button is stored as its number, and the ticked box as 1.
    EXPECT_EQ(stored("DEMONSTRATIVO_TIPO", code), QStringLiteral("3"));
    EXPECT_EQ(stored("RETORNO_UTILIZA", code), QStringLiteral("1"));
    EXPECT_EQ(stored("RETORNO_LOCAL", code), QStringLiteral("/srv/retorno"));
    EXPECT_EQ(stored("RETORNO_LAYOUT", code), QStringLiteral("CNAB400"));

    // Pictures of the form's pages, for a person to look at, when asked.
    if (const QString folder = qEnvironmentVariable("KARDOMIR_SCREENSHOTS"); !folder.isEmpty()) {
        window->show();
        auto *pages = window->findChild<QTabWidget *>(QStringLiteral("pgpaginas"));
        for (int i = 0; i < pages->count(); ++i) {
            // A page is made current before it is grabbed, and pending events are processed so
            // that it is laid out and drawn by then.
            pages->setCurrentIndex(i);
            QApplication::processEvents();
            window->grab().save(QStringLiteral("%1/configcobranca-%2.png").arg(folder).arg(i));
        }
    }
    window->dataset().first(); // the seeded account has no statement kind
    EXPECT_FALSE(personalizado->isChecked());
    // Returning to the new row shows that the button follows the stored value and was not simply
    // left unchecked.
    window->dataset().locate(QStringLiteral("CODIGO"), code);
    EXPECT_TRUE(personalizado->isChecked());
}

TEST_F(BillingAccountForm, OpeningTheWindowAgainShowsTheAccountAndNoMessage)
{
    // The shared dataset was open: the next window closes and reopens it on its start.
    window.reset();
    // A second window on the same module, with the first one already destroyed, so the state left
    // in the shared dataset is what is tested.
    auto again = std::make_unique<Tfrmconfig_cobranca>(*m_services, *m_modulo);
    again->start();
    // The text after << is evaluated only on failure, when there is a first call to show; on an
    // empty list first() would not be valid.
    EXPECT_TRUE(m_script.calls().isEmpty()) << m_script.calls().first().text.toStdString();
    EXPECT_EQ(again->findChild<QLineEdit *>(QStringLiteral("edescricao"))->text(),
              QStringLiteral("LOJA EXEMPLO COMERCIO LTDA"));
}
