/*
 * Drives the customer report window over a small set of known customers: a test picks a report,
 * filters and an order in the combo boxes, calls visualizar(), and checks the outcome. That
 * outcome is seen in three places: the rows left in qrcliente(), the preview texts collected in
 * m_previews, and the lines of the user log. Look-ups and authorisation go through m_services,
 * while m_script answers message boxes. SetUp fixes today's date before FormShow(), since the
 * default month is taken from it. Tests about the preview itself put their own runner in place
 * with setPreviewRunner().
 */
#include "registers/lookups/lista_cliente2.h"

#include "test_lista_fixture.h"

#include "frame/permissions.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialogtypes.h"
#include "platform/report/previewwindow.h"
#include "platform/report/templateeditor.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/lookupwindow.h"
#include "platform/ui/modalrunner.h"
#include "registers/lookups/lookupforms.h"
#include "support/qtprinters.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using kd::dialogs::Button;
using kd::lookups::Tfrmlista_cliente2;

namespace {

class ClienteListTest : public kd::testing::ListFixture
{
protected:
    void SetUp() override
    {
        // Must run first, because the inserts and the form below use the database, data module and
        // services it prepares.
        ListFixture::SetUp();
        sql("INSERT INTO c000005 (CODIGO, REGIAO) VALUES ('000001', 'ZONA NORTE')");
        sql("INSERT INTO c000005 (CODIGO, REGIAO) VALUES ('000002', 'ZONA SUL')");
        sql("INSERT INTO c000008 (CODIGO, NOME) VALUES ('000001', 'JOÃO VENDEDOR')");
        sql("INSERT INTO c000008 (CODIGO, NOME) VALUES ('000002', 'MARIA VENDEDORA')");
        struct Customer
        {
            const char *codigo, *nome, *cidade;
            int tipo, situacao;
            const char *nascimento, *vendedor, *regiao;
        };
        // The rows are chosen so that each filter has something to leave out. ELISA alone is
        // blocked (situation 3) and BRUNO alone is of type 2. ANA and CARLA share the birthday
        // 05/03, BRUNO has another day of March, and ELISA the same day in April. OLINDA has two
        // customers and RECIFE three.
        const Customer customers[] = {
            {"000001", "ANA SOUZA", "RECIFE", 1, 1, "05/03/1980", "000001", "000001"},
            {"000002", "BRUNO LIMA", "OLINDA", 2, 1, "12/03/1975", "000002", "000002"},
            {"000003", "CARLA DIAS", "RECIFE", 1, 1, "05/03/1990", "000001", "000001"},
            {"000004", "DANIEL ROCHA", "RECIFE", 1, 1, "20/07/1985", "000002", "000001"},
            {"000005", "ELISA MELO", "OLINDA", 1, 3, "05/04/1970", "000002", "000002"},
        };
        for (const Customer &c : customers)
            sql("INSERT INTO c000007 (CODIGO, NOME, CIDADE, UF, TIPO, SITUACAO, NASCIMENTO, "
                "CODVENDEDOR, CODREGIAO) VALUES (?, ?, ?, 'PE', ?, ?, ?, ?, ?)",
                {c.codigo, QString::fromUtf8(c.nome), c.cidade, c.tipo, c.situacao, c.nascimento,
                 c.vendedor, c.regiao});
        m_form = std::make_unique<Tfrmlista_cliente2>(m_modulo, *m_services);
        // A fixed 15 March 2024 makes the month list start at "03 - MARÇO" whenever the tests run.
        // It has to be set before FormShow(), which fills in the defaults.
        m_form->setToday([] { return QDate(2024, 3, 15); });
        m_form->FormShow();
        capturePreviews(*m_form);
    }

    // Picks by the visible text, so a renamed entry fails here by name and does not silently
    // select another. A failed assertion leaves only this helper, not the calling test. Setting
    // the index does not emit activated(), which Qt keeps for the user's choice, so tests of the
    // look-ups emit it themselves.
    void choose(QComboBox *combo, const QString &text)
    {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
    }

