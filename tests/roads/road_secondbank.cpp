// A clothing store in Rio Grande do Sul bills at two banks under one name: Banrisul and Caixa,
// each with its account and its billing configuration, made through their windows on the
// database the program made. The slip window's "Cedente" list tells the two apart, and
// the slips of one customer come out at Banrisul, then those of another at Caixa.

#include "frame/commands.h"
#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/datebox.h"
#include "platform/ui/modalrunner.h"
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

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

using kd::dialogs::Button;

namespace {

using kd::testing::roads::pdfText;
using kd::testing::roads::RoadReports;

// All fields are text because they are typed as keys and compared as shown: a number would lose
// the leading zeros of "0835" and "0612345", and carteira also holds letters, as in "SR".
struct Bank
{
    // These seven names follow the order of the values in kBanks, which fills them by position. As
    // all have one type, swapping two of them still compiles and quietly sends a value to the
    // wrong box.
    const char *numero, *nome, *agencia, *conta, *digito, *cedente, *carteira;
};

// Banrisul first, Caixa second, both under the store's one name.
const Bank kBanks[] = {
    {"041", "BANRISUL", "0835", "0612345", "8", "1234567", "1"},
    {"104", "CAIXA ECONOMICA FEDERAL", "0412", "88771", "3", "654321", "SR"},
};

// The two overrides prepare the road and check it at its end, while typeKeys() and customer()
// drive windows that share m_modulo. Failures in dialogs show up through m_script, whose texts are
// added to the assertion messages.
class SecondBankRoad : public kd::testing::roads::ProgramMadeRoad
{
protected:
    // The slip template goes into the same folder under which the test later looks for "/pdf/", so
    // it has to be in place before the first slip is asked for.
    void setUpRoad() override
    {
        kd::testing::roads::installSlipTemplate(m_folder.path());
        m_modulo->numero_terminal = QStringLiteral("0001");
    }

    // The language check reads m_script, so it runs before the base class takes the workstation
    // down. WorkstationTest::TearDown() is named outright, so a TearDown() placed in
    // ProgramMadeRoad would not run from here.
    void TearDown() override
    {
        kd::testing::expectNoEnglishShown(m_script);
        WorkstationTest::TearDown();
    }

    // The ASSERT in this helper ends the helper, not the test: a null widget records a fatal
    // failure, and the caller goes on with its next line.
    static void typeKeys(QWidget *w, const QString &text)
    {
        ASSERT_NE(w, nullptr);
        w->setFocus(Qt::OtherFocusReason);
        // In a line edit the old text is selected, so the first key replaces it. A combo box is
        // not a QLineEdit, so for "cbnumero_banco" nothing is selected and the keys go to whatever
        // the box holds.
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->selectAll();
        QTest::keyClicks(w, text);
    }

    // Joined on one line for failure messages: when a save is refused, the dialog texts shown so
    // far tell why.
    QString texts() const
    {
        return kd::testing::roads::shownTexts(m_script).join(QStringLiteral(" | "));
    }

