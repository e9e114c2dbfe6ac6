// The second import screen offscreen over the pump database of a MariaDB test server: the
// note, its items, movements and payables with cost history and nothing else of the
// catalogue but cost, price and margin; the tanks filled after the commit, or the note kept
// and the entries shown when the pump server is gone; the grid's numbers and edits; the
// manual instalments; the checks and a failure inside the unit of work writing nothing.
#include "importtest.h"
#include "support/missing.h"
#include "support/typeddates.h"

#include "nfeimport/screens/gridimportwriter.h"
#include "nfeimport/screens/tfrmimporta_nfe2.h"
#include "platform/db/error.h"
#include "support/mariadbtestserver.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using dialogs::Button;
using nfeimport::Tfrmimporta_nfe2;

// Headers of the item grid by position.
enum GridColumn {
    // The values are passed as column numbers to cell() and cellClicked, so their order must stay
    // that of the grid. The hidden tick box column is not listed; the test that needs it takes the
    // last column.
    Item,
    Codigo,
    Codbarra,
    Nome,
    Unc,
    Unv,
    Fr,
    Qtde,
    Unitario,
    Subtotal,
    Total,
    Custo,
    Margem,
    Preco
};

// Fixture for the second import screen. One MariaDB server serves the suite and each test gets its
// own pump database on it, so tank amounts changed by one test are not seen by the next.
class SecondImportTest : public ImportTest
{
protected:
    static void SetUpTestSuite()
    {
        QString reason;
        // release() hands the server to the static pointer, and TearDownTestSuite deletes it. If
        // the start fails the pointer is null and the reason is kept for SetUp.
        s_server = MariaDbTestServer::start(&reason).release();
        s_reason = reason;
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        // The base goes first because openPump() needs the m_modulo it prepares.
        ImportTest::SetUp();
        // Checked here, before createDatabase() is called through the pointer.
        if (!s_server)
            KARDOMIR_MISSING(s_reason);
        openPump(s_server->createDatabase());
    }

    // Keeps the parameters so that tests can open connections of their own to the same database,
    // then connects Conexao_Posto and fills the tank table. A test that moves to another server
    // closes Conexao_Posto first.
    void openPump(const db::ConnectionParams &params)
    {
        m_pump = params;
        m_modulo->Conexao_Posto.open(params);
        db::exec(m_modulo->Conexao_Posto,
                 QStringLiteral("create table tanque (ref_tanque int primary key, capacidade "
                                "decimal(12,3), qt_atual decimal(12,3)) engine=InnoDB"));
        // Tests count on these amounts: 5000 added to tank 2 must give 7250 + 5000 = 12250.
        db::exec(m_modulo->Conexao_Posto,
                 QStringLiteral("insert into tanque values (1, 15000, 2000), (2, 30000, 7250)"));
    }

    // Reads over a new connection, so it sees what was committed and not what the screen's own
    // link may still hold open. It also works after that link has been cut.
    double tank(int ref)
    {
        db::Connection reader(QStringLiteral("tank_reader"), m_pump);
        reader.open();
        return db::scalar(reader,
                          QStringLiteral("select qt_atual from tanque where ref_tanque = ?"),
                          {ref})
            .toDouble();
    }

    // Returns the window already shown and with its events handled, so the tank grid can be read
    // at once. fuelStation decides whether the tanks are offered, logged texts collect in
    // m_textLog, and a dialog that is run counts as dismissed.
    std::unique_ptr<Tfrmimporta_nfe2> window(bool fuelStation = true)
    {
        nfeimport::ImportServices s(*m_modulo);
        s.forms = &m_forms;
        s.programFolder = QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime");
        s.fuelStation = [fuelStation] { return fuelStation; };
        s.textLog = [this](const QString &text) { m_textLog << text; };
        s.runDialog = [](QDialog &) { return 0; };
        auto w = std::make_unique<Tfrmimporta_nfe2>(std::move(s));
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
    QTableWidget *grid(Tfrmimporta_nfe2 &w, const char *name)
    {
        return w.findChild<QTableWidget *>(QString::fromLatin1(name));
    }
    QString cell(Tfrmimporta_nfe2 &w, int row, int column)
    {
        return grid(w, "grid_itens")->item(row, column)->text();
    }
    // Column 3 of the tank grid takes the amount to add; columns 0 to 2 show number, capacity and
    // present amount. Row 0 is tank 1 and row 1 tank 2.
    void typeEntry(Tfrmimporta_nfe2 &w, int row, const QString &text)
    {
        grid(w, "grid_posto")->item(row, 3)->setText(text);
    }
    // A product's row, column by column, but for the three a purchase may change.
    QStringList catalogueRow(const QString &code)
    {
        // Taking every column by name means that a column added to C000025 later is compared as
        // well, without a change here.
        QSqlQuery q = db::exec(db(), QStringLiteral("select * from C000025 where CODIGO = ?"),
                               {code});
        EXPECT_TRUE(q.next());
        QStringList out;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i) {
            const QString name = r.fieldName(i).toUpper();
            if (name != "PRECOCUSTO" && name != "PRECOVENDA" && name != "PMARGEM1")
                out << name + "=" + q.value(i).toString();
        }
        return out;
    }
    // Texts of the wait window in the order shown. Calls that hide it have mostra false and are
    // skipped.
    QStringList waits() const
    {
        QStringList out;
        for (const auto &c : m_script.windowCalls()) {
            if (c.kind == dialogs::WindowCall::Kind::Wait && c.wait.mostra)
                out << c.wait.texto;
        }
        return out;
    }

