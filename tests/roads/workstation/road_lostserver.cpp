// Two counter stations on a server of the test's own (Firebird, then MariaDB), each a program
// of its own (serverstation.cpp): the server killed while the first station's clerk has the
// sale's closing open, and started again; the server stopped while both are idle; the server
// away when a clerk closes a sale, and back while she is asked whether to try again. Each
// time no sale is lost or half written, and both stations go on selling without a restart.
#include "../../sales/terminalprocess.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "support/killableserver.h"
#include "support/missing.h"
#include "support/rows.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kd::db::Error;

// Taken from the program's own error class, so the expected messages follow its wording if that
// changes.
const QString kLost = Error::linkLostText();

// One station: a program folder of its own, the program started on it.
class Station
{
public:
    // The ini has to be written and closed before the process starts, because the station reads
    // its server from it while starting. HOME is moved to the same folder, so two stations share
    // no settings of the user's.
    Station(const kd::db::ConnectionParams &params, const QString &terminal)
    {
        QDir().mkpath(m_folder.path() + QStringLiteral("/ini"));
        QFile ini(m_folder.path() + QStringLiteral("/ini/com.ini"));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        const QString host = params.host + QLatin1Char('/') + QString::number(params.port);
        // The two-argument arg() fills both places in one pass, so a percent sign in the database
        // path is not taken for a place of its own. Host "db" and port 3060 give the line "999-002
        // db/3060"; the third line is written for MySQL alone, and its absence means Firebird.
        ini.write((QStringLiteral("999-001 %1\r\n999-002 %2\r\n").arg(params.database, host)
                   + (params.isMySql() ? QStringLiteral("999-003 mysql\r\n") : QString()))
                      .toUtf8());
        ini.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KARDOMIR_HOME"), m_folder.path());
        environment.insert(QStringLiteral("HOME"), m_folder.path());
        m_process.setProcessEnvironment(environment);
        // The station's error output goes to the test's own, which leaves standard output to the
        // protocol lines that next() reads.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(ROADS_SERVER_STATION), {});
        EXPECT_TRUE(m_process.waitForStarted());
        m_process.write(kd::testing::terminalInput(params, {terminal}));
        m_process.waitForBytesWritten();
    }
    // The process is ended and waited for here, before the members go, so it no longer holds files
    // in the temporary folder when that is removed.
    ~Station()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // The next line the station says ("(silent)" when it said nothing for a minute).
    std::string next()
    {
        // A read may bring half a line, so the loop goes on until a whole one is there. The minute
        // counts for each wait and not for the loop as a whole, and a station that has ended also
        // gives "(silent)", without the wait. The text comes back as UTF-8, as the accented
        // literals in the tests are.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(60000))
                return "(silent)";
        }
        return m_process.readLine().trimmed().toStdString();
    }
    void tell(const QString &line)
    {
        m_process.write((line + QLatin1Char('\n')).toUtf8());
        m_process.waitForBytesWritten();
    }
    QString log() const
    {
        // A missing file reads as an empty string, so a test that looks for a warning fails on its
        // expectation. The bytes are decoded as Latin-1, on which the accented words searched for
        // depend.
        QFile file(m_folder.path() + QStringLiteral("/logMANAGER.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

private:
    QTemporaryDir m_folder{QDir::tempPath() + QStringLiteral("/kd-XXXXXX")};
    QProcess m_process;
};

void catalogue(kd::db::Connection &c)
{
    kd::schema::updateSchema(c, {}, kd::schema::ReferenceLists::Left);
}

// The parameter picks the engine: false for Firebird, true for MariaDB. Each test gets a server, a
// database and two stations of its own, so one that kills its server leaves nothing behind for the
// next.
class LostServerRoad : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        QString reason;
        try {
            m_server = kd::testing::KillableServer::start(GetParam(), &reason);
            if (!m_server)
                KARDOMIR_MISSING(reason);
            m_params = m_server->createDatabase(QStringLiteral("catalogue"), catalogue);
        } catch (const Error &error) {
            FAIL() << qPrintable(error.engineText());
        }
        kd::db::Connection db(QStringLiteral("shop"), m_params);
        db.open();
        const auto exec = [&db](const QString &sql, const QVariantList &values = {}) {
            kd::testing::execStatement(db, sql, values);
        };
        // The register, seller and customer codes below are the ones serverstation.cpp puts into
        // its sale header; a change on one side needs the other. The register is dated today
        // because the station dates its sales today as well.
        exec(QStringLiteral("insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) values "
                            "('000001', 'CAIXA BALCAO', ?, 1)"),
             {QDate::currentDate().startOfDay()});
        exec(QStringLiteral("update c000001 set PLANO_VENDA_AV = '1.01', PLANO_VENDA_AP = "
                            "'1.02', VENDA_CADASTRO_CARTAO = 0, VENDA_LIMITE_CLIENTE = 0, "
                            "CONTROLA_ENTREGA = 0"));
        exec(QStringLiteral("insert into c000007 (CODIGO, NOME, SITUACAO, LIMITE, CIDADE, UF) "
                            "values ('000001', 'PADARIA BOA VISTA', 1, 0, 'CUIABA', 'MT')"));
        exec(QStringLiteral("insert into c000008 (CODIGO, NOME) values ('000003', 'MARTA')"));
        exec(QStringLiteral("insert into c000014 (CODIGO, FORMAPGTO, TIPO) "
                            "values ('000001', 'DINHEIRO', 1)"));
        // Codes, barcodes and prices match the two lines the station types. It sells 3 at 18.50
        // and 2 at 7.25, that is 55.50 + 14.50 = 70, the total the tests expect after each sale
        // code.
        for (const auto &[code, name, barcode, price] :
             {std::tuple{"000040", "FARINHA 5KG", "7890000000401", 18.5},
              std::tuple{"000041", "FERMENTO 500G", "7890000000418", 7.25}}) {
            kd::testing::product(QString::fromLatin1(code), QString::fromLatin1(name))
                .set(QStringLiteral("SITUACAO"), 0)
                .set(QStringLiteral("CODBARRA"), QString::fromLatin1(barcode))
                .set(QStringLiteral("PRECOVENDA"), price)
                .set(QStringLiteral("CST"), QStringLiteral("000"))
                .set(QStringLiteral("ALIQUOTA"), 17)
                .insert(db);
            kd::testing::setBalance(db, QString::fromLatin1(code), 500);
        }
        // Both stations are started before either is waited for, so they come up side by side.
        // They come last in the set-up, when the rows they need are already stored.
        m_first = std::make_unique<Station>(m_params, QStringLiteral("0001"));
        m_second = std::make_unique<Station>(m_params, QStringLiteral("0002"));
        ASSERT_EQ(m_first->next(), "ready");
        ASSERT_EQ(m_second->next(), "ready");
    }

    // The sales stored, as "code:total" in code order.
    std::string sales()
    {
        // A new connection is opened for each look, so the answer does not hang on a link that the
        // test has cut. Totals are cast to integers to read alike on both engines, and no sale at
        // all gives an empty string.
        kd::db::Connection db(QStringLiteral("look"), m_params);
        db.open();
        return kd::testing::joined(db,
                                   QStringLiteral("select CODIGO || ':' || cast(TOTAL as "
                                                  "integer) from c000048 order by CODIGO"),
                                   QStringLiteral(" "))
            .toStdString();
    }
    // Counts what a sale left in two tables. The first holds its code in a column and is matched
    // exactly; the second has it inside a text, so the parameter becomes "%000101%" there. Zero
    // means neither table kept a row.
    int rowsOf(const QString &sale)
    {
        kd::db::Connection db(QStringLiteral("look"), m_params);
        db.open();
        int rows = 0;
        for (const char *sql : {"select count(*) from c000032 where CODNOTA = ?",
                                "select count(*) from c000044 where HISTORICO like ?"}) {
            rows += kd::db::scalar(db, QString::fromLatin1(sql),
                                   {QString::fromLatin1(sql).contains(u"like")
                                        ? QLatin1Char('%') + sale + QLatin1Char('%')
                                        : sale})
                        .toInt();
        }
        return rows;
    }

    // A whole sale that goes through: F5, the closing, F5 again, and the window closes saved.
    void sellThrough(Station &station, const QString &code)
    {
        SCOPED_TRACE(code.toStdString());
        station.tell(QStringLiteral("sale ") + code);
        // A failed ASSERT leaves this helper but not the test that called it, so later steps still
        // run; the trace tells which sale it was. As the reply must be "closing" at once, any
        // question put to the clerk before it also fails here.
        ASSERT_EQ(station.next(), "closing");
        station.tell(QStringLiteral("go"));
        EXPECT_EQ(station.next(), "ended saved");
    }

    // Members are destroyed in reverse order, so the stations are killed before the server they
    // are linked to goes.
    std::unique_ptr<kd::testing::KillableServer> m_server;
    kd::db::ConnectionParams m_params;
    std::unique_ptr<Station> m_first, m_second;
};

