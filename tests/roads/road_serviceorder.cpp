// The service-order road through its windows, by key and mouse events only: the shop's first
// service group typed in the group list, its first service in the service register, an order
// with that service and a part, closed in cash and one instalment of store credit, then found
// in the order list and printed.
#include "../serviceorders/order/ordertest.h"
#include "roaddrive.h"
#include "roadpicture.h"

#include "frame/startup.h"
#include "platform/db/dataset.h"
#include "platform/ui/codefield.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/modalrunner.h"
#include "serviceorders/auto/tfrmos_auto.h"
#include "serviceorders/closing/registerforms.h"
#include "serviceorders/closing/tfrmos_contasreceber.h"
#include "serviceorders/closing/tfrmos_fechamento.h"
#include "serviceorders/list/tfrmos_menu.h"
#include "serviceorders/printing/registerforms.h"
#include "serviceorders/printing/tfrmos_impressao.h"
#include "serviceorders/registers/tfrmcliente_veiculo.h"
#include "serviceorders/registers/tfrmgrupo_servico.h"
#include "serviceorders/registers/tfrmservico.h"
#include "support/fakemainwindowaccess.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using namespace roads;

// The layout at `position` of the print prompt and the copies, by keys.
void chooseLayout(serviceorders::Tfrmos_impressao &prompt, int position, int copies)
{
    // Keys reach the list only while it has the focus, so it is taken first here, and again for
    // the copies below.
    prompt.combo_modelo()->setFocus();
    // The entries another family prints are disabled, and the keys pass over them.
    QTest::keyClick(prompt.combo_modelo(), Qt::Key_Home);
    // Stops at the first index that is not below position, with 20 presses as the limit so that a
    // short list cannot hold the loop. If the entry wanted is disabled, Down lands beyond it, and
    // the EXPECT reports that the layout could not be chosen.
    for (int i = 0; i < 20 && prompt.combo_modelo()->currentIndex() < position; ++i)
        QTest::keyClick(prompt.combo_modelo(), Qt::Key_Down);
    EXPECT_EQ(prompt.combo_modelo()->currentIndex(), position);
    prompt.evias()->setFocus();
    // Without the selection the digits would join the number already in the box: "1" typed beside
    // an existing 1 gives 11 copies.
    prompt.evias()->selectAll();
    QTest::keyClicks(prompt.evias(), QString::number(copies));
}

