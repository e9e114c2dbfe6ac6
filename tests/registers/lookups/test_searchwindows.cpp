/*
 * Checks the search windows that run their own query and hand the chosen row back in the data
 * module's loc_retorno fields. A caller may leave a text or a condition in loc_sql before opening;
 * the window reads it, lists the matching rows, and on closing fills or empties its return values.
 * The tests cover that exchange, the keys that switch column and reference, and the path of the
 * focus between text and grid. Some tests run over every registered look-up, and the customer
 * search runs on MariaDB as well as on the catalogue database.
 */
#include "lookupfixture.h"
#include "support/missing.h"

#include "frame/schema/cityseed.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialogbackend.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/modalrunner.h"
#include "registers/lookups/lookupforms.h"
#include "registers/lookups/tfrmxloc_cfop.h"
#include "registers/lookups/tfrmxloc_cidade.h"
#include "registers/lookups/tfrmxloc_cliente.h"
#include "registers/lookups/tfrmxloc_csosn.h"
#include "registers/lookups/tfrmxloc_funcionario.h"
#include "support/mariadbtestserver.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <functional>
#include <memory>

using kd::dialogs::ScopedDialogScript;
using kd::lookups::Tfrmxloc_cidade;
using kd::ui::SearchWindow;

namespace {

// Five cities whose names overlap on purpose: three begin with "SA", two have "SSO" inside, and
// one contains an apostrophe.
class CitySearchTest : public LookupTest
{
protected:
    CitySearchTest()
    {
        const QStringList cities = {
            QStringLiteral("000001|SAO PAULO|SP|3550308"),
            QStringLiteral("000002|SANTOS|SP|3548500"),
            QStringLiteral("000003|JOAO PESSOA|PB|2507507"),
            QStringLiteral("000004|SANTA BARBARA D'OESTE|SP|3545803"),
            QStringLiteral("000005|PASSO FUNDO|RS|4314100"),
        };
        for (const QString &city : cities) {
            const QStringList f = city.split(QLatin1Char('|'));
            // The list gives code, name, state and municipality number. The ibge column gets that
            // number's first two digits, so 3550308 is stored with 35, and estado becomes "EST
            // SP".
            exec(QStringLiteral("insert into c000006 (codigo, cidade, uf, estado, ibge, "
                                "municipio) values (?, ?, ?, ?, ?, ?)"),
                 {f[0], f[1], f[2], QStringLiteral("EST ") + f[2], f[3].left(2), f[3]});
        }
    }

    // Lists one column in the order of the query. A closed query gives the marker "<closed>", so
    // it cannot be mistaken for a search that found nothing.
    static QStringList shown(const SearchWindow &window, const QString &field = {})
    {
        QStringList names;
        kd::db::Dataset &query = window.query();
        if (!query.isOpen())
            return {QStringLiteral("<closed>")};
        const QString column = field.isEmpty() ? QStringLiteral("CIDADE") : field;
        for (int row = 0; row < query.recordCount(); ++row)
            names << query.rowValue(row, query.fieldIndex(column)).toString();
        return names;
    }

    // The six values the city search returns, in order. loc_retorno7 is left out because this
    // window has no say over it.
    QStringList results() const
    {
        return {m_modulo.loc_retorno1, m_modulo.loc_retorno2, m_modulo.loc_retorno3,
                m_modulo.loc_retorno4, m_modulo.loc_retorno5, m_modulo.loc_retorno6};
    }
};

} // namespace

