#pragma once

#include "fautopeer.h"
#include "platform/db/query.h"
#include "support/mariadbtestserver.h"
#include "support/missing.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>
#include <ostream>

// Readable failures of text comparisons.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace kd::testing {

// A workstation of a fuel station: the shop database of WorkstationTest and the pump
// automation on one MariaDB server for the suite, a fresh f_auto database per test, reached
// by the data module's Conexao_Posto and by `automation` (another client of the peer, as the
// automation itself is).
class FuelStationTest : public WorkstationTest
{
protected:
    static void SetUpTestSuite()
    {
        QString reason;
        s_server = MariaDbTestServer::start(&reason);
        s_reason = reason;
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        if (!s_server)
            KARDOMIR_MISSING(s_reason);
        WorkstationTest::SetUp();
        if (HasFatalFailure())
            return;
        m_posto = s_server->createDatabase();
        m_modulo->Conexao_Posto.open(m_posto);
        automation.open(m_posto);
        createAutomationTables(automation);
    }

    void TearDown() override
    {
        automation.close();
        if (s_server)
            WorkstationTest::TearDown();
    }

    QVariant peer(const QString &statement, const QVariantList &params = {})
    {
        return db::scalar(automation, statement, params);
    }
    void peerSql(const QString &statement, const QVariantList &params = {})
    {
        db::exec(automation, statement, params);
    }
    // The rows of a query on the peer, each row's columns joined by "|".
    QStringList peerRows(const QString &statement, const QVariantList &params = {})
    {
        QStringList rows;
        QSqlQuery q = db::exec(automation, statement, params);
        while (q.next()) {
            QStringList columns;
            for (int i = 0; i < q.record().count(); ++i)
                columns << q.value(i).toString();
            rows << columns.join(QLatin1Char('|'));
        }
        return rows;
    }

    static inline std::unique_ptr<MariaDbTestServer> s_server;
    static inline QString s_reason;
    db::ConnectionParams m_posto;
    db::Connection automation{QStringLiteral("automation")};
};

} // namespace kd::testing