    static inline MariaDbTestServer *s_server = nullptr;
    static inline QString s_reason;
    db::ConnectionParams m_pump;
    QStringList m_textLog;
};

TEST_F(SecondImportTest, TheNoteIsWrittenWithCostHistoryAndTheTankFilledAfterTheCommit)
{
    // Taken before the import, so it also catches a change made while the file is read and not
    // just one made by the save.
    const QStringList pensBefore = catalogueRow(QStringLiteral("000030"));
    auto w = window();
    ASSERT_TRUE(w->fuelStationShown());
    auto *tanks = grid(*w, "grid_posto");
    ASSERT_EQ(tanks->rowCount(), 2);
    EXPECT_EQ(tanks->item(1, 0)->text(), "2");
    EXPECT_EQ(tanks->item(1, 1)->text(), "30000");
    EXPECT_EQ(tanks->item(1, 2)->text(), "7250");
    EXPECT_EQ(w->findChild<QTabWidget *>("PageControl1")->currentIndex(), 0);

    w->importFile(importFixture());
    EXPECT_EQ(waits().last(), "Importando Itens 3/3");
    EXPECT_FALSE(m_script.waitVisible());
    ASSERT_EQ(grid(*w, "grid_itens")->rowCount(), 3);
    // The pens: two boxes of 12 for 120,00 plus 10,00 freight, M1's cost per pen.
    EXPECT_EQ(cell(*w, 1, Codigo), "000030");
    EXPECT_EQ(cell(*w, 1, Fr), "12,00");
    EXPECT_EQ(cell(*w, 1, Unitario), "60,00");
    EXPECT_EQ(cell(*w, 1, Custo), "5,42");
    EXPECT_EQ(cell(*w, 1, Preco), "8,00");
    EXPECT_EQ(cell(*w, 1, Margem), "47,69");
    EXPECT_EQ(grid(*w, "grid_pagar")->rowCount(), 3);

    // Only tank 2 gets an entry; tank 1 stays blank and must keep its amount.
    typeEntry(*w, 1, "5000");
    // The success message is of the Dialogo kind, so it is prepared with accept() and not with
    // answer(Button::Ok) as for a message box.
    m_script.accept();
    ASSERT_TRUE(w->gravar());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].kind, dialogs::DialogCall::Kind::Dialogo);
    EXPECT_EQ(m_script.calls()[0].text, "Importação Realizada com Sucesso!");
    EXPECT_EQ(m_script.calls()[0].title, "");
    EXPECT_EQ(m_script.calls()[0].dialogoTipo, dialogs::tdtInfo);
    EXPECT_TRUE(waits().contains("Faturando nota, efetuando lançamentos...."));
    EXPECT_FALSE(m_script.waitVisible());

    // 7250 + 5000; the pump database is a separate one, so this is checked apart from the note's
    // rows.
    EXPECT_DOUBLE_EQ(tank(2), 12250);
    EXPECT_DOUBLE_EQ(tank(1), 2000);

    const QString note = value("select CODIGO from C000087 where CHAVE = ?", {kKey}).toString();
    ASSERT_FALSE(note.isEmpty());
    EXPECT_EQ(value("select ESPECIE from C000087 where CODIGO = ?", {note}).toString(), "NFE");
    EXPECT_EQ(count("select count(*) from C000088 where CODNOTA = ?", {note}), 3);
    // Movements store the note's code with "NE" added in CODNOTA, while items store it bare. The
    // movement's CONTROLE holds the bare code too.
    EXPECT_EQ(
        count("select count(*) from C000032 where CODNOTA = ? and MOVIMENTO = 1", {note + "NE"}),
        3);
    QSqlQuery mov = db::exec(db(), "select QTDE, UNITARIO, SERIAL, CONTROLE, DATA from C000032 "
                                   "where CODPRODUTO = '000030'");
    ASSERT_TRUE(mov.next());
    // The movement counts pens, not boxes: 2 x 12 = 24 at 120,00 / 24 = 5,00. Freight enters the
    // cost but not this unit price.
    EXPECT_DOUBLE_EQ(mov.value(0).toDouble(), 24);
    EXPECT_DOUBLE_EQ(mov.value(1).toDouble(), 5);
    EXPECT_EQ(mov.value(2).toString(), "000030");
    EXPECT_EQ(mov.value(3).toString(), note);
    EXPECT_EQ(mov.value(4).toDateTime().date(), QDate(2026, 12, 10));

    // The duplicates' own payables, as the first screen writes them.
    QSqlQuery pay = db::exec(db(), "select DOCUMENTO, VALOR, DATA_VENCIMENTO, CODCONTA from "
                                   "C000046 order by DOCUMENTO");
    // The three values add up to the note's 170,00, with the odd cent on the first two. The note's
    // own duplicates go to account 000005; generated instalments get 000025.
    const QList<QStringList> expected = {{"001", "56.67", "2027-01-15"},
                                         {"002", "56.67", "2027-02-15"},
                                         {"003", "56.66", "2027-03-15"}};
    for (const QStringList &e : expected) {
        ASSERT_TRUE(pay.next());
        EXPECT_EQ(pay.value(0).toString(), e[0]);
        EXPECT_DOUBLE_EQ(pay.value(1).toDouble(), e[1].toDouble());
        EXPECT_EQ(pay.value(2).toDateTime().date(), QDate::fromString(e[2], Qt::ISODate));
        EXPECT_EQ(pay.value(3).toString(), "000005");
    }
    EXPECT_FALSE(pay.next());

    // One cost-history row per item, with the grid's numbers.
    EXPECT_EQ(count("select count(*) from C000142"), 3);
    QSqlQuery hist = db::exec(db(), "select PRECO_CUSTO, PRECO_VENDA, DATA from C000142 where "
                                    "COD_PRODUTO = '000030'");
    ASSERT_TRUE(hist.next());
    // The history stores the cost to three decimals, 5.41667 becoming 5.417, so it is finer than
    // the 5,42 of the grid.
    EXPECT_NEAR(hist.value(0).toDouble(), 5.417, 1e-9);
    EXPECT_DOUBLE_EQ(hist.value(1).toDouble(), 8.0);
    EXPECT_EQ(hist.value(2).toDate(), QDate::currentDate());
    EXPECT_FALSE(hist.next());

    // The known product: cost, price and margin, nothing else.
    EXPECT_EQ(catalogueRow(QStringLiteral("000030")), pensBefore);
    EXPECT_NEAR(value("select PRECOCUSTO from C000025 where CODIGO = '000030'").toDouble(), 5.417,
                1e-9);
    EXPECT_EQ(count("select count(*) from C000026"), 0);
    // A known product gets no supplier code row, unlike the new one checked further down.
    EXPECT_EQ(count("select count(*) from FORNECEDOR_CODIGO where CODPRODUTO = '000030'"), 0);

    // The two new products as this screen registers them.
    QSqlQuery fresh = db::exec(
        db(), "select CODORIGINAL, CLASSIFICACAO_FISCAL, NCM, UNIDADE, ORIGEM, IAT, IPPT, "
              "INCIDENCIA_PISCOFINS, PISCOFINS, SEM_GTIN, INVERTE_PRECO_QTD, PRECOVENDA, "
              "SITUACAO_TRIBUTARIA, CODIGO from C000025 where CODIGO <> '000030' order by "
              "CODORIGINAL");
    // Sorted by CODORIGINAL, ABC123 comes before XYZ9. The codes of new products are generated, so
    // the supplier's code is what tells them apart.
    ASSERT_TRUE(fresh.next());
    EXPECT_EQ(fresh.value(0).toString(), "ABC123");
    // The note's fiscal classification goes to CLASSIFICACAO_FISCAL, and NCM stays blank.
    EXPECT_EQ(fresh.value(1).toString(), "73181500");
    EXPECT_EQ(fresh.value(2).toString(), "");
    EXPECT_EQ(fresh.value(3).toString(), "UN");
    EXPECT_EQ(fresh.value(4).toInt(), 0);
    EXPECT_EQ(fresh.value(5).toString(), "T");
    EXPECT_EQ(fresh.value(6).toString(), "T");
    EXPECT_EQ(fresh.value(7).toString(), "NENHUMA");
    EXPECT_EQ(fresh.value(8).toString(), "N");
    EXPECT_EQ(fresh.value(9).toInt(), 0);
    EXPECT_EQ(fresh.value(10).toInt(), 0);
    // This product is new, and its price starts at its cost of 10,00.
    EXPECT_DOUBLE_EQ(fresh.value(11).toDouble(), 10.0);
    EXPECT_EQ(fresh.value(12).toString(), "F");
    // Ties the supplier's code to the generated product code read from the same row; its price is
    // stored as 0.
    EXPECT_EQ(count("select count(*) from FORNECEDOR_CODIGO where CODPRODUTO = ? and CODIGO = "
                    "'ABC123' and PRECO = 0",
                    {fresh.value(13)}),
              1);
    ASSERT_TRUE(fresh.next());
    EXPECT_EQ(fresh.value(0).toString(), "XYZ9");
    EXPECT_FALSE(fresh.next());
}

