// A terminal killed (SIGKILL) with a serial and a grid cell reserved: the next sale opened on
// that terminal gives both back and deletes its lines, and only its own.
#include "platform/db/query.h"
#include "sales/counter/saleworktable.h"
#include "servercatalogue.h"
#include "support/missing.h"
#include "terminalprocess.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The child must reserve and then die before `openSale` runs here. The values are checked between
// the two, because a child that had reserved nothing would leave the final expectations true
// anyway.
TEST(AbandonedSale, TheNextSaleOnAKilledTerminalFreesWhatItsLinesHeld)
{
    QString reason;
    std::unique_ptr<kd::testing::ServerTestDatabase> database = kd::testing::serverCatalogue(
        &reason);
    if (!database)
        KARDOMIR_MISSING(reason);
    kd::db::Connection &db = database->connection();
    kd::db::exec(db, QStringLiteral("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO) "
                                    "values ('000100', '000010', 'SN-KILL', 1)"));
    // The cell starts at 5 and the child's line takes it to 3, so the next sale has 2 to give
    // back: 3 + 2 = 5.
    kd::db::exec(db, QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) "
                                    "values ('000200', '000020', 'M', 5)"));
    // A line of terminal 0002, there to catch a cleanup that deletes by anything wider than the
    // terminal.
    kd::db::exec(db, QStringLiteral("insert into cl00001 (ITEM, CODPRODUTO, QTDE, TIPO, TERMINAL) "
                                    "values ('001', '000030', 1, 0, '0002')"));

    QProcess terminal;
    terminal.start(QStringLiteral(SALES_WORKSTATION), {});
    ASSERT_TRUE(terminal.waitForStarted());
    terminal.write(kd::testing::terminalInput(database->params()));
    ASSERT_TRUE(terminal.waitForBytesWritten());
    // `waitForReadyRead` can return on part of a line, hence the loop until a whole one is there.
    // After a minute of silence the child's error output becomes the failure message.
    while (!terminal.canReadLine())
        ASSERT_TRUE(terminal.waitForReadyRead(60000))
            << terminal.readAllStandardError().toStdString();
    ASSERT_EQ(terminal.readLine().trimmed(), QByteArray("lines"));
    terminal.kill(); // SIGKILL: no cleanup of any kind
    ASSERT_TRUE(terminal.waitForFinished());

    const auto value = [&db](const char *sql) {
        return kd::db::scalar(db, QString::fromLatin1(sql));
    };
    // The reservation outlived the process: the serial went from 1 to 2, as seen from this
    // connection.
    ASSERT_EQ(value("select situacao from c000022 where codigo = '000100'").toInt(), 2);
    ASSERT_DOUBLE_EQ(value("select estoque from c000021 where codigo = '000200'").toDouble(), 3);

    kd::sales::SaleWorkTable next(db, QStringLiteral("0001"));
    next.openSale();
    EXPECT_EQ(value("select situacao from c000022 where codigo = '000100'").toInt(), 1);
    EXPECT_DOUBLE_EQ(value("select estoque from c000021 where codigo = '000200'").toDouble(), 5);
    EXPECT_EQ(value("select count(*) from cl00001 where terminal = '0001'").toInt(), 0);
    EXPECT_EQ(value("select count(*) from cl00001 where terminal = '0002'").toInt(), 1);
}

} // namespace
