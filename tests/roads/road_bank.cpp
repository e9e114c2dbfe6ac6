// A new shop gives its bank the number the bank has, opens the account under it, sets the
// slip configuration, registers a customer and three receivables, prints their slips and
// writes the remittance: every step through its window, on the database the program made.

#include "frame/commands.h"
#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/datebox.h"
#include "platform/ui/modalrunner.h"
#include "receivables/boleto/billingaccount.h"
#include "receivables/boleto/boletorun.h"
#include "receivables/boleto/slipforms.h"
#include "receivables/boleto/tfrmconfig_cobranca.h"
#include "receivables/boleto/tfrmcontasreceber_cedente.h"
#include "receivables/tfrmcontasreceber.h"
#include "receivables/tfrmcontasreceber_ficha.h"
#include "registers/lookups/reportwindow.h"
#include "registers/partners/cliente.h"
#include "registers/partners/cliente_inicio.h"
#include "roaddrive.h"
#include "roadmessages.h"
#include "roadpicture.h"
#include "support/fakemainwindowaccess.h"
#include "support/windowdriver.h"
#include "support/workstation.h"
#include "treasury/bank/tfrmcontacorrente_ficha.h"
#include "treasury/cards/tfrmadmin_cartao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

using kd::dialogs::Button;

namespace {

using kd::testing::roads::pdfText;
using kd::testing::roads::RoadReports;

// FEBRABAN's modulo 10 of a digitable line's field: weights 2,1 from the right, digits of
// each product summed.
int modulo10(const QString &digits)
{
    // Worked on 001900000, the first field of these slips: from the right the 9 weighs 1 and the 1
    // weighs 2, so the sum is 9 + 2 = 11 and the digit is 10 - 1 = 9.
    int sum = 0;
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        int p = digits.at(i).digitValue() * weight;
        // A product is at most 18, so tens plus units sums its digits: 9 times 2 adds 1 + 8 = 9.
        sum += p / 10 + p % 10;
        weight = weight == 2 ? 1 : 2;
    }
    // The outer remainder matters when the sum is a multiple of 10: a sum of 20 gives 10 - 0 = 10,
    // which has to become 0.
    return (10 - sum % 10) % 10;
}

// The bar code's general digit: modulo 11, weights 2..9 from the right; 0, 10 and 11 give 1.
int modulo11(const QString &digits)
{
    int sum = 0;
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += digits.at(i).digitValue() * weight;
        // After 9 the weight starts again at 2, so the ninth digit from the right weighs 2 like
        // the first.
        weight = weight == 9 ? 2 : weight + 1;
    }
    // A sum of 24 leaves 2 and gives 9. A sum of 23 leaves 1 and gives 10, which the next line
    // turns into 1, since the bar code has room for one digit.
    const int d = 11 - sum % 11;
    return d == 0 || d == 10 || d == 11 ? 1 : d;
}

// Adds the slip template, keyboard typing and the reading of dialog texts to the base road, which
// supplies the program folder, the data module, the form registry, the dialog script and value().
class BankRoad : public kd::testing::roads::ProgramMadeRoad
{
protected:
    void setUpRoad() override
    {
        // The program folder as installed: the slip template beside the executable.
        kd::testing::roads::installSlipTemplate(m_folder.path());
    }

    // Types into the widget as a clerk would: focus, the keys, Enter.
    static void typeKeys(QWidget *w, const QString &text)
    {
        // A fatal assertion leaves only this helper: the failure is recorded and the test body
        // goes on with its next line.
        ASSERT_NE(w, nullptr);
        w->setFocus(Qt::OtherFocusReason);
        // The keys go in at the cursor and replace nothing, so a caller selects the old text first
        // where there is some. Leaving the field is also the caller's step, as with the focus
        // change in step 1 and leaveBank() in step 2.
        QTest::keyClicks(w, text);
    }

    // Serves as the failure message of the saves: a window that refuses a record says why in a
    // dialog, and the script has kept that text.
    QStringList shownTexts() const { return kd::testing::roads::shownTexts(m_script); }
};

} // namespace

