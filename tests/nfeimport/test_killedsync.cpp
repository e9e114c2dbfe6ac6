// A synchronisation on the test Firebird server by a workstation run as a process: killed
// (SIGKILL) between two answers of the distribution service, it keeps the first answer's
// rows and NSU and nothing of the second; the next run goes on from there.
#include "../sales/servercatalogue.h"
#include "../sales/terminalprocess.h"
#include "companycertificates.h"
#include "distreplies.h"
#include "support/missing.h"
#include "taxauthoritystandin.h"

#include "platform/db/query.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using Reply = kd::nfe::test::StandinReply;

// An answer with one summary of that key, reaching `ultNSU` of `maxNSU`.
QByteArray oneSummary(const QByteArray &key, int ultNSU, int maxNSU)
{
    // The summary carries the NSU that the answer reaches. With 5 of 9 a run has to ask again;
    // with 9 of 9 it is finished.
    return soapDist(retDist(138, ultNSU, maxNSU,
                            docZip(ultNSU, "resNFe_v1.01", resNFe(key, "Fornecedor", "10.00"))));
}

// Each test gets a server database, a local tax authority and a services table that points to it.
// The synchronisation itself runs in a child process, so killing it ends its connection without
// any cleanup of its own.
class KilledSync : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        m_database = serverCatalogue(&reason);
        if (!m_database)
            KARDOMIR_MISSING(reason);
        const auto &certs = nfe::ssl::test::CompanyCertificates::get();
        ASSERT_TRUE(certs.error.isEmpty()) << certs.error.toStdString();
        m_standin = std::make_unique<kd::nfe::test::TaxAuthorityStandin>(
            certs.servidorPem, certs.servidorKey, certs.caPem);
        QFile table(QStringLiteral(KARDOMIR_FIXTURES
                                   "/nfeimport/replies/FisNFeServicos-manifestacao.ini"));
        ASSERT_TRUE(table.open(QIODevice::ReadOnly));
        QByteArray text = table.readAll();
        // The port is known only once the server object exists, so the table is a template that is
        // filled in here and written to the temporary folder.
        text.replace("{PORT}", QByteArray::number(m_standin->port()));
        m_services = m_folder.filePath(QStringLiteral("servicos.ini"));
        // The file is closed when SetUp returns, so the child finds the full text on disk.
        QFile out(m_services);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
    db::Connection &db() { return m_database->connection(); }

    std::unique_ptr<ChildWorkstation> synchroniser(bool stop)
    {
        const auto &certs = nfe::ssl::test::CompanyCertificates::get();
        // The order of the arguments is a contract with the workstation program. The last word
        // decides whether it halts after an answer and reports a step, or runs to its end.
        return std::make_unique<ChildWorkstation>(
            QStringLiteral(SYNC_WORKSTATION), m_database->params(),
            QStringList{certs.empresa.pfx, certs.empresa.password, certs.caPem, m_services,
                        QStringLiteral("11222333000181"),
                        stop ? QStringLiteral("stop") : QStringLiteral("go")});
    }
    // Puts what a run left behind into one string: the last four digits of the stored keys in
    // order of COD, then the NSU reached, as in "0001 / 000000000000005".
    QString state()
    {
        QStringList keys;
        QSqlQuery q = db::exec(
            db(), QStringLiteral("select CHAVE_NOTA from NOTAS_MANIFESTACAO order by COD"));
        while (q.next())
            keys << q.value(0).toString().right(4);
        return keys.join(QLatin1Char(',')) + QStringLiteral(" / ")
               + db::scalar(db(), QStringLiteral("select ULTNSU from C000001"))
                     .toString()
                     .trimmed();
    }

    QTemporaryDir m_folder;
    QString m_services;
    std::unique_ptr<ServerTestDatabase> m_database;
    std::unique_ptr<kd::nfe::test::TaxAuthorityStandin> m_standin;
};

TEST_F(KilledSync, AKilledRunKeepsTheAnswersBeforeAndTheNextGoesOnFromThere)
{
    const QByteArray path = "/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx";
    // Each answer is served once, in this order. The killed run uses up the first, so the second
    // is left for the next run.
    m_standin->answerOnce(
        path, Reply::with(200, oneSummary("35220522333444000190550010000004561000000001", 5, 9)));
    m_standin->answerOnce(
        path, Reply::with(200, oneSummary("35220522333444000190550010000004561000000002", 9, 9)));
    {
        auto killed = synchroniser(true);
        const QString said = killed->says();
        // The word arrives when the child has halted, so the kill falls between the two answers
        // and not at a random moment.
        ASSERT_EQ(said, QStringLiteral("step")) << said.toStdString();
        killed->kill();
    }
    EXPECT_EQ(state(), QStringLiteral("0001 / 000000000000005"));
    ASSERT_EQ(m_standin->requests().size(), 1);

    auto next = synchroniser(false);
    // The counts are those of this run alone: one query and one note, although two notes are
    // stored by now.
    EXPECT_EQ(next->says(), QStringLiteral("done Sincronização Finalizada! (1) Consultas "
                                           "Realizadas e ( 1 ) Notas Encontradas"));
    ASSERT_EQ(m_standin->requests().size(), 2);
    // The second run asks from 5, the NSU that the killed one had stored, and not from the
    // beginning.
    EXPECT_NE(m_standin->requests().back().body.indexOf("<ultNSU>000000000000005</ultNSU>"), -1);
    EXPECT_EQ(state(), QStringLiteral("0001,0002 / 000000000000009"));
}

} // namespace
} // namespace kd::testing
