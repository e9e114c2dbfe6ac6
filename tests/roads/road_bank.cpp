// A new shop gives its bank the number the bank has, opens the account under it and sets the
// slip configuration: every step through its window, the slips then finding their layout.

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "receivables/boleto/billingaccount.h"
#include "receivables/boleto/boletorun.h"
#include "receivables/boleto/tfrmconfig_cobranca.h"
#include "registers/lookups/reportwindow.h"
#include "support/windowdriver.h"
#include "support/workstation.h"
#include "treasury/bank/tfrmcontacorrente_ficha.h"
#include "treasury/cards/tfrmadmin_cartao.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using kd::dialogs::Button;

namespace {

class RoadServices : public kd::lookups::ReportServices
{
public:
    QString programFolder() const override
    {
        return QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
    }
    void writeUserLog(const QString &, int) override {}
    bool authorise(const QString &, int) override { return true; }
    bool openForm(const QString &, QWidget *) override { return false; }
};

class BankRoad : public kd::testing::WorkstationTest
{
protected:
    // Types into the widget as a clerk would: focus, the keys, Enter.
    static void typeKeys(QWidget *w, const QString &text)
    {
        ASSERT_NE(w, nullptr);
        w->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(w, text);
    }

    // A picture of the window for the walk, when KARDOMIR_SCREENSHOTS names a folder.
    static void picture(QWidget &w, const char *name)
    {
        const QString folder = qEnvironmentVariable("KARDOMIR_SCREENSHOTS");
        if (!folder.isEmpty()) {
            QApplication::processEvents();
            w.grab().save(folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
        }
    }

    // Every message box of the road spoke Portuguese: no engine's or library's English.
    void expectNoEnglish() const
    {
        static const QRegularExpression english(
            QStringLiteral("\\b(the|not|found|failed|unable|error|could|such|file|connection|"
                           "database|invalid|field|host|resolve)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        for (const auto &call : m_script.calls())
            EXPECT_FALSE(english.match(call.text).hasMatch()) << call.text.toStdString();
    }

    QStringList shownTexts() const
    {
        QStringList out;
        for (const auto &call : m_script.calls())
            out << call.text;
        return out;
    }
};

} // namespace

TEST_F(BankRoad, Bank001ThenItsAccountThenTheSlipConfigurationFindTheLayout)
{
    // 1. "Bancos e Financeiras": Banco do Brasil under 001, typed.
    {
        kd::cards::Tfrmadmin_cartao bancos(*m_modulo, *m_services);
        bancos.show();
        QApplication::setActiveWindow(&bancos);
        kd::testing::WindowDriver driver(bancos, &m_script);
        QTest::keyClick(&bancos, Qt::Key_F2);
        ASSERT_TRUE(bancos.isEditing());
        auto *numero = driver.child<QComboBox>(QStringLiteral("cbnumero_banco"));
        // Typing the number completes it to the bank of the list, whose name comes along.
        typeKeys(numero, QStringLiteral("001"));
        auto *nome = driver.child<QLineEdit>(QStringLiteral("ebanco"));
        nome->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(nome->text(), QStringLiteral("BANCO DO BRASIL"));
        picture(bancos, "road-bank-register");
        QTest::keyClick(&bancos, Qt::Key_F2);
        ASSERT_FALSE(bancos.isEditing()) << shownTexts().join(QStringLiteral(" | ")).toStdString();
    }
    EXPECT_EQ(value(QStringLiteral("SELECT BANCO FROM C000013 WHERE NUMERO = '001'")).toString(),
              QStringLiteral("BANCO DO BRASIL"));

    // 2. The account: typing 001 finds the bank.
    RoadServices reports;
    QString conta;
    {
        kd::bank::Tfrmcontacorrente_ficha ficha(*m_modulo, reports, {});
        ficha.show();
        QApplication::setActiveWindow(&ficha);
        typeKeys(ficha.field("CODBANCO"), QStringLiteral("001"));
        ficha.leaveBank();
        EXPECT_EQ(ficha.field("nome_banco")->text(), QStringLiteral("BANCO DO BRASIL"));
        typeKeys(ficha.field("AGENCIA"), QStringLiteral("1234"));
        typeKeys(ficha.field("AGENCIADIG"), QStringLiteral("5"));
        typeKeys(ficha.field("NOME_AGENCIA"), QStringLiteral("CENTRO"));
        typeKeys(ficha.field("CONTA"), QStringLiteral("123456"));
        typeKeys(ficha.field("CONTADIG"), QStringLiteral("7"));
        typeKeys(ficha.field("TITULAR"), QStringLiteral("LOJA NOVA"));
        picture(ficha, "road-bank-account");
        ASSERT_TRUE(ficha.gravar()) << shownTexts().join(QStringLiteral(" | ")).toStdString();
        conta = ficha.savedCode();
    }
    EXPECT_EQ(
        value(QStringLiteral("SELECT CODBANCO FROM C000041 WHERE CODIGO = ?"), {conta}).toString(),
        QStringLiteral("001"));

    // 3. The billing configuration: the account typed with its digit is refused in words,
    // then typed as registered.
    QString cobranca;
    {
        kd::receivables::boleto::Tfrmconfig_cobranca config(*m_services, *m_modulo);
        config.show();
        config.start();
        QApplication::setActiveWindow(&config);
        kd::testing::WindowDriver driver(config, &m_script);
        config.incluir();
        ASSERT_TRUE(config.isEditing());
        cobranca = config.dataset().field(QStringLiteral("CODIGO")).asString();
        typeKeys(driver.child<QLineEdit>(QStringLiteral("edescricao")),
                 QStringLiteral("LOJA NOVA COMERCIO LTDA"));
        typeKeys(driver.child<QLineEdit>(QStringLiteral("econta")), QStringLiteral("123456-7"));
        typeKeys(driver.child<QLineEdit>(QStringLiteral("econvenio")), QStringLiteral("1234567"));
        picture(config, "road-bank-billing");
        m_script.answer(Button::Ok);
        config.gravar();
        ASSERT_TRUE(config.isEditing());
        EXPECT_TRUE(m_script.calls().last().text.startsWith(
            QStringLiteral("A conta \"123456-7\" não está cadastrada em Contas Correntes.")));
        auto *econta = driver.child<QLineEdit>(QStringLiteral("econta"));
        econta->selectAll();
        typeKeys(econta, QStringLiteral("123456"));
        config.gravar();
        ASSERT_FALSE(config.isEditing()) << shownTexts().join(QStringLiteral(" | ")).toStdString();
    }

    // The slip run of that configuration finds Banco do Brasil's layout.
    const auto loaded = kd::receivables::boleto::loadBillingAccount(m_modulo->Conexao, cobranca);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->codigoBanco, QStringLiteral("001"));
    EXPECT_EQ(kd::receivables::boleto::problemaDoBoleto(m_modulo->Conexao, loaded->descricao,
                                                        loaded->codconta),
              QString());
    EXPECT_EQ(kd::receivables::boleto::cobrancaDoBanco(loaded->codigoBanco),
              kd::boleto::TFisTipoCobranca::cobBancoDoBrasil);
    kd::receivables::boleto::BoletoModelRun::Opcoes opcoes;
    EXPECT_NO_THROW(kd::receivables::boleto::BoletoModelRun(m_modulo->Conexao, cobranca, opcoes));
    expectNoEnglish();
}