// The steps form a chain: the account needs the bank, the configuration the account, the
// receivables the customer, and the slips and remittance need them all. A step that later ones
// build on is therefore checked with ASSERT, which ends the test there.
TEST_F(BankRoad, Bank001ThenItsAccountThenTheSlipConfigurationFindTheLayout)
{
    // 1. "Bancos e Financeiras": Banco do Brasil under 001, typed.
    {
        kd::cards::Tfrmadmin_cartao bancos(*m_modulo, *m_services);
        bancos.show();
        // Qt gives a widget keyboard focus only in the active window, and the typing and the focus
        // changes below depend on it.
        QApplication::setActiveWindow(&bancos);
        kd::testing::WindowDriver driver(bancos, &m_script);
        QTest::keyClick(&bancos, Qt::Key_F2);
        ASSERT_TRUE(bancos.isEditing());
        auto *numero = driver.child<QComboBox>(QStringLiteral("cbnumero_banco"));
        // Typing the number completes it to the bank of the list, whose name comes along.
        typeKeys(numero, QStringLiteral("001"));
        auto *nome = driver.child<QLineEdit>(QStringLiteral("ebanco"));
        // Moving the focus to the name leaves the number field, and processEvents lets whatever
        // that queued run before the name is read.
        nome->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(nome->text(), QStringLiteral("BANCO DO BRASIL"));
        kd::testing::roadPicture(bancos, QStringLiteral("road-bank-register"));
        // The key that began the edit now ends it; the window leaving its edit state is the sign
        // that the record was accepted.
        QTest::keyClick(&bancos, Qt::Key_F2);
        ASSERT_FALSE(bancos.isEditing()) << shownTexts().join(QStringLiteral(" | ")).toStdString();
    }
    // Read from the table, so the check does not rest on what the window displays.
    EXPECT_EQ(value(QStringLiteral("SELECT BANCO FROM C000013 WHERE NUMERO = '001'")).toString(),
              QStringLiteral("BANCO DO BRASIL"));

    // 2. The account: typing 001 finds the bank.
    RoadReports reports;
    // Declared outside the block because the code outlives the window: the query after it looks
    // the account up by this code.
    QString conta;
    {
        kd::bank::Tfrmcontacorrente_ficha ficha(*m_modulo, reports, {});
        ficha.show();
        QApplication::setActiveWindow(&ficha);
        typeKeys(ficha.field("CODBANCO"), QStringLiteral("001"));
        // Called directly instead of moving the focus away; the bank's name is expected to be
        // filled in as soon as it returns.
        ficha.leaveBank();
        EXPECT_EQ(ficha.field("nome_banco")->text(), QStringLiteral("BANCO DO BRASIL"));
        typeKeys(ficha.field("AGENCIA"), QStringLiteral("1234"));
        typeKeys(ficha.field("AGENCIADIG"), QStringLiteral("5"));
        typeKeys(ficha.field("NOME_AGENCIA"), QStringLiteral("CENTRO"));
        typeKeys(ficha.field("CONTA"), QStringLiteral("123456"));
        typeKeys(ficha.field("CONTADIG"), QStringLiteral("7"));
        typeKeys(ficha.field("TITULAR"), QStringLiteral("LOJA NOVA"));
        kd::testing::roadPicture(ficha, QStringLiteral("road-bank-account"));
        ASSERT_TRUE(ficha.gravar()) << shownTexts().join(QStringLiteral(" | ")).toStdString();
        conta = ficha.savedCode();
    }
    EXPECT_EQ(
        value(QStringLiteral("SELECT CODBANCO FROM C000041 WHERE CODIGO = ?"), {conta}).toString(),
        QStringLiteral("001"));

    // 3. The billing configuration: the account typed with its digit is refused in words,
    // then typed as registered.
    const QString remessas = m_folder.path() + QStringLiteral("/Banco/Remessas");
    QString cobranca;
    {
        kd::receivables::boleto::Tfrmconfig_cobranca config(*m_services, *m_modulo);
        config.show();
        config.start();
        QApplication::setActiveWindow(&config);
        kd::testing::WindowDriver driver(config, &m_script);
        config.incluir();
        ASSERT_TRUE(config.isEditing());
        // Taken while the new record is still being edited. The code is kept because the slip run
        // below is opened by it, after this window is gone.
        cobranca = config.dataset().field(QStringLiteral("CODIGO")).asString();
        typeKeys(driver.child<QLineEdit>(QStringLiteral("edescricao")),
                 QStringLiteral("LOJA NOVA COMERCIO LTDA"));
        typeKeys(driver.child<QLineEdit>(QStringLiteral("econta")), QStringLiteral("123456-7"));
        // These seven digits shape the later checks: they follow six zeros in the slip's free
        // field, open the own number in the remittance and go with detail lines that start with 7.
        typeKeys(driver.child<QLineEdit>(QStringLiteral("econvenio")), QStringLiteral("1234567"));
        typeKeys(driver.child<QLineEdit>(QStringLiteral("ecnpj")),
                 QStringLiteral("11.222.333/0001-81"));
        typeKeys(driver.child<QLineEdit>(QStringLiteral("enn_inicio")), QStringLiteral("1"));
        // Numbering from 1 on a new configuration is why the three slips are expected to carry
        // 0000000001 to 0000000003.
        typeKeys(driver.child<QLineEdit>(QStringLiteral("enn_proximo")), QStringLiteral("1"));
        typeKeys(driver.child<QLineEdit>(QStringLiteral("evariacao")), QStringLiteral("17"));
        // The remittance page: ticked, the folder typed, the bank's 400-column layout.
        driver.child<QTabWidget>(QStringLiteral("pgpaginas"))->setCurrentIndex(1);
        auto *usa = driver.child<QCheckBox>(QStringLiteral("cremessa"));
        // A check box reacts on its indicator and label, not over its whole width, so the click is
        // aimed 8 pixels from the left edge at half height instead of at the centre.
        QTest::mouseClick(usa, Qt::LeftButton, {}, QPoint(8, usa->height() / 2));
        ASSERT_TRUE(usa->isChecked());
        typeKeys(driver.child<QLineEdit>(QStringLiteral("eremessa_local")), remessas);
        auto *layout = driver.child<QComboBox>(QStringLiteral("cremessa_layout"));
        // The layout box is editable and may already show a text; selecting it makes the typed
        // name replace it.
        layout->lineEdit()->selectAll();
        typeKeys(layout->lineEdit(), QStringLiteral("CNAB400"));
        kd::testing::roadPicture(config, QStringLiteral("road-bank-billing"));
        // Answers are queued before the action that asks, because the dialog opens and closes
        // inside gravar().
        m_script.answer(Button::Ok);
        config.gravar();
        // The refusal must keep the record in edit with its other fields intact, so that
        // correcting the account alone is enough for the second save.
        ASSERT_TRUE(config.isEditing());
        EXPECT_TRUE(m_script.calls().last().text.startsWith(
            QStringLiteral("A conta \"123456-7\" não está cadastrada em Contas Correntes.")));
        auto *econta = driver.child<QLineEdit>(QStringLiteral("econta"));
        // Without the selection the new digits would be added to the refused 123456-7.
        econta->selectAll();
        typeKeys(econta, QStringLiteral("123456"));
        config.gravar();
        ASSERT_FALSE(config.isEditing()) << shownTexts().join(QStringLiteral(" | ")).toStdString();
    }

    // The slip run of that configuration finds Banco do Brasil's layout.
    const auto loaded = kd::receivables::boleto::loadBillingAccount(m_modulo->Conexao, cobranca);
    // The result is dereferenced from here on, so the test has to stop if nothing was loaded.
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->codigoBanco, QStringLiteral("001"));
    // The function answers with the text of a problem; an empty text means that it found none for
    // this account.
    EXPECT_EQ(kd::receivables::boleto::problemaDoBoleto(m_modulo->Conexao, loaded->descricao,
                                                        loaded->codconta),
              QString());
    EXPECT_EQ(kd::receivables::boleto::cobrancaDoBanco(loaded->codigoBanco),
              kd::boleto::TFisTipoCobranca::cobBancoDoBrasil);
    kd::receivables::boleto::BoletoModelRun::Opcoes opcoes;
    // Constructing the run is the whole check: it must accept the configuration without throwing,
    // and nothing is printed here.
    EXPECT_NO_THROW(kd::receivables::boleto::BoletoModelRun(m_modulo->Conexao, cobranca, opcoes));

    // 4. The customer, through the customer register.
    QString cliente;
    {
        kd::partners::Tfrmcliente register_(*m_modulo, *m_services);
        register_.show();
        QApplication::setActiveWindow(&register_);
        kd::testing::WindowDriver driver(register_, &m_script);
        kd::ui::ModalRunner cpfStep;
        // Set up before the click on bincluir, since the CPF step opens in the course of that
        // click and has to be answered there.
        cpfStep.whenShown<kd::partners::Tfrmcliente_inicio>(
            [](kd::partners::Tfrmcliente_inicio &step) {
                auto *cpf = step.findChild<QLineEdit *>(QStringLiteral("ED_CPF"));
                // The last two digits of a CPF are check digits. For 529982247 the weighted sums
                // are 295 and 347, which leave 9 and 6 modulo 11 and so give 11 - 9 = 2 and 11 - 6
                // = 5.
                QTest::keyClicks(cpf, QStringLiteral("52998224725"));
                QTest::keyClick(cpf, Qt::Key_Return);
            });
        QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("bincluir")), Qt::LeftButton);
        ASSERT_TRUE(register_.isEditing());
        // Typed in small letters on purpose of the later check: the remittance must carry the name
        // in capitals.
        driver.type(QStringLiteral("enome"), QStringLiteral("maria da conceicao"));
        driver.type(QStringLiteral("eendereco"), QStringLiteral("rua das flores"));
        driver.type(QStringLiteral("enumero"), QStringLiteral("100"));
        driver.type(QStringLiteral("ebairro"), QStringLiteral("centro"));
        driver.type(QStringLiteral("ecep"), QStringLiteral("01310100"));
        driver.child<QComboBox>(QStringLiteral("euf"))->setCurrentText(QStringLiteral("SP"));
        kd::testing::roadPicture(register_, QStringLiteral("road-bank-customer"));
        QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("bgravar")), Qt::LeftButton);
        ASSERT_FALSE(register_.isEditing()) << shownTexts().join(u'|').toStdString();
        // Read from the module's customer dataset while the window still exists and the dataset
        // stands on the record just saved.
        cliente = m_modulo->qrcliente->field(QStringLiteral("CODIGO")).asString();
    }
    ASSERT_FALSE(cliente.isEmpty());

    // 5. Three receivables through the receivables window's "F4 | Incluir" / "Única Parcela".
    kd::frame::test::FakeAccess access;
    kd::frame::FrameServices frame{*m_modulo, access};
    kd::receivables::boleto::registerSlipForms(m_forms, frame);
    kd::receivables::ReceivablesServices services;
    // Both scripted rights say yes to whatever is asked, so no permission can stop the steps
    // below.
    services.autentica = [](const QString &, int) { return true; };
    services.acesso = [](const QString &) { return QStringLiteral("SIM"); };
    services.forms = &m_forms;
    // The workstation's number, as the main window reads it at start.
    m_modulo->numero_terminal = QStringLiteral("0001");
    kd::receivables::Tfrmcontasreceber receber(*m_modulo, services);
    receber.setProperty("boleto_sem_preview", true);
    receber.show();
    QApplication::setActiveWindow(&receber);
    // Finds a menu entry by its caption among the buttons that have a menu; the first match wins.
    // A caption that is not found is recorded as a failure.
    auto entry = [&receber](const QString &name) -> QAction * {
        for (auto *b : receber.findChildren<QPushButton *>())
            if (b->menu())
                for (QAction *a : b->menu()->actions())
                    if (a->text() == name)
                        return a;
        ADD_FAILURE() << "no entry " << name.toStdString();
        return nullptr;
    };
    // Read once, so that the dates typed and the dates expected agree even if midnight passes
    // during the test.
    const QDate hoje = QDate::currentDate();
    const double valores[] = {150.00, 249.90, 1000.01};
    {
        kd::ui::ModalRunner inclusao;
        inclusao.whenShown<kd::receivables::Tfrmcontasreceber_ficha>(
            [&](kd::receivables::Tfrmcontasreceber_ficha &w) {
                // The form stays open after each save, so all three titles are entered in one
                // opening. Each round selects a field's old content before typing, or the new
                // value would be mixed with the previous one.
                for (int n = 0; n < 3; ++n) {
                    auto *codigo = w.findChild<QLineEdit *>(QStringLiteral("ecliente"));
                    codigo->setFocus();
                    codigo->selectAll();
                    QTest::keyClicks(codigo, cliente);
                    QTest::keyClick(codigo, Qt::Key_Tab);
                    // Typed as a clerk does, without the separators.
                    auto *vencimento = w.findChild<kd::ui::DateBox *>(
                        QStringLiteral("edata_vencimento"));
                    vencimento->setFocus();
                    vencimento->selectAll();
                    // The month steps give each title its own due date, which later fixes their
                    // order. addMonths falls back to the last day of a shorter month, and the
                    // checks use the same expression, so they follow it.
                    QTest::keyClicks(vencimento,
                                     hoje.addMonths(n + 1).toString(QStringLiteral("ddMMyyyy")));
                    auto *documento = w.findChild<QLineEdit *>(QStringLiteral("edocumento"));
                    documento->setFocus();
                    documento->selectAll();
                    QTest::keyClicks(documento, QStringLiteral("NF%1").arg(n + 1));
                    auto *valor = w.findChild<QDoubleSpinBox *>(QStringLiteral("evalor"));
                    valor->setFocus();
                    valor->selectAll();
                    // The amount needs two decimals and a decimal comma: 249.9 becomes 249.90 and
                    // is typed as 249,90.
                    QTest::keyClicks(valor,
                                     QString::number(valores[n], 'f', 2).replace(u'.', u','));
                    m_script.answer(Button::Ok); // "Conta inserida para o cliente: ..."
                    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("bgravar")),
                                      Qt::LeftButton);
                }
                kd::testing::roadPicture(w, QStringLiteral("road-bank-receivable"));
                // Closes the form, which lets the trigger() call that opened it return.
                QTest::keyClick(&w, Qt::Key_Escape);
            },
            kd::testing::kRoadWait);
        entry(QStringLiteral("Única Parcela"))->trigger();
        ASSERT_TRUE(inclusao.called());
    }
    ASSERT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM C000049 WHERE CODCLIENTE = ?"), {cliente})
                  .toInt(),
              3)
        << shownTexts().join(u'|').toStdString();

    // 6. Their slips, the whole list, then the remittance asked for at the end.
    auto *busca = receber.findChild<QLineEdit *>(QStringLiteral("edit1"));
    busca->setFocus();
    QTest::keyClicks(busca, cliente);
    QTest::keyClick(busca, Qt::Key_Return);
    ASSERT_EQ(receber.list().rows().size(), 3);
    kd::testing::roadPicture(receber, QStringLiteral("road-bank-receivables"));
    // Replaces the way registered forms run modally: the assignor window is shown and confirmed by
    // its own button, and its result is handed back. Another form would be passed over without
    // being shown.
    m_forms.setModalRunner([](QDialog &form) {
        if (auto *w = dynamic_cast<kd::receivables::boleto::Tfrmcontasreceber_cedente *>(&form)) {
            w->show();
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("bgravar")),
                              Qt::LeftButton);
        }
        return form.result();
    });
    m_script.answer(Button::Yes); // "Deseja gerar remessa?"
    // The answers are used in the order queued, so the Yes to the remittance must stand before the
    // Ok, and both before the trigger that runs slips and remittance in one go.
    m_script.answer(Button::Ok);  // the file's full path
    entry(QStringLiteral("Boleto de toda a listagem"))->trigger();

    // LIST joins the own numbers into one text, and the inner query orders them by due date, so
    // entry n belongs to the title due in n + 1 months. With no numbers the split yields one empty
    // entry, which the size check catches.
    const QStringList nossos
        = value(
              QStringLiteral("SELECT LIST(NOSSONUMERO, ',') FROM (SELECT NOSSONUMERO FROM C000049 "
                             "WHERE CODCLIENTE = ? ORDER BY DATA_VENCIMENTO)"),
              {cliente})
              .toString()
              .split(u',');
    ASSERT_EQ(nossos.size(), 3) << shownTexts().join(u'|').toStdString();
    const QString artefatos = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
                              + QString::fromLatin1(
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    QDir().mkpath(artefatos);
    // The five groups of the digitable line: 10, 11, 11, 1 and 14 digits, 47 together. The
    // captures cut the first three at their dots and keep the general digit and the factor with
    // the amount apart.
    static const QRegularExpression linha(
        QStringLiteral("(\\d{5})\\.(\\d{5}) (\\d{5})\\.(\\d{6}) (\\d{5})\\.(\\d{6}) "
                       "(\\d) (\\d{14})"));
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(nossos[n].toStdString());
        // The account's sequence, which the slip carries after the agreement.
        EXPECT_EQ(nossos[n], QStringLiteral("%1").arg(n + 1, 10, 10, QLatin1Char('0')));
        const QString pdf = m_folder.path() + QStringLiteral("/pdf/") + nossos[n]
                            + QStringLiteral(".pdf");
        ASSERT_TRUE(QFileInfo::exists(pdf));
        // QFile::copy does not overwrite, so the copy of an earlier run has to go first.
        QFile::remove(artefatos + u'/' + QFileInfo(pdf).fileName());
        QFile::copy(pdf, artefatos + u'/' + QFileInfo(pdf).fileName());
        const auto m = linha.match(pdfText(pdf));
        ASSERT_TRUE(m.hasMatch());
        // Joining the two halves removes the dot; the last digit of each field is its own check
        // digit, computed over the 9 or 10 before it.
        const QString f1 = m.captured(1) + m.captured(2);
        const QString f2 = m.captured(3) + m.captured(4);
        const QString f3 = m.captured(5) + m.captured(6);
        // Bank 001, currency 9; each field's own digit; the general digit over the bar code.
        EXPECT_TRUE(f1.startsWith(QStringLiteral("0019")));
        EXPECT_EQ(modulo10(f1.left(9)), f1.right(1).toInt());
        EXPECT_EQ(modulo10(f2.left(10)), f2.right(1).toInt());
        EXPECT_EQ(modulo10(f3.left(10)), f3.right(1).toInt());
        // The 25 digits of the free field are spread over the three fields: 5 after the bank and
        // currency, then 10 and 10. Taking just these leaves the check digits out.
        const QString livre = f1.mid(4, 5) + f2.left(10) + f3.left(10);
        // Rebuilds the 44 digits of the bar code in their own order: bank and currency 4, general
        // digit 1, factor and amount 14, free field 25.
        const QString barras = f1.left(4) + m.captured(7) + m.captured(8) + livre;
        // The general digit at index 4 cannot take part in its own calculation; leaving it out
        // makes 43 digits.
        EXPECT_EQ(modulo11(barras.left(4) + barras.mid(5)), m.captured(7).toInt());
        // The due date's factor from 07/10/1997 and the amount in cents.
        const QDate vencimento = hoje.addMonths(n + 1);
        const qint64 dias = QDate(1997, 10, 7).daysTo(vencimento);
        // Below 10000 the days are the factor. From there it cycles through 1000 to 9999: 10000
        // days give 1000, 18999 give 9999 and 19000 give 1000 again, so it stays at four digits.
        const qint64 fator = dias >= 10000 ? (dias - 10000) % 9000 + 1000 : dias;
        EXPECT_EQ(m.captured(8).left(4).toLongLong(), fator);
        // Rounded because an amount such as 249.90 has no exact binary form and its product with
        // 100 may miss the whole number; the slip's ten digits are then 0000024990.
        EXPECT_EQ(m.captured(8).mid(4).toLongLong(), qRound64(valores[n] * 100));
        // The free field: six zeros, the 17-digit own number (agreement, sequence), the
        // carteira.
        EXPECT_EQ(livre, QStringLiteral("0000001234567") + nossos[n] + QStringLiteral("17"));
    }

    // 7. The remittance, in the folder typed, named in the message.
    const QStringList rem = QDir(remessas).entryList({QStringLiteral("*.REM")}, QDir::Files);
    ASSERT_EQ(rem.size(), 1) << shownTexts().join(u'|').toStdString();
    const QString arquivo = remessas + u'/' + rem.first();
    // Being the last call also shows that no further dialog followed the message with the path.
    EXPECT_EQ(m_script.calls().last().text, kd::receivables::boleto::remessaGeradaTexto(arquivo));
    QFile::remove(artefatos + u'/' + rem.first());
    QFile::copy(arquivo, artefatos + u'/' + rem.first());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Latin-1 turns each byte into one character, so the length check counts bytes. Skipping empty
    // parts drops the piece after a final line break, which would fail the 400.
    const QStringList linhas
        = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString &l : linhas)
        EXPECT_EQ(l.size(), 400);
    EXPECT_TRUE(linhas.first().startsWith(QStringLiteral("01REMESSA")));
    // mid() counts from 0, so this reads columns 77 to 79 of the header.
    EXPECT_EQ(linhas.first().mid(76, 3), QStringLiteral("001"));
    EXPECT_TRUE(linhas.last().startsWith(u'9'));
    // One detail of the 7-digit agreement ("7") per title, in due-date order.
    QStringList titulos;
    for (const QString &l : linhas)
        if (l.startsWith(u'7'))
            titulos << l;
    ASSERT_EQ(titulos.size(), 3);
    for (int n = 0; n < 3; ++n) {
        // Columns 64 to 80 hold the agreement and the ten-digit sequence, 12345670000000001 for
        // the first title.
        EXPECT_EQ(titulos[n].mid(63, 17), QStringLiteral("1234567") + nossos[n]);
        EXPECT_EQ(titulos[n].mid(120, 6),
                  hoje.addMonths(n + 1).toString(QStringLiteral("ddMMyy")));
        // Thirteen digits in cents from column 127: 150.00 stands as 0000000015000.
        EXPECT_EQ(titulos[n].mid(126, 13).toLongLong(), qRound64(valores[n] * 100));
        EXPECT_TRUE(titulos[n].contains(QStringLiteral("MARIA DA CONCEICAO")));
    }
    kd::testing::expectNoEnglishShown(m_script);
}