TEST_F(CitySearchTest, SearchesAtTheBeginningOrAnywhereWithTheTextBound)
{
    // One search per row, told as the keys a user would press, with the names expected in exactly
    // this order.
    struct Row
    {
        const char *name;
        int column; // F3 presses from "CIDADE"
        bool parte; // one F4 press
        const char *typed;
        QStringList expected;
    };
    // Names come back in alphabetical order, but a search by code comes back in code order:
    // "00000" fits all five and starts with SAO PAULO, 000001. The last row would list every city
    // if the typed text became part of the statement. Bound as a value, it is just a name that
    // nobody has.
    const Row rows[] = {
        {"name beginning", 0, false, "sa", {"SANTA BARBARA D'OESTE", "SANTOS", "SAO PAULO"}},
        {"name part", 0, true, "sso", {"JOAO PESSOA", "PASSO FUNDO"}},
        {"apostrophe at the beginning finds nothing", 0, false, "d'o", {}},
        {"apostrophe as a part", 0, true, "d'o", {"SANTA BARBARA D'OESTE"}},
        {"code beginning, in code order",
         1,
         false,
         "00000",
         {"SAO PAULO", "SANTOS", "JOAO PESSOA", "SANTA BARBARA D'OESTE", "PASSO FUNDO"}},
        {"an apostrophe that would close a spliced text", 0, true, "' or '1'='1", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new window for every row, so the key presses are counted from CIDADE and INÍCIO each
        // time.
        Tfrmxloc_cidade window(m_modulo);
        activate(window);
        for (int i = 0; i < row.column; ++i)
            QTest::keyClick(&window, Qt::Key_F3);
        if (row.parte)
            QTest::keyClick(&window, Qt::Key_F4);
        QTest::keyClicks(window.searchEdit(), QString::fromLatin1(row.typed));
        EXPECT_EQ(shown(window), row.expected);
    }
}

TEST_F(CitySearchTest, EmptyTextListsEveryCityByNameAndF3F4WrapAround)
{
    Tfrmxloc_cidade window(m_modulo);
    activate(window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("CIDADES | Localizar"));
    // Opening with no text already lists everything, sorted by name and not by code.
    EXPECT_EQ(shown(window), (QStringList{"JOAO PESSOA", "PASSO FUNDO", "SANTA BARBARA D'OESTE",
                                          "SANTOS", "SAO PAULO"}));
    EXPECT_EQ(QApplication::focusWidget(), window.searchEdit());

    auto *column = window.findChild<QComboBox *>(QStringLiteral("combo_localizar"));
    auto *reference = window.findChild<QComboBox *>(QStringLiteral("combo_referencia"));
    EXPECT_EQ(column->currentText(), QStringLiteral("CIDADE"));
    EXPECT_EQ(reference->currentText(), QStringLiteral("INÍCIO"));
    // The column list has two entries, so the second F3 is back at the first. F4 does the same for
    // the reference.
    QTest::keyClick(&window, Qt::Key_F3);
    EXPECT_EQ(column->currentText(), QStringLiteral("CÓDIGO"));
    QTest::keyClick(&window, Qt::Key_F3);
    EXPECT_EQ(column->currentText(), QStringLiteral("CIDADE"));
    QTest::keyClick(&window, Qt::Key_F4);
    QTest::keyClick(&window, Qt::Key_F4);
    EXPECT_EQ(reference->currentText(), QStringLiteral("INÍCIO"));
}

TEST_F(CitySearchTest, EnterReturnsTheCurrentRowAndClosingEmptiesLocSql)
{
    // A text left in loc_sql becomes the first search of the window.
    m_modulo.loc_sql = QStringLiteral("SANTOS");
    Tfrmxloc_cidade window(m_modulo);
    activate(window);
    // Opened with a text: only the cities that begin with it, the grid in focus.
    EXPECT_EQ(shown(window), QStringList{QStringLiteral("SANTOS")});
    // With rows found for a given text the user can choose at once, so the focus starts in the
    // grid and not in the search text.
    EXPECT_EQ(QApplication::focusWidget(), window.grid());
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("lvoltar"))->text(),
              QStringLiteral("VOLTAR"));
    QTest::keyClick(window.grid(), Qt::Key_Return);

    EXPECT_EQ(window.result(), int(QDialog::Accepted));
    // Code, name, state, state name, the first two digits of the municipality number, and the
    // number in full.
    EXPECT_EQ(results(), (QStringList{"000002", "SANTOS", "SP", "EST SP", "35", "3548500"}));
    // Emptied on closing, so the next search does not open with this one's text.
    EXPECT_TRUE(m_modulo.loc_sql.isEmpty());
}

