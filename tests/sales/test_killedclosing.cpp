// A terminal killed (SIGKILL) in the middle of the sale writer on the database server, at each
// of three points: none of the sale's rows is left; a run that is not killed writes them all.
#include "platform/db/query.h"
#include "servercatalogue.h"
#include "support/missing.h"
#include "support/rows.h"
#include "terminalprocess.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs one terminal as a separate process and returns the first line it prints. If it cannot
// start, or gives no line, the text returned says so, and the caller's comparison then fails with
// the cause in its message.
QString run(const kd::db::ConnectionParams &params, const QString &stopAt, bool kill)
{
    QProcess terminal;
    terminal.start(QStringLiteral(SALES_CLOSING_WORKSTATION), {});
    if (!terminal.waitForStarted())
        return QStringLiteral("not started");
    terminal.write(kd::testing::terminalInput(params, {stopAt}));
    terminal.waitForBytesWritten();
    // Output can arrive in pieces, so the loop waits for a whole line. It gives up after 60
    // seconds without new data, or when the process ends, and returns the error output.
    while (!terminal.canReadLine()) {
        if (!terminal.waitForReadyRead(60000))
            return QString::fromUtf8(terminal.readAllStandardError());
    }
    const QString said = QString::fromUtf8(terminal.readLine().trimmed());
    if (kill)
        terminal.kill(); // no cleanup of any kind
    // The process must be gone before the caller counts rows.
    terminal.waitForFinished();
    return said;
}

TEST(KilledClosing, NoneOrAllOfTheSale)
{
    QString reason;
    std::unique_ptr<kd::testing::ServerTestDatabase> database = kd::testing::serverCatalogue(
        &reason);
    // Without a database server there is nothing to test, and the reason is reported.
    if (!database)
        KARDOMIR_MISSING(reason);
    kd::db::Connection &db = database->connection();
    const auto exec = [&db](const char *sql) {
        kd::testing::execStatement(db, QString::fromUtf8(sql));
    };
    exec("update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) values "
         "('000001', 'CAIXA 1', '2026-12-17', 1) matching (CODIGO)");
    exec("update c000001 set PLANO_VENDA_AV = '1.01', PLANO_VENDA_AP = '1.02'");
    exec("insert into c000007 (CODIGO, NOME) values ('000001', 'JOSE DA SILVA')");
    // Two lines in terminal 0001's work table, 60 and 40. They are what the writer turns into a
    // sale.
    exec("insert into cl00001 (ITEM, CODPRODUTO, PRODUTO, QTDE, UNITARIO, TOTAL, TIPO, TERMINAL) "
         "values ('001', '000030', 'CANETA', 6, 10, 60, 0, '0001')");
    exec("insert into cl00001 (ITEM, CODPRODUTO, PRODUTO, QTDE, UNITARIO, TOTAL, TIPO, TERMINAL) "
         "values ('002', '000031', 'CADERNO', 2, 20, 40, 0, '0001')");

    // Five counts in one text: cash rows, the sale, its movements, customers with a last purchase,
    // and lines still in the work table.
    const auto rows = [&db] {
        QStringList counts;
        for (const char *sql : {"select count(*) from c000044",
                                "select count(*) from c000048 where codigo = '000777'",
                                "select count(*) from c000032 where codnota = '000777'",
                                "select count(*) from c000007 where data_ultimacompra is not null",
                                "select count(*) from cl00001 where terminal = '0001'"})
            counts << kd::db::scalar(db, QString::fromLatin1(sql)).toString();
        return counts.join(QLatin1Char(' '));
    };
    // The three kills hit the same database in turn. "0 0 0 0 2" means nothing was written and
    // both lines are still waiting, so the next run starts from the same state.
    for (const char *step : {"CashRows", "SaleRow", "Movements"}) {
        SCOPED_TRACE(step);
        ASSERT_EQ(run(database->params(), QString::fromLatin1(step), true),
                  QStringLiteral("step"));
        EXPECT_EQ(rows(), QStringLiteral("0 0 0 0 2"));
    }
    // This run comes last, on the database the killed ones left behind, so it also shows that they
    // do not block a later sale. It writes one cash row, one sale and two movements, dates the
    // customer's purchase and empties the work table.
    ASSERT_EQ(run(database->params(), QStringLiteral("none"), false), QStringLiteral("done"));
    EXPECT_EQ(rows(), QStringLiteral("1 1 2 1 0"));
}

} // namespace
