/*
 * Drives the two terminal windows against live databases on the tests' server, where each database
 * plays one checkout, and checks what reaches the checkouts and what stays pending in the log
 * table c000058. A test registers the checkouts as terminals, changes products or customers, may
 * hold a row lock through a second connection, and then clicks the window's button. The click
 * returns only when the run is over, so the dialog answers have to be queued in m_script
 * beforehand and the results can be read straight after. Qt's messages are captured meanwhile, so
 * that a test can search them for the password.
 */
#include "support/missing.h"
#include "terminalstest.h"

#include "exchange/terminals/tfrmproduto_pdv.h"
#include "exchange/terminals/tfrmproduto_pdv2.h"

#include "platform/db/transaction.h"
#include "support/testdatabase.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <mutex>

using namespace kd;
using namespace kd::exchange::terminals;
using kd::dialogs::Button;
using kd::testing::ServerTestDatabase;

namespace {

// Everything the program printed while a test ran, to look for a secret in it.
QStringList &printed()
{
    // Built on first use and never locked here: whoever calls printed() has to hold printedMutex
    // while touching the list.
    static QStringList lines;
    return lines;
}
// Qt calls the message handler on whichever thread prints, so the list needs a lock even though
// the tests themselves run on one thread.
std::mutex printedMutex;

// Stands in for Qt's own handler and passes nothing on, so messages printed during a test go to
// the list instead of the console.
void recordOutput(QtMsgType, const QMessageLogContext &, const QString &text)
{
    std::lock_guard lock(printedMutex);
    printed() << text;
}

// A checkout's own database on the tests' server, with the tables the terminal screens write.
std::unique_ptr<ServerTestDatabase> checkoutDatabase(QString *reason)
{
    // A null result is handed on as it is; SetUp then uses the reason text to say why the test
    // can't run.
    auto db = ServerTestDatabase::create(reason);
    if (!db)
        return db;
    // The primary key on codigo means a code the checkout already holds has to be changed in
    // place, as a second insert would be refused. The tables start empty, sc00000 included, so a
    // test that expects a load date to be replaced inserts a row first.
    const char *tables[] = {
        "create table c000025 (codigo varchar(6) not null primary key, produto varchar(360),"
        " codmarca varchar(6), estoque numeric(15,3), precovenda numeric(15,3),"
        " codbarra varchar(15), unidade varchar(5), codaliquota varchar(5),"
        " aliquota numeric(15,2), cst varchar(10), preco_promocao numeric(15,3),"
        " data_promocao date, fim_promocao date)",
        "create table c000055 (codigo varchar(6) not null primary key, codproduto varchar(6),"
        " codbarra varchar(13))",
        "create table c000007 (codigo varchar(6) not null primary key, nome varchar(80),"
        " situacao integer, limite numeric(15,2), cpf varchar(18), rg varchar(25),"
        " endereco varchar(80), bairro varchar(60), cidade varchar(40), uf varchar(2),"
        " codconvenio varchar(6))",
        "create table sc00000 (ultima_carga date)",
    };
    for (const char *t : tables)
        db::exec(db->connection(), QString::fromLatin1(t));
    return db;
}

// Holds the two checkout databases and the settings the windows connect with. One account serves
// both: user and password are taken from m_a and used for m_b as well.
class TerminalServersTest : public kd::testing::TerminalsTest
{
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp only leaves that function, so its outcome has to be
        // asked for before going on.
        TerminalsTest::SetUp();
        if (HasFatalFailure())
            return;
        QString reason;
        m_a = checkoutDatabase(&reason);
        // Tried only when the first succeeded, so the reason keeps the text of the first failure.
        if (m_a)
            m_b = checkoutDatabase(&reason);
        if (!m_a || !m_b)
            KARDOMIR_MISSING(reason);
        m_settings.user = m_a->params().user;
        m_settings.password = m_a->params().password;
        // The tests count these five tries. With a lock wait of 300 ms and pauses of 50 ms, a
        // locked row costs about 5 x 300 + 5 x 50 = 1750 ms at most, which keeps the runs short.
        m_settings.attempts = 5;
        m_settings.retryPauseMs = 50;
        m_settings.lockWaitMs = 300;
        // The direct-way test registers its checkouts with a folder in place of a database path,
        // so this is where that run gets the path from.
        m_settings.databasePath = m_a->params().database;
        {
            // Emptied before the handler goes in, so no test sees lines of the one before it. The
            // braces release the mutex before Qt is called.
            std::lock_guard lock(printedMutex);
            printed().clear();
        }
        m_previousHandler = qInstallMessageHandler(recordOutput);
    }