TEST_P(LostServerRoad, KilledDuringAClosingTheSaleIsToldLostAndBothStationsSellOnAfter)
{
    m_first->tell(QStringLiteral("sale 000101"));
    ASSERT_EQ(m_first->next(), "closing");
    // The server is back before the clerk confirms, so what fails is the old link and not the
    // server. That is why a plain error is expected here and no offer to try again.
    m_server->kill();
    m_server->startAgain();
    m_first->tell(QStringLiteral("go"));
    EXPECT_EQ(m_first->next(), (QStringLiteral("message Erro|") + kLost).toStdString());
    m_first->tell(QStringLiteral("Ok"));
    // Back in the sale window, F9 cancels it: the link comes back for it.
    EXPECT_EQ(m_first->next(), "message Atenção|Confirma a cancelamento desta venda?");
    m_first->tell(QStringLiteral("Yes"));
    EXPECT_EQ(m_first->next(), "ended cancelled");
    // The cancelled sale must have left neither a line nor an entry, and the check after it wants
    // no sale header either.
    EXPECT_EQ(rowsOf(QStringLiteral("000101")), 0);
    EXPECT_EQ(sales(), "");

    sellThrough(*m_first, QStringLiteral("000102"));
    // The second station was idle through it all.
    QThread::msleep(2100);
    sellThrough(*m_second, QStringLiteral("000201"));
    EXPECT_EQ(sales(), "000102:70 000201:70");
    EXPECT_TRUE(m_first->log().contains(QStringLiteral("conexão com o servidor perdida")))
        << qPrintable(m_first->log());
}