TEST_F(CitySearchTest, EscFromTheGridGoesBackAndASecondEscClearsAndCloses)
{
    // Marks left by an imagined earlier search, to see which fields a cancelled one clears: the
    // first belongs to the city search, the seventh does not.
    m_modulo.loc_retorno1 = QStringLiteral("earlier");
    m_modulo.loc_retorno7 = QStringLiteral("kept");
    Tfrmxloc_cidade window(m_modulo);
    activate(window);
    QTest::keyClick(window.searchEdit(), Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), window.grid());
    // From the grid, Esc only returns to the search text. The window stays open and the return
    // values are not touched yet.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), window.searchEdit());
    EXPECT_EQ(m_modulo.loc_retorno1, QStringLiteral("earlier"));

    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), int(QDialog::Rejected));
    // Six empty strings: a caller that looks only at the return values sees that nothing was
    // chosen, and not the result of an earlier search.
    EXPECT_EQ(results(), QStringList(6));
    EXPECT_EQ(m_modulo.loc_retorno7, QStringLiteral("kept"));
}

// The municipalities a fresh database is given, as the city look-up hands them on.
TEST_F(LookupTest, TheMunicipalitiesOfAFreshDatabaseAreFoundByTheirPlainName)
{
    // Fatal, since without the seeded rows the searches below would have nothing to find.
    ASSERT_EQ(
        kd::schema::seedCities(m_db.connection().sql(), kd::schema::Dialect::Firebird,
                               QStringLiteral(KARDOMIR_RUNTIME_DIR "/dados/municipios-ibge.tsv")),
        5570);
    Tfrmxloc_cidade window(m_modulo);
    activate(window);
    QTest::keyClicks(window.searchEdit(), QStringLiteral("SAO PAULO"));
    const QStringList found = [&window] {
        QStringList names;
        kd::db::Dataset &query = window.query();
        for (int row = 0; row < query.recordCount(); ++row)
            names << query.rowValue(row, query.fieldIndex(QStringLiteral("CIDADE"))).toString();
        return names;
    }();
    // All four names begin with the typed text. The plain SAO PAULO sorts ahead of the longer
    // ones, which is why it is the row chosen below.
    EXPECT_EQ(found,
              (QStringList{QStringLiteral("SAO PAULO"), QStringLiteral("SAO PAULO DAS MISSOES"),
                           QStringLiteral("SAO PAULO DE OLIVENCA"),
                           QStringLiteral("SAO PAULO DO POTENGI")}));
    // Down goes from the text to the grid and leaves its first row current. Enter then returns
    // that row.
    QTest::keyClick(window.searchEdit(), Qt::Key_Down);
    QTest::keyClick(window.grid(), Qt::Key_Return);
    EXPECT_EQ(m_modulo.loc_retorno2, QStringLiteral("SAO PAULO"));
    EXPECT_EQ(m_modulo.loc_retorno3, QStringLiteral("SP"));
    EXPECT_EQ(m_modulo.loc_retorno5, QStringLiteral("35"));
    EXPECT_EQ(m_modulo.loc_retorno6, QStringLiteral("3550308"));
}

TEST_F(CitySearchTest, EnterOnAnEmptyResultStaysAndDoubleClickClosesWithEmptyResults)
{
    m_modulo.loc_retorno1 = QStringLiteral("earlier");
    Tfrmxloc_cidade window(m_modulo);
    activate(window);
    QTest::keyClicks(window.searchEdit(), QStringLiteral("XYZ"));
    // Nothing is listed, so Enter has no row to return: the window stays and the earlier value
    // survives.
    QTest::keyClick(window.searchEdit(), Qt::Key_Return);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(m_modulo.loc_retorno1, QStringLiteral("earlier"));
    // This way of choosing closes even without a row, and then empties the return values as a
    // cancel does.
    window.chooseAny();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(results(), QStringList(6));
}

