/*
 * Exercises the service register, the service and group searches, the group list and the printed
 * service list against real tables seeded with two groups and three services. A test works a
 * window through its own methods or through WindowDriver, then reads the outcome back from the
 * tables, the user log, or the loc_retorno fields in which a search leaves its choice. Answers to
 * message boxes are queued in m_script before the call that raises the box, and the recorded calls
 * are compared afterwards. The expected codes, counts and search results rest on the seed rows and
 * the counter set in SetUp, so a change there reaches many tests. The list tests build on the same
 * rows and add report services.
 */
#include "serviceorders/registers/registerforms.h"
#include "serviceorders/registers/serviceuse.h"
#include "serviceorders/registers/tfrmgrupo_servico.h"
#include "serviceorders/registers/tfrmlista_servicos2.h"
#include "serviceorders/registers/tfrmservico.h"
#include "serviceorders/registers/tfrmxloc_gruposervico.h"
#include "serviceorders/registers/tfrmxloc_servico.h"

#include "frame/codifica.h"
#include "frame/startup.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "platform/ui/codefield.h"
#include "platform/ui/formregistry.h"
#include "registers/test_lista_fixture.h"
#include "support/fakemainwindowaccess.h"
#include "support/rows.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using kd::dialogs::Button;
using kd::serviceorders::ServiceUse;
using kd::serviceorders::Tfrmgrupo_servico;
using kd::serviceorders::Tfrmlista_servicos2;
using kd::serviceorders::Tfrmservico;
using kd::serviceorders::Tfrmxloc_gruposervico;
using kd::serviceorders::Tfrmxloc_servico;
using kd::testing::Row;
using kd::testing::WindowDriver;