    // The customer names of the last preview, in their order.
    QStringList listedNames()
    {
        QStringList names;
        // Reads the records the last visualizar() left in the window's dataset, by row number, so
        // the names come out in the order the report lists them.
        kd::db::Dataset &rows = m_form->qrcliente();
        for (int r = 0; r < rows.recordCount(); ++r)
            names << rows.rowValue(r, rows.fieldIndex("NOME")).toString();
        return names;
    }

    std::unique_ptr<Tfrmlista_cliente2> m_form;
};

} // namespace

TEST_F(ClienteListTest, ShowSetsTheDefaultsAndTheCaption)
{
    EXPECT_EQ(m_form->windowTitle(), "CLIENTE | Relatórios");
    EXPECT_EQ(m_form->combo_relatorio()->count(), 7);
    EXPECT_EQ(m_form->combo_relatorio()->currentText(), "RELAÇÃO");
    for (QComboBox *combo : {m_form->combo_cliente(), m_form->combo_vendedor(),
                             m_form->combo_regiao(), m_form->combo_dia()})
        EXPECT_EQ(combo->currentText(), "TODOS") << combo->objectName().toStdString();
    EXPECT_EQ(m_form->combo_situacao()->currentText(), "CADASTRO APROVADO");
    EXPECT_EQ(m_form->combo_ordem()->currentText(), "NOME");
    EXPECT_EQ(m_form->combo_mes()->currentText(), "03 - MARÇO");
    EXPECT_EQ(m_form->combo_dia()->count(), 32);
    EXPECT_EQ(m_form->findChild<QPushButton *>("bimprimir")->text(), "Visualizar");
    EXPECT_EQ(m_form->findChild<QPushButton *>("bcancelar")->text(), "ESC | Fechar");
}

TEST_F(ClienteListTest, BirthdayVariantsSwapTheCustomerListForDayAndMonth)
{
    for (int v = 0; v < 7; ++v) {
        SCOPED_TRACE(v);
        m_form->combo_relatorio()->setCurrentIndex(v);
        // The variants from AniversariantesRelacao onwards are the birthday reports, so their
        // position in the enumeration matters: a new ordinary report must go before it.
        const bool birthdays = v >= Tfrmlista_cliente2::AniversariantesRelacao;
        // isHidden() tells whether the widget itself was hidden, and so works even when the window
        // is not on the screen, where isVisible() would be false for all.
        EXPECT_EQ(m_form->combo_cliente()->isHidden(), birthdays);
        EXPECT_EQ(m_form->findChild<QLabel *>("lcliente")->isHidden(), birthdays);
        EXPECT_EQ(m_form->combo_dia()->isHidden(), !birthdays);
        EXPECT_EQ(m_form->findChild<QLabel *>("lmes")->isHidden(), !birthdays);
        for (QComboBox *shown : {m_form->combo_vendedor(), m_form->combo_regiao(),
                                 m_form->combo_ordem(), m_form->combo_situacao()})
            EXPECT_FALSE(shown->isHidden());
    }
}