TEST_F(CitySearchTest, OpenedThroughTheRegistryTheModalWindowIsDrivenByTheRunner)
{
    kd::ui::FormRegistry forms;
    kd::lookups::registerForms(forms, m_modulo);
    kd::ui::ModalRunner runner;
    // Registered before the window is opened, because open() does not come back until the modal
    // window has closed.
    runner.whenShown<Tfrmxloc_cidade>([](Tfrmxloc_cidade &window) {
        QTest::keyClicks(window.searchEdit(), QStringLiteral("PASSO"));
        // Takes a picture only when the variable names a folder. The search text is put back to
        // "PASSO" afterwards, so the choice below is the same either way.
        if (qEnvironmentVariableIsSet("KARDOMIR_SCREENS")) {
            window.searchEdit()->clear();
            QTest::keyClicks(window.searchEdit(), QStringLiteral("SA"));
            window.grab().save(qEnvironmentVariable("KARDOMIR_SCREENS")
                               + QStringLiteral("/city-lookup.png"));
            window.searchEdit()->clear();
            QTest::keyClicks(window.searchEdit(), QStringLiteral("PASSO"));
        }
        QTest::keyClick(window.searchEdit(), Qt::Key_Return);
    });
    QWidget owner;
    EXPECT_TRUE(forms.open(QStringLiteral("Tfrmxloc_cidade"), &owner));
    // Shows that the handler really ran, and that the window did not close by some other way.
    EXPECT_TRUE(runner.called());
    EXPECT_EQ(m_modulo.loc_retorno2, QStringLiteral("PASSO FUNDO"));
}

// Walks through every registered window, so a newly registered look-up is covered without a change
// here. It asks only whether each statement runs, not what it finds.
TEST_F(LookupTest, EverySearchWindowRunsItsStatementsForEachColumnAndReference)
{
    kd::ui::FormRegistry forms;
    kd::lookups::registerForms(forms, m_modulo);
    for (const QString &name : forms.classNames()) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<QDialog> form(forms.create(name, nullptr));
        ASSERT_TRUE(form);
        // The unique_ptr owns the dialog. If closing deleted it as well, it would be destroyed
        // twice.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_FALSE(form->windowTitle().isEmpty());
        // A look-up that is not a SearchWindow has no column and reference lists, so the check
        // ends with its creation and title.
        auto *search = qobject_cast<SearchWindow *>(form.get());
        if (!search)
            continue;
        // Windows that expect a kind in loc_sql get the condition that admits every kind. For the
        // others the text has to be empty, or it would be taken as a first search.
        m_modulo.loc_sql = search->spec().locSql == kd::ui::LocSqlUse::Kind
                               ? QStringLiteral(" is not null ")
                               : QString();
        search->prepare();
        EXPECT_TRUE(search->query().isOpen());
        auto *column = search->findChild<QComboBox *>(QStringLiteral("combo_localizar"));
        for (int item = 0; item < column->count(); ++item) {
            // There are two references and each call moves on to the next, so two rounds cover
            // both whichever one the window starts with.
            for (int reference = 0; reference < 2; ++reference) {
                column->setCurrentIndex(item);
                search->nextReference();
                search->searchEdit()->setText(QStringLiteral("A"));
                // These windows do not search while the text changes, so the search is started by
                // hand. The queued Ok answers the message for a search that finds nothing.
                if (search->spec().searchOnEnter) {
                    ScopedDialogScript script;
                    script.answer(kd::dialogs::Button::Ok);
                    search->search();
                }
                // An open query means that the database accepted the statement for this column and
                // reference.
                EXPECT_TRUE(search->query().isOpen()) << item << "/" << reference;
            }
        }
    }
}

TEST_F(LookupTest, EmployeeSearchListsNobodyForAnEmptyText)
{
    exec(QStringLiteral("insert into c000008 (codigo, nome, telefone) values ('000001', "
                        "'ANA', '3333')"));
    kd::lookups::Tfrmxloc_Funcionario window(m_modulo);
    activate(window);
    // Unlike the city search, which lists everything when it opens, this one shows no row until
    // something is typed.
    EXPECT_EQ(window.query().recordCount(), 0);
    QTest::keyClicks(window.searchEdit(), QStringLiteral("an"));
    ASSERT_EQ(window.query().recordCount(), 1);
    QTest::keyClick(window.searchEdit(), Qt::Key_Return);
    EXPECT_EQ(m_modulo.loc_retorno1, QStringLiteral("000001"));
    // The third return value is the telephone here: what each loc_retorno field holds depends on
    // the window.
    EXPECT_EQ(m_modulo.loc_retorno3, QStringLiteral("3333"));
}