namespace {

class ServicesTest : public kd::testing::WorkstationTest
{
protected:
    // The base SetUp has to come first, because the inserts go through m_modulo and its
    // connection.
    void SetUp() override
    {
        WorkstationTest::SetUp();
        // The two groups sort the same way by code and by name, so ELETRICA precedes HIDRAULICA
        // under either order. The group search and the grouped report both expect that sequence.
        Row(QStringLiteral("c000012"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000007"))
            .set(QStringLiteral("GRUPO"), QStringLiteral("ELETRICA"))
            .insert(m_modulo->Conexao);
        Row(QStringLiteral("c000012"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000008"))
            .set(QStringLiteral("GRUPO"), QStringLiteral("HIDRAULICA"))
            .insert(m_modulo->Conexao);
        // The three names are picked for the text "AB": it begins ABRIR PAREDE, lies inside
        // LIMPEZA ABRASIVA and is absent from TROCA DE FIACAO. A search from the beginning
        // therefore finds one service and a search by part finds two. Group 000008 owns two
        // services and 000007 owns one, which the report tests use to tell the groups apart.
        addService(QStringLiteral("000001"), QStringLiteral("ABRIR PAREDE"), 80.0,
                   QStringLiteral("000008"));
        addService(QStringLiteral("000002"), QStringLiteral("TROCA DE FIACAO"), 150.0,
                   QStringLiteral("000007"));
        addService(QStringLiteral("000003"), QStringLiteral("LIMPEZA ABRASIVA"), 40.0,
                   QStringLiteral("000008"));
        // The counter bears the number of the table it serves, c000011. Its value is the next code
        // to hand out, so the first inclusion in a test gets 000010, well clear of the seeded
        // 000001 to 000003.
        setCounter(QStringLiteral("000011"), QStringLiteral("SERVICOS"), 10);
    }

    // Writes the row straight into the table under the caller's code, without going through the
    // register or its counter. The caller must pick a code that is still free and a group code in
    // its six-digit form.
    void addService(const QString &code, const QString &name, double value, const QString &group)
    {
        Row(QStringLiteral("c000011"))
            .set(QStringLiteral("CODIGO"), code)
            .set(QStringLiteral("SERVICO"), name)
            .set(QStringLiteral("VALOR"), value)
            .set(QStringLiteral("CODGRUPO"), group)
            .insert(m_modulo->Conexao);
    }

    // The service search's codes for a text, with the reference "INÍCIO" or "PARTE".
    QStringList found(Tfrmxloc_servico &look, const QString &text)
    {
        // Setting the text does not count as a search here; search() is called explicitly. The
        // codes come back in the order of the result, and the walk leaves the dataset at its end,
        // which matters to a caller that chooses the current row next.
        look.searchEdit()->setText(text);
        look.search();
        QStringList codes;
        kd::db::Dataset &rows = look.query();
        for (rows.first(); !rows.eof(); rows.next())
            codes << rows.field(QStringLiteral("CODIGO")).asString();
        return codes;
    }
};

} // namespace

TEST_F(ServicesTest, AGroupTypedAsSevenIsZeroFilledAndAValueWithACommaIsSaved)
{
    Tfrmservico window(*m_modulo, *m_services);
    window.start();
    WindowDriver driver(window, &m_script);
    window.incluir();
    // The code is read while the inclusion is open, so that the saved row can be looked up by it
    // later.
    const QString code = driver.child<QLineEdit>(QStringLiteral("ecodigo"))->text();
    EXPECT_EQ(code, QStringLiteral("000010"));
    driver.type(QStringLiteral("eservico"), QStringLiteral("instalacao de chuveiro"));
    // Typed into the focused edit, as a person types it.
    window.show();
    // A widget gets the keyboard focus only in an active window, so the test waits for activation
    // before it focuses the value box.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    driver.child<QLineEdit>(QStringLiteral("evalor"))->setFocus();
    driver.type(QStringLiteral("evalor"), QStringLiteral("1500,50"));
    // Setting the text moves no focus, so leave() is called by hand. It pads "7" to 000007, stores
    // that in the dataset and brings up the group's name in the label.
    window.ecodgrupo()->setText(QStringLiteral("7"));
    window.ecodgrupo()->leave();
    EXPECT_EQ(window.dataset().field(QStringLiteral("CODGRUPO")).asString(),
              QStringLiteral("000007"));
    EXPECT_EQ(driver.child<QLabel>(QStringLiteral("lnome_grupo"))->text(),
              QStringLiteral("ELETRICA"));
    window.gravar();
    ASSERT_FALSE(window.isEditing());
    // Three columns are joined with bars so that one value() call checks them together. The cast
    // to two decimals makes the stored amount read 1500.50, which shows that the typed comma was
    // taken as the decimal separator; the name typed in lower case is stored in capitals.
    EXPECT_EQ(
        value(QStringLiteral("select servico || '|' || cast(valor as numeric(15,2)) || '|' || "
                             "codgrupo from c000011 where codigo = ?"),
              {code})
            .toString(),
        QStringLiteral("INSTALACAO DE CHUVEIRO|1500.50|000007"));
    EXPECT_EQ(userLogEntries(QStringLiteral("Incluiu Servicos - INSTALACAO DE CHUVEIRO"), 1), 1);
}

TEST_F(ServicesTest, ASaveIsRefusedWithoutNameGroupOrAPositiveValue)
{
    struct Case
    {
        const char *name, *value, *group, *message;
    };
    // Each case leaves exactly one field unacceptable, so the message tells which rule refused the
    // save. Zero and -5 share a message because the value has to be above zero.
    const Case cases[] = {
        {"", "10", "000007", "Favor informar o nome do Serviço!"},
        {"REPARO", "10", "", "Favor informar o Grupo do Serviço!"},
        {"REPARO", "0", "000007", "Favor informar o valor do Serviço!"},
        {"REPARO", "-5", "000007", "Favor informar o valor do Serviço!"},
    };
    Tfrmservico window(*m_modulo, *m_services);
    window.start();
    WindowDriver driver(window, &m_script);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        window.incluir();
        driver.type(QStringLiteral("eservico"), QString::fromUtf8(c.name));
        driver.type(QStringLiteral("evalor"), QString::fromUtf8(c.value));
        // The group goes directly into the dataset, past the code field, so no padding or look-up
        // on leaving that field plays a part and an empty group stays empty until the save
        // examines it.
        window.dataset().field(QStringLiteral("CODGRUPO")).setValue(QString::fromUtf8(c.group));
        // The answer is queued before gravar(), since the message box is raised inside that call.
        m_script.answer(Button::Ok);
        window.gravar();
        // A refused save keeps the inclusion open with what was typed, which is why the loop has
        // to cancel before the next case can start a new one.
        EXPECT_TRUE(window.isEditing());
        ASSERT_FALSE(m_script.calls().isEmpty());
        EXPECT_EQ(m_script.calls().last().text, QString::fromUtf8(c.message));
        window.cancelar();
    }
    // The count is still the three seeded services, so none of the four refused saves left a row
    // behind.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000011")).toInt(), 3);
}

// Leaving the empty name for the empty value is refused once and the focus goes back to the
// name: the value box it leaves is not refused in turn, which would hand the focus back and
// forth for ever.
TEST_F(ServicesTest, LeavingTheEmptyNameForTheEmptyValueIsRefusedOnceAndTheNameKeepsTheFocus)
{
    Tfrmservico window(*m_modulo, *m_services);
    window.start();
    WindowDriver driver(window, &m_script);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.incluir();
    auto *name = driver.child<QLineEdit>(QStringLiteral("eservico"));
    name->setFocus();
    ASSERT_TRUE(name->hasFocus());
    // One answer is queued for the one expected refusal. The exact count of calls further down is
    // what proves that the value box raised no second message as the focus went back.
    m_script.answer(Button::Ok);
    driver.child<QLineEdit>(QStringLiteral("evalor"))->setFocus();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, Tfrmservico::invalidNameText());
    EXPECT_TRUE(name->hasFocus());
}

// Traces the counter from 10: the first inclusion takes 000010, and cancelling puts it back, so
// the second takes 000010 again. Once 000011 has gone elsewhere, cancelling must not wind the
// counter back, or 000011 would be handed out twice; the next inclusion therefore gets 000012 and
// 000010 stays unused.
TEST_F(ServicesTest, ACancelledInclusionGivesItsCodeBackUnlessAnotherWorkstationTookTheNext)
{
    Tfrmservico window(*m_modulo, *m_services);
    window.start();
    window.incluir();
    EXPECT_EQ(window.dataset().field(QStringLiteral("CODIGO")).asString(),
              QStringLiteral("000010"));
    window.cancelar();
    window.incluir();
    EXPECT_EQ(window.dataset().field(QStringLiteral("CODIGO")).asString(),
              QStringLiteral("000010"));

    // Another workstation takes 000011 meanwhile: 000010 is not given back, so no code repeats.
    kd::frame::Codifica other(m_modulo->Conexao.params());
    EXPECT_EQ(other.codifica(QStringLiteral("000011")), QStringLiteral("000011"));
    window.cancelar();
    window.incluir();
    EXPECT_EQ(window.dataset().field(QStringLiteral("CODIGO")).asString(),
              QStringLiteral("000012"));
    window.cancelar();
}

TEST_F(ServicesTest, AServiceNamedByAnOrderOrAnAppointmentIsNotDeleted)
{
    // One service is tied to an order row and another to an appointment row, so the two kinds of
    // use are tried separately. Service 000003 is tied to neither and serves as the one that can
    // go.
    Row(QStringLiteral("c000053"))
        .set(QStringLiteral("CODSERVICO"), QStringLiteral("000001"))
        .set(QStringLiteral("CODOS"), QStringLiteral("000500"))
        .insert(m_modulo->Conexao);
    Row(QStringLiteral("agenda"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
        .set(QStringLiteral("CODSERV"), QStringLiteral("000002"))
        .insert(m_modulo->Conexao);
    Tfrmservico window(*m_modulo, *m_services);
    window.start();
    for (const char *code : {"000001", "000002"}) {
        SCOPED_TRACE(code);
        // excluir() acts on the dataset's current row, so the row is located first; a failed
        // locate stops the test before it could delete a different service.
        ASSERT_TRUE(window.dataset().locate(QStringLiteral("CODIGO"), QString::fromLatin1(code)));
        m_script.answer(Button::Ok);
        window.excluir();
        EXPECT_EQ(m_script.calls().last().text, ServiceUse::inUseText());
    }
    // With nothing referring to it, 000003 is deleted and the deletion is logged under the
    // service's name.
    ASSERT_TRUE(window.dataset().locate(QStringLiteral("CODIGO"), QStringLiteral("000003")));
    window.excluir();
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000011 where codigo = '000003'")).toInt(), 0);
    EXPECT_EQ(userLogEntries(QStringLiteral("Excluiu Servicos - LIMPEZA ABRASIVA"), 3), 1);

    // The two services that remain are both in use, yet the message is about access, so the
    // permission is examined before the use of the service.
    m_services->authorised = false;
    m_script.answer(Button::Ok);
    window.excluir();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Acesso não permitido!"));
}

TEST_F(ServicesTest, TheServiceSearchShowsNothingUntilTypedAndEscEmptiesEveryResult)
{
    Tfrmxloc_servico look(*m_modulo);
    look.prepare();
    // Before anything is typed the result is empty, unlike the group search, which starts with its
    // full list.
    EXPECT_EQ(look.query().recordCount(), 0);
    // The search starts on "INÍCIO", so "AB" has to begin the name and LIMPEZA ABRASIVA is left
    // out.
    EXPECT_EQ(found(look, QStringLiteral("AB")), QStringList{QStringLiteral("000001")});
    look.nextReference(); // "PARTE"
    EXPECT_EQ(found(look, QStringLiteral("AB")),
              (QStringList{QStringLiteral("000001"), QStringLiteral("000003")}));
    // Clearing the text empties the result again, also with the reference on "PARTE", where an
    // empty text could otherwise match every name.
    EXPECT_EQ(found(look, QString()), QStringList());
    // Text that would break a spliced statement is only a value.
    EXPECT_EQ(found(look, QStringLiteral("' OR 1=1 --")), QStringList());

    // Called for its effect on the result, not for the codes. A single row matches, and it is
    // still the current one after the walk, so chooseCurrent() returns TROCA DE FIACAO.
    found(look, QStringLiteral("TROCA"));
    look.chooseCurrent();
    EXPECT_EQ(m_modulo->loc_retorno1, QStringLiteral("000002"));
    EXPECT_EQ(m_modulo->loc_retorno2, QStringLiteral("TROCA DE FIACAO"));
    // The third result is the price as plain text, 150 without decimals.
    EXPECT_EQ(m_modulo->loc_retorno3, QStringLiteral("150"));

    // A second search starts while the first one's choice still stands in the shared loc_retorno
    // fields, so the checks show that escape() clears all three and not just that they began
    // empty.
    Tfrmxloc_servico again(*m_modulo);
    again.prepare();
    again.escape();
    EXPECT_EQ(m_modulo->loc_retorno1, QString());
    EXPECT_EQ(m_modulo->loc_retorno2, QString());
    EXPECT_EQ(m_modulo->loc_retorno3, QString());
}

// Opened for an order, the search offers "F2 | Cadastrar" and then finds the service just
// registered; inside the register itself it does not.
TEST_F(ServicesTest, TheServiceSearchOfTheRegistryOpensTheRegisterFromF2)
{
    kd::frame::test::FakeAccess access;
    kd::frame::FrameServices frame{*m_modulo, access};
    // The registry builds the register windows from this frame, so the services they need are set
    // before the registration.
    frame.registerServices = m_services.get();
    kd::ui::FormRegistry forms;
    kd::serviceorders::registerServiceRegisters(forms, frame, nullptr);
    QStringList opened;
    // Takes the place of running a window modally: it notes which window was asked for and returns
    // at once, so the click on the button does not block the test.
    forms.setModalRunner([&](QDialog &window) {
        opened << window.objectName();
        // A new service, as the register would have saved it.
        if (window.objectName() == QLatin1String("Tfrmservico"))
            addService(QStringLiteral("000011"), QStringLiteral("TROCA DE DISJUNTOR"), 60.0,
                       QStringLiteral("000007"));
        return 0;
    });
    // The window is created without a parent, so the unique_ptr is its sole owner and destroys it
    // at the end of the test.
    std::unique_ptr<QDialog> window(forms.create(QStringLiteral("Tfrmxloc_servico"), nullptr));
    auto *look = qobject_cast<Tfrmxloc_servico *>(window.get());
    ASSERT_NE(look, nullptr);
    look->prepare();
    WindowDriver driver(*look);
    auto *cadastrar = driver.child<QPushButton>(QStringLiteral("bcadastrar"));
    ASSERT_NE(cadastrar, nullptr);
    EXPECT_EQ(cadastrar->text(), QStringLiteral("F2 | Cadastrar"));
    ASSERT_TRUE(cadastrar->isEnabled());
    // The text reaches as far as the D of DISJUNTOR, so the seeded TROCA DE FIACAO does not match
    // and the one code found must be that of the service added during the click.
    look->searchEdit()->setText(QStringLiteral("TROCA DE D"));
    cadastrar->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("Tfrmservico")});
    EXPECT_EQ(found(*look, QStringLiteral("TROCA DE D")), QStringList{QStringLiteral("000011")});

    // This search is constructed directly and not through the registry, so it has no way to open
    // the register and its button stays disabled.
    Tfrmxloc_servico own(*m_modulo);
    own.prepare();
    EXPECT_FALSE(WindowDriver(own).child<QPushButton>(QStringLiteral("bcadastrar"))->isEnabled());
}

TEST_F(ServicesTest, TheGroupSearchListsEveryGroupWhileTheTextIsEmpty)
{
    Tfrmxloc_gruposervico look(*m_modulo);
    look.prepare();
    ASSERT_EQ(look.query().recordCount(), 2);
    look.query().first();
    EXPECT_EQ(look.query().field(QStringLiteral("GRUPO")).asString(), QStringLiteral("ELETRICA"));
}

TEST_F(ServicesTest, AFirstGroupTypedInAnEmptyListIsSavedOnLeavingIt)
{
    // Services go before their groups, and both tables end up empty, so the list opens with no
    // group to stand on.
    sql(QStringLiteral("delete from c000011"));
    sql(QStringLiteral("delete from c000012"));
    setCounter(QStringLiteral("000012"), QStringLiteral("GRUPOS"), 1);
    // The two ways of leaving share one counter that is not reset between passes. The table is
    // emptied each time but the codes go on, hence 000001 after the button and 000002 after
    // Escape.
    for (const char *leave : {"bsair", "Escape"}) {
        SCOPED_TRACE(leave);
        sql(QStringLiteral("delete from c000012"));
        Tfrmgrupo_servico window(*m_modulo);
        WindowDriver driver(window, &m_script);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The empty list stands on a new row, in the group's cell: typing is all it takes.
        auto *grid = window.grid();
        ASSERT_TRUE(grid->hasFocus());
        // The first key goes to the grid and opens the cell's editor. The editor then holds the
        // focus, so the remaining letters are sent to whichever widget has it.
        QTest::keyClick(grid, Qt::Key_P);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("intura"));
        if (QString::fromLatin1(leave) == QLatin1String("bsair")) {
            // The button is clicked while the cell is still being edited, so leaving has to take
            // the text out of the editor and post the row.
            driver.click(QStringLiteral("bsair"));
        } else {
            // Esc closes the cell editor, keeping its text; a second one leaves the list.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClick(grid, Qt::Key_Escape);
        }
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(value(QStringLiteral("select CODIGO || '|' || GRUPO from c000012")).toString(),
                  QStringLiteral("%1|PINTURA")
                      .arg(QString::fromLatin1(leave) == QLatin1String("bsair")
                               ? QStringLiteral("000001")
                               : QStringLiteral("000002")));
    }
    // The service register reaches the list by its own button.
    Tfrmservico window(*m_modulo, *m_services);
    window.start();
    WindowDriver driver(window, &m_script);
    EXPECT_EQ(driver.child<QPushButton>(QStringLiteral("bgrupos"))->text(),
              QStringLiteral("F8 | Grupos"));
    EXPECT_TRUE(driver.child<QPushButton>(QStringLiteral("bgrupos"))->isEnabled());
    // The group list can be opened while browsing, but its button is disabled as soon as an
    // inclusion is under way.
    window.incluir();
    EXPECT_FALSE(driver.child<QPushButton>(QStringLiteral("bgrupos"))->isEnabled());
}

TEST_F(ServicesTest, TheGroupListUpperCasesNewGroupsAndKeepsAGroupThatServicesBelongTo)
{
    setCounter(QStringLiteral("000012"), QStringLiteral("GRUPOS"), 20);
    Tfrmgrupo_servico window(*m_modulo);
    window.incluir();
    // The value is set on the dataset and posted without the grid, so the capitals and the code
    // 000020 come from the posting itself and not from the cell editor.
    window.qrgrupo().field(QStringLiteral("GRUPO")).setValue(QStringLiteral("pintura"));
    ASSERT_TRUE(window.qrgrupo().post());
    EXPECT_EQ(
        value(QStringLiteral("select grupo from c000012 where codigo = '000020'")).toString(),
        QStringLiteral("PINTURA"));

    ASSERT_TRUE(window.qrgrupo().locate(QStringLiteral("CODIGO"), QStringLiteral("000007")));
    // Two boxes are expected in this order: Yes to the deletion question, then Ok to the refusal,
    // because service 000002 belongs to group 000007.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    window.excluir();
    EXPECT_EQ(m_script.calls().last().text, ServiceUse::inUseText());
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000012 where codigo = '000007'")).toInt(), 1);

    ASSERT_TRUE(window.qrgrupo().locate(QStringLiteral("CODIGO"), QStringLiteral("000020")));
    // A single Yes is queued. The last message being the question itself shows that no refusal
    // followed it.
    m_script.answer(Button::Yes);
    window.excluir();
    EXPECT_EQ(m_script.calls().last().text, Tfrmgrupo_servico::deleteQuestion());
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000012 where codigo = '000020'")).toInt(), 0);
}

namespace {

class ServiceListTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // Built on m_userLog, so it has to wait until the inherited SetUp has run.
        m_reports = std::make_unique<kd::testing::TestReportServices>(*m_userLog);
    }