    void TearDown() override
    {
        // If SetUp ended before the handler was installed, m_previousHandler is still null, and
        // passing null makes Qt go back to its default handler.
        if (m_a)
            qInstallMessageHandler(m_previousHandler);
        TerminalsTest::TearDown();
    }

    // Gives the "host/port" form that TerminalSettings::connectionParams takes apart, for example
    // "caixa1/3051".
    static QString hostOf(const ServerTestDatabase &db)
    {
        return db.params().host + QLatin1Char('/') + QString::number(db.params().port);
    }

    // Reads through the test's own connection to the checkout, not the window's, so it sees only
    // what the run has committed. An invalid value tells that no row was found.
    static QVariant at(ServerTestDatabase &db, const QString &sql)
    {
        return db::scalar(db.connection(), sql);
    }

    // The secret in none of the output, messages and log lines of the test.
    void expectPasswordNowhere(const QStringList &windowText)
    {
        const QString secret = m_settings.password;
        // contains() is true for an empty string, so without this check an empty password would
        // make each line look like a leak.
        ASSERT_FALSE(secret.isEmpty());
        QStringList all = windowText;
        for (const auto &call : m_script.calls())
            all << call.title << call.text;
        {
            std::lock_guard lock(printedMutex);
            // Copied under the lock, so the comparison below can run without holding it.
            all << printed();
        }
        for (const QString &line : all)
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }

    // Both live until the fixture is destroyed. Connections and transactions a test opens on them
    // are locals of the test body and are gone by then.
    std::unique_ptr<ServerTestDatabase> m_a;
    std::unique_ptr<ServerTestDatabase> m_b;
    TerminalSettings m_settings;
    QtMessageHandler m_previousHandler = nullptr;
};