TEST_F(LookupTest, CfopSearchKeepsToTheKindItWasGiven)
{
    exec(QStringLiteral("insert into c000030 (cfop, natureza, tipo) values ('1102', "
                        "'COMPRA PARA REVENDA', 1)"));
    exec(QStringLiteral("insert into c000030 (cfop, natureza, tipo) values ('5102', "
                        "'VENDA DE MERCADORIA COMPRADA', 2)"));
    struct Row
    {
        const char *locSql;
        QStringList expected;
    };
    // A kind counts only as a bare number, an equality with a number, or " is not null ", with
    // spaces around it allowed. An empty text or an equality with more SQL behind it lists
    // nothing, so a caller's text cannot widen the search.
    const Row rows[] = {
        {"1", {"1102"}},
        {" = 1", {"1102"}},
        {" = 2 ", {"5102"}},
        {" is not null ", {"1102", "5102"}},
        {"", {}},
        {"= 1 or 1 = 1", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.locSql);
        m_modulo.loc_sql = QString::fromLatin1(row.locSql);
        kd::lookups::Tfrmxloc_cfop window(m_modulo);
        activate(window);
        // loc_sql holds a kind here and not a text to search for, so the focus starts in the
        // search text, unlike a city search opened with a name.
        EXPECT_EQ(QApplication::focusWidget(), window.searchEdit());
        // "PARTE": both natures contain "A", only the asked kind is listed.
        QTest::keyClicks(window.searchEdit(), QStringLiteral("a"));
        QStringList cfops;
        for (int i = 0; i < window.query().recordCount(); ++i)
            cfops << window.query().rowValue(i, window.query().fieldIndex("CFOP")).toString();
        cfops.sort();
        EXPECT_EQ(cfops, row.expected);
        // Cancelling empties loc_sql as well, so the next round has to set it again.
        window.reject();
        EXPECT_TRUE(m_modulo.loc_sql.isEmpty());
    }
}

// Follows one customer through the whole exchange: typed text, Enter to search, Enter to choose,
// ten values returned.
TEST_F(LookupTest, CustomerSearchRunsOnEnterAndReturnsTheTenValues)
{
    exec(QStringLiteral("insert into c000007 (codigo, nome, endereco, bairro, cidade, uf, cpf, "
                        "codconvenio, codregiao, codvendedor, rg, situacao) values ('000010', "
                        "'MARIA DA SILVA', 'RUA A, 1', 'CENTRO', 'MACEIO', 'AL', "
                        "'111.444.777-35', '000001', '000002', '000003', '12345', 3)"));
    kd::lookups::Tfrmxloc_cliente window(m_modulo);
    activate(window);
    EXPECT_FALSE(window.findChild<QWidget *>(QStringLiteral("bcadastrar"))->isEnabled());
    QTest::keyClicks(window.searchEdit(), QStringLiteral("silva"));
    EXPECT_EQ(window.query().recordCount(), 0); // nothing until Enter
    QTest::keyClick(window.searchEdit(), Qt::Key_Return);
    ASSERT_EQ(window.query().recordCount(), 1); // "PARTE", and a blocked customer too
    // After a hit the focus is in the grid, so the next Enter chooses the row instead of searching
    // again.
    EXPECT_EQ(QApplication::focusWidget(), window.grid());
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("lbairro"))->text(),
              QStringLiteral("CENTRO"));
    QTest::keyClick(window.grid(), Qt::Key_Return);
    // The third value joins two columns: the address "RUA A, 1" and the district "CENTRO", with
    // two spaces between them.
    EXPECT_EQ((QStringList{m_modulo.loc_retorno1, m_modulo.loc_retorno2, m_modulo.loc_retorno3,
                           m_modulo.loc_retorno4, m_modulo.loc_retorno5, m_modulo.loc_retorno6,
                           m_modulo.loc_retorno7, m_modulo.loc_retorno8, m_modulo.loc_retorno9,
                           m_modulo.loc_retorno10}),
              (QStringList{"000010", "MARIA DA SILVA", "RUA A, 1  CENTRO", "MACEIO", "AL",
                           "111.444.777-35", "000001", "000002", "000003", "12345"}));
}