TEST_F(SecondImportTest, TheDuplicatesOwnNumbersDatesAndValuesBecomeThePayables)
{
    // The first replacement has to change two duplicates, since both hold 56.67. The new values
    // still add up to the total: 60 + 60 + 50 = 170.
    const QString path = variant("dups.xml", {{"<vDup>56.67</vDup>", "<vDup>60.00</vDup>"},
                                              {"<vDup>56.66</vDup>", "<vDup>50.00</vDup>"}});
    auto w = window();
    w->importFile(path);
    auto *pagar = grid(*w, "grid_pagar");
    ASSERT_EQ(pagar->rowCount(), 3);
    // In this screen's payables grid the document is in column 1, the date in 2 and the value in
    // 3, one further right than on the first screen.
    EXPECT_EQ(pagar->item(2, 1)->text(), "003");
    EXPECT_EQ(pagar->item(2, 2)->text(), "15/03/2027");
    EXPECT_EQ(pagar->item(2, 3)->text(), "50,00");
    m_script.accept();
    ASSERT_TRUE(w->gravar());
    QSqlQuery pay = db::exec(db(), "select DOCUMENTO, VALOR, DATA_VENCIMENTO from C000046 "
                                   "order by DOCUMENTO");
    const QList<std::tuple<QString, double, QDate>> expected = {{"001", 60.0, QDate(2027, 1, 15)},
                                                                {"002", 60.0, QDate(2027, 2, 15)},
                                                                {"003", 50.0, QDate(2027, 3, 15)}};
    for (const auto &[document, valor, due] : expected) {
        ASSERT_TRUE(pay.next());
        EXPECT_EQ(pay.value(0).toString(), document);
        EXPECT_DOUBLE_EQ(pay.value(1).toDouble(), valor);
        EXPECT_EQ(pay.value(2).toDateTime().date(), due);
    }
    EXPECT_FALSE(pay.next());
}