TEST_F(ClienteListTest, GroupedByCityPrintsEachCityOnceWithItsCountAndCustomers)
{
    choose(m_form->combo_relatorio(), "RELAÇÃO AGRUPADA POR CIDADE");
    // Without this the default "CADASTRO APROVADO" would leave ELISA out, giving OLINDA one
    // customer and a total of 4.
    choose(m_form->combo_situacao(), "TODOS");
    ASSERT_TRUE(m_form->visualizar());

    ASSERT_EQ(m_previews.size(), 1);
    // A captured preview is one string of its texts joined by '|', in printing order, so positions
    // after the split tell what stands under which heading.
    const QStringList texts = m_previews[0].split('|');
    EXPECT_EQ(texts.count("Cidade: OLINDA"), 1);
    EXPECT_EQ(texts.count("Cidade: RECIFE"), 1);
    EXPECT_TRUE(texts.contains(QString("RELAÇÃO DE CLIENTES POR CIDADE")));
    EXPECT_TRUE(texts.contains("LOJA MODELO LTDA"));
    EXPECT_TRUE(texts.contains("Total de clientes: 5"));
    EXPECT_TRUE(texts.contains(QString("Página 1 de 1")));
    // Each city heading is followed by its count and its own customers only.
    const int olinda = texts.indexOf("Cidade: OLINDA");
    const int recife = texts.indexOf("Cidade: RECIFE");
    ASSERT_LT(olinda, recife);
    EXPECT_EQ(texts[olinda + 1], "2 cliente(s)");
    EXPECT_EQ(texts[recife + 1], "3 cliente(s)");
    QStringList underOlinda, underRecife;
    for (const char *name :
         {"ANA SOUZA", "BRUNO LIMA", "CARLA DIAS", "DANIEL ROCHA", "ELISA MELO"}) {
        // OLINDA is printed before RECIFE, so a name between the two headings belongs to OLINDA
        // and a later one to RECIFE. A missing name gives -1, which the assertion below also
        // catches, as it can't be greater than olinda.
        const int at = texts.indexOf(QString::fromLatin1(name));
        ASSERT_GT(at, olinda) << name;
        (at < recife ? underOlinda : underRecife) << name;
    }
    EXPECT_EQ(underOlinda, QStringList({"BRUNO LIMA", "ELISA MELO"}));
    EXPECT_EQ(underRecife, QStringList({"ANA SOUZA", "CARLA DIAS", "DANIEL ROCHA"}));

    // The plain relation afterwards lists every customer, not one city's.
    choose(m_form->combo_relatorio(), "RELAÇÃO");
    ASSERT_TRUE(m_form->visualizar());
    EXPECT_EQ(listedNames().size(), 5);
    EXPECT_TRUE(m_previews[1].contains("Total de clientes: 5"));
}

TEST_F(ClienteListTest, GroupedByRegionNamesEachRegion)
{
    choose(m_form->combo_relatorio(), "RELAÇÃO AGRUPADA POR REGIÃO");
    ASSERT_TRUE(m_form->visualizar());
    // value(0) gives an empty string if no preview was captured, so the test fails at the index
    // checks and does not read past the end of the list.
    const QStringList texts = m_previews.value(0).split('|');
    const int norte = texts.indexOf("Região: 000001 - ZONA NORTE");
    const int sul = texts.indexOf("Região: 000002 - ZONA SUL");
    ASSERT_GE(norte, 0);
    ASSERT_GT(sul, norte);
    // ANA, CARLA and DANIEL are the approved customers of region 000001. Region 000002 has BRUNO
    // and ELISA, and only BRUNO is approved.
    EXPECT_EQ(texts[norte + 1], "3 cliente(s)");
    EXPECT_EQ(texts[sul + 1], "1 cliente(s)"); // the blocked customer is left out
}

TEST_F(ClienteListTest, SituationAndOrderNarrowAndSortTheRelation)
{
    ASSERT_TRUE(m_form->visualizar()); // "CADASTRO APROVADO"
    EXPECT_EQ(listedNames(),
              QStringList({"ANA SOUZA", "BRUNO LIMA", "CARLA DIAS", "DANIEL ROCHA"}));
    EXPECT_TRUE(m_previews[0].contains("SITUAÇÃO: CADASTRO APROVADO"));

    choose(m_form->combo_situacao(), "CADASTRO BLOQUEADO");
    ASSERT_TRUE(m_form->visualizar());
    EXPECT_EQ(listedNames(), QStringList({"ELISA MELO"}));
    EXPECT_TRUE(m_previews[1].contains("BLOQUEADO"));

    // Renaming ANA makes the two orders differ: ZULEICA would come last by name but is first by
    // code, so finding her first shows that the order chosen was used.
    sql("UPDATE c000007 SET NOME = 'ZULEICA' WHERE CODIGO = '000001'");
    choose(m_form->combo_situacao(), "TODOS");
    choose(m_form->combo_ordem(), "CODIGO");
    ASSERT_TRUE(m_form->visualizar());
    EXPECT_EQ(listedNames().first(), "ZULEICA");
    EXPECT_EQ(listedNames().size(), 5);
    EXPECT_FALSE(m_previews[2].contains("SITUAÇÃO:"));
}