TEST_F(LookupTest, CustomerSearchSaysNotFoundAndAFilterPreselectsWithoutSql)
{
    exec(QStringLiteral("insert into c000007 (codigo, nome, cidade) values ('000010', "
                        "'MARIA', 'MACEIO')"));
    exec(QStringLiteral("insert into c000007 (codigo, nome, cidade) values ('000011', "
                        "'JOSE', 'RECIFE')"));
    {
        kd::lookups::Tfrmxloc_cliente window(m_modulo);
        activate(window);
        // Lives only in this block, together with the first window, so the second half starts
        // without a script.
        ScopedDialogScript script;
        script.answer(kd::dialogs::Button::Ok);
        QTest::keyClicks(window.searchEdit(), QStringLiteral("pedro"));
        QTest::keyClick(window.searchEdit(), Qt::Key_Return);
        ASSERT_EQ(script.calls().size(), 1);
        EXPECT_EQ(script.calls()[0].text, QStringLiteral("Cliente não encontrado!"));
        EXPECT_EQ(script.calls()[0].title, QStringLiteral("Atenção"));
        // The focus is back in the search text, ready for another try.
        EXPECT_EQ(QApplication::focusWidget(), window.searchEdit());
    }
    kd::lookups::Tfrmxloc_cliente window(m_modulo);
    // Set before the window is activated, since the filter has to be part of the query that runs
    // on opening. It names a column, an operator and a value, so the caller writes no SQL.
    window.setFilter({{{QStringLiteral("CIDADE"), kd::ui::SearchCondition::Op::Equals,
                        QStringLiteral("RECIFE")}},
                      {}});
    activate(window);
    // A filter lists its rows without waiting for Enter, although this window otherwise searches
    // only on Enter.
    ASSERT_EQ(window.query().recordCount(), 1);
    EXPECT_EQ(window.query().field(QStringLiteral("NOME")).asString(), QStringLiteral("JOSE"));
    EXPECT_EQ(QApplication::focusWidget(), window.grid());
}

// Through a real message box, closed with Enter as a clerk does: the search text has the
// focus again and takes the next letters.
TEST_F(LookupTest, AfterCustomerNotFoundTheSearchTextTakesTheNextTyping)
{
    exec(QStringLiteral("insert into c000007 (codigo, nome) values ('000010', 'PEDRO')"));
    kd::lookups::Tfrmxloc_cliente window(m_modulo);
    activate(window);
    // With the test backend out of the way the message comes up as a real QMessageBox. The old
    // backend is kept, as it has to be put back for the tests that follow.
    kd::dialogs::DialogBackend *previous = kd::dialogs::setBackend(nullptr);
    QString shown;
    kd::ui::ModalRunner runner;
    // Prepared before the search, because the box holds up the key press that raises it until
    // somebody closes it.
    runner.whenShown<QMessageBox>([&shown](QMessageBox &box) {
        shown = box.text();
        QTest::keyClick(&box, Qt::Key_Return);
    });
    QTest::keyClicks(window.searchEdit(), QStringLiteral("pedra"));
    QTest::keyClick(window.searchEdit(), Qt::Key_Return);
    kd::dialogs::setBackend(previous);
    EXPECT_EQ(shown, QStringLiteral("Cliente não encontrado!"));
    // Closing the box need not make the window active again by itself under test, and the focus
    // can only be asked of an active window.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(QApplication::focusWidget(), window.searchEdit());
    QWidget *focused = QApplication::focusWidget();
    // Backspace and "o" turn PEDRA into PEDRO, so the old text was neither cleared nor selected.
    // Had it been selected, Backspace would have removed all of it and left only "O".
    QTest::keyClick(focused, Qt::Key_Backspace);
    QTest::keyClicks(focused, QStringLiteral("o"));
    EXPECT_EQ(window.searchEdit()->text(), QStringLiteral("PEDRO"));
    QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_EQ(window.query().recordCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), window.grid());
}

