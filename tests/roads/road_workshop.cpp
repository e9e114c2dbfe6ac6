// A workshop in Sergipe on a database the program made, by key and mouse events: the matrix
// printer's path typed in the settings, two services registered from the ribbon's
// "Serviços", an order for a customer reached on a mobile only, whose new car is added by "+",
// with the two services and two shock absorber and brake parts added by "F9 | Incluir";
// "Sim" to the closing question closes it into cash and receivables and moves the parts out of
// stock; its laser page lists exactly its own parts, the plate and the mobile; reprinted from
// the closed order on the matrix printer, the text lands on the path typed.
#include "../serviceorders/order/ordertest.h"
#include "roaddrive.h"
#include "roadpicture.h"

#include "catalogue/product/tfrmxloc_produto.h"
#include "frame/commands.h"
#include "frame/settings/tfrmconfig.h"
#include "frame/startup.h"
#include "platform/db/dataset.h"
#include "platform/report/previewwindow.h"
#include "platform/ui/codefield.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/ribbon.h"
#include "serviceorders/auto/tfrmos_auto.h"
#include "serviceorders/closing/tfrmos_contasreceber.h"
#include "serviceorders/closing/tfrmos_fechamento.h"
#include "serviceorders/printing/tfrmos_impressao.h"
#include "serviceorders/registers/registerforms.h"
#include "serviceorders/registers/tfrmcliente_veiculo.h"
#include "serviceorders/registers/tfrmservico.h"
#include "support/fakemainwindowaccess.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using namespace roads;

const QString kOrder = QStringLiteral("000001");

// Adds a shop, a customer, two parts and a counter sale to what OrderTest sets up, plus two
// helpers for the test body: rows() turns a query into comparable strings, addPart() drives the
// modal product look-up from start to end.
class WorkshopRoad : public OrderTest
{
protected:
    bool programCreatedDatabase() const override { return true; }