TEST_F(ClienteListTest, ComputedAndLookedUpFieldsOfTheRecords)
{
    // Situation 9, a seller code absent from c000008 and a null region must not drop the customer
    // from the list. They only leave the fields derived from them empty, while type 2 still gives
    // "JURIDICA".
    sql("INSERT INTO c000007 (CODIGO, NOME, TIPO, SITUACAO, CODVENDEDOR, CODREGIAO) "
        "VALUES ('000006', 'FABIO', 2, 9, '000099', NULL)");
    choose(m_form->combo_situacao(), "TODOS");
    choose(m_form->combo_ordem(), "CODIGO");
    ASSERT_TRUE(m_form->visualizar());
    kd::db::Dataset &rows = m_form->qrcliente();
    struct Row
    {
        const char *codigo, *pessoa, *sit, *regiao, *vendedor;
    };
    const Row expected[] = {
        {"000002", "JURIDICA", "APROVADO", "ZONA SUL", "MARIA VENDEDORA"},
        {"000005", "FISICA", "BLOQUEADO", "ZONA SUL", "MARIA VENDEDORA"},
        {"000006", "JURIDICA", "", "", ""}, // unknown situation and codes
    };
    for (const Row &row : expected) {
        SCOPED_TRACE(row.codigo);
        // Moves the dataset to the expected customer; the field() calls below read from that
        // current record.
        ASSERT_TRUE(rows.locate("CODIGO", row.codigo));
        EXPECT_EQ(rows.field("pessoa").asString(), row.pessoa);
        EXPECT_EQ(rows.field("sit").asString(), QString::fromUtf8(row.sit));
        EXPECT_EQ(rows.field("regiao").asString(), row.regiao);
        EXPECT_EQ(rows.field("vendedor").asString(), row.vendedor);
    }
}

TEST_F(ClienteListTest, BirthdaysOfADayOrAMonthOrderedByTheDateText)
{
    choose(m_form->combo_relatorio(), "ANIVERSARIANTES - RELAÇÃO");
    // A customer chosen before in the hidden list narrows nothing.
    m_form->combo_cliente()->addItem("000004 DANIEL ROCHA");
    m_form->combo_cliente()->setCurrentIndex(2);
    choose(m_form->combo_dia(), "05");
    ASSERT_TRUE(m_form->visualizar());
    // Day and month both count and the year does not: ANA (1980) and CARLA (1990) share 05/03,
    // while ELISA's 05/04 fails on the month.
    EXPECT_EQ(listedNames(), QStringList({"ANA SOUZA", "CARLA DIAS"}));
    EXPECT_TRUE(m_previews[0].contains("ANIVERSARIANTES"));
    EXPECT_TRUE(m_previews[0].contains("DIA: 05   MÊS: 03 - MARÇO"));
    EXPECT_FALSE(m_previews[0].contains("CLIENTE: "));

    choose(m_form->combo_dia(), "TODOS");
    ASSERT_TRUE(m_form->visualizar());
    // The order follows the date as text: 05/03/1980, 05/03/1990, 12/03/1975. BRUNO comes last
    // though he is the oldest; by name he would stand between the other two.
    EXPECT_EQ(listedNames(), QStringList({"ANA SOUZA", "CARLA DIAS", "BRUNO LIMA"}));

    choose(m_form->combo_relatorio(), "ANIVERSARIANTES - ETIQUETAS");
    choose(m_form->combo_mes(), "04 - ABRIL");
    // ELISA, the only April birthday, is blocked, so the default situation would leave this list
    // empty.
    choose(m_form->combo_situacao(), "TODOS");
    ASSERT_TRUE(m_form->visualizar());
    EXPECT_EQ(listedNames(), QStringList({"ELISA MELO"}));
}