namespace {

// Shared by the two tests below, so both databases are searched with the same rows: one customer
// with a CNPJ, one with a CPF.
const char *const kDocumentCustomers[] = {
    "insert into c000007 (codigo, nome, cpf) values ('000002', 'MERCADO BOA VISTA', "
    "'12.345.678/0001-95')",
    "insert into c000007 (codigo, nome, cpf) values ('000012', 'MARIA SOUZA', "
    "'111.444.777-35')",
};

// Whole codes and documents make patterns longer than their columns.
void searchCodesAndDocuments(const std::function<std::unique_ptr<SearchWindow>()> &open)
{
    struct Row
    {
        const char *name;
        int column;    // combo_localizar: 0 NOME, 1 CODIGO, 2 CPF/CNPJ
        int reference; // combo_referencia: 0 INÍCIO, 1 PARTE
        const char *typed;
        QStringList expected;
    };
    // Codes have six characters, so "0000021" must find nothing and must not fail. Documents are
    // compared as stored, with their punctuation: "345.678/0001" lies within 12.345.678/0001-95,
    // but the bare digits 12345678000195 do not. "444" is found because it stands between two
    // dots.
    const Row rows[] = {
        {"whole code, beginning", 1, 0, "000002", {"000002"}},
        {"whole code, part", 1, 1, "000002", {"000002"}},
        {"code part", 1, 1, "12", {"000012"}},
        {"longer than any code", 1, 0, "0000021", {}},
        {"whole CNPJ, beginning", 2, 0, "12.345.678/0001-95", {"000002"}},
        {"whole CNPJ, part", 2, 1, "12.345.678/0001-95", {"000002"}},
        {"CNPJ part with its punctuation", 2, 1, "345.678/0001", {"000002"}},
        {"CNPJ digits without the mask", 2, 1, "12345678000195", {}},
        {"contiguous digits of a CPF", 2, 1, "444", {"000012"}},
        {"name beginning typed in small letters", 0, 0, "mar", {"000012"}},
        {"a part is no beginning", 0, 0, "ARIA", {}},
        {"name part", 0, 1, "ARIA", {"000012"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The caller decides what kind of window this is and on which connection, so one table of
        // cases serves both databases.
        std::unique_ptr<SearchWindow> window = open();
        // The window is prepared but never shown: the lists and the text are set directly, so no
        // focus is needed.
        window->prepare();
        window->findChild<QComboBox *>(QStringLiteral("combo_localizar"))
            ->setCurrentIndex(row.column);
        window->findChild<QComboBox *>(QStringLiteral("combo_referencia"))
            ->setCurrentIndex(row.reference);
        window->searchEdit()->setText(QString::fromUtf8(row.typed));
        ScopedDialogScript script;
        // Queued only when nothing should be found, since a hit must raise no message.
        if (row.expected.isEmpty())
            script.answer(kd::dialogs::Button::Ok); // "Cliente não encontrado!"
        window->search();
        // Exactly one message for an empty result and none for a hit. The script is new in every
        // round, so the count does not carry over.
        EXPECT_EQ(script.calls().size(), row.expected.isEmpty() ? 1 : 0);
        // Stays open even when nothing is found, so the rows can be counted below.
        ASSERT_TRUE(window->query().isOpen());
        QStringList codes;
        kd::db::Dataset &query = window->query();
        for (int i = 0; i < query.recordCount(); ++i)
            codes << query.rowValue(i, query.fieldIndex("CODIGO")).toString();
        EXPECT_EQ(codes, row.expected);
    }
}

} // namespace

// Runs the shared cases through the real customer window on the catalogue database.
TEST_F(LookupTest, CustomerSearchFindsWholeCodesAndPunctuatedDocumentsEitherWay)
{
    for (const char *insert : kDocumentCustomers)
        exec(QString::fromLatin1(insert));
    searchCodesAndDocuments(
        [this] { return std::make_unique<kd::lookups::Tfrmxloc_cliente>(m_modulo); });
}

TEST(CustomerSearchOnMariaDb, FindsWholeCodesAndPunctuatedDocumentsEitherWay)
{
    QString reason;
    auto server = kd::testing::MariaDbTestServer::start(&reason);
    if (!server)
        KARDOMIR_MISSING(reason);
    kd::db::Connection connection(QStringLiteral("Conexao"), server->createDatabase());
    connection.open();
    // Holds just the columns these cases search in. A CNPJ with its punctuation has 18 characters
    // and fills cpf completely, so any pattern built around the whole document is longer than the
    // column.
    kd::db::exec(connection, QStringLiteral("create table c000007 (codigo varchar(6) not null "
                                            "primary key, nome varchar(80), cpf varchar(18)) "
                                            "default charset=utf8mb4"));
    kd::db::exec(connection, QStringLiteral("create index ix_c000007_nome on c000007 (nome)"));
    for (const char *insert : kDocumentCustomers)
        kd::db::exec(connection, QString::fromLatin1(insert));
    // Needs no data module: a plain SearchWindow gets the customer window's own specification and
    // an empty channel, so the same search runs against MariaDB.
    searchCodesAndDocuments([&connection] {
        return std::make_unique<SearchWindow>(connection, kd::ui::LookupChannel{},
                                              kd::lookups::Tfrmxloc_cliente::searchSpec());
    });
}

TEST_F(LookupTest, CodeSearchOpenedWithAWholeCodeListsIt)
{
    exec(QStringLiteral("insert into csosn (codigo, descricao) values ('101', 'TRIBUTADA COM "
                        "PERMISSAO DE CREDITO')"));
    exec(QStringLiteral("insert into csosn (codigo, descricao) values ('102', 'TRIBUTADA SEM "
                        "PERMISSAO DE CREDITO')"));
    // A complete code as the opening text has to find its own row, although it leaves no
    // characters for the rest of a beginning.
    m_modulo.loc_sql = QStringLiteral("101");
    kd::lookups::Tfrmxloc_csosn window(m_modulo);
    window.prepare();
    ASSERT_EQ(window.query().recordCount(), 1);
    EXPECT_EQ(window.query().field(QStringLiteral("CODIGO")).asString(), QStringLiteral("101"));
    // Typed in full at the beginning as well.
    window.searchEdit()->setText(QStringLiteral("102"));
    // Changing the text was enough to search again, without Enter. The row for 102 shows that the
    // opening text 101 no longer limits the list.
    ASSERT_EQ(window.query().recordCount(), 1);
    EXPECT_EQ(window.query().field(QStringLiteral("CODIGO")).asString(), QStringLiteral("102"));
}

// Every look-up closes on Esc as it opens, on an empty table and on one with rows: one Esc
// from the search text, a second when the first only left the list.
TEST_F(LookupTest, EveryLookUpClosesOnEscWithOrWithoutRows)
{
    kd::ui::FormRegistry forms;
    kd::lookups::registerForms(forms, m_modulo);
    // The empty pass has to come first: updateSchema() brings the rows into this database, and
    // nothing takes them out again.
    for (const bool withRows : {false, true}) {
        if (withRows)
            kd::schema::updateSchema(m_db.connection());
        for (const QString &name : forms.classNames()) {
            SCOPED_TRACE(name.toStdString() + (withRows ? " with rows" : " empty"));
            ScopedDialogScript script;
            // A text left here would make a window open with a search and perhaps with the focus
            // in its grid.
            m_modulo.loc_sql.clear();
            std::unique_ptr<QDialog> form(forms.create(name, nullptr));
            ASSERT_TRUE(form);
            // The form is asked below whether it is still visible, so it has to survive its own
            // closing.
            form->setAttribute(Qt::WA_DeleteOnClose, false);
            activate(*form);
            // Stops as soon as the window has closed. The second press is for a window whose first
            // Esc only went from the grid back to the text.
            for (int press = 0; press < 2 && form->isVisible(); ++press) {
                QWidget *focus = QApplication::focusWidget();
                // Goes where a real key press would arrive. If nothing has the focus, or a widget
                // outside this form has it, the form itself gets the key.
                QTest::keyClick(focus && form->isAncestorOf(focus) ? focus : form.get(),
                                Qt::Key_Escape);
            }
            EXPECT_FALSE(form->isVisible());
        }
    }
}