// The tanks are filled after the note is committed, so a pump that cannot be reached must not undo
// the note. gravar() still returns true, and the amounts are shown and logged for the user to
// enter by hand.
TEST_F(SecondImportTest, AStoppedPumpServerKeepsTheNoteAndListsTheEntries)
{
    QString reason;
    // Uses a server of its own, because the shared one is still needed by the other tests.
    auto own = MariaDbTestServer::start(&reason);
    ASSERT_TRUE(own) << reason.toStdString();
    m_modulo->Conexao_Posto.close();
    openPump(own->createDatabase());
    // The window is built while this server runs, since it reads its tank rows from there; the
    // server is stopped later.
    auto w = window();
    w->importFile(importFixture());
    typeEntry(*w, 0, "1200,5");
    typeEntry(*w, 1, "5000");
    own.reset(); // the pump server goes away before the save
    // Two messages in this order: the tank failure as a message box, then the success as a
    // Dialogo.
    m_script.answer(Button::Ok);
    m_script.accept();
    ASSERT_TRUE(w->gravar());
    ASSERT_EQ(m_script.calls().size(), 2);
    const QString shown = m_script.calls()[0].text;
    // Start and end are compared and the middle is left open, as the text in between depends on
    // the database error.
    EXPECT_TRUE(shown.startsWith("Não foi possível atualizar os tanques: "))
        << shown.toStdString();
    // The typed 1200,5 is listed with a thousands point as 1.200,5, so the entry was read as a
    // number first.
    EXPECT_TRUE(shown.contains("\nTanque 1: 1.200,5")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("\nTanque 2: 5.000")) << shown.toStdString();
    EXPECT_EQ(m_script.calls()[1].text, "Importação Realizada com Sucesso!");
    // The log gets the same text the user saw, once.
    EXPECT_EQ(m_textLog, QStringList({shown}));
    EXPECT_EQ(count("select count(*) from C000087 where CHAVE = ?", {kKey}), 1);
    EXPECT_EQ(count("select count(*) from C000088"), 3);
}

// Here the server still runs and only the connection is lost. The save must connect again without
// a message.
TEST_F(SecondImportTest, ALinkThePumpServerDroppedIsOpenedAgainForTheEntries)
{
    auto w = window();
    w->importFile(importFixture());
    typeEntry(*w, 1, "5000");
    // Has to be asked over Conexao_Posto itself, as connection_id() names the connection that runs
    // the query.
    const qlonglong link
        = db::scalar(m_modulo->Conexao_Posto, "select connection_id()").toLongLong();
    {
        db::Connection other(QStringLiteral("pump_killer"), m_pump);
        other.open();
        // The server ends the link, and the client side learns of it at its next statement, which
        // falls within gravar().
        db::exec(other, QStringLiteral("kill %1").arg(link));
    }
    m_script.accept();
    ASSERT_TRUE(w->gravar());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, "Importação Realizada com Sucesso!");
    // Also shows that the entry was added once: a second addition would give 17250.
    EXPECT_DOUBLE_EQ(tank(2), 12250);
    EXPECT_TRUE(m_textLog.isEmpty());
}

