// The product save is one short unit of work: an edit left open holds nothing that another
// workstation waits for, and a workstation killed inside the save leaves the product with
// all its side rows or none of them. The killed workstation is this test program run again
// in a child process.
#include "catalogue/product/productregister.h"
#include "catalogue/product/tfrmproduto.h"
#include "frame/codifica.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "stock/ledger/stockcount.h"
#include "support/testdatabase.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTabWidget>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>

using namespace kd::catalogue;
using kd::dialogs::Button;

namespace {

class ProductEditTest : public kd::testing::WorkstationTest
{};

// Proves that the balance moves of both workstations add up. The stock starts at 1, the count of 4
// brings it to 4, and the write-off saved afterwards takes 1 away, so 3 must remain. A save that
// wrote back a balance remembered from the start of the edit would end at 0.
TEST_F(ProductEditTest, AnOpenEditDoesNotHoldUpAStockCountOfAnotherWorkstation)
{
    sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA,"
        " INVERTE_PRECO_QTD, SITUACAO, USA_GRADE, USA_SERIAL, IND_CFOP_VENDA_DENTRO)"
        " values ('000007', 'CELULAR', 'UN', 5, 10, 2, 0, 0, 1, '5102')");
    sql("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, CODNOTA) values ('000001',"
        " '000007', 'SN-1', 1, 'AVULSO')");
    sql("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE, MOVIMENTO_ESTOQUE, DATA)"
        " values ('000001', '000007', 1, 1, 1, ?)",
        {QDateTime::currentDateTime()});
    // Movement 000001 above was inserted by hand, so the counter is moved well past it before the
    // count and the save ask for new movement codes.
    setCounter("000032", "c000032", 10);
    auto window = std::make_unique<Tfrmproduto>(*m_modulo, *m_services, &m_forms);
    window->show();
    window->findChild<QTabWidget *>("PageView1")->setCurrentIndex(3);
    kd::testing::WindowDriver driver(*window, &m_script);
    ASSERT_TRUE(window->posicionar("000007"));
    window->alterar();
    ASSERT_TRUE(window->isEditing());
    // Written off in the edit: its movement touches the balance the count moves too.
    m_script.answer(Button::Yes);
    // The answer is queued before the click because the question comes up while the click is being
    // handled.
    driver.click("bbaixar_serial");
    driver.type("eproduto", "CELULAR 5G");

    // The other workstation counts 4 and concludes while the edit stays open.
    const kd::db::ConnectionParams params = kd::testing::TestDatabase::embeddedParams(
        m_folder.path() + QStringLiteral("/BD/BASE.fdb"));
    // The launch policy matters: a deferred task would not start by itself, and wait_for would
    // never report it ready. The parameters are copied into the task, which opens its own
    // connection because Qt allows a database connection to be used only in the thread that
    // created it.
    auto counted = std::async(std::launch::async, [params] {
        kd::db::Connection other(QStringLiteral("counting"), params);
        other.open();
        kd::frame::Codifica codes(params);
        kd::stock::StockCount count(other,
                                    [&codes](const QString &c) { return codes.codifica(c); });
        count.load();
        // A product that is not found gives -1, which cannot be mistaken for the 1 expected from
        // concluir.
        if (!count.moveTo(QStringLiteral("000007")))
            return -1;
        count.confirmAndNext(4);
        return count.concluir();
    });
    // The destructor of a future from std::async waits for its task. If the count were blocked by
    // the edit, leaving at the ASSERT would hang here for good, since the future is destroyed
    // before the window; cancelling the edit first releases it.
    const bool done = counted.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (!done)
        window->cancelar(); // lets the count go on, so that the test ends
    ASSERT_TRUE(done) << "the count waited for the open edit";
    EXPECT_EQ(counted.get(), 1);
    EXPECT_EQ(value("select SITUACAO from c000022 where CODIGO = '000001'").toInt(), 1)
        << "the write-off waits for the save";

    driver.click("bgravar");
    ASSERT_FALSE(window->isEditing()) << m_script.calls().last().text.toStdString();
    EXPECT_EQ(value("select PRODUTO from c000025 where CODIGO = '000007'").toString(),
              "CELULAR 5G");
    // Only now is the serial in situation 3, with exactly one movement of kind 5 to go with it.
    EXPECT_EQ(value("select SITUACAO from c000022 where CODIGO = '000001'").toInt(), 3);
    EXPECT_EQ(value("select count(*) from c000032 where CODPRODUTO = '000007' and MOVIMENTO = 5")
                  .toInt(),
              1);
    EXPECT_DOUBLE_EQ(
        value("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000007'").toDouble(), 3.0);
}