TEST_F(ClienteListTest, EachPreviewWritesItsKindZeroUserLogLine)
{
    choose(m_form->combo_relatorio(), "RELAÇÃO AGRUPADA POR CIDADE");
    ASSERT_TRUE(m_form->visualizar());
    choose(m_form->combo_relatorio(), "FICHA CADASTRAL");
    ASSERT_TRUE(m_form->visualizar());
    choose(m_form->combo_relatorio(), "ETIQUETAS");
    ASSERT_TRUE(m_form->visualizar());
    // The prefix is the kind, 0 for an opened report. Accents are dropped in the log, so "RELAÇÃO"
    // is expected as "RELACAO", and the lines stand in the reverse order of the previews.
    EXPECT_EQ(userLog(),
              QStringList({"0:Abriu Relatorio Clientes - ETIQUETAS",
                           "0:Abriu Relatorio Clientes - FICHA CADASTRAL",
                           "0:Abriu Relatorio Clientes - RELACAO AGRUPADA POR CIDADE"}));
}

TEST_F(ClienteListTest, FiltersPickedThroughTheLookUpsNarrowAndHeadTheReport)
{
    // The two look-ups hand back their choice differently: the seller is read from the current
    // record of qrfunci, which must therefore be open, while the customer arrives in loc_retorno1
    // and loc_retorno2.
    kd::db::Dataset &qrfunci = m_modulo.dataset("qrfunci");
    qrfunci.open();
    m_services->forms["Tfrmloc_funci"] = [&qrfunci] { qrfunci.locate("CODIGO", "000002"); };
    m_services->forms["Tfrmxloc_cliente"] = [this] {
        m_modulo.loc_retorno1 = "000004";
        m_modulo.loc_retorno2 = "DANIEL ROCHA";
    };
    QComboBox *vendedor = m_form->combo_vendedor();
    vendedor->setCurrentIndex(1);
    emit vendedor->activated(1);
    EXPECT_EQ(vendedor->currentText(), "000002 MARIA VENDEDORA");
    vendedor->setCurrentIndex(1);
    emit vendedor->activated(1); // the same seller twice: two identical items
    EXPECT_EQ(vendedor->count(), 4);
    EXPECT_EQ(vendedor->itemText(2), vendedor->itemText(3));

    ASSERT_TRUE(m_form->visualizar());
    // Seller 000002 has BRUNO, DANIEL and ELISA, but the situation filter still in force removes
    // ELISA.
    EXPECT_EQ(listedNames(), QStringList({"BRUNO LIMA", "DANIEL ROCHA"}));
    EXPECT_TRUE(m_previews[0].contains("VENDEDOR: 000002 MARIA VENDEDORA"));

    QComboBox *cliente = m_form->combo_cliente();
    cliente->setCurrentIndex(1);
    emit cliente->activated(1);
    EXPECT_EQ(cliente->currentText(), "000004 DANIEL ROCHA");
    ASSERT_TRUE(m_form->visualizar());
    // The customer filter is added to the seller filter and does not replace it; DANIEL meets
    // both, since his seller is 000002.
    EXPECT_EQ(listedNames(), QStringList({"DANIEL ROCHA"}));
    EXPECT_TRUE(m_previews[1].contains("CLIENTE: 000004 DANIEL ROCHA"));
}