// Returns what the program sent to the printer file and leaves a copy among the artifacts. A file
// that cannot be opened gives an empty array, so the caller's contains() checks fail. A copy that
// cannot be written is passed over, as it does not change the result.
QByteArray readAndKeep(const QString &path, const QString &artifact)
{
    QFile device(path);
    if (!device.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = device.readAll();
    QFile copy(artifactFolder(QStringLiteral("ServiceOrderRoad")) + QLatin1Char('/') + artifact);
    if (copy.open(QIODevice::WriteOnly))
        copy.write(bytes);
    return bytes;
}

// Each test starts from OrderTest's data with its own changes on top: the group and service tables
// are empty, so the rows found later by name are those that the test itself put there.
class ServiceOrderRoad : public OrderTest
{
protected:
    void SetUp() override
    {
        OrderTest::SetUp();
        sql(QStringLiteral("update c000001 set PLANO_OS_AV = '1.10', PLANO_OS_AP = '1.20', "
                           "VENDA_LIMITE_CLIENTE = 0"));
        // Customer 000007 buys 55,00 on store credit in the first test, well within a limit of
        // 1000.
        sql(QStringLiteral("update c000007 set LIMITE = 1000 where codigo = '000007'"));
        // The shop's registers start empty.
        sql(QStringLiteral("delete from c000011"));
        sql(QStringLiteral("delete from c000012"));
        // The dataset is closed before its SQL is replaced and then reopened. The final locate()
        // matters too: it leaves the shared dataset standing on register 000099, the row that
        // other code finds as current.
        db::Dataset &registers = *m_modulo->qrcaixa_operador;
        registers.close();
        registers.setSql(QStringLiteral("select * from c000045 order by codigo"));
        registers.open();
        registers.locate(QStringLiteral("CODIGO"), QStringLiteral("000099"));
    }
};

// The road runs on one database from end to end, and each stage needs the one before: the service
// takes the group's code, the order takes the service's, the closing takes the order's total, and
// the list finds the closed order. Codes are read back by query and not assumed, and the ASSERTs
// stop the road when a stage has nothing to hand on.
TEST_F(ServiceOrderRoad, AGroupAServiceAndAnOrderWithAPartClosedInCashAndStoreCredit)
{
    // The first group: typed in the empty list, kept on "ESC | Sair".
    {
        serviceorders::Tfrmgrupo_servico groups(*m_modulo);
        showActive(groups);
        // The first letter goes to the grid and opens its editor, which takes the focus. The other
        // letters must therefore go to whichever widget has the focus by then, not to the grid.
        QTest::keyClick(groups.grid(), Qt::Key_M);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ecanica"));
        roadPicture(groups, QStringLiteral("os_groups"));
        click(groups.findChild<QPushButton *>(QStringLiteral("bsair")));
    }
    // Reads the table and not the window, so it proves that leaving the list stored the row. It
    // also shows that "Mecanica", as typed, is kept in capitals.
    const QString group = value(QStringLiteral("select CODIGO from c000012 where GRUPO = "
                                               "'MECANICA'"))
                              .toString();
    ASSERT_FALSE(group.isEmpty());

    // The first service, of that group typed by its number.
    {
        serviceorders::Tfrmservico services(*m_modulo, *m_services, &m_forms);
        services.start();
        showActive(services);
        click(services.findChild<QPushButton *>(QStringLiteral("bincluir")));
        typeAndEnter(services.findChild<QLineEdit *>(QStringLiteral("eservico")),
                     QStringLiteral("troca de oleo"));
        typeAndEnter(services.findChild<QLineEdit *>(QStringLiteral("evalor")),
                     QStringLiteral("80,00"));
        // toInt() drops the leading zeros, so a code such as "000001" is typed as "1". The query
        // on CODGRUPO below checks that the service was stored with the full code.
        typeAndEnter(services.ecodgrupo(), QString::number(group.toInt()));
        roadPicture(services, QStringLiteral("os_service"));
        click(services.findChild<QPushButton *>(QStringLiteral("bgravar")));
        ASSERT_FALSE(services.isEditing()) << m_script.problems().join('\n').toStdString();
    }
    // Finds the service by name and group together, so a service saved without its group gives an
    // empty code and stops the test.
    const QString service
        = value(QStringLiteral("select CODIGO from c000011 where SERVICO = 'TROCA DE OLEO' and "
                               "CODGRUPO = ?"),
                {group})
              .toString();
    ASSERT_FALSE(service.isEmpty());

    // The order: attendant, customer, the service by its code, the part by "F9 | Incluir".
    frame::test::FakeAccess access;
    frame::FrameServices frame{*m_modulo, access};
    serviceorders::registerClosingForms(m_forms, [](const QString &, int) { return true; });
    serviceorders::registerPrintingForms(m_forms, frame);
    serviceorders::OsFormServices services = formServices();
    services.forms = &m_forms;
    // Replaces the product search window: whoever asks for a product gets 000010 at once, and its
    // stock is checked near the end.
    services.pickProduct = [](QWidget *) { return QStringLiteral("000010"); };
    // The form works on the fixture's m_set, so the test can read totals and services straight
    // from it before anything is saved.
    serviceorders::Tfrmos form(services, *m_set);
    form.prepare();
    showActive(form);
    typeAndEnter(form.findChild<QLineEdit *>(QStringLiteral("eatendent")), QStringLiteral("1"));
    typeAndEnter(form.findChild<QLineEdit *>(QStringLiteral("ecliente")), QStringLiteral("7"));
    // The page is brought forward first because a widget on a hidden page does not take the
    // keyboard.
    form.findChild<QTabWidget *>(QStringLiteral("PageControl1"))
        ->setCurrentIndex(serviceorders::Tfrmos::Servicos);
    typeAndEnter(form.findChild<QLineEdit *>(QStringLiteral("enovo_servico")), service);
    form.findChild<QTabWidget *>(QStringLiteral("PageControl1"))
        ->setCurrentIndex(serviceorders::Tfrmos::Produtos);
    // Queued before the click, which raises a question that wants typed text. With "1" the part
    // adds 25,00 to the service's 80,00, which makes the 105,00 checked below.
    m_script.answerText(QStringLiteral("1"));
    click(form.findChild<QPushButton *>(QStringLiteral("bincluir_produto")));
    ASSERT_EQ(m_set->services().size(), 1);
    EXPECT_DOUBLE_EQ(m_set->money(QStringLiteral("TOTAL")), 105.0);

    // "FECHADA" chosen by keys, the save opens the closing: 50,00 in cash, 55,00 on credit in
    // one instalment.
    form.findChild<QTabWidget *>(QStringLiteral("PageControl1"))
        ->setCurrentIndex(serviceorders::Tfrmos::Laudo);
    auto *situacao = form.findChild<QComboBox *>(QStringLiteral("combosituacao"));
    situacao->setFocus();
    // Compares the text after each key, so the test does not depend on where the entry stands. The
    // count bounds the loop if the text never appears, and the ASSERT then reports it.
    for (int i = 0; i < situacao->count()
                    && situacao->currentText() != serviceorders::OsWorkingSet::fechada();
         ++i)
        QTest::keyClick(situacao, Qt::Key_Down);
    ASSERT_EQ(situacao->currentText(), serviceorders::OsWorkingSet::fechada());
    // The report's date typed without separators; the delivery date first with a fifth digit
    // of the year, which the save refuses by its caption before the closing opens.
    auto *detectado = form.findChild<QLineEdit *>(QStringLiteral("edetectado_data"));
    auto *entregue = form.findChild<QLineEdit *>(QStringLiteral("econclusao_entregue"));
    typeAndEnter(detectado, QStringLiteral("15032027"));
    EXPECT_EQ(detectado->text(), QStringLiteral("15/03/2027"));
    typeAndEnter(entregue, QStringLiteral("28/12/20262"));
    // The answer has to be waiting before the save, as the refusal is a message box raised inside
    // the click.
    m_script.answer(dialogs::Button::Ok);
    click(form.findChild<QPushButton *>(QStringLiteral("bgravar")));
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("\"Entregue em:\"")))
        << m_script.calls().last().text.toStdString();
    // A refused save must leave no trace: the order is not finished, and c000051 still has no row.
    // The same form then goes on with a valid date.
    EXPECT_FALSE(form.osFinalizada());
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000051")).toInt(), 0);
    typeAndEnter(entregue, QStringLiteral("16032027"));
    roadPicture(form, QStringLiteral("os_order"));
    // Both runners are declared here so that they live until the outer click returns. They work
    // one inside the other: the save opens the closing, and the closing's own save opens the
    // instalment window.
    ui::ModalRunner closing;
    ui::ModalRunner plan;
    closing.whenShown<serviceorders::Tfrmos_fechamento>(
        [&](serviceorders::Tfrmos_fechamento &w) {
            // Typed keys need an active window. If it never becomes active, the window is rejected
            // as well as reported, because its modal loop would otherwise keep the test waiting.
            if (!waitUntilActive(w)) {
                ADD_FAILURE() << "the closing window never became active";
                w.reject();
                return;
            }
            // The two amounts must cover the order exactly: 50,00 + 55,00 = 105,00, the total
            // checked before.
            typeAndEnter(w.field(QStringLiteral("rdinheiro")), QStringLiteral("50,00"));
            typeAndEnter(w.field(QStringLiteral("rcrediario")), QStringLiteral("55,00"));
            roadPicture(w, QStringLiteral("os_closing"));
            // Set up inside the closing's callback and before its "bgravar", since that click is
            // what opens the instalment window and does not return until it is dealt with.
            plan.whenShown<serviceorders::Tfrmos_contasreceber>(
                [](serviceorders::Tfrmos_contasreceber &p) {
                    if (!waitUntilActive(p)) {
                        ADD_FAILURE() << "the instalment window never became active";
                        p.reject();
                        return;
                    }
                    p.rqtde()->setFocus();
                    p.rqtde()->selectAll();
                    QTest::keyClicks(p.rqtde(), QStringLiteral("1"));
                    // Tab leaves the box, so the typed number of instalments is taken in before
                    // the save is clicked.
                    QTest::keyClick(p.rqtde(), Qt::Key_Tab);
                    roadPicture(p, QStringLiteral("os_instalment"));
                    click(p.findChild<QPushButton *>(QStringLiteral("bgravar")));
                    // Left open it would wait for a person: the closing then writes nothing.
                    if (p.isVisible())
                        p.reject();
                },
                kRoadWait);
            click(w.findChild<QPushButton *>(QStringLiteral("bgravar")));
            // A closing still open at this point was not accepted. Rejecting it lets the outer
            // click return, and the checks below then report what was not written.
            if (w.isVisible())
                w.reject();
        },
        kRoadWait);
    // The same button as in the refused save, now with valid dates. The click returns after both
    // modal windows are done, so the results can be checked right below it.
    click(form.findChild<QPushButton *>(QStringLiteral("bgravar")));
    ASSERT_TRUE(closing.called()) << m_script.problems().join('\n').toStdString();
    EXPECT_TRUE(plan.called());
    EXPECT_TRUE(form.osFinalizada());

    // Four columns are joined into one text so that a failure shows them together. The cast to
    // numeric(15,2) fixes the decimals, so 105 always reads "105.00".
    EXPECT_EQ(value(QStringLiteral("select SITUACAO || '|' || cast(TOTAL as numeric(15,2)) || "
                                   "'|' || cast(MEIO_DINHEIRO as numeric(15,2)) || '|' || "
                                   "cast(MEIO_CREDIARIO as numeric(15,2)) from c000051 where "
                                   "CODIGO = '000500'"))
                  .toString(),
              QStringLiteral("FECHADA|105.00|50.00|55.00"));
    // Shows that the digits typed without separators were stored as day, month and year:
    // "15032027" became 2027-03-15. The cast to date leaves out the time of day.
    EXPECT_EQ(value(QStringLiteral("select cast(DETECTADO_DATA as date) || '|' || "
                                   "cast(CONCLUSAO_ENTREGUE as date) from c000051 where CODIGO = "
                                   "'000500'"))
                  .toString(),
              QStringLiteral("2027-03-15|2027-03-16"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000053 where CODOS = '000500' and "
                                   "CODSERVICO = ?"),
                    {service})
                  .toInt(),
              1);
    // Two cash movements are expected. The cash one enters the drawer in full, 50.00 of 50.00; the
    // credit one has a value of 55.00 but an entry of 0.00, as no money came in.
    EXPECT_EQ(value(QStringLiteral("select list(MOVIMENTO || ':' || cast(ENTRADA as "
                                   "numeric(15,2)) || ':' || cast(VALOR as numeric(15,2)), ' ') "
                                   "from c000044"))
                  .toString(),
              QStringLiteral("18:50.00:50.00 19:0.00:55.00"));
    // One instalment holds the whole 55.00. Rows whose document is 'ENTRADA' are left out, so the
    // count covers the credit alone.
    EXPECT_EQ(value(QStringLiteral("select count(*) || '|' || cast(sum(VALOR_ORIGINAL) as "
                                   "numeric(15,2)) from c000049 where CODCLIENTE = '000007' and "
                                   "DOCUMENTO <> 'ENTRADA'"))
                  .toString(),
              QStringLiteral("1|55.00"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000010")), 9);

    // The printout: the closed order found in the list by its state, opened by Enter, "Fechar"
    // gives its print prompt, whose razão layout goes to the matrix printer.
    const QString printer = m_folder.filePath(QStringLiteral("impressora.prn"));
    // The printer port is a plain file in the test's folder, so what would go to the matrix
    // printer can be read back as bytes. It has to be set before the prompt prints.
    m_modulo->porta_impressora = printer;
    serviceorders::OsListServices listServices(*m_modulo);
    listServices.forms = &m_forms;
    listServices.autentica = [](const QString &, int) { return true; };
    listServices.autenticaCaixa = [](QWidget *, const QString &, int) { return true; };
    // A window separate from the order form: it reads the order from the database, so finding it
    // here shows that the closing was really stored.
    serviceorders::TfrmOs_menu list(listServices);
    showActive(list);
    auto *state = list.findChild<QComboBox *>(QStringLiteral("combosituacao"));
    state->setFocus();
    for (int i = 0;
         i < state->count() && state->currentText() != serviceorders::OsWorkingSet::fechada(); ++i)
        QTest::keyClick(state, Qt::Key_Down);
    click(list.findChild<QPushButton *>(QStringLiteral("bfiltrar")));
    auto *grid = list.findChild<QTableView *>(QStringLiteral("grid"));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // Item views receive the mouse on their viewport, and visualRect() gives the cell in viewport
    // coordinates. The click makes the row current, which the Enter key sent further down relies
    // on.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    roadPicture(list, QStringLiteral("os_list"));
    ui::ModalRunner view;
    ui::ModalRunner prompt;
    // Enter on the row opens the order as a modal window, and its "Fechar" opens the print prompt
    // in turn, so the prompt's runner is set up inside this callback before the click.
    view.whenShown<serviceorders::Tfrmos>(
        [&](serviceorders::Tfrmos &order) {
            (void)QTest::qWaitForWindowActive(&order);
            prompt.whenShown<serviceorders::Tfrmos_impressao>(
                [](serviceorders::Tfrmos_impressao &p) {
                    (void)QTest::qWaitForWindowActive(&p);
                    // Position 0 is the first entry of the list; the Home key alone should reach
                    // it, so no Down is sent.
                    chooseLayout(p, 0, 1);
                    roadPicture(p, QStringLiteral("os_print"));
                    click(p.findChild<QPushButton *>(QStringLiteral("bgravar")));
                    if (p.isVisible())
                        p.reject();
                },
                kRoadWait);
            auto *fechar = order.findChild<QPushButton *>(QStringLiteral("bcancelar"));
            // The button named "bcancelar" must read "Fechar" for a closed order opened from the
            // list, as there is no edit to cancel.
            EXPECT_EQ(fechar->text(), QStringLiteral("Fechar"));
            click(fechar);
            // reject() is called through QDialog, where it is public. As it is virtual, the order
            // window's own version, if it has one, still runs.
            if (order.isVisible())
                static_cast<QDialog &>(order).reject();
        },
        kRoadWait);
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(view.called()) << m_script.problems().join('\n').toStdString();
    ASSERT_TRUE(prompt.called());
    // Read after the key press has returned, when both windows are done and the printout has been
    // written.
    const QByteArray printout = readAndKeep(printer, QStringLiteral("os.prn"));
    EXPECT_TRUE(printout.contains("000500")) << printout.toStdString();
    EXPECT_TRUE(printout.contains("TROCA DE OLEO")) << printout.toStdString();
    // Nothing of the closing changed by looking at it.
    EXPECT_EQ(
        value(QStringLiteral("select SITUACAO from c000051 where CODIGO = '000500'")).toString(),
        serviceorders::OsWorkingSet::fechada());
}

// A workshop: the customer's car registered from the order's "Incluir novo veículo", chosen
// by the first letters of its description, a service by its code, the order saved open and its
// printout on the matrix printer.
TEST_F(ServiceOrderRoad, AWorkshopRegistersTheCustomersCarFromTheOrderAndPrintsIt)
{
    // Set before the order form is built, so the form sees this value from its first line on.
    m_modulo->ramo_loja = 3;
    // Group and service are inserted directly, as typing them is the other test's subject. The
    // service's VALOR of 80 gives the order total of 80.00 expected at the end.
    sql(QStringLiteral("insert into c000012 (CODIGO, GRUPO) values ('000001', 'MECANICA')"));
    sql(QStringLiteral("insert into c000011 (CODIGO, SERVICO, VALOR, CODGRUPO) values "
                       "('000001', 'TROCA DE OLEO', 80, '000001')"));
    // The order opens the vehicle window by this name through m_forms. The factory returns a new
    // window with the order's widget as its parent, built on the same module, so both work on one
    // database.
    m_forms.add(QStringLiteral("Tfrmcliente_veiculo"), [this](QWidget *owner) -> QDialog * {
        return new serviceorders::Tfrmcliente_veiculo(*m_modulo, *m_services, owner);
    });
    const QString printer = m_folder.filePath(QStringLiteral("oficina.prn"));
    m_modulo->porta_impressora = printer;
    serviceorders::OsAutoServices services{*m_modulo};
    services.forms = &m_forms;
    services.autentica = [](const QString &, int) { return true; };
    services.autenticaCaixa = [](QWidget *, const QString &, int) { return true; };
    // The form takes ownership of its working set here, unlike the other test's form, which uses
    // the fixture's. The order number 000600 given at this point is the key for the query and the
    // printout at the end.
    serviceorders::TfrmOS_Auto form(
        services, std::make_unique<serviceorders::OsWorkingSet>(
                      serviceorders::OsWorkingSet::include(QStringLiteral("000600"), kOsDate)));
    form.prepare();
    showActive(form);
    typeAndEnter(form.findChild<QLineEdit *>(QStringLiteral("eatendent")), QStringLiteral("1"));
    typeAndEnter(form.findChild<QLineEdit *>(QStringLiteral("ecliente")), QStringLiteral("7"));

    // The car, new to the shop, registered from the order.
    ui::ModalRunner vehicles;
    // Waits for the window that "bincluir_veiculo" opens. It saves the car, closes the window by
    // its own button, and rejects it if it is still visible, so that the click in the order can
    // return.
    vehicles.whenShown<serviceorders::Tfrmcliente_veiculo>(
        [](serviceorders::Tfrmcliente_veiculo &w) {
            // Opened over the order's vehicle box, it takes the keyboard once made active.
            w.activateWindow();
            // Activation is asked for twice, of the window system and of Qt itself, so that the
            // keys below reach this window and not the order behind it.
            QApplication::setActiveWindow(&w);
            (void)QTest::qWaitForWindowActive(&w);
            click(w.findChild<QPushButton *>(QStringLiteral("bincluir")));
            typeAndEnter(w.findChild<QLineEdit *>(QStringLiteral("ecodcliente")),
                         QStringLiteral("7"));
            typeAndEnter(w.findChild<QLineEdit *>(QStringLiteral("eveiculo")),
                         QStringLiteral("fiat uno mille"));
            typeAndEnter(w.findChild<QLineEdit *>(QStringLiteral("eplaca")),
                         QStringLiteral("abc1d23"));
            typeAndEnter(w.findChild<QLineEdit *>(QStringLiteral("eano")),
                         QStringLiteral("2010/2011"));
            roadPicture(w, QStringLiteral("os_customer_vehicle"));
            click(w.findChild<QPushButton *>(QStringLiteral("bgravar")));
            click(w.findChild<QPushButton *>(QStringLiteral("bfechar")));
            if (w.isVisible())
                w.reject();
        },
        kRoadWait);
    click(form.findChild<QToolButton *>(QStringLiteral("bincluir_veiculo")));
    ASSERT_TRUE(vehicles.called()) << m_script.problems().join('\n').toStdString();
    // Compares what was typed with what was stored: customer "7" is filled out to 000007, and the
    // description and the plate, typed in small letters, are kept in capitals.
    EXPECT_EQ(value(QStringLiteral("select CODCLIENTE || '|' || VEICULO || '|' || PLACA || '|' || "
                                   "ANO from c000063"))
                  .toString(),
              QStringLiteral("000007|FIAT UNO MILLE|ABC1D23|2010/2011"));
    // Back on the order, its vehicle box now lists the car: its first letters choose it.
    form.activateWindow();
    // The vehicle window had the keyboard until it closed, so the order is made active again
    // before its box is typed in.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QLineEdit *vehicle = form.comboveiculo()->lineEdit();
    vehicle->setFocus();
    vehicle->selectAll();
    // Four letters are enough to choose the car, and Tab accepts the choice. The plate was never
    // typed in the order, so its appearance in "eplaca" proves that the car's record was found and
    // copied.
    QTest::keyClicks(vehicle, QStringLiteral("FIAT"));
    QTest::keyClick(vehicle, Qt::Key_Tab);
    EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("eplaca"))->text(),
              QStringLiteral("ABC1D23"));

    form.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    // The service's short code: "1" stands for 000001, inserted at the start of the test.
    typeAndEnter(form.findChild<QLineEdit *>(QStringLiteral("enovo_servico")),
                 QStringLiteral("1"));
    roadPicture(form, QStringLiteral("os_workshop_order"));
    ui::ModalRunner prompt;
    // Set up before the save, which first asks whether to close the order and then opens this
    // prompt within the same click.
    prompt.whenShown<serviceorders::Tfrmos_impressao>(
        [](serviceorders::Tfrmos_impressao &p) {
            (void)QTest::qWaitForWindowActive(&p);
            // Position 2 counts from zero, so it is the entry numbered 03. chooseLayout() presses
            // Home and then Down until it gets there, passing over disabled entries.
            chooseLayout(p, 2, 1); // "03 - Contínuo - OS Aberta (Auto-Peças)"
            click(p.findChild<QPushButton *>(QStringLiteral("bgravar")));
            if (p.isVisible())
                p.reject();
        },
        kRoadWait);
    // Not closed yet: "Não" saves it open.
    m_script.answer(dialogs::Button::No);
    click(form.findChild<QPushButton *>(QStringLiteral("bgravar")));
    // Being the last call, the question is also the last dialog shown: neither the save nor the
    // printing raised a message after it.
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Confirma o encerramento desta O.S.?"));
    ASSERT_TRUE(prompt.called()) << m_script.problems().join('\n').toStdString();

    // The order has no columns of its own for the car here: the description goes to MARCA, the
    // year to MODELO and the plate to SERIAL. Changing that mapping breaks this check.
    EXPECT_EQ(value(QStringLiteral("select MARCA || '|' || MODELO || '|' || SERIAL || '|' || "
                                   "cast(TOTAL as numeric(15,2)) from c000051 where CODIGO = "
                                   "'000600'"))
                  .toString(),
              QStringLiteral("FIAT UNO MILLE|2010/2011|ABC1D23|80.00"));
    // Kept under another name than the first test's "os.prn", because both copies go to the same
    // artifact folder.
    const QByteArray printout = readAndKeep(printer, QStringLiteral("oficina.prn"));
    EXPECT_TRUE(printout.contains("000600")) << printout.toStdString();
    EXPECT_TRUE(printout.contains("FIAT UNO MILLE")) << printout.toStdString();
    // The plate on paper closes the chain: typed in the vehicle window, copied to the order by its
    // vehicle box, saved and printed.
    EXPECT_TRUE(printout.contains("ABC1D23")) << printout.toStdString();
}

} // namespace
} // namespace kd::testing