TEST_F(SecondImportTest, UnitPriceAndGridEditsFollowTheImportRules)
{
    // Makes the third item 10 units for 45,67, a unit price of 4.567 that the grid rounds to 4,57.
    const QString path = variant("ten.xml", {{"<qCom>3.0000</qCom>", "<qCom>10.0000</qCom>"},
                                             {"<vProd>30.00</vProd>", "<vProd>45.67</vProd>"}});
    auto w = window(false);
    w->importFile(path);
    EXPECT_EQ(cell(*w, 2, Unitario), "4,57");
    EXPECT_EQ(cell(*w, 2, Custo), "4,57");

    // Each edit by M1's rules, from the item's numbers (cost 60/12 + freight per pen).
    struct Case
    {
        const char *header;
        const char *typed;
        const char *custo, *margem, *preco;
    } cases[] = {
        {"MARGEM", "30", "5,42", "30,00", "7,04"},
        {"PREÇO", "10", "5,42", "84,62", "10,00"},
        {"FR", "24", "2,71", "84,62", "5,00"},
        {"MARGEM", "abc", "2,71", "84,62", "5,00"},
    };
    // The edits build on each other in the pens' row. Margin 30 gives 5.41667 x 1.3 = 7,04. Price
    // 10 gives 10 / 5.41667, a margin of 84,62. FR 24 spreads 130,00 over 48 pens, so the cost is
    // 2,71 and the kept margin makes the price 5,00. The text "abc" is no number and changes
    // nothing.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.header) + " " + c.typed);
        w->editCell(1, QString::fromUtf8(c.header), QString::fromLatin1(c.typed));
        EXPECT_EQ(cell(*w, 1, Custo), c.custo);
        EXPECT_EQ(cell(*w, 1, Margem), c.margem);
        EXPECT_EQ(cell(*w, 1, Preco), c.preco);
    }
    const auto &pens = w->document().note.items[1];
    // The document keeps the full quotient; rounding to 2,71 happens in the display.
    EXPECT_NEAR(pens.number("PRECOCUSTO"), 130.0 / 48.0, 1e-12);
}

TEST_F(SecondImportTest, GerarManualmenteAddsRowsAndLimparEmpties)
{
    auto w = window(false);
    w->importFile(importFixture());
    // gerarManualmente() adds to the rows present, so without this the three duplicates would stay
    // ahead of the new ones.
    w->limpar(); // the note's duplicates
    w->findChild<QSpinBox *>("eparcelas")->setValue(3);
    w->gerarManualmente();
    w->gerarManualmente();
    auto *pagar = grid(*w, "grid_pagar");
    ASSERT_EQ(pagar->rowCount(), 6) << "each click adds its rows";
    // The second click goes on where the first ended, with the next number and the next month,
    // rather than starting again at /01.
    const QStringList due = {"10/12/2026", "10/01/2027", "10/02/2027",
                             "10/03/2027", "10/04/2027", "10/05/2027"};
    // 170 / 3 is cut to 56,66 and the last instalment takes the rest: 170 - 2 x 56,66 = 56,68.
    // Each click splits the full total anew.
    const QStringList values = {"56,66", "56,66", "56,68", "56,66", "56,66", "56,68"};
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(pagar->item(r, 1)->text(), QStringLiteral("000123/0%1").arg(r + 1));
        EXPECT_EQ(pagar->item(r, 2)->text(), due[r]);
        EXPECT_EQ(pagar->item(r, 3)->text(), values[r]);
    }
    m_script.accept();
    ASSERT_TRUE(w->gravar());
    // The six rows add up to 340,00, twice the note, and are saved as they stand.
    EXPECT_EQ(count("select count(*) from C000046"), 6) << "every row is written";
    EXPECT_EQ(count("select count(*) from C000046 where DOCUMENTO = '000123/06' and "
                    "VALOR = 56.68"),
              1);
}

// A payable's date typed in its cell by keys: "15032027" is the due date written; an
// impossible day or a fifth digit of the year is refused by "Data de Pagamento" at once, the
// cell keeps its date and no refused date reaches the note.
TEST_F(SecondImportTest, ATypedPaymentDateIsReadOrRefusedByItsCaption)
{
    auto w = window(false);
    w->importFile(importFixture());
    // Leaves just the two generated rows, so that row 1 is 000123/02, the document looked up after
    // the save.
    w->limpar();
    w->findChild<QSpinBox *>("eparcelas")->setValue(2);
    w->gerarManualmente();
    auto *pagar = grid(*w, "grid_pagar");
    ASSERT_EQ(pagar->rowCount(), 2);
    // The second instalment is due on 10/01/2027. Refused entries are compared with this one
    // value, so they must come before the accepted ones in kTypedDates.
    const QString before = pagar->item(1, 2)->text();
    for (const kd::testing::TypedDate &c : kd::testing::kTypedDates) {
        SCOPED_TRACE(c.typed);
        m_script.clear();
        // Only a refused entry opens a message, so only then is an answer queued.
        if (c.read.isNull())
            m_script.answer(Button::Ok);
        kd::testing::typeIntoCell(pagar, 1, 2, QString::fromLatin1(c.typed));
        if (c.read.isNull()) {
            ASSERT_EQ(m_script.calls().size(), 1);
            EXPECT_EQ(m_script.calls().last().text,
                      QStringLiteral(u"A data digitada em \"Data de Pagamento\" não é uma data "
                                     u"válida: \"%1\"!")
                          .arg(QString::fromLatin1(c.typed)));
            EXPECT_EQ(pagar->item(1, 2)->text(), before);
            continue;
        }
        EXPECT_TRUE(m_script.calls().isEmpty());
        EXPECT_EQ(pagar->item(1, 2)->text(), "15/03/2027");
    }
    m_script.accept();
    ASSERT_TRUE(w->gravar());
    // The cast drops the time part, so the comparison is by day.
    EXPECT_EQ(count("select count(*) from C000046 where DOCUMENTO = '000123/02' and "
                    "cast(DATA_VENCIMENTO as date) = '2027-03-15'"),
              1);
}

