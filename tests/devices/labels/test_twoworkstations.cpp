// Two workstations on one database server keep their label queues and label rows apart.
#include "devices/labels/screen/labelqueue.h"
#include "devices/labels/screen/labelrun.h"
#include "frame/schema/schemaupdate.h"
#include "support/missing.h"
#include "support/testdatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kd::devices;

namespace {

LabelQueueRow labelRow(const QString &code, int qtde)
{
    LabelQueueRow r;
    r.codproduto = code;
    r.produto = QStringLiteral("PRODUTO ") + code;
    r.qtde = qtde;
    r.valor = 1;
    return r;
}

TEST(LabelWorkstations, EachKeepsItsQueueAndRebuildsOnlyItsRows)
{
    QString reason;
    auto server = kd::testing::ServerTestDatabase::create(
        &reason, QStringLiteral("catalogue"), [](kd::db::Connection &c) {
            kd::schema::updateSchema(c, {}, kd::schema::ReferenceLists::Left);
        });
    if (!server)
        KARDOMIR_MISSING(reason);
    auto first = server->connect(QStringLiteral("caixa1"));
    auto second = server->connect(QStringLiteral("caixa2"));
    LabelQueue one(*first, QStringLiteral("0001"));
    LabelQueue two(*second, QStringLiteral("0002"));
    one.append({labelRow(QStringLiteral("000001"), 2)});
    // Product 000001 is queued on both workstations, so its code alone cannot tell whose label row
    // is whose. The quantities differ as well: two labels for the first workstation against 3 + 1
    // = 4 for the second.
    two.append({labelRow(QStringLiteral("000001"), 3), labelRow(QStringLiteral("000002"), 1)});

    QTemporaryDir folder;
    // Each terminal gets its own port file and its own prefix for program files inside the
    // temporary folder, so the runs share nothing but the database.
    const auto runOn = [&](kd::db::Connection &c, const QString &terminal) {
        LabelRun run(c, terminal);
        run.porta_impressora = folder.path() + QStringLiteral("/porta_") + terminal;
        run.programFolder = folder.path() + QStringLiteral("/") + terminal + QStringLiteral("_");
        run.run(1);
    };
    // The second workstation runs first on purpose. If the later run of the first one emptied the
    // whole work table, the second count below would be 0 instead of 4.
    runOn(*second, QStringLiteral("0002"));
    runOn(*first, QStringLiteral("0001"));
    EXPECT_EQ(one.workTableCount(), 2);
    EXPECT_EQ(two.workTableCount(), 4);

    // The screen opening on the first workstation empties its queue alone.
    one.clear();
    EXPECT_EQ(one.count(), 0);
    EXPECT_EQ(two.count(), 2);
    // A run with an empty queue still rebuilds: it takes the first workstation's rows from 2 to 0
    // and leaves the other four in place.
    runOn(*first, QStringLiteral("0001"));
    EXPECT_EQ(one.workTableCount(), 0);
    EXPECT_EQ(two.workTableCount(), 4);
}

} // namespace