// Clicks through three runs: one with a locked row and an unreachable checkout, one after the lock
// is released, and a last one after which the log has to be empty.
TEST_F(TerminalServersTest, UpdateRunDeliversToEachReachableCheckoutAndKeepsRefusedRowsPending)
{
    addTerminal(QStringLiteral("CAIXA 1"), QStringLiteral("01"), hostOf(*m_a),
                m_a->params().database);
    // Port 1 on the local machine plays a checkout that is switched off. The run has to report it
    // and still go on to CAIXA 3.
    addTerminal(QStringLiteral("CAIXA 2"), QStringLiteral("02"), QStringLiteral("127.0.0.1/1"),
                QStringLiteral("/nada/base.fdb"));
    addTerminal(QStringLiteral("CAIXA 3"), QStringLiteral("03"), hostOf(*m_b),
                m_b->params().database);
    addTerminal(QStringLiteral("CAIXA 4"), QString(), hostOf(*m_b),
                QStringLiteral("/sem/numero.fdb")); // no number: no column to track it by
    // The product both checkouts hold; checkout 1's program holds its row locked.
    for (ServerTestDatabase *t : {m_a.get(), m_b.get()})
        db::exec(t->connection(), QStringLiteral("insert into c000025 (codigo, produto) values"
                                                 " ('000014', 'VELHO')"));
    addProduct(QStringLiteral("000014"), QStringLiteral("FEIJAO"), 8);
    // Adding 000014 put an entry in the log. It is dropped here so that the price change below is
    // what brings the product into the log, once.
    sql(QStringLiteral("delete from c000058"));
    sql(QStringLiteral("update c000025 set PRECOVENDA = 9 where CODIGO = '000014'"));
    addProduct(QStringLiteral("000012"), QStringLiteral("ARROZ"), 12.5);
    sql(QStringLiteral("insert into c000055 (CODIGO, CODPRODUTO, CODBARRA) values ('000003',"
                       " '000012', '7890000000017')"));
    // Neither checkout has 000013, so the deletion touches no row there, yet it has to count as
    // delivered (000013:1 below).
    sql(QStringLiteral("insert into c000058 (TIPOREGISTRO, MOVIMENTO, CODREGISTRO)"
                       " values (1, 3, '000013')")); // a deletion the checkouts never had
    // The uncommitted update keeps the row locked for as long as the transaction is open, so it
    // has to stay open over the whole first run. The connection is declared before the transaction
    // and so outlives it.
    auto holder = m_a->connect(QStringLiteral("checkout_program"));
    db::Transaction lock(*holder);
    db::exec(*holder,
             QStringLiteral("update c000025 set produto = 'EM USO' where codigo = '000014'"));

    // The clock is fixed at 5 March 2024, 9:00, so the result doesn't depend on the day the test
    // runs. The empty member before it is the callback that the period load test fills in.
    Tfrmproduto_pdv w(TerminalUpdateServices{m_modulo->Conexao, m_settings, {}, [] {
                                                 return QDateTime(QDate(2024, 3, 5), QTime(9, 0));
                                             }});
    w.show();
    // The logs are emptied after the closing message: what they showed is kept here.
    QString connections;
    QString records;
    RunView &view = w.update().view;
    // The capture copies the window's own callback before the assignment replaces it, so the
    // window still shows each line while the test keeps a copy.
    view.connectionLog = [&, shown = view.connectionLog](const QString &line) {
        shown(line);
        connections += line + QLatin1Char('\n');
    };
    view.recordLog = [&, shown = view.recordLog](const QString &line) {
        shown(line);
        records += line + QLatin1Char('\n');
    };
    m_script.answer(Button::Ok);
    w.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();

    EXPECT_TRUE(connections.contains(QStringLiteral("Não Conectado --> Terminal 127.0.0.1/1:")));
    // Only 000014 at checkout 1 is locked, so the five lines are the five tries set in
    // m_settings.attempts.
    EXPECT_EQ(records.count(QStringLiteral("tentativa")), 5) << records.toStdString();
    EXPECT_TRUE(records.contains(QStringLiteral("Incluindo Produto ARROZ")));
    EXPECT_TRUE(records.contains(QStringLiteral("Incluindo Barras 7890000000017")));
    // The closing message has to name both terminals that got nothing: the unreachable one and the
    // one without a number.
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("127.0.0.1/1:")));
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral(":/sem/numero.fdb")));
    // The new product and its barcode arrive at both checkouts, so the refused row didn't hold
    // back the entries after it.
    for (ServerTestDatabase *t : {m_a.get(), m_b.get()}) {
        EXPECT_EQ(at(*t, QStringLiteral("select precovenda from c000025 where codigo = '000012'"))
                      .toDouble(),
                  12.5);
        EXPECT_EQ(at(*t, QStringLiteral("select codbarra from c000055 where codigo = '000003'"))
                      .toString(),
                  QStringLiteral("7890000000017"));
    }
    EXPECT_EQ(
        at(*m_b, QStringLiteral("select produto from c000025 where codigo = '000014'")).toString(),
        QStringLiteral("FEIJAO"));
    // Each item reads record code, colon, delivered flag, in the order of the changes. In checkout
    // 1's column only the locked 000014 is still 0; in checkout 3's column all four are 1.
    EXPECT_EQ(column(QStringLiteral("C01")).join(QLatin1Char(' ')).toStdString(),
              "000014:0 000012:1 000003:1 000013:1");
    EXPECT_EQ(column(QStringLiteral("C03")).join(QLatin1Char(' ')).toStdString(),
              "000014:1 000012:1 000003:1 000013:1");
    EXPECT_EQ(
        value(QStringLiteral("select SITUACAO from c000058 where CODREGISTRO = '000014'")).toInt(),
        1);
    QStringList window{connections, records};

    // Checkout 1 lets go of the row; the unreachable one is switched off; the next run
    // brings checkout 1 the row it refused, and the log keeps nothing every checkout has.
    lock.rollback();
    // This takes out CAIXA 4 too, whose empty number may be stored as null or as an empty string.
    // With both gone there is nothing left to report, so the closing message is the plain success
    // text.
    sql(QStringLiteral("update c000059 set ATUALIZAR = 'NAO' where CX = '02' or CX is null"
                       " or CX = ''"));
    m_script.answer(Button::Ok);
    w.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    // The rollback put VELHO back, so FEIJAO can only have come from this second run.
    EXPECT_EQ(
        at(*m_a, QStringLiteral("select produto from c000025 where codigo = '000014'")).toString(),
        QStringLiteral("FEIJAO"));
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Processamento concluído com sucesso!"));
    // Both checkouts still taking part have each entry by now, so after this run none may be left
    // in the log.
    m_script.answer(Button::Ok);
    w.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000058")).toInt(), 0);
    expectPasswordNowhere(window);
}