TEST_F(SecondImportTest, LimparEmptiesThePayablesAndAnotherCountStartsAgain)
{
    auto w = window(false);
    w->importFile(importFixture());
    w->findChild<QSpinBox *>("eparcelas")->setValue(3);
    // The rows now present are the three duplicates plus three new ones; limpar() has to remove
    // both kinds.
    w->gerarManualmente();
    auto *pagar = grid(*w, "grid_pagar");
    w->limpar();
    EXPECT_EQ(pagar->rowCount(), 0);
    w->findChild<QSpinBox *>("eparcelas")->setValue(2);
    w->gerarManualmente();
    m_script.accept();
    ASSERT_TRUE(w->gravar());
    EXPECT_EQ(count("select count(*) from C000046"), 2);
    // Numbering and amounts start afresh after limpar(): two instalments of 85,00, the last one
    // 000123/02.
    EXPECT_EQ(count("select count(*) from C000046 where DOCUMENTO = '000123/02' and VALOR = 85 "
                    "and CODCONTA = '000025'"),
              1);
}

TEST_F(SecondImportTest, OnlyTheItemsWhoseHiddenBoxIsTickedAreWritten)
{
    auto w = window(false);
    w->importFile(importFixture());
    auto *items = grid(*w, "grid_itens");
    ASSERT_EQ(items->rowCount(), 3);
    // The tick box sits in the last column, after those named in GridColumn.
    const int check = items->columnCount() - 1;
    EXPECT_TRUE(items->isColumnHidden(check));
    for (int r = 0; r < 3; ++r) {
        ASSERT_NE(items->item(r, check), nullptr);
        EXPECT_EQ(items->item(r, check)->checkState(), Qt::Checked) << "ticked on every row";
    }
    // Hidden from the user, the box still decides what gravar() writes: the pens are left out and
    // the other two items are saved.
    items->item(1, check)->setCheckState(Qt::Unchecked);
    m_script.accept();
    ASSERT_TRUE(w->gravar());
    EXPECT_EQ(count("select count(*) from C000088"), 2);
    EXPECT_EQ(count("select count(*) from C000088 where CODPRODUTO = '000030'"), 0)
        << "the pens' row was not ticked";
}