TEST_F(ClienteListTest, ALookUpLeftWithoutChoiceOrMissingSetsTheFilterBackToTodos)
{
    m_services->forms["Tfrmxloc_cliente"] = [] {}; // Esc: loc_retorno1 stays empty
    // The window has to clear this before opening the look-up. Otherwise a look-up left without a
    // choice would seem to have returned customer 000001.
    m_modulo.loc_retorno1 = "000001";              // left over from an earlier look-up
    QComboBox *cliente = m_form->combo_cliente();
    cliente->setCurrentIndex(1);
    emit cliente->activated(1);
    EXPECT_EQ(cliente->currentText(), "TODOS");
    EXPECT_EQ(cliente->count(), 2);

    QComboBox *regiao = m_form->combo_regiao(); // Tfrmloc_regiao is not registered
    regiao->setCurrentIndex(1);
    emit regiao->activated(1);
    EXPECT_EQ(regiao->currentText(), "TODOS");
    // A form that is not registered is still asked for, and so appears in the list; the lack of an
    // answer is treated as no choice.
    EXPECT_EQ(m_services->opened, QStringList({"Tfrmxloc_cliente", "Tfrmloc_regiao"}));
}

TEST_F(ClienteListTest, AMissingTemplateIsSaidAndNothingIsLogged)
{
    const QString empty = QDir::tempPath() + "/kd-lists-empty/";
    QDir().mkpath(empty);
    // Templates are sought under this folder, so an empty one makes the first report's template
    // missing without touching the real files.
    m_services->folder = empty;
    m_script.answer(Button::Ok);
    EXPECT_FALSE(m_form->visualizar());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, "Erro!");
    EXPECT_EQ(m_script.calls()[0].text,
              "Modelo de relatório \"rel\\f000001.fr3\" não encontrado.");
    EXPECT_TRUE(m_previews.isEmpty());
    EXPECT_TRUE(userLog().isEmpty());
}

TEST_F(ClienteListTest, AFailingStatementIsShownAndTheWindowStays)
{
    // The relation takes the region names from this table, so its statement fails even though no
    // region filter is chosen.
    sql("DROP TABLE c000005");
    m_script.answer(Button::Ok);
    EXPECT_FALSE(m_form->visualizar());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, "Erro!");
    EXPECT_TRUE(m_script.calls()[0].text.contains("c000005", Qt::CaseInsensitive));
    EXPECT_TRUE(userLog().isEmpty());
}

TEST_F(ClienteListTest, EditingATemplateNeedsTheRight)
{
    m_script.answer(Button::Ok);
    EXPECT_FALSE(m_form->editar());
    // The request carries the name of the right and the level 4 it needs. It is recorded although
    // the fixture refuses it, and the refusal ends in the message checked below.
    EXPECT_EQ(m_services->authorisations, QStringList({"Editar Relatórios/4"}));
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, "Erro!");
    EXPECT_EQ(m_script.calls()[0].text, "Acesso não permitido!");

    m_services->granted = true;
    choose(m_form->combo_relatorio(), "RELAÇÃO AGRUPADA POR REGIÃO");
    QString shown;
    // Takes the place of the editor's modal run and reads the text while the dialog exists.
    // Finding fxregiao in it shows that the template opened is that of the chosen report.
    m_form->setEditorRunner([&shown](QDialog &editor) {
        shown = editor.findChild<QPlainTextEdit *>()->toPlainText();
    });
    EXPECT_TRUE(m_form->editar());
    EXPECT_TRUE(shown.contains("dataset=\"fxregiao\""));
    EXPECT_TRUE(userLog().isEmpty());
}