// Cancels from inside the run at the first refused try, and expects neither a second try nor a
// visit to the next checkout.
TEST_F(TerminalServersTest, CancelWhileALockedRowWaitsStopsTheRunAndLeavesTheRowPending)
{
    addTerminal(QStringLiteral("CAIXA 1"), QStringLiteral("01"), hostOf(*m_a),
                m_a->params().database);
    addTerminal(QStringLiteral("CAIXA 3"), QStringLiteral("03"), hostOf(*m_b),
                m_b->params().database);
    db::exec(m_a->connection(), QStringLiteral("insert into c000025 (codigo, produto) values"
                                               " ('000014', 'VELHO')"));
    addProduct(QStringLiteral("000014"), QStringLiteral("FEIJAO"), 8);
    auto holder = m_a->connect(QStringLiteral("checkout_program"));
    db::Transaction lock(*holder);
    db::exec(*holder,
             QStringLiteral("update c000025 set produto = 'EM USO' where codigo = '000014'"));
    Tfrmproduto_pdv w(TerminalUpdateServices{m_modulo->Conexao, m_settings, {}, [] {
                                                 return QDateTime(QDate(2024, 3, 5), QTime(9, 0));
                                             }});
    w.show();
    int refusals = 0;
    RunView &view = w.update().view;
    view.recordLog = [&, shown = view.recordLog](const QString &line) {
        shown(line);
        // The counter moves only on lines that report a try, because && stops at the first false
        // part. Comparing with 1 makes sure cancelar() is called once even if more tries followed.
        if (line.contains(QStringLiteral("tentativa")) && ++refusals == 1)
            w.cancelar(); // "Cancelar" while the run waits
    };
    m_script.answer(Button::Ok);
    w.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();

    // Four of the five tries were still open, so a count of 1 shows that the cancel ended the
    // retrying.
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(w.isVisible()); // the run stopped, the window stays
    EXPECT_EQ(column(QStringLiteral("C01")), QStringList{QStringLiteral("000014:0")});
    // Checkout 3 had no lock, so a 0 here means the run stopped before delivering to it. The
    // closing message names it as not served.
    EXPECT_EQ(column(QStringLiteral("C03")), QStringList{QStringLiteral("000014:0")});
    EXPECT_TRUE(m_script.calls().last().text.contains(hostOf(*m_b)));
}

// Loads the products changed in a chosen period, whatever the log says, and checks both ends of
// the rule for the last day.
TEST_F(TerminalServersTest, PeriodLoadCarriesTheLastDayWholeAndStampsTheLastLoad)
{
    addTerminal(QStringLiteral("CAIXA 1"), QStringLiteral("01"), hostOf(*m_a),
                m_a->params().database);
    // The period ends on 5 March. A change at 18:00 that day belongs to it, while one at 00:00 on
    // 6 March is already outside, so comparing with the bare end date would lose ARROZ.
    addProduct(QStringLiteral("000012"), QStringLiteral("ARROZ"), 12.5,
               QStringLiteral("2024-03-05 18:00:00"));
    addProduct(QStringLiteral("000013"), QStringLiteral("FORA"), 1,
               QStringLiteral("2024-03-06 00:00:00"));
    db::exec(m_a->connection(),
             QStringLiteral("insert into sc00000 (ultima_carga) values ('2024-01-01')"));
    bool asked = false;
    Tfrmproduto_pdv w(TerminalUpdateServices{
        m_modulo->Conexao, m_settings,
        [&](const QString &f, int n) {
            // Returning true lets the load go on; the name and number it was called with are
            // checked after the click.
            asked = f == QStringLiteral("Carga Geral de produtos") && n == 3;
            return true;
        },
        [] { return QDateTime(QDate(2024, 3, 7), QTime(8, 0)); }});
    w.show();
    w.findChild<QDateEdit *>(QStringLiteral("DateEdit1"))->setDate(QDate(2024, 3, 1));
    w.findChild<QDateEdit *>(QStringLiteral("DateEdit2"))->setDate(QDate(2024, 3, 5));
    // The load brings up two dialogs, so two answers are queued in the order they are needed: the
    // question first, then the closing message.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    w.findChild<QPushButton *>(QStringLiteral("BitBtn4"))->click();

    EXPECT_TRUE(asked);
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Processamento concluído com sucesso!"));
    EXPECT_EQ(
        at(*m_a, QStringLiteral("select produto from c000025 where codigo = '000012'")).toString(),
        QStringLiteral("ARROZ"));
    EXPECT_FALSE(
        at(*m_a, QStringLiteral("select produto from c000025 where codigo = '000013'")).isValid());
    // The stamp is the day on the clock, 7 March, and not the end of the period, 5 March.
    EXPECT_EQ(at(*m_a, QStringLiteral("select ultima_carga from sc00000")).toDate(),
              QDate(2024, 3, 7));
}