// Covers the pending write-off as it is toggled within one edit and then dropped by the cancel.
// Three clicks write off, take back and write off again, so a write-off is still pending when the
// edit is cancelled; with two clicks the cancel would have nothing to forget.
TEST_F(ProductEditTest, ASerialWrittenOffInACancelledEditStaysAvailable)
{
    sql("insert into c000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO, PRECOVENDA,"
        " INVERTE_PRECO_QTD, SITUACAO, USA_GRADE, USA_SERIAL, IND_CFOP_VENDA_DENTRO)"
        " values ('000007', 'CELULAR', 'UN', 5, 10, 2, 0, 0, 1, '5102')");
    sql("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO, CODNOTA) values ('000001',"
        " '000007', 'SN-1', 1, 'AVULSO')");
    auto window = std::make_unique<Tfrmproduto>(*m_modulo, *m_services, &m_forms);
    window->show();
    window->findChild<QTabWidget *>("PageView1")->setCurrentIndex(3);
    kd::testing::WindowDriver driver(*window, &m_script);
    ASSERT_TRUE(window->posicionar("000007"));
    window->alterar();
    // Asked twice in one edit: the second takes the first back.
    m_script.answer(Button::Yes);
    driver.click("bbaixar_serial");
    m_script.answer(Button::Yes);
    driver.click("bbaixar_serial");
    // The second question has another text, which shows that the window knows of the pending
    // write-off although the table still holds situation 1.
    EXPECT_EQ(m_script.calls().at(1).text,
              "Tem certeza que deseja RETORNAR este serial para o Estoque?");
    m_script.answer(Button::Yes);
    driver.click("bbaixar_serial");
    driver.click("bcancelar");
    // Lets events queued by the cancel run before the tables are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(value("select SITUACAO from c000022 where CODIGO = '000001'").toInt(), 1);
    // No movement was inserted beforehand, so the whole table can be counted.
    EXPECT_EQ(value("select count(*) from c000032").toInt(), 0);
    // A later save of another edit does not write what the cancel forgot.
    window->alterar();
    driver.click("bgravar");
    ASSERT_FALSE(window->isEditing());
    EXPECT_EQ(value("select count(*) from c000032").toInt(), 0);
}

// Passed to the child as its gtest filter, so it must match the suite and test name below. After a
// rename of only one of them the child would run no test, and the parent would never read PAUSED.
const char *const kChildTest = "ProductSaveProcess.ChildSavesAndPausesBeforeTheCommit";

// A new product 000050 with a price sheet row, an opening stock of 6 and its price history.
void saveProduct(kd::db::Connection &connection, kd::frame::Codifica &codes,
                 const ProductRegister::StepHook &pause = {},
                 const std::function<void(const QVariantMap &, bool)> &saved = {})
{
    ProductRegister productRegister(connection,
                                    [&codes](const QString &c) { return codes.codifica(c); });
    // The log row goes through the connection that saves the product, so it is committed or rolled
    // back with it. The table must exist before this is called.
    productRegister.setLogWriter([&connection](const QString &text, int kind) {
        kd::db::exec(connection,
                     QStringLiteral("insert into TEST_USER_LOG (MSG, NIVEL) values (?, ?)"),
                     {text, kind});
    });
    // The hook receives the name of each step it is called for and pauses at one of them only.
    // Wrapping the name in QByteArray compares the text; two plain char pointers would be compared
    // by address.
    if (pause)
        productRegister.setStepHook([&pause](const char *step) {
            if (QByteArray(step) == "side rows")
                pause(step);
        });
    kd::db::Dataset products(connection);
    products.setTable(QStringLiteral("C000025"));
    products.setKeyFields({QStringLiteral("CODIGO")});
    // Selects no row while product 000050 does not exist; the dataset is opened for its columns
    // and the new row is then appended.
    products.setSql(QStringLiteral("select * from C000025 where CODIGO = '000050'"));
    products.open();
    products.append();
    const auto set = [&products](const char *column, const QVariant &v) {
        products.field(QString::fromLatin1(column)).setValue(v);
    };
    set("CODIGO", QStringLiteral("000050"));
    set("PRODUTO", QStringLiteral("MOUSE"));
    set("UNIDADE", QStringLiteral("UN"));
    set("PRECOCUSTO", 20);
    set("PRECOVENDA", 35);
    set("ESTOQUE", 6);
    set("INVERTE_PRECO_QTD", 2);
    kd::db::Dataset sheet(connection);
    sheet.setTable(QStringLiteral("C000026"));
    sheet.setKeyFields({QStringLiteral("CODIGO")});
    sheet.setSql(QStringLiteral("select * from C000026 where CODPRODUTO = '000050'"));
    sheet.open();
    sheet.append();
    sheet.field(QStringLiteral("CODIGO")).setValue(codes.codifica(QStringLiteral("000026")));
    sheet.field(QStringLiteral("CODPRODUTO")).setValue(QStringLiteral("000050"));
    sheet.field(QStringLiteral("PRECO_VENDA")).setValue(35);
    ProductRegister::Save what;
    // The sheet row is still unposted and is handed over by pointer, so the dataset has to live
    // until save returns.
    what.sideRows = {&sheet};
    what.openingStock = 6;
    what.history = true;
    // The margin on cost that fits the prices above: (35 - 20) / 20 = 75 %.
    what.porcentagem = 75;
    what.logText = QStringLiteral("Incluiu Produto - MOUSE");
    what.saved = saved;
    // A fatal assertion needs a void function and leaves only this helper. The calling test goes
    // on, so it must check the outcome itself.
    ASSERT_TRUE(productRegister.save(products, what));
}