    // Registers one customer through the window and returns the code the program gave it. The
    // checks inside are EXPECTs because gtest's ASSERTs return without a value and do not compile
    // in a function that returns a QString; the test itself stops on an empty code.
    QString customer(const QString &cpf, const QString &nome)
    {
        kd::partners::Tfrmcliente window(*m_modulo, *m_services);
        window.show();
        QApplication::setActiveWindow(&window);
        kd::testing::WindowDriver driver(window, &m_script);
        kd::ui::ModalRunner cpfStep;
        // Set up before the click on "bincluir", because the first step opens as a modal window
        // inside that click. The CPF is captured by value, and Enter in its field carries the step
        // on to the customer's own form.
        cpfStep.whenShown<kd::partners::Tfrmcliente_inicio>(
            [cpf](kd::partners::Tfrmcliente_inicio &step) {
                auto *field = step.findChild<QLineEdit *>(QStringLiteral("ED_CPF"));
                QTest::keyClicks(field, cpf);
                QTest::keyClick(field, Qt::Key_Return);
            });
        QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("bincluir")), Qt::LeftButton);
        EXPECT_TRUE(window.isEditing());
        driver.type(QStringLiteral("enome"), nome);
        driver.type(QStringLiteral("eendereco"), QStringLiteral("rua dos andradas"));
        driver.type(QStringLiteral("enumero"), QStringLiteral("1200"));
        driver.type(QStringLiteral("ebairro"), QStringLiteral("centro historico"));
        driver.type(QStringLiteral("ecep"), QStringLiteral("90020000"));
        driver.child<QComboBox>(QStringLiteral("euf"))->setCurrentText(QStringLiteral("RS"));
        QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("bgravar")), Qt::LeftButton);
        // Still editing after "bgravar" means that the save was refused, so the dialog texts go
        // with the failure.
        EXPECT_FALSE(window.isEditing()) << texts().toStdString();
        // The code comes from the module's shared qrcliente, which has to be still on the row just
        // saved. Read it before other work moves that dataset.
        return m_modulo->qrcliente->field(QStringLiteral("CODIGO")).asString();
    }
};

} // namespace