// Covers the second window's direct way in two runs: the product is new at the checkout, while the
// customer already exists there and is locked during the first run.
TEST_F(TerminalServersTest, DirectWayWritesProductsAndCustomersBoundAndRetriesALockedRow)
{
    addTerminal(QStringLiteral("CAIXA 1"), QStringLiteral("01"), hostOf(*m_a), folder("c1"));
    addTerminal(QStringLiteral("CAIXA 2"), QStringLiteral("02"), QStringLiteral("127.0.0.1/1"),
                folder("c2"));
    db::exec(m_a->connection(), QStringLiteral("insert into c000007 (codigo, nome) values"
                                               " ('000005', 'VELHA')"));
    // The apostrophe would end the text early in a statement put together from strings, so the
    // name arrives whole only if it is bound as a value.
    addProduct(QStringLiteral("000012"), QStringLiteral("D'AVILA"), 12.5);
    addCustomer(QStringLiteral("000005"), QStringLiteral("MARIA"), 500);
    sql(QStringLiteral("insert into c000058 (TIPOREGISTRO, MOVIMENTO, CODREGISTRO)"
                       " values (1, 3, '000013')"));
    auto holder = m_a->connect(QStringLiteral("checkout_program"));
    db::Transaction lock(*holder);
    db::exec(*holder,
             QStringLiteral("update c000007 set nome = 'EM USO' where codigo = '000005'"));
    QStringList status;
    Tfrmproduto_pdv2 w(TerminalExportServices{m_modulo->Conexao, m_settings, {}, {}, folder("p")});
    // Unlike in the update test, the window's callbacks are replaced outright, so these lines go
    // only to the test's lists.
    w.exporter().view.status = [&](const QString &text) { status << text; };
    QStringList attempts;
    w.exporter().view.recordLog = [&](const QString &text) { attempts << text; };
    w.show();
    w.findChild<QRadioButton *>(QStringLiteral("rdireta"))->setChecked(true);
    w.findChild<QCheckBox *>(QStringLiteral("rapaga_movimentacao"))->setChecked(true);
    m_script.answer(Button::Ok);
    w.findChild<QPushButton *>(QStringLiteral("bgravar"))->click();

    // One locked customer and five tries give five lines; the product and the deletion add none.
    EXPECT_EQ(attempts.size(), 5);
    // The name goes in as it stands: it is bound, not built into the statement.
    EXPECT_EQ(
        at(*m_a, QStringLiteral("select produto from c000025 where codigo = '000012'")).toString(),
        QStringLiteral("D'AVILA"));
    // Only the customer stays pending. The product before it and the deletion after it are marked
    // as delivered in the same run.
    EXPECT_EQ(column(QStringLiteral("C01")).join(QLatin1Char(' ')).toStdString(),
              "000012:1 000005:0 000013:1");
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("127.0.0.1/1:")));
    expectPasswordNowhere(status + attempts);

    // Frees the customer's row, so the second run can deliver 000005 and turn its flag from 0 to
    // 1, while the other two keep theirs.
    lock.rollback();
    m_script.answer(Button::Ok);
    w.findChild<QPushButton *>(QStringLiteral("bgravar"))->click();
    EXPECT_EQ(
        at(*m_a, QStringLiteral("select nome from c000007 where codigo = '000005'")).toString(),
        QStringLiteral("MARIA"));
    EXPECT_EQ(column(QStringLiteral("C01")).join(QLatin1Char(' ')).toStdString(),
              "000012:1 000005:1 000013:1");
}

} // namespace