// Runs the same save twice inside an outer transaction, first abandoned and then committed. The
// second can use code 000050 again only because the first left no row behind.
TEST_F(ProductEditTest, ASaveInACallersUnitOfWorkIsToldOnlyWhenThatCommits)
{
    sql("create table TEST_USER_LOG (MSG varchar(250), NIVEL integer)");
    kd::frame::Codifica codes(kd::testing::TestDatabase::embeddedParams(
        m_folder.path() + QStringLiteral("/BD/BASE.fdb")));
    kd::db::Connection &main = m_modulo->Conexao;
    QStringList told;
    // Marks an inserted row with a plus sign, so one string shows both the product and the flag.
    const auto tell = [&told](const QVariantMap &row, bool inserted) {
        told << row.value(QStringLiteral("PRODUTO")).toString() + (inserted ? "+" : "");
    };
    {
        kd::db::Transaction caller(main);
        saveProduct(main, codes, {}, tell);
        EXPECT_TRUE(told.isEmpty()) << "not before the caller's commit";
    } // the caller gives up: rolled back
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(value("select count(*) from c000025 where CODIGO = '000050'").toInt(), 0);
    {
        kd::db::Transaction caller(main);
        saveProduct(main, codes, {}, tell);
        caller.commit();
    }
    // One entry only: a notice left over from the abandoned save would show up here as a second
    // one.
    EXPECT_EQ(told, QStringList{"MOUSE+"});
    EXPECT_EQ(value("select count(*) from c000026 where CODPRODUTO = '000050'").toInt(), 1);
}

// Reads the variables that the parent test sets, so the names in both places must agree. The port
// travels as text, and toInt gives 0 if it is absent or not a number.
kd::db::ConnectionParams childParams()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    kd::db::ConnectionParams params;
    params.protocol = env.value(QStringLiteral("KARDOMIR_PRODUCT_PROTOCOL"));
    params.host = env.value(QStringLiteral("KARDOMIR_PRODUCT_HOST"));
    params.port = env.value(QStringLiteral("KARDOMIR_PRODUCT_PORT")).toInt();
    params.database = env.value(QStringLiteral("KARDOMIR_PRODUCT_DATABASE"));
    params.user = env.value(QStringLiteral("KARDOMIR_PRODUCT_USER"));
    params.password = env.value(QStringLiteral("KARDOMIR_PRODUCT_PASSWORD"));
    return params;
}