// Run under a display of a shop's size (Xvfb 1366x768) with KARDOMIR_SCREENSHOTS naming a
// folder: the preview opens wholly on the screen, and a picture of the screen is kept.
TEST_F(ClienteListTest, ScreenshotOfThePreviewOnAShopScreen)
{
    const QString folder = qEnvironmentVariable("KARDOMIR_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "KARDOMIR_SCREENSHOTS names no folder";
    // An empty runner brings back the window's own preview in place of the capture set up for the
    // other tests.
    m_form->setPreviewRunner({});
    kd::ui::ModalRunner runner;
    runner.whenShown<kd::report::PreviewWindow>([&folder](kd::report::PreviewWindow &w) {
        // Gives the window time to be placed and framed, since the frame's geometry is not
        // dependable right after showing.
        QTest::qWait(300);
        const QRect room = w.screen()->availableGeometry();
        EXPECT_TRUE(room.contains(w.frameGeometry()))
            << w.frameGeometry().width() << "x" << w.frameGeometry().height();
        QDir().mkpath(folder);
        EXPECT_TRUE(
            w.screen()->grabWindow(0).save(folder + QStringLiteral("/preview-screen.png")));
        // Closes the preview; until then its modal loop keeps visualizar() from returning.
        w.accept();
    });
    EXPECT_TRUE(m_form->visualizar());
    // The checks above sit in a callback, so without this line the test would pass even if no
    // preview window had appeared.
    EXPECT_TRUE(runner.called());
}

TEST_F(ClienteListTest, TheDefaultPreviewIsTheModalPreviewWindow)
{
    m_form->setPreviewRunner({});
    kd::ui::ModalRunner runner;
    runner.whenShown<kd::report::PreviewWindow>([](kd::report::PreviewWindow &w) { w.accept(); });
    EXPECT_TRUE(m_form->visualizar());
    EXPECT_TRUE(runner.called());
    EXPECT_EQ(userLog().size(), 1);
}

TEST_F(ClienteListTest, TwoWorkstationsKeepTheirOwnHeaderRows)
{
    // A row another workstation left in the work table.
    sql("INSERT INTO L000003 (LINHA1, LINHA2) VALUES ('CAIXA DO TERMINAL 003', 'X')");
    // A second data module on the same database plays the other workstation. The terminal numbers
    // are set to differ, as they would in a shop.
    kd::frame::Tfrmmodulo other;
    other.Conexao.open(m_db.params());
    other.numero_terminal = "002";
    m_modulo.numero_terminal = "001";
    Tfrmlista_cliente2 second(other, *m_services);
    capturePreviews(second);
    choose(second.combo_relatorio(), "ETIQUETAS");

    // The second workstation previews while the first one's preview is open.
    QString firstHeader;
    // This runner is called in the middle of the first window's visualizar(), so the second
    // preview runs while the first is open. The first header is read only afterwards, when a
    // shared store would already hold the second one's lines.
    m_form->setPreviewRunner([&](kd::report::Report &) {
        ASSERT_TRUE(second.visualizar());
        firstHeader = m_form->header().line(1) + '|' + m_form->header().line(6);
    });
    ASSERT_TRUE(m_form->visualizar());
    EXPECT_EQ(firstHeader, QString("RELAÇÃO DE CLIENTES|SITUAÇÃO: CADASTRO APROVADO"));
    EXPECT_EQ(second.header().line(1), "ETIQUETAS");
    // After both previews the table still holds just the foreign row, unchanged: the windows
    // neither leave header rows of their own there nor clear those of others.
    EXPECT_EQ(kd::db::scalar(m_modulo.Conexao, "SELECT COUNT(*) FROM L000003").toInt(), 1);
    EXPECT_EQ(kd::db::scalar(m_modulo.Conexao, "SELECT LINHA2 FROM L000003").toString(), "X");
}

TEST_F(ClienteListTest, EveryVariantsTemplateReadsOnlyFieldsTheRecordsHave)
{
    const QString folder = kd::testing::scratchFolder() + "/lists";
    QDir().mkpath(folder);
    choose(m_form->combo_situacao(), "TODOS");
    for (int v = 0; v < m_form->combo_relatorio()->count(); ++v) {
        SCOPED_TRACE(v);
        m_form->combo_relatorio()->setCurrentIndex(v);
        QStringList warnings;
        // The warnings are taken inside the runner, after the report has been prepared for this
        // variant. The list is declared within the loop, so one variant's warnings don't carry
        // over to the next.
        m_form->setPreviewRunner([&](kd::report::Report &report) {
            warnings = report.warnings();
            report.exportPdf(QStringLiteral("%1/cliente_%2.pdf").arg(folder).arg(v));
        });
        ASSERT_TRUE(m_form->visualizar());
        EXPECT_EQ(warnings, QStringList());
        EXPECT_GT(m_form->report().pageCount(), 0);
    }
}

TEST_F(ClienteListTest, PdfOfTheCityGroupingReadsBack)
{
    choose(m_form->combo_relatorio(), "RELAÇÃO AGRUPADA POR CIDADE");
    choose(m_form->combo_situacao(), "TODOS");
    const QString folder = kd::testing::scratchFolder() + "/lists";
    QDir().mkpath(folder);
    const QString pdf = folder + "/clientes_por_cidade.pdf";
    m_form->setPreviewRunner([&pdf](kd::report::Report &report) {
        ASSERT_TRUE(report.exportPdf(pdf)) << report.errorString().toStdString();
    });
    ASSERT_TRUE(m_form->visualizar());
    QProcess text;
    // Needs the pdftotext program on the path; the final "-" sends the text to standard output. If
    // the program can't be started, waitForFinished() returns false and the test fails there.
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains("RELAÇÃO DE CLIENTES POR CIDADE"));
    EXPECT_TRUE(out.contains("Cidade: RECIFE"));
    EXPECT_TRUE(out.contains("3 cliente(s)"));
    EXPECT_TRUE(out.contains("Página 1 de 1"));
}