// Runs into three refusals in the same window, correcting only the first. m_script keeps the
// earlier messages, so the refusals are read at index 0, 1 and 2.
TEST_F(SecondImportTest, TheFirstScreensChecksRefuseBeforeAnythingIsWritten)
{
    auto w = window();
    w->importFile(importFixture());
    typeEntry(*w, 1, "5000");
    // Taken after the import and the typed entry, so it measures what gravar() alone would write.
    const QString before = footprint();
    w->editCell(0, QStringLiteral("PREÇO"), QStringLiteral("0"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(w->gravar());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, "Atenção!\r\nProduto Sem Preço de Venda, VERIFIQUE.");
    w->editCell(0, QStringLiteral("PREÇO"), QStringLiteral("12"));
    w->editCell(2, QStringLiteral("CODBARRA"), QString());
    m_script.answer(Button::Ok);
    EXPECT_FALSE(w->gravar());
    EXPECT_TRUE(m_script.calls()[1].text.contains("Existe Produto que precisa ser localizado"));
    // The barcode of the third item is still blank here, yet the message below is about the tank:
    // tank entries are read before the items are checked.
    typeEntry(*w, 0, "muito");
    m_script.answer(Button::Ok);
    EXPECT_FALSE(w->gravar());
    EXPECT_EQ(m_script.calls()[2].text, "Entrada inválida no tanque 1: muito");
    EXPECT_EQ(footprint(), before);
    EXPECT_EQ(count("select count(*) from C000142"), 0);
    // The valid 5000 typed for tank 2 must not reach the pump either when the save is refused.
    EXPECT_DOUBLE_EQ(tank(2), 7250);
}

// The rows of a note's tables as text, without the codes that differ from one save to the
// next (records, items, products, the note's sequence and the barcode generated from an
// item's code).
QStringList noteRows(db::Connection &connection)
{
    // Names are in upper case because each field name is raised to upper case before it is looked
    // up here.
    static const QStringList codes = {"CODIGO",     "CODNOTA",  "CODLANCAMENTO",
                                      "CODPRODUTO", "CONTROLE", "SERIAL",
                                      "CODBARRA",   "HORA",     "OBS7"};
    QStringList out;
    for (const char *table : {"C000087", "C000088", "C000032", "C000046"}) {
        // Sorting by CODIGO lines the rows up in the same order for both saves, although the code
        // itself is left out of the text.
        QSqlQuery q = db::exec(
            connection,
            QStringLiteral("select * from %1 order by CODIGO").arg(QLatin1String(table)));
        while (q.next()) {
            const QSqlRecord r = q.record();
            QStringList row;
            for (int i = 0; i < r.count(); ++i) {
                if (!codes.contains(r.fieldName(i).toUpper()))
                    row << r.fieldName(i).toUpper() + "=" + q.value(i).toString();
            }
            out << QLatin1String(table) + ": " + row.join(' ');
        }
    }
    return out;
}

TEST_F(SecondImportTest, TheNoteItemsMovementsAndPayablesAreThoseOfTheFirstScreen)
{
    // The items keep the prices each import found in the catalogue, and the second finds the
    // products the first registered: those two columns are left out of the comparison.
    const auto rows = [this] {
        // The pattern starts with the space that join() put before the field and ends at the next
        // space or line end, so it removes the field whole and leaves its neighbours alone.
        static const QRegularExpression found(
            QStringLiteral(" PRECO(CUSTO|VENDA)_ANTERIOR=[^ \\n]*"));
        return noteRows(db()).join('\n').replace(found, QString()).toStdString();
    };
    // Saves with the first screen's writer, keeps the rows as text, clears the four tables and
    // saves the same note with GridImportWriter.
    nfeimport::ImportDocument first = read();
    writer().save(first);
    const std::string byFirst = rows();
    // Without this the second save would meet the first note. The registered products are left in
    // place.
    for (const char *table : {"C000087", "C000088", "C000032", "C000046"})
        sql(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    // Read again instead of reusing the saved document, so the second writer also starts from a
    // newly read note.
    nfeimport::ImportDocument second = read();
    nfeimport::GridImportWriter(db(), codes()).save(second);
    EXPECT_EQ(rows(), byFirst);
}

TEST_F(SecondImportTest, AFailureInsideTheUnitOfWorkWritesNothing)
{
    nfeimport::ImportDocument doc = read();
    const QString before = footprint();
    nfeimport::GridImportWriter writer(db(), codes());
    // The hook throws when the writer reaches its payables, so work done in earlier steps has to
    // be rolled back.
    writer.setStepHook([](purchasing::PurchaseNoteWriter::Step s) {
        if (s == purchasing::PurchaseNoteWriter::Step::Payables)
            throw db::Error(QStringLiteral("falha simulada"));
    });
    EXPECT_THROW(writer.save(doc), db::Error);
    EXPECT_EQ(footprint(), before);
    EXPECT_EQ(count("select count(*) from C000142"), 0);
    // The document must still count as new after the rollback, or another try would treat it as a
    // note already stored.
    EXPECT_TRUE(doc.note.isNew);
}

TEST_F(SecondImportTest, ATextTooLongForItsColumnIsRefusedWithTheColumnNamed)
{
    nfeimport::ImportDocument doc = read();
    // Eleven characters for a column that takes ten.
    doc.note.header.set("TRANSP_PLACA", QStringLiteral("ABC1D234567"));
    const QString before = footprint();
    try {
        nfeimport::GridImportWriter(db(), codes()).save(doc);
        // Reached only if save() did not throw. An exception of another type passes the catch and
        // fails the test as well.
        ADD_FAILURE() << "saved";
    } catch (const nfeimport::ImportRefused &r) {
        EXPECT_EQ(r.text(),
                  "O campo TRANSP_PLACA tem 11 caracteres; o banco de dados aceita até 10.");
    }
    EXPECT_EQ(footprint(), before);
    EXPECT_EQ(count("select count(*) from C000142"), 0);
}

TEST_F(SecondImportTest, ABarcodeRegisteredMeanwhileIsUsedInsteadOfANewProduct)
{
    auto w = window(false);
    w->importFile(importFixture());
    // Registered after the import, when the document has already taken this item for an unknown
    // product. The save must look the barcode up again.
    product(QStringLiteral("000040"), QStringLiteral("CADERNO 96 FOLHAS"))
        .set(QStringLiteral("CODBARRA"), QStringLiteral("7896004000015"))
        .set(QStringLiteral("PRECOVENDA"), 15.0)
        .insert(db());
    const QStringList before = catalogueRow(QStringLiteral("000040"));
    w->editCell(2, QStringLiteral("PREÇO"), QStringLiteral("14,90"));
    m_script.accept();
    ASSERT_TRUE(w->gravar());
    // Three products: the pens, this one, and the one new product left, ABC123.
    EXPECT_EQ(count("select count(*) from C000025"), 3);
    EXPECT_DOUBLE_EQ(value("select PRECOVENDA from C000025 where CODIGO = '000040'").toDouble(),
                     14.9);
    // The existing product takes the typed price of 14,90 in place of 15, but its other columns
    // stay as registered.
    EXPECT_EQ(catalogueRow(QStringLiteral("000040")), before);
    EXPECT_EQ(count("select count(*) from C000088 where CODPRODUTO = '000040'"), 1);
    EXPECT_EQ(count("select count(*) from C000142 where COD_PRODUTO = '000040'"), 1);
}

TEST_F(SecondImportTest, AProductChosenInTheCodeCellTakesTheRowAndItsPrice)
{
    // Stands in for the product look-up: it fills the loc_retorno fields as a choice would and
    // returns no dialog, so nothing has to be run or closed.
    m_forms.add("Tfrmxloc_produto", [this](QWidget *) -> QDialog * {
        m_modulo->loc_retorno1 = "000030";
        m_modulo->loc_retorno2 = "CANETA AZUL";
        m_modulo->loc_retorno3 = "7891000100103";
        m_modulo->loc_retorno4 = "PC";
        m_modulo->loc_retorno5 = "9,50";
        return nullptr;
    });
    auto w = window(false);
    w->importFile(importFixture());
    // Sends the click signal directly, with no mouse event on the grid.
    emit grid(*w, "grid_itens")->cellClicked(0, Codigo);
    EXPECT_EQ(cell(*w, 0, Codigo), "000030");
    EXPECT_EQ(cell(*w, 0, Codbarra), "7891000100103");
    EXPECT_EQ(cell(*w, 0, Nome), "CANETA AZUL");
    EXPECT_EQ(cell(*w, 0, Unv), "PC");
    EXPECT_EQ(cell(*w, 0, Preco), "9,50");
    // The item's cost stays 10,00, so a price of 9,50 gives 9,50 / 10,00 - 1 = -5 %.
    EXPECT_EQ(cell(*w, 0, Margem), "-5,00");
    m_script.accept();
    ASSERT_TRUE(w->gravar());
    EXPECT_EQ(count("select count(*) from C000025 where CODORIGINAL = 'ABC123'"), 0);
    // The first item now shares product 000030 with the pens, yet they remain two rows of the
    // note.
    EXPECT_EQ(count("select count(*) from C000088 where CODPRODUTO = '000030'"), 2);
}

TEST_F(SecondImportTest, AChosenProductsPriceIsTakenAsTheNumberTheLookUpHands)
{
    struct Case
    {
        const char *what;
        const char *text;
        // Empty means that the look-up leaves loc_valor5 untouched.
        std::optional<double> value;
    };
    const Case cases[] = {
        {"the text and the number, as the product look-up hands them", "9,50", 9.5},
        {"the number alone", "", 9.5},
        {"the number wins over a text in another form", "R$ 9,50", 9.5},
        {"the text alone, an earlier look-up's number forgotten", "9,50", std::nullopt},
    };
    const Case *current = nullptr;
    // Registered once for the whole loop; current is captured by reference, so each pass hands out
    // its own case.
    m_forms.add("Tfrmxloc_produto", [this, &current](QWidget *) -> QDialog * {
        m_modulo->loc_retorno1 = "000030";
        m_modulo->loc_retorno2 = "CANETA AZUL";
        m_modulo->loc_retorno3 = "7891000100103";
        m_modulo->loc_retorno4 = "PC";
        m_modulo->loc_retorno5 = QString::fromUtf8(current->text);
        if (current->value) // a look-up that hands only the text leaves the number alone
            m_modulo->loc_valor5 = current->value;
        return nullptr;
    });
    for (const Case &c : cases) {
        current = &c;
        // Left over from an earlier look-up. The screen has to clear it before opening this one,
        // or the last case would show 3,00 instead of 9,50.
        m_modulo->loc_valor5 = 3.0;
        auto w = window(false);
        w->importFile(importFixture());
        emit grid(*w, "grid_itens")->cellClicked(0, Codigo);
        EXPECT_EQ(cell(*w, 0, Codigo), "000030") << c.what;
        EXPECT_EQ(cell(*w, 0, Preco), "9,50") << c.what;
        EXPECT_EQ(cell(*w, 0, Margem), "-5,00") << c.what;
    }
}

TEST_F(SecondImportTest, AShopThatIsNoFuelStationHasNoTanksTabAndTheWindowFits)
{
    auto w = window(false);
    EXPECT_FALSE(w->fuelStationShown());
    auto *tabs = w->findChild<QTabWidget *>("PageControl1");
    // Two tabs are left when the tanks tab is not offered.
    EXPECT_EQ(tabs->count(), 2);
    w->importFile(importFixture());
    m_script.accept();
    ASSERT_TRUE(w->gravar());
    // The pump is connected in this test too, so an unchanged amount shows that the save left the
    // tank alone.
    EXPECT_DOUBLE_EQ(tank(2), 7250);
    const QSize least = w->minimumSizeHint();
    EXPECT_LE(least.width(), 1366);
    EXPECT_LE(least.height(), 768);
    EXPECT_LE(w->width(), 1366);
    EXPECT_LE(w->height(), 768);
}

} // namespace
} // namespace kd::testing