// Run only as the child of the test below, which names the database in the environment.
TEST(ProductSaveProcess, ChildSavesAndPausesBeforeTheCommit)
{
    // In an ordinary run of all tests the variable is absent and this test skips itself instead of
    // saving and sleeping.
    if (!QProcessEnvironment::systemEnvironment().contains(
            QStringLiteral("KARDOMIR_PRODUCT_DATABASE")))
        GTEST_SKIP() << "the child of the process test";
    const kd::db::ConnectionParams params = childParams();
    kd::db::Connection connection(QStringLiteral("saving"), params);
    connection.open();
    kd::frame::Codifica codes(params);
    // Output to a pipe is held in a buffer, so without the flush the parent would not see the word
    // during the sleep. The sleep only has to outlast the parent's reaction: if nobody kills the
    // child, it returns from the hook and the save goes on.
    saveProduct(connection, codes, [](const char *) {
        std::printf("PAUSED\n");
        std::fflush(stdout);
        // Held here, inside the unit of work, until the parent kills us.
        QThread::sleep(120);
    });
}

TEST(ProductSaveProcess, AWorkstationKilledInTheSaveLeavesNoneOfItAndASaveLeavesAll)
{
    QString reason;
    // A server database is used because the child, a separate process, has to reach it by host and
    // port while this process keeps its own connection open.
    auto server = kd::testing::ServerTestDatabase::create(
        &reason, QStringLiteral("catalogue"),
        [](kd::db::Connection &c) { kd::schema::updateSchema(c); });
    ASSERT_TRUE(server) << reason.toStdString();
    kd::db::Connection &db = server->connection();
    // The user log of a register is a table of the access control; a stand-in does here.
    kd::db::exec(db,
                 QStringLiteral("create table TEST_USER_LOG (MSG varchar(250), NIVEL integer)"));
    // The new table must be committed, or the child's connection would not see it.
    if (db.inTransaction())
        db.commit();
    const kd::db::ConnectionParams &params = server->params();
    // Ends its transaction after each count, so that the next count starts a new one and cannot go
    // on reading an older state of the tables.
    const auto count = [&db](const char *sql) {
        const int n = kd::db::scalar(db, QString::fromLatin1(sql)).toInt();
        if (db.inTransaction())
            db.commit();
        return n;
    };
    // In order: the product, its price sheet row, the opening stock movement, the price history
    // and the log entry. Each should go from 0 to 1 together with the others.
    const auto rows = [&count] {
        return QList<int>{
            count("select count(*) from c000025 where CODIGO = '000050'"),
            count("select count(*) from c000026 where CODPRODUTO = '000050'"),
            count("select count(*) from c000032 where CODPRODUTO = '000050' and MOVIMENTO = 0"),
            count("select count(*) from c000142 where COD_PRODUTO = '000050'"),
            count("select count(*) from TEST_USER_LOG where MSG = 'Incluiu Produto - MOUSE'"),
        };
    };

    QProcess child;
    // Starts from this process's own environment, so the child keeps the paths and settings it
    // needs to run, and only adds the database variables.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KARDOMIR_PRODUCT_PROTOCOL"), params.protocol);
    env.insert(QStringLiteral("KARDOMIR_PRODUCT_HOST"), params.host);
    env.insert(QStringLiteral("KARDOMIR_PRODUCT_PORT"), QString::number(params.port));
    env.insert(QStringLiteral("KARDOMIR_PRODUCT_DATABASE"), params.database);
    env.insert(QStringLiteral("KARDOMIR_PRODUCT_USER"), params.user);
    env.insert(QStringLiteral("KARDOMIR_PRODUCT_PASSWORD"), params.password);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1").arg(QString::fromLatin1(kChildTest))});
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray said;
    const QDeadlineTimer deadline(120000);
    // The output is collected across reads because gtest prints its own lines first and the word
    // may arrive in pieces. The loop also ends when the child exits early or two minutes pass, and
    // the ASSERT below then shows what it said.
    while (!said.contains("PAUSED") && !deadline.hasExpired()
           && child.state() == QProcess::Running) {
        child.waitForReadyRead(1000);
        said += child.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains("PAUSED"))
        << said.toStdString() << child.readAllStandardError().toStdString();
    // Everything is written inside the unit of work, nothing committed.
    EXPECT_EQ(rows(), (QList<int>{0, 0, 0, 0, 0}));
    child.kill(); // SIGKILL: no rollback from the client side
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(rows(), (QList<int>{0, 0, 0, 0, 0}));

    // The same save done whole.
    auto connection = server->connect(QStringLiteral("saving"));
    kd::frame::Codifica codes(params);
    // Using code 000050 again also shows that the killed save left neither a row nor a lock in the
    // way.
    saveProduct(*connection, codes);
    EXPECT_EQ(rows(), (QList<int>{1, 1, 1, 1, 1}));
}

} // namespace