    std::unique_ptr<kd::testing::TestReportServices> m_reports;
};

// Extracts the text of a PDF with the external pdftotext program; "-" sends it to standard output
// and -layout keeps the arrangement of the page. If the program cannot be started the result is an
// empty string, so a check for some text in it fails. The output is decoded as UTF-8, which the
// accented titles need.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST_F(ServiceListTest, TheGroupedListPrintsEachGroupWithItsServices)
{
    Tfrmlista_servicos2 form(*m_modulo, *m_reports);
    const QString folder = QStringLiteral(KARDOMIR_BINARY_DIR
                                          "/test-artifacts/ServiceListTest."
                                          "TheGroupedListPrintsEachGroupWithItsServices");
    // The folder is cleared first, so a PDF left by an earlier run cannot satisfy the checks. The
    // new one stays there after the test.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString pdf = folder + QStringLiteral("/servicos_por_grupo.pdf");
    // In place of a preview window, the finished report is written to the PDF that is read back
    // below.
    form.setPreviewRunner([&](kd::report::Report &report) { report.exportPdf(pdf); });
    form.combo_relatorio()->setCurrentIndex(Tfrmlista_servicos2::RelacaoPorGrupo);
    ASSERT_TRUE(form.visualizar());
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("RELAÇÃO DE SERVIÇOS POR GRUPO")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("GRUPO: 000008 - HIDRAULICA"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("LIMPEZA ABRASIVA")));
    // TROCA DE FIACAO is the one service of group 000007, so its name has to fall after that
    // group's heading and before the heading of 000008.
    EXPECT_LT(text.indexOf(QStringLiteral("GRUPO: 000007")),
              text.indexOf(QStringLiteral("TROCA")));
    EXPECT_LT(text.indexOf(QStringLiteral("TROCA")),
              text.indexOf(QStringLiteral("GRUPO: 000008")));
}

