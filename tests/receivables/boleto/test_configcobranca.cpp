#include "slipfixture.h"

#include "platform/db/dataset.h"
#include "platform/dialogs/dialogs.h"
#include "receivables/boleto/tfrmconfig_cobranca.h"

#include <QLineEdit>

using kd::dialogs::Button;
using kd::receivables::boleto::Tfrmconfig_cobranca;
using namespace kd::receivables::boleto::testing;

namespace {

class BillingAccountForm : public SlipWorkstation
{
protected:
    void SetUp() override
    {
        SlipWorkstation::SetUp();
        setCounter(QStringLiteral("000064"), QStringLiteral("C000064"), 2);
        window = std::make_unique<Tfrmconfig_cobranca>(*m_services, *m_modulo);
        window->start();
    }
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
    for (const Caso c : {Caso{"11222333000181", "11.222.333/0001-81", false},
                         Caso{"11222333000100", "11222333000100", true}}) {
        SCOPED_TRACE(c.digitado);
        window->incluir();
        const QString code = window->dataset().field(QStringLiteral("CODIGO")).asString();
        type("edescricao", QStringLiteral("CONTA %1").arg(code));
        type("econta", QStringLiteral("12345"));
        type("ecnpj", QString::fromLatin1(c.digitado));
        if (c.invalido)
            m_script.answer(Button::Ok);
        EXPECT_EQ(window->leaveCnpj(), !c.invalido);
        if (c.invalido) {
            EXPECT_EQ(m_script.calls().last().text, QStringLiteral("CNPJ Inválido!"));
        }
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
    EXPECT_EQ(stored("CODCONTA", code), QStringLiteral("12345"));
}

TEST_F(BillingAccountForm, ACancelledInsertGivesItsCodeBackOnlyWhileItWasTheLastTaken)
{
    window->incluir();
    EXPECT_EQ(counter(QStringLiteral("000064")), 3);
    window->cancelar();
    EXPECT_EQ(counter(QStringLiteral("000064")), 2);

    window->incluir();
    m_services->takeCode(QStringLiteral("000064")); // another workstation takes the next
    window->cancelar();
    EXPECT_EQ(counter(QStringLiteral("000064")), 4);
}

TEST_F(BillingAccountForm, AnAccountThatReceivablesNameIsNotDeleted)
{
    sql(QStringLiteral("UPDATE C000049 SET CODCEDENTE = '000001' WHERE CODIGO = ?"), {codigos[0]});
    window->dataset().first();
    m_script.answer(Button::Ok);
    window->excluir();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Este cedente está em contas a receber e não pode ser excluído!"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM C000064")).toInt(), 1);
}