TEST_F(ClienteListTest, TheRegisteredLookUpsFillTheFilterLists)
{
    kd::frame::Tfrmmodulo::setCurrent(&m_modulo);
    // Its destructor resets the current data module on leaving the test, also when a failed
    // assertion returns early, so the global pointer does not outlast m_modulo.
    struct Forget
    {
        ~Forget() { kd::frame::Tfrmmodulo::setCurrent(nullptr); }
    } forget;
    kd::ui::FormRegistry forms;
    kd::lookups::registerForms(forms, m_modulo);
    // Plays the user in whichever look-up opens: a search window gets "DANIEL" typed and its
    // current row chosen, a locate window is moved to "ZONA SUL" and accepted. One runner thus
    // serves both the customer and the region look-up.
    forms.setModalRunner([](QDialog &window) {
        if (auto *search = dynamic_cast<kd::ui::SearchWindow *>(&window)) {
            search->prepare();
            search->searchEdit()->setText("DANIEL");
            search->search();
            search->chooseCurrent();
        } else if (auto *locate = dynamic_cast<kd::ui::LocateWindow *>(&window)) {
            locate->locateText("ZONA SUL");
            window.accept();
        }
        return int(QDialog::Accepted);
    });
    kd::frame::Permissions permissions(*m_access, [this](kd::frame::Tfrmsenha::Mode mode) {
        return std::make_unique<kd::frame::Tfrmsenha>(*m_access, kd::frame::TfrmsenhaSetup{},
                                                      mode);
    });
    kd::lookups::FrameReportServices services(*m_userLog, permissions, forms,
                                              QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/"));
    // Opened beforehand because the region look-up moves within this dataset and the form then
    // reads the chosen region from it.
    m_modulo.dataset("qrregiao").open();
    Tfrmlista_cliente2 form(m_modulo, services);
    capturePreviews(form);

    form.combo_regiao()->setCurrentIndex(1);
    emit form.combo_regiao()->activated(1);
    EXPECT_EQ(form.combo_regiao()->currentText(), "000002 ZONA SUL");
    form.combo_cliente()->setCurrentIndex(1);
    emit form.combo_cliente()->activated(1);
    EXPECT_EQ(form.combo_cliente()->currentText(), "000004 DANIEL ROCHA");

    // Daniel lives in the north: both filters together leave nobody.
    ASSERT_TRUE(form.visualizar());
    // DANIEL's region is 000001 and the one chosen is 000002. An empty result is no failure: the
    // preview is still made, with the filters in its head, and the log line is still written.
    EXPECT_EQ(form.qrcliente().recordCount(), 0);
    EXPECT_TRUE(m_previews[0].contains("000002 ZONA SUL"));
    EXPECT_EQ(userLog(), QStringList({"0:Abriu Relatorio Clientes - RELACAO"}));
}