TEST_F(ServiceListTest, OneChosenGroupNarrowsTheListAndNamesItInTheHeader)
{
    // Stands in for the group search: when the form asks for that window, this fills in the
    // results as if HIDRAULICA had been chosen.
    m_reports->forms.insert(QStringLiteral("Tfrmxloc_gruposervico"), [this] {
        m_modulo->loc_retorno1 = QStringLiteral("000008");
        m_modulo->loc_retorno2 = QStringLiteral("HIDRAULICA");
    });
    Tfrmlista_servicos2 form(*m_modulo, *m_reports);
    // The preview does nothing, as the checks read the form's query and header instead of a
    // printed page.
    form.setPreviewRunner([](kd::report::Report &) {});
    form.combo_grupo()->setCurrentIndex(1);
    // setCurrentIndex() does not emit the activated signal that a person's pick would, so the
    // selection is passed on by hand. This is the step that brings in group 000008.
    form.selecionar(form.combo_grupo());
    form.combo_ordem()->setCurrentIndex(1); // CODIGO
    ASSERT_TRUE(form.visualizar());
    QStringList codes;
    for (int r = 0; r < form.qrservico().recordCount(); ++r)
        codes << form.qrservico().rowValue(r, form.qrservico().fieldIndex("CODIGO")).toString();
    // Service 000002 belongs to group 000007 and must be missing, which leaves the two services of
    // the chosen group.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("000001"), QStringLiteral("000003")}));
    EXPECT_TRUE(form.header().line(3).startsWith(QStringLiteral("GRUPO: 000008")));
    EXPECT_EQ(form.header().line(1), Tfrmlista_servicos2::plainTitle());
}