// Both banks are fully registered before the first slip is made, so the "Cedente" list has two
// accounts to tell apart in both runs. The position in kBanks ties everything together: accounts
// is filled in that order, and runs picks bank and account by the same index.
TEST_F(SecondBankRoad, CaixasSlipsComeFromTheSameWindowAfterBanrisuls)
{
    // Declared outside the loop because the account window of both turns is handed this one
    // object.
    RoadReports reports;
    QStringList accounts;
    for (const Bank &b : kBanks) {
        SCOPED_TRACE(b.numero);
        // The bank under its number, its name completed from the list.
        {
            // The braces matter: the window is destroyed at the end of its block, before the
            // account window opens on the same module.
            kd::cards::Tfrmadmin_cartao bancos(*m_modulo, *m_services);
            bancos.show();
            QApplication::setActiveWindow(&bancos);
            kd::testing::WindowDriver driver(bancos, &m_script);
            // F2 does two jobs here. The first press begins a new record, which isEditing()
            // confirms; the second, further down, saves it, after which isEditing() must be false.
            QTest::keyClick(&bancos, Qt::Key_F2);
            ASSERT_TRUE(bancos.isEditing());
            typeKeys(driver.child<QComboBox>(QStringLiteral("cbnumero_banco")),
                     QString::fromLatin1(b.numero));
            auto *nome = driver.child<QLineEdit>(QStringLiteral("ebanco"));
            // The name is not typed. Moving the focus off the number box is what completes it, and
            // processEvents() lets pending work finish before the text is read: "041" must give
            // "BANRISUL".
            nome->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            EXPECT_EQ(nome->text(), QString::fromLatin1(b.nome));
            QTest::keyClick(&bancos, Qt::Key_F2);
            ASSERT_FALSE(bancos.isEditing()) << texts().toStdString();
        }
        // Its account.
        {
            kd::bank::Tfrmcontacorrente_ficha ficha(*m_modulo, reports, {});
            ficha.show();
            QApplication::setActiveWindow(&ficha);
            typeKeys(ficha.field("CODBANCO"), QString::fromLatin1(b.numero));
            // The step that follows leaving the bank box is called directly, after the number is
            // typed and before the branch is filled in.
            ficha.leaveBank();
            typeKeys(ficha.field("AGENCIA"), QString::fromLatin1(b.agencia));
            typeKeys(ficha.field("NOME_AGENCIA"), QStringLiteral("PORTO ALEGRE"));
            typeKeys(ficha.field("CONTA"), QString::fromLatin1(b.conta));
            typeKeys(ficha.field("CONTADIG"), QString::fromLatin1(b.digito));
            typeKeys(ficha.field("TITULAR"), QStringLiteral("MODAS DO SUL"));
            // An ASSERT, because the billing configuration below names this account by its number
            // and would have nothing to refer to if the save failed.
            ASSERT_TRUE(ficha.gravar()) << texts().toStdString();
        }
        // Its billing configuration, under the store's one name.
        {
            kd::receivables::boleto::Tfrmconfig_cobranca config(*m_services, *m_modulo);
            config.show();
            config.start();
            QApplication::setActiveWindow(&config);
            kd::testing::WindowDriver driver(config, &m_script);
            config.incluir();
            ASSERT_TRUE(config.isEditing());
            // Taken while the new record is current, before the save. The first turn adds
            // Banrisul's code as accounts[0], the second Caixa's as accounts[1], and these are
            // later compared with CODCEDENTE on the receivables.
            accounts << config.dataset().field(QStringLiteral("CODIGO")).asString();
            typeKeys(driver.child<QLineEdit>(QStringLiteral("edescricao")),
                     QStringLiteral("MODAS DO SUL LTDA"));
            typeKeys(driver.child<QLineEdit>(QStringLiteral("econta")),
                     QString::fromLatin1(b.conta));
            typeKeys(driver.child<QLineEdit>(QStringLiteral("ecodigo_cedente")),
                     QString::fromLatin1(b.cedente));
            typeKeys(driver.child<QLineEdit>(QStringLiteral("ecnpj")),
                     QStringLiteral("92.754.738/0001-62"));
            // First and next slip number both start at 1 for both banks, so each configuration
            // begins its own count.
            typeKeys(driver.child<QLineEdit>(QStringLiteral("enn_inicio")), QStringLiteral("1"));
            typeKeys(driver.child<QLineEdit>(QStringLiteral("enn_proximo")), QStringLiteral("1"));
            typeKeys(driver.child<QLineEdit>(QStringLiteral("evariacao")),
                     QString::fromLatin1(b.carteira));
            config.gravar();
            ASSERT_FALSE(config.isEditing()) << texts().toStdString();
        }
    }

    // The codes returned here serve three times: typed in the receivable, typed in the search box,
    // and bound in the queries on C000049. An empty one would spoil all three, hence the ASSERTs.
    const QString ana = customer(QStringLiteral("52998224725"), QStringLiteral("ana lucia"));
    const QString joao = customer(QStringLiteral("11144477735"), QStringLiteral("joao pedro"));
    ASSERT_FALSE(ana.isEmpty());
    ASSERT_FALSE(joao.isEmpty());

    // One receivable each, through "F4 | Incluir" / "Única Parcela".
    kd::frame::test::FakeAccess access;
    kd::frame::FrameServices frame{*m_modulo, access};
    kd::receivables::boleto::registerSlipForms(m_forms, frame);
    kd::receivables::ReceivablesServices services;
    // Both permission callbacks agree to whatever they are asked, so no authorisation question
    // stops the road halfway.
    services.autentica = [](const QString &, int) { return true; };
    services.acesso = [](const QString &) { return QStringLiteral("SIM"); };
    services.forms = &m_forms;
    kd::receivables::Tfrmcontasreceber receber(*m_modulo, services);
    receber.setProperty("boleto_sem_preview", true);
    receber.show();
    QApplication::setActiveWindow(&receber);
    // Looks through the menus of all push buttons under the window and returns the first action
    // whose text is exactly the name given, accents and capitals included. "Única Parcela" and
    // "Boleto de toda a listagem" are both reached this way.
    auto entry = [&receber](const QString &name) -> QAction * {
        for (auto *b : receber.findChildren<QPushButton *>())
            if (b->menu())
                for (QAction *a : b->menu()->actions())
                    if (a->text() == name)
                        return a;
        ADD_FAILURE() << "no entry " << name.toStdString();
        return nullptr;
    };
    // Counted from today, so the slip is not overdue whenever the test runs. QDate keeps the
    // result valid at a month's end: 31 January plus one month gives the last day of February.
    const QDate due = QDate::currentDate().addMonths(1);
    {
        kd::ui::ModalRunner inclusao;
        // Set up before the menu entry is triggered, since the window is modal and the callback
        // has to be waiting when it appears.
        inclusao.whenShown<kd::receivables::Tfrmcontasreceber_ficha>(
            [&](kd::receivables::Tfrmcontasreceber_ficha &w) {
                // Both receivables go through one opening of the window: after a save it stays
                // open for the next customer, so the fields are selected and typed over, and
                // Escape closes it after the second.
                for (const QString &code : {ana, joao}) {
                    auto *codigo = w.findChild<QLineEdit *>(QStringLiteral("ecliente"));
                    codigo->setFocus();
                    codigo->selectAll();
                    QTest::keyClicks(codigo, code);
                    // Tab takes the focus out of the code box, as a clerk would, before the rest
                    // of the receivable is filled in.
                    QTest::keyClick(codigo, Qt::Key_Tab);
                    auto *vencimento = w.findChild<kd::ui::DateBox *>(
                        QStringLiteral("edata_vencimento"));
                    vencimento->setFocus();
                    vencimento->selectAll();
                    QTest::keyClicks(vencimento, due.toString(QStringLiteral("dd/MM/yyyy")));
                    auto *documento = w.findChild<QLineEdit *>(QStringLiteral("edocumento"));
                    documento->setFocus();
                    documento->selectAll();
                    QTest::keyClicks(documento, QStringLiteral("VD") + code);
                    auto *valor = w.findChild<QDoubleSpinBox *>(QStringLiteral("evalor"));
                    valor->setFocus();
                    valor->selectAll();
                    QTest::keyClicks(valor, QStringLiteral("189,90"));
                    // Queued before the click because the message appears inside it. One answer is
                    // needed for each receivable, so the line stands inside the loop.
                    m_script.answer(Button::Ok); // "Conta inserida para o cliente: ..."
                    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("bgravar")),
                                      Qt::LeftButton);
                }
                QTest::keyClick(&w, Qt::Key_Escape);
            },
            kd::testing::kRoadWait);
        entry(QStringLiteral("Única Parcela"))->trigger();
        ASSERT_TRUE(inclusao.called());
    }

    // The slips of each customer from "Boleto de toda a listagem": Ana's at Banrisul, then
    // João's at Caixa, the account chosen in the "Cedente" list by its bank.
    static const QRegularExpression linha(
        QStringLiteral("(\\d{5})\\.(\\d{5}) (\\d{5})\\.(\\d{6}) (\\d{5})\\.(\\d{6}) "
                       "(\\d) (\\d{14})"));
    // The PDFs are copied here, in the build tree, so they can be looked at after the road's own
    // folder has served.
    const QString artefatos = QStringLiteral(KARDOMIR_BINARY_DIR
                                             "/test-artifacts/road_secondbank");
    QDir().mkpath(artefatos);
    // The int is an index into both kBanks and accounts. {joao, 1} therefore means João's slip,
    // Caixa's number and account, and the second configuration code.
    const struct
    {
        QString customer;
        int bank;
    } runs[] = {{ana, 0}, {joao, 1}};
    for (const auto &run : runs) {
        const Bank &b = kBanks[run.bank];
        SCOPED_TRACE(b.numero);
        auto *busca = receber.findChild<QLineEdit *>(QStringLiteral("edit1"));
        busca->setFocus();
        busca->selectAll();
        QTest::keyClicks(busca, run.customer);
        QTest::keyClick(busca, Qt::Key_Return);
        // The menu entry makes slips for the whole listing, so the search must first narrow it to
        // this customer's one receivable. With two rows, the other customer would be billed at
        // this bank too.
        ASSERT_EQ(receber.list().rows().size(), 1);
        QStringList listed;
        // Installed afresh on each turn because the callback holds references to this turn's b and
        // listed. It stands in for the usual modal loop: it shows the slip window, drives it, and
        // hands back the dialog's result.
        m_forms.setModalRunner([&](QDialog &form) {
            if (auto *w = dynamic_cast<kd::receivables::boleto::Tfrmcontasreceber_cedente *>(
                    &form)) {
                w->show();
                auto *cedente = w->findChild<QComboBox *>(QStringLiteral("cbcedente"));
                int chosen = -1;
                // Both configurations were typed with the same description, so the choice goes by
                // the model's second column, where the bank's number leads: "104" for Caixa.
                // chosen stays -1 when no row matches, which the EXPECT below reports.
                for (int i = 0; i < cedente->count(); ++i) {
                    const QString bank = cedente->model()->index(i, 1).data().toString();
                    listed << cedente->itemText(i) + QStringLiteral(" | ") + bank;
                    if (bank.startsWith(QString::fromLatin1(b.numero)))
                        chosen = i;
                }
                EXPECT_GE(chosen, 0);
                // Picked from the list as a clerk does: the pop-up, the row, Enter.
                cedente->setFocus();
                cedente->showPopup();
                // The list as the clerk sees it, over the screen, when pictures are asked for.
                if (const QString folder = qEnvironmentVariable("KARDOMIR_SCREENS");
                    !folder.isEmpty()) {
                    // Gives the pop-up time to be painted, as the picture is taken from the screen
                    // and not from the widget.
                    QTest::qWait(200);
                    QGuiApplication::primaryScreen()->grabWindow(0).save(
                        folder
                        + QStringLiteral("/road-secondbank-list-%1.png")
                              .arg(QString::fromLatin1(b.numero)));
                }
                cedente->view()->setCurrentIndex(cedente->model()->index(chosen, 0));
                // Setting the view's current index just highlights the row; Enter in the pop-up is
                // what makes it the combo box's choice.
                QTest::keyClick(cedente->view(), Qt::Key_Return);
                // The account number on the label proves that the choice took effect: "0612345"
                // for Banrisul, "88771" for Caixa.
                EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lconta"))->text(),
                          QString::fromLatin1(b.conta));
                kd::testing::roadPicture(*w, QStringLiteral("road-secondbank-cedente-%1")
                                                 .arg(QString::fromLatin1(b.numero)));
                QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("bgravar")),
                                  Qt::LeftButton);
            }
            // For the slip window this is the result left by the click on "bgravar". Other dialogs
            // that come through here are not driven, and give the result they already have.
            return form.result();
        });
        m_script.answer(Button::No); // "O Boleto foi gerado com Sucesso! Deseja remessa ..."
        entry(QStringLiteral("Boleto de toda a listagem"))->trigger();
        // Two entries mean that both accounts were offered and that the window opened once. A
        // second opening would add two more and make four.
        EXPECT_EQ(listed.size(), 2);
        // CODCLIENTE alone is enough to find the row, because the road gave each customer a single
        // receivable.
        const QString nosso = value(QStringLiteral("SELECT NOSSONUMERO FROM C000049 WHERE "
                                                   "CODCLIENTE = ?"),
                                    {run.customer})
                                  .toString();
        ASSERT_FALSE(nosso.isEmpty()) << texts().toStdString();
        // Checks the stored side of the choice: the receivable must carry the code of the
        // configuration picked in the list.
        EXPECT_EQ(value(QStringLiteral("SELECT CODCEDENTE FROM C000049 WHERE CODCLIENTE = ?"),
                        {run.customer})
                      .toString(),
                  accounts[run.bank]);
        // The PDF's file name is the slip number just read from the receivable, so an empty number
        // has to stop the test before this point.
        const QString pdf = m_folder.path() + QStringLiteral("/pdf/") + nosso
                            + QStringLiteral(".pdf");
        ASSERT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();
        const QString kept = artefatos
                             + QStringLiteral("/%1.pdf").arg(QString::fromLatin1(b.numero));
        // QFile::copy() does not overwrite, so the PDF left by an earlier run is removed first;
        // otherwise the old one would stay.
        QFile::remove(kept);
        QFile::copy(pdf, kept);
        // The pattern takes the line in groups of 5+5, 5+6, 5+6, 1 and 14 digits, 47 in all, with
        // their dots and spaces. The first group is the part checked below.
        const auto m = linha.match(pdfText(pdf));
        ASSERT_TRUE(m.hasMatch());
        // The digitable line begins with the bank's number and the currency 9.
        EXPECT_EQ(m.captured(1).left(4), QString::fromLatin1(b.numero) + u'9');
    }
}
