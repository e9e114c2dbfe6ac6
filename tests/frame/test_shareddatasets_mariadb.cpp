/*
 * Builds the whole schema in a new MariaDB database, opens the shared datasets that have a
 * catalogue table, and then adds one record to see its code being given. The schema update must
 * come first, since the datasets open the tables it creates. The datasets get their codes through
 * a callback into Codifica, so the record and the direct calls afterwards draw on the same
 * counter.
 */
#include "frame/codifica.h"
#include "frame/schema/catalogue.h"
#include "frame/schema/schemaupdate.h"
#include "frame/shareddatasets.h"
#include "support/missing.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "support/mariadbtestserver.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// The view points into name's bytes without copying them, so name has to live until findTable
// returns.
bool inCatalogue(const QString &table)
{
    const QByteArray name = table.toLatin1();
    return kd::schema::findTable(std::string_view(name.constData(), size_t(name.size())));
}

} // namespace

// A MariaDB main database on Linux tells table names apart by case; the schema update
// creates them as the catalogue spells them.
TEST(SharedDatasetsOnMariaDb, EveryCatalogueDatasetOpensAndTheRulesTakeCodes)
{
    QString reason;
    auto server = kd::testing::MariaDbTestServer::start(&reason);
    if (!server)
        KARDOMIR_MISSING(reason);
    const kd::db::ConnectionParams params = server->createDatabase();
    kd::db::Connection main(QStringLiteral("mariadb_main"), params);
    main.open();
    kd::schema::updateSchema(main);

    kd::frame::Codifica codes(params);
    QObject owner;
    // One database plays all five roles, so the same connection is passed five times. The callback
    // holds a reference to codes, which must outlive the datasets.
    kd::frame::SharedDatasets shared(
        {main, main, main, main, main},
        [&codes](const QString &counter) { return codes.codifica(counter); }, &owner);
    int opened = 0;
    for (kd::db::Dataset *dataset : shared.all()) {
        const QString table = dataset->table();
        // Skips datasets that name no table and those whose table the catalogue does not know,
        // because the schema update would not have created it.
        if (table.isEmpty() || !inCatalogue(table))
            continue;
        SCOPED_TRACE(dataset->objectName().toStdString());
        EXPECT_NO_THROW(dataset->open());
        dataset->close();
        ++opened;
    }
    // Guards the loop itself: if the filter skipped nearly everything, the test would otherwise
    // pass without opening much.
    EXPECT_GT(opened, 100);

    kd::db::Dataset &agenda = shared.get(QStringLiteral("qragenda"));
    agenda.open();
    agenda.append();
    agenda.field(QStringLiteral("NOME")).setValue(QStringLiteral("ANA"));
    // CODIGO is left empty on purpose. Posting has to fetch it from the counter, which gives
    // 000001 in a new database.
    ASSERT_TRUE(agenda.post());
    EXPECT_EQ(agenda.field(QStringLiteral("CODIGO")).asString(), QStringLiteral("000001"));
    // The counter has the same number as the table C000034. The record took 1, so the next code is
    // 2, and after its return SEQUENCIA stands at 2.
    EXPECT_EQ(codes.codifica(QStringLiteral("000034")), QStringLiteral("000002"));
    EXPECT_TRUE(codes.devolve(QStringLiteral("000034"), QStringLiteral("000002")));
    EXPECT_EQ(kd::db::scalar(main, QStringLiteral("SELECT SEQUENCIA FROM C000000 WHERE CODIGO = "
                                                  "'000034'"))
                  .toInt(),
              2);
    EXPECT_EQ(kd::db::scalar(main, QStringLiteral("SELECT NOME FROM C000034")).toString(),
              QStringLiteral("ANA"));
}