    void SetUp() override
    {
        // The base set-up has to run first: the lines below already work through m_modulo and its
        // connection.
        OrderTest::SetUp();
        // Set in memory as well as in the settings row below, so that code reading the module and
        // code reading the table see the same 3.
        m_modulo->ramo_loja = 3;
        // The update has no where clause, so it does not depend on the key of the settings row.
        // OS_TIPONOTA = 5 fits the model the print prompt is later expected to stand on, "06 -
        // Razão (Laser)": the list counts from zero, as index 8 is the entry labelled 09.
        sql(QStringLiteral("update c000001 set RAMO_ATIVIDADE = 3, PLANO_OS_AV = '1.10', "
                           "PLANO_OS_AP = '1.20', VENDA_LIMITE_CLIENTE = 0, OS_TIPONOTA = 5, "
                           "OS_QTDE_VIAS_NOTA = 1"));
        // The services are registered under this group. The test types it as "40" and then looks
        // them up by CODGRUPO = '000040', so the code here must keep its six digits.
        sql(QStringLiteral("insert into c000012 (CODIGO, GRUPO) values ('000040', "
                           "'SUSPENSAO E FREIOS')"));
        // A customer of Aracaju reached on her mobile only.
        Row(QStringLiteral("c000007"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000031"))
            .set(QStringLiteral("NOME"), QStringLiteral("MARIANA SOUZA SANTOS"))
            .set(QStringLiteral("ENDERECO"), QStringLiteral("AV. BEIRA MAR, 1520"))
            .set(QStringLiteral("BAIRRO"), QStringLiteral("TREZE DE JULHO"))
            .set(QStringLiteral("CIDADE"), QStringLiteral("ARACAJU"))
            .set(QStringLiteral("UF"), QStringLiteral("SE"))
            .set(QStringLiteral("CEP"), QStringLiteral("49020-010"))
            .set(QStringLiteral("CELULAR"), QStringLiteral("(79) 99812-3456"))
            .set(QStringLiteral("LIMITE"), 5000)
            .set(QStringLiteral("SITUACAO"), 1)
            .insert(m_modulo->Conexao);
        // The prices of the two parts go into the expected order total: 2 x 289.90 + 119.50 =
        // 699.30, before the services are added. Changing one means changing the total and the
        // payments typed at the closing.
        product(QStringLiteral("000301"), QStringLiteral("AMORTECEDOR DIANTEIRO COFAP"))
            .set(QStringLiteral("PRECOVENDA"), 289.90)
            .set(QStringLiteral("SITUACAO"), 0)
            .insert(m_modulo->Conexao);
        // Four in stock and two sold on the order leave the 2 checked after the closing.
        setBalance(m_modulo->Conexao, QStringLiteral("000301"), 4);
        product(QStringLiteral("000302"), QStringLiteral("PASTILHA DE FREIO DIANTEIRA"))
            .set(QStringLiteral("PRECOVENDA"), 119.50)
            .set(QStringLiteral("SITUACAO"), 0)
            .insert(m_modulo->Conexao);
        // Six in stock and one sold leave 5.
        setBalance(m_modulo->Conexao, QStringLiteral("000302"), 6);
        // Sale 000001 of the counter moved a filter under the same number as the order.
        sql(QStringLiteral("insert into c000032 (CODIGO, CODNOTA, CODPRODUTO, MOVIMENTO, QTDE, "
                           "UNITARIO, TOTAL, DATA) values ('700001', '000001', '000010', 2, -1, "
                           "25, 25, ?)"),
            {kOsDate.startOfDay()});
        // The program folder holds the report templates.
        QDir().mkpath(m_folder.filePath(QStringLiteral("rel")));
        // The templates come from the source tree through a path compiled in, so the working
        // directory of the test does not matter. The rel folder is made first because QFile::copy
        // does not create folders.
        for (const char *name : {"f000067.xml", "f000068.xml"})
            QFile::copy(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/rel/") + QLatin1String(name),
                        m_folder.filePath(QStringLiteral("rel/")) + QLatin1String(name));
        // The module's own dataset is given a new statement, which is why it is closed first and
        // reopened after. It is left standing on record 000099, and code that reads its current
        // record finds that operator.
        db::Dataset &registers = *m_modulo->qrcaixa_operador;
        registers.close();
        registers.setSql(QStringLiteral("select * from c000045 order by codigo"));
        registers.open();
        registers.locate(QStringLiteral("CODIGO"), QStringLiteral("000099"));
        // The look-up is made by name through m_forms, so it must be registered before an order
        // form asks for it. The callback answers "SIM" whatever it is asked. The lambda uses the
        // fixture's m_modulo and m_forms, so it may not be called after the fixture is gone.
        m_forms.add(QStringLiteral("Tfrmxloc_produto"), [this](QWidget *owner) -> QDialog * {
            return new catalogue::Tfrmxloc_produto(
                *m_modulo, [](const QString &, const QString &) { return QStringLiteral("SIM"); },
                &m_forms, owner);
        });
    }

    // Runs a statement and returns one string per record, its values joined by "|" in the order of
    // the select. A whole result can then be compared in one go, which also fails on a record too
    // many or a different order. A null value comes out as an empty piece between the bars.
    QStringList rows(const QString &statement, const QVariantList &params = {})
    {
        QSqlQuery q = db::exec(m_modulo->Conexao, statement, params);
        QStringList out;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                // Doubles go through QString::number, which keeps six significant digits and drops
                // trailing zeros: 974.30 becomes "974.3" and 700.00 becomes "700". Expected
                // strings must be written that way. Other values are trimmed, so the padding of
                // fixed-width columns does not show.
                values << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble())
                                                           : v.toString().trimmed());
            }
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }

    // The part whose name begins with `name` by the product look-up, its quantity typed.
    void addPart(serviceorders::TfrmOS_Auto &form, const QString &name, const QString &quantity)
    {
        // The look-up is modal: the click that opens it does not return until it closes. Its
        // keystrokes are therefore handed to the runner beforehand and run while that click is
        // still in progress.
        ui::ModalRunner lookup;
        lookup.whenShown<catalogue::Tfrmxloc_produto>(
            [&](catalogue::Tfrmxloc_produto &w) {
                w.activateWindow();
                // The later keys go to QApplication::focusWidget(), which is null while no window
                // of the program is active. Hence the activation, the wait, and the way out if it
                // does not succeed.
                QApplication::setActiveWindow(&w);
                if (!waitUntilActive(w)) {
                    ADD_FAILURE() << "the product look-up never became active";
                    // Closing the dialog ends its modal loop; without this the click that opened
                    // it would go on waiting.
                    w.reject();
                    return;
                }
                auto *loc = w.findChild<QLineEdit *>(QStringLiteral("loc"));
                loc->setFocus();
                QTest::keyClicks(loc, name);
                QTest::keyClick(loc, Qt::Key_Return);
                // This last key goes to the search field itself. The following ones go to
                // whichever widget holds the focus by then, since the focus is expected to have
                // moved on to the result.
                QTest::keyClick(loc, Qt::Key_Down);
                // The one line found becomes the current one.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                roadPicture(w, QStringLiteral("workshop_part_lookup"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                // If Return did not pick the line, the dialog is closed here so that the test goes
                // on. The part is then missing from the order, which the caller's count of
                // products shows.
                if (w.isVisible())
                    w.reject();
            },
            kRoadWait);
        // The quantity is asked for while the click below is still running, so the answer must be
        // waiting before it.
        m_script.answerText(quantity);
        click(form.bincluir_produto());
        EXPECT_TRUE(lookup.called()) << name.toStdString();
    }
};