// The first station has sold before the stop and the second has not, so both a link already used
// for a sale and one never used for it are tried. A message of any kind would break sellThrough,
// which is how "nothing is asked" is checked.
TEST_P(LostServerRoad, StoppedWhileTheStationsAreIdleNothingIsAskedAndBothSell)
{
    sellThrough(*m_first, QStringLiteral("000101"));
    m_server->stop();
    m_server->startAgain();
    QThread::msleep(2100);
    sellThrough(*m_first, QStringLiteral("000102"));
    sellThrough(*m_second, QStringLiteral("000201"));
    EXPECT_EQ(sales(), "000101:70 000102:70 000201:70");
}

TEST_P(LostServerRoad, AwayAtTheClosingTheClerkTriesAgainOnceTheServerIsBack)
{
    m_first->tell(QStringLiteral("sale 000101"));
    ASSERT_EQ(m_first->next(), "closing");
    m_server->stop();
    QThread::msleep(2100);
    m_first->tell(QStringLiteral("go"));
    const QString asked = QString::fromStdString(m_first->next());
    // The start and the end of the message are checked, and what stands between them is left free.
    EXPECT_TRUE(asked.startsWith(QStringLiteral("message Atenção|") + kLost)) << qPrintable(asked);
    EXPECT_TRUE(asked.endsWith(QStringLiteral("Tentar novamente?"))) << qPrintable(asked);
    // The server is started before "Yes" is sent, so the retry finds it there; the same closing
    // then saves the sale, without a second "go".
    m_server->startAgain();
    m_first->tell(QStringLiteral("Yes"));
    EXPECT_EQ(m_first->next(), "ended saved");
    QThread::msleep(2100);
    sellThrough(*m_second, QStringLiteral("000201"));
    EXPECT_EQ(sales(), "000101:70 000201:70");
}

TEST_P(LostServerRoad, AwayForGoodTheSaleWindowStillClosesAndTheNextSaleWaitsForTheServer)
{
    m_first->tell(QStringLiteral("sale 000101"));
    ASSERT_EQ(m_first->next(), "closing");
    m_server->stop();
    QThread::msleep(2100);
    m_first->tell(QStringLiteral("go"));
    // Reads one message and checks that it is the question with the offer to retry. Its
    // expectations do not stop the test, so the answer is still sent after a mismatch.
    const auto asked = [this] {
        const QString line = QString::fromStdString(m_first->next());
        EXPECT_TRUE(line.startsWith(QStringLiteral("message Atenção|") + kLost))
            << qPrintable(line);
        EXPECT_TRUE(line.endsWith(QStringLiteral("Tentar novamente?"))) << qPrintable(line);
    };
    asked();
    m_first->tell(QStringLiteral("No"));
    const std::string lost = (QStringLiteral("message Erro|") + kLost).toStdString();
    EXPECT_EQ(m_first->next(), lost);
    m_first->tell(QStringLiteral("Ok"));
    // Back in the sale window its lines cannot be read: told, not asked again at once.
    EXPECT_EQ(m_first->next(), lost);
    m_first->tell(QStringLiteral("Ok"));
    // "F9 | Cancelar" with the server still away: told so, and the window closes.
    EXPECT_EQ(m_first->next(), "message Atenção|Confirma a cancelamento desta venda?");
    m_first->tell(QStringLiteral("Yes"));
    // The confirmed cancelling needs the server too and fails, yet the station must still report
    // an ended sale: the window may not stay open because its rows are out of reach.
    EXPECT_EQ(m_first->next(), lost);
    m_first->tell(QStringLiteral("Ok"));
    EXPECT_EQ(m_first->next(), "ended cancelled");

    m_server->startAgain();
    // The same process sells again, with no new start in between, and the list after it shows that
    // sale 000101 was not stored late once the server returned.
    sellThrough(*m_first, QStringLiteral("000102"));
    EXPECT_EQ(sales(), "000102:70");
}

// The four tests run once for each engine, eight in all. The generator gives the runs readable
// names, which googletest wants made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothEngines, LostServerRoad, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("MariaDb") : std::string("Firebird");
                         });

} // namespace