// One continuous run in which the stages depend on their order: the saved printer path is used by
// the reprint, the registered services by the order, and the closed order is read back from the
// database at the end. The amounts tie it together: 95 + 180 + 579.80 + 119.50 = 974.30, paid as
// 274.30 and 700.00. ASSERT is used where the next stage could not go on without the result,
// EXPECT mostly elsewhere.
TEST_F(WorkshopRoad, APartsAndServicesOrderIsClosedOnSimPrintedAndReprintedOnTheMatrixPath)
{
    // The matrix printer: a lower-case Linux path typed in the settings.
    const QString printer = QDir(m_folder.path()).filePath(QStringLiteral("oficina"))
                            + QStringLiteral("/matricial-aracaju.txt");
    // Makes the folder but not the file, so opening the file at the end of the test succeeds only
    // once something has been printed to it.
    QDir().mkpath(QFileInfo(printer).absolutePath());
    {
        // The inner block destroys the settings form before the other windows are opened.
        frame::Tfrmconfig settings(*m_modulo);
        showActive(settings);
        auto *pages = settings.findChild<QTabWidget *>();
        ASSERT_NE(pages, nullptr);
        // Stays -1 if no tab has this title, and the assertion then stops the test before a tab
        // rectangle is asked for with a bad index.
        int faturamento = -1;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == QLatin1String("Faturamento"))
                faturamento = i;
        ASSERT_GE(faturamento, 0);
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {},
                          pages->tabBar()->tabRect(faturamento).center());
        auto *path = settings.findChild<QLineEdit *>(QStringLiteral("evenda_porta_impressora"));
        ASSERT_NE(path, nullptr);
        click(path);
        // Typing replaces the selected text; without the selection the path would be added to
        // whatever the field already held.
        path->selectAll();
        QTest::keyClicks(path, printer);
        roadPicture(settings, QStringLiteral("workshop_settings"));
        QPushButton *gravar = nullptr;
        // Found by a part of its caption, so a key name in front, as in "F10 | Gravar", does not
        // matter.
        for (QPushButton *b : settings.findChildren<QPushButton *>())
            if (b->text().contains(QLatin1String("Gravar")))
                gravar = b;
        click(gravar);
        ASSERT_FALSE(settings.isVisible()) << m_script.problems().join('\n').toStdString();
    }
    // The path is compared exactly, in the table here and in the module's memory below. A field
    // that turned its text to upper case would fail both, and on a case-sensitive file system
    // would name another file.
    EXPECT_EQ(value(QStringLiteral("select VENDA_PORTA_IMPRESSORA from c000001")).toString(),
              printer);
    EXPECT_EQ(m_modulo->porta_impressora, printer);

    // The services register from the ribbon's "Serviços": two services of the group.
    frame::test::FakeAccess access;
    frame::FrameServices frame{*m_modulo, access};
    // A plain pointer: the fixture's m_services keeps the ownership and must outlive its use by
    // the forms.
    frame.registerServices = m_services.get();
    // Puts the service registers into the same m_forms that the commands receive below, so it must
    // be done before the ribbon button is clicked.
    serviceorders::registerServiceRegisters(m_forms, frame, nullptr);
    QWidget mainWindow;
    ui::Ribbon ribbon(&mainWindow);
    frame::Commands::Context context;
    context.owner = &mainWindow;
    context.forms = &m_forms;
    context.access = &access;
    context.configText = [](const QString &) { return QStringLiteral("PECAS"); };
    frame::Commands commands(context);
    commands.build(ribbon);
    frame::test::FakeUser admin{QStringLiteral("ADMIN"), {}};
    // The rights are the object names of the actions, which exist only after build(). The user is
    // therefore put together here, queued for the login, logged in, and only then are the rights
    // applied to the ribbon.
    for (QAction *action : commands.actions())
        admin.rights << action->objectName();
    access.nextLogins << admin;
    access.login(nullptr);
    commands.applyRights();
    mainWindow.resize(1366, 200);
    // The window must be on screen before the button is tested with isVisible(), which is false
    // for a child of a hidden window.
    showActive(mainWindow);
    // The trailing underscore is needed because register is a reserved word in C++.
    ui::ModalRunner register_;
    register_.whenShown<serviceorders::Tfrmservico>(
        [](serviceorders::Tfrmservico &w) {
            w.activateWindow();
            QApplication::setActiveWindow(&w);
            if (!waitUntilActive(w)) {
                ADD_FAILURE() << "the services register never became active";
                w.reject();
                return;
            }
            // Names are typed in lower case and prices with a decimal comma. The printed text is
            // later searched for "TROCA DE AMORTECEDORES", so the capitals have to come from the
            // program. The prices give the 275.00 of services in the order total.
            const std::pair<const char *, const char *> typed[] = {
                {"alinhamento e balanceamento", "95,00"}, {"troca de amortecedores", "180,00"}};
            for (const auto &[name, price] : typed) {
                click(w.findChild<QPushButton *>(QStringLiteral("bincluir")));
                typeAndEnter(w.findChild<QLineEdit *>(QStringLiteral("eservico")),
                             QString::fromLatin1(name));
                typeAndEnter(w.findChild<QLineEdit *>(QStringLiteral("evalor")),
                             QString::fromLatin1(price));
                // A short code is enough: "40" must end up as group 000040, which the query after
                // the dialog relies on.
                typeAndEnter(w.ecodgrupo(), QStringLiteral("40"));
                roadPicture(w, QStringLiteral("workshop_service"));
                click(w.findChild<QPushButton *>(QStringLiteral("bgravar")));
                EXPECT_FALSE(w.isEditing()) << name;
            }
            // The normal way out is the close button; the reject() after it applies only if the
            // dialog is still open, so that the modal loop ends in either case.
            click(w.findChild<QPushButton *>(QStringLiteral("bfechar")));
            if (w.isVisible())
                w.reject();
        },
        kRoadWait);
    QToolButton *servicos = commands.button(QStringLiteral("btn_Action1"));
    ASSERT_NE(servicos, nullptr);
    ASSERT_TRUE(servicos->isVisible());
    roadPicture(mainWindow, QStringLiteral("workshop_ribbon"));
    click(servicos);
    ASSERT_TRUE(register_.called()) << m_script.problems().join('\n').toStdString();
    // Reads back the codes the program gave the new services as one comma-separated string, such
    // as "000001,000002". Empty parts are skipped so that no services give an empty list; a plain
    // split would give one empty string and a size of 1.
    const QStringList services
        = value(QStringLiteral("select list(CODIGO, ',') from (select CODIGO from c000011 "
                               "where CODGRUPO = '000040' order by CODIGO)"))
              .toString()
              .split(u',', Qt::SkipEmptyParts);
    ASSERT_EQ(services.size(), 2);
    // Once hidden, the main window cannot hold the activation the order form needs for its keys.
    mainWindow.hide();

    // The order: attendant, the customer, her new car by "+", the services, the parts.
    serviceorders::OsAutoServices orderServices{*m_modulo};
    orderServices.forms = &m_forms;
    // Both authentication callbacks accept whatever they are given, so permission checks made
    // through them do not stop the order or its closing.
    orderServices.autentica = [](const QString &, int) { return true; };
    orderServices.autenticaCaixa = [](QWidget *, const QString &, int) { return true; };
    // The form takes ownership of the working set, which here starts a new order under the given
    // number and date. The reopened form further down gets one read from the database instead.
    serviceorders::TfrmOS_Auto form(orderServices,
                                    std::make_unique<serviceorders::OsWorkingSet>(
                                        serviceorders::OsWorkingSet::include(kOrder, kOsDate)));
    form.prepare();
    showActive(form);
    typeAndEnter(form.findChild<QLineEdit *>(QStringLiteral("eatendent")), QStringLiteral("1"));
    typeAndEnter(form.findChild<QLineEdit *>(QStringLiteral("ecliente")), QStringLiteral("31"));
    // The runner is armed before "+" is clicked, because the vehicle form runs inside that click.
    ui::ModalRunner vehicles;
    vehicles.whenShown<serviceorders::Tfrmcliente_veiculo>(
        [](serviceorders::Tfrmcliente_veiculo &w) {
            w.activateWindow();
            QApplication::setActiveWindow(&w);
            (void)QTest::qWaitForWindowActive(&w);
            click(w.findChild<QPushButton *>(QStringLiteral("bincluir")));
            // The customer is entered again in this form by her short code. The label checked next
            // shows that "31" was resolved to the record of 000031.
            typeAndEnter(w.findChild<QLineEdit *>(QStringLiteral("ecodcliente")),
                         QStringLiteral("31"));
            EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("lnome_cliente"))->text(),
                      QStringLiteral("MARIANA SOUZA SANTOS"));
            typeAndEnter(w.findChild<QLineEdit *>(QStringLiteral("eveiculo")),
                         QStringLiteral("toyota hilux cd srv"));
            // Plate, model and chassis are typed in lower case; the order form, the closed order
            // and the printed pages are expected to show them in capitals.
            typeAndEnter(w.findChild<QLineEdit *>(QStringLiteral("eplaca")),
                         QStringLiteral("qtz4b21"));
            typeAndEnter(w.findChild<QLineEdit *>(QStringLiteral("eano")),
                         QStringLiteral("2019/2020"));
            typeAndEnter(w.findChild<QLineEdit *>(QStringLiteral("echassi")),
                         QStringLiteral("8ajba3cd9k1234567"));
            roadPicture(w, QStringLiteral("workshop_vehicle"));
            click(w.findChild<QPushButton *>(QStringLiteral("bgravar")));
            click(w.findChild<QPushButton *>(QStringLiteral("bfechar")));
            if (w.isVisible())
                w.reject();
        },
        kRoadWait);
    click(form.findChild<QToolButton *>(QStringLiteral("bincluir_veiculo")));
    ASSERT_TRUE(vehicles.called()) << m_script.problems().join('\n').toStdString();
    // After the modal form has closed, the order form must be active again before F3 and F4 are
    // sent to it.
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Taken at once: no typing in "Veículo:".
    EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("eplaca"))->text(),
              QStringLiteral("QTZ4B21"));
    // The field named emodelo shows what was typed as eano in the vehicle form, the year pair, and
    // not the vehicle's name.
    EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("emodelo"))->text(),
              QStringLiteral("2019/2020"));
    EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("echassi"))->text(),
              QStringLiteral("8AJBA3CD9K1234567"));

    QTest::keyClick(&form, Qt::Key_F3);
    ASSERT_EQ(form.pages()->currentIndex(), serviceorders::TfrmOS_Auto::Servicos);
    // Leading zeros are dropped by the conversion, so a code such as 000012 is typed as 12 and the
    // form has to complete it.
    for (const QString &code : services)
        typeAndEnter(form.findChild<QLineEdit *>(QStringLiteral("enovo_servico")),
                     QString::number(code.toInt()));
    ASSERT_EQ(form.workingSet().services().size(), 2);
    QTest::keyClick(&form, Qt::Key_F4);
    ASSERT_EQ(form.pages()->currentIndex(), serviceorders::TfrmOS_Auto::Produtos);
    // The order of the two calls matters: the grid is checked by position, with the shock absorber
    // in row 0 and the brake pads in row 1.
    addPart(form, QStringLiteral("AMORTECEDOR"), QStringLiteral("2"));
    addPart(form, QStringLiteral("PASTILHA"), QStringLiteral("1"));
    ASSERT_EQ(form.workingSet().products().size(), 2)
        << m_script.problems().join('\n').toStdString();
    EXPECT_EQ(form.gridproduto()->item(0, 1)->text(),
              QStringLiteral("AMORTECEDOR DIANTEIRO COFAP"));
    EXPECT_EQ(form.gridproduto()->item(1, 1)->text(),
              QStringLiteral("PASTILHA DE FREIO DIANTEIRA"));
    // 95 + 180 + 2 x 289,90 + 119,50
    EXPECT_DOUBLE_EQ(form.workingSet().money(QStringLiteral("TOTAL")), 974.30);
    roadPicture(form, QStringLiteral("workshop_order_parts"));

    // "F10 | Gravar", "Sim": the closing, 274,30 in cash and 700,00 on credit in two; the laser
    // page after the commit, saved as a PDF from its preview.
    const QString pdf = artifactFolder(QStringLiteral("WorkshopRoad")) + QStringLiteral("/os.pdf");
    // A PDF left from an earlier run would satisfy the checks on the page even if nothing were
    // saved this time.
    QFile::remove(pdf);
    // Four windows follow from one click on the order form. They are declared together out here
    // because the callbacks arm one another by reference: the closing arms plan and prompt, and
    // the prompt arms preview, in each case before the click that leads to the window.
    ui::ModalRunner closing, plan, prompt, preview;
    closing.whenShown<serviceorders::Tfrmos_fechamento>(
        [&](serviceorders::Tfrmos_fechamento &w) {
            if (!waitUntilActive(w)) {
                ADD_FAILURE() << "the closing never became active";
                w.reject();
                return;
            }
            // The two payments add up to the order total: 274.30 + 700.00 = 974.30. The credit
            // part is what the instalment form then divides.
            typeAndEnter(w.field(QStringLiteral("rdinheiro")), QStringLiteral("274,30"));
            typeAndEnter(w.field(QStringLiteral("rcrediario")), QStringLiteral("700,00"));
            roadPicture(w, QStringLiteral("workshop_closing"));
            plan.whenShown<serviceorders::Tfrmos_contasreceber>(
                [](serviceorders::Tfrmos_contasreceber &p) {
                    if (!waitUntilActive(p)) {
                        p.reject();
                        return;
                    }
                    p.rqtde()->setFocus();
                    p.rqtde()->selectAll();
                    // Two instalments of the 700.00 on credit give the 350 each checked in the
                    // receivables.
                    QTest::keyClicks(p.rqtde(), QStringLiteral("2"));
                    // Tab takes the focus out of the field, so the number is complete before the
                    // picture is taken and the form is saved.
                    QTest::keyClick(p.rqtde(), Qt::Key_Tab);
                    roadPicture(p, QStringLiteral("workshop_instalments"));
                    click(p.findChild<QPushButton *>(QStringLiteral("bgravar")));
                    if (p.isVisible())
                        p.reject();
                },
                kRoadWait);
            prompt.whenShown<serviceorders::Tfrmos_impressao>(
                [&](serviceorders::Tfrmos_impressao &p) {
                    (void)QTest::qWaitForWindowActive(&p);
                    // The model is checked without having been chosen here, so it is the one the
                    // program proposes from the settings.
                    EXPECT_EQ(p.combo_modelo()->currentText(),
                              QStringLiteral("06 - Razão (Laser)"));
                    preview.whenShown<report::PreviewWindow>(
                        [&](report::PreviewWindow &v) {
                            (void)QTest::qWaitForWindowActive(&v);
                            roadPicture(v, QStringLiteral("workshop_preview"));
                            // The file name is asked for during the click on the PDF button, so
                            // the path is put in the script first.
                            m_script.answerText(pdf);
                            click(v.findChild<QPushButton *>(QStringLiteral("bpdf")));
                            click(v.findChild<QPushButton *>(QStringLiteral("bfechar")));
                            if (v.isVisible())
                                v.reject();
                        },
                        kRoadWait);
                    click(p.findChild<QPushButton *>(QStringLiteral("bgravar")));
                    if (p.isVisible())
                        p.reject();
                },
                kRoadWait);
            // Sets off the rest of the chain, which is why the runners for the instalments and the
            // print prompt are armed above it.
            click(w.findChild<QPushButton *>(QStringLiteral("bgravar")));
            if (w.isVisible())
                w.reject();
        },
        kRoadWait);
    // The answer to the closing question must be ready before the click, since the question and
    // the windows after it run within that one call.
    m_script.answer(dialogs::Button::Yes);
    click(form.findChild<QPushButton *>(QStringLiteral("bgravar")));
    // Gathers the texts of the scripted calls so far, those of earlier stages included, and looks
    // for the question among them without relying on its position.
    QStringList asked;
    for (const auto &call : m_script.calls())
        asked << call.text;
    EXPECT_TRUE(asked.contains(QStringLiteral("Confirma o encerramento desta O.S.?")))
        << asked.join(u'\n').toStdString();
    ASSERT_TRUE(closing.called()) << m_script.problems().join('\n').toStdString();
    EXPECT_TRUE(plan.called());
    EXPECT_TRUE(prompt.called());
    EXPECT_TRUE(preview.called());
    EXPECT_TRUE(form.osFinalizada());

    // Comparing with a list of one string also shows that the order has exactly one record. The
    // total is the sum of the two payments beside it.
    EXPECT_EQ(rows(QStringLiteral("select ST, SITUACAO, TOTAL, MEIO_DINHEIRO, MEIO_CREDIARIO, "
                                  "SERIAL from c000051 where CODIGO = ?"),
                   {kOrder}),
              QStringList{QStringLiteral("4|FECHADA|974.3|274.3|700|QTZ4B21")});
    // The table is read without a filter, so these must be its only two movements, one for each
    // form of payment.
    EXPECT_EQ(rows(QStringLiteral("select MOVIMENTO, VALOR from c000044 order by CODIGO")),
              (QStringList{QStringLiteral("18|274.3"), QStringLiteral("19|700")}));
    // 700 in two instalments is 350 each, and their codes are the order number followed by s01 and
    // s02. Records marked ENTRADA are left out of the comparison.
    EXPECT_EQ(rows(QStringLiteral("select CODIGO, VALOR_ORIGINAL from c000049 where CODCLIENTE "
                                  "= '000031' and DOCUMENTO <> 'ENTRADA' order by CODIGO")),
              (QStringList{QStringLiteral("000001s01|350"), QStringLiteral("000001s02|350")}));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000301")), 2);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000302")), 5);

    const QString page = pdfText(pdf);
    // The phone number was stored in CELULAR alone, so finding it shows that the page prints the
    // mobile. The rest covers both parts, the vehicle in capitals and the closed state.
    for (const char *shown : {"AMORTECEDOR DIANTEIRO COFAP", "PASTILHA DE FREIO DIANTEIRA",
                              "QTZ4B21", "(79) 99812-3456", "TOYOTA HILUX CD SRV", "FECHADA"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(shown))) << shown << '\n'
                                                             << page.toStdString();
    // Sale 000001's filter is no part of the order.
    EXPECT_FALSE(page.contains(QStringLiteral("FILTRO DE AR"))) << page.toStdString();
    // A part without a serial prints none.
    EXPECT_FALSE(page.contains(QStringLiteral("COFAP 000000"))) << page.toStdString();
    form.hide();

    // Reprinted from the closed order on the matrix printer: the text is on the typed path.
    serviceorders::TfrmOS_Auto closed(
        orderServices,
        std::make_unique<serviceorders::OsWorkingSet>(serviceorders::OsWorkingSet::read(
            m_modulo->Conexao, kOrder, serviceorders::OsKind::AutoRepair)));
    // Called before prepare(), so the form is already marked as showing a closed order when it is
    // prepared.
    closed.showAsClosed();
    closed.prepare();
    showActive(closed);
    ui::ModalRunner reprint;
    reprint.whenShown<serviceorders::Tfrmos_impressao>(
        [](serviceorders::Tfrmos_impressao &p) {
            (void)QTest::qWaitForWindowActive(&p);
            p.combo_modelo()->setFocus();
            // "09 - Razão - OS Fechada (Auto-Peças)"
            QTest::keyClick(p.combo_modelo(), Qt::Key_End);
            // End goes to the last model and Up walks back to index 8, counted from zero, which is
            // the ninth entry. With 12 models that is three steps from index 11. The limit of five
            // keeps the loop from running on if Up does not move the selection; the check below
            // then fails.
            for (int i = 0; i < 5 && p.combo_modelo()->currentIndex() > 8; ++i)
                QTest::keyClick(p.combo_modelo(), Qt::Key_Up);
            EXPECT_EQ(p.combo_modelo()->currentIndex(), 8);
            roadPicture(p, QStringLiteral("workshop_reprint"));
            click(p.findChild<QPushButton *>(QStringLiteral("bgravar")));
            if (p.isVisible())
                p.reject();
        },
        kRoadWait);
    m_script.answer(dialogs::Button::Yes);
    // On a closed order this button, despite its name, leads to the reprint question, and the
    // "Sim" queued above lets the print prompt open.
    click(closed.findChild<QPushButton *>(QStringLiteral("bcancelar")));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Deseja Reimprimir esta O.S?"));
    ASSERT_TRUE(reprint.called()) << m_script.problems().join('\n').toStdString();
    QFile written(printer);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << printer.toStdString();
    const QByteArray text = written.readAll();
    // A copy kept with the other artifacts for looking at. If it cannot be written the test goes
    // on, because the checks below use the bytes already read.
    QFile copy(artifactFolder(QStringLiteral("WorkshopRoad"))
               + QStringLiteral("/os-matricial.prn"));
    if (copy.open(QIODevice::WriteOnly))
        copy.write(text);
    // The file is searched as raw bytes, and these words are plain ASCII, so accented letters in
    // the printer's encoding do not affect the result. The customer is looked for by the beginning
    // of her name, which still matches if the full name is cut to a column.
    for (const char *shown : {"000001", "QTZ4B21", "TROCA DE AMORTECEDORES", "MARIANA SOUZA"})
        EXPECT_TRUE(text.contains(shown)) << shown << '\n' << text.toStdString();
}

} // namespace
} // namespace kd::testing
