/*
 * Runs one set of search expectations against Firebird and MariaDB, so that a difference in
 * matching, ordering or paging between them fails a test. The fixture opens a database of the
 * engine under test, fills in four products and leaves the connection in m_connection, which the
 * tests then use without asking which engine it is. Searches yield a statement, and the tests run
 * it whole or cut by firstPage and compare the product codes in order.
 */
#include "catalogue/product/productsearch.h"
#include "catalogue/tools/serialcard.h"

#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "support/catalogue_template.h"
#include "support/mariadbtestserver.h"
#include "support/missing.h"
#include "support/rows.h"

#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace kd::catalogue;

namespace {

// The code asks for Firebird and takes any other value for MariaDB, so a third engine needs its
// own branch in SetUp and in engineName.
enum class Engine { Firebird, MariaDb };

// Starts the server at the first call and keeps it for the tests that follow. A failed start is
// kept too: later calls get null and the same reason at once, without another attempt.
kd::testing::MariaDbTestServer *sharedServer(QString *reason)
{
    // Static, so that the lambda below can write to it without a capture and the reason outlives
    // the first call.
    static QString why;
    static std::unique_ptr<kd::testing::MariaDbTestServer> server = [] {
        try {
            return kd::testing::MariaDbTestServer::start(&why);
        } catch (const kd::db::Error &e) {
            // The error is turned into a null server. If it escaped, the static would count as not
            // initialised and the next call would try the start again.
            why = e.text();
            return std::unique_ptr<kd::testing::MariaDbTestServer>();
        }
    }();
    *reason = why;
    return server.get();
}

// The product and serial look-ups on a whole catalogue of either engine: a typed beginning
// finds the same rows, its "%" and "_" being plain characters.
class SearchesOnEitherEngine : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Engine::Firebird) {
            m_firebird.emplace(kd::testing::catalogueDatabase());
            m_connection = &m_firebird->connection();
        } else {
            QString reason;
            kd::testing::MariaDbTestServer *server = sharedServer(&reason);
            if (!server)
                KARDOMIR_MISSING(reason);
            // The server is shared, but each test gets a database of its own, so products added by
            // one are not found by another.
            m_maria = std::make_unique<kd::db::Connection>(QStringLiteral("search_maria"),
                                                           server->createDatabase());
            m_maria->open();
            kd::schema::updateSchema(*m_maria, {}, kd::schema::ReferenceLists::Left);
            m_connection = m_maria.get();
        }
        // The names are close enough to expose wildcards: as a LIKE pattern "ARROZ_" would also
        // match "ARROZ 5KG" and "ARROZAL", while as plain text it fits only 000011.
        const struct
        {
            const char *code, *name, *barcode;
        } products[] = {
            {"000010", "ARROZ 5KG", "7891000100103"},
            {"000011", "ARROZ_INTEGRAL", "7891000100110"},
            {"000012", "ARROZAL", "7892000"},
            {"000013", "FEIJAO 100% PRETO", "100"},
        };
        for (const auto &p : products) {
            kd::testing::product(QString::fromLatin1(p.code), QString::fromLatin1(p.name))
                .set(QStringLiteral("CODBARRA"), QString::fromLatin1(p.barcode))
                .insert(*m_connection);
            kd::testing::setBalance(*m_connection, QString::fromLatin1(p.code), 1);
        }
    }

    // Relies on the product code being the first column of the statement, and keeps the order of
    // the rows, which the tests compare as well.
    QStringList codes(const SearchStatement &statement)
    {
        QStringList out;
        QSqlQuery q = kd::db::execNamed(*m_connection, statement.sql, statement.params);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    std::optional<kd::testing::TestDatabase> m_firebird;
    std::unique_ptr<kd::db::Connection> m_maria;
    // Owns nothing: it points into m_firebird or m_maria, of which only one is filled in a test.
    kd::db::Connection *m_connection = nullptr;
};

// Becomes the last part of the test name, where gtest accepts no spaces or punctuation such as a
// hyphen.
std::string engineName(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::Firebird ? "Firebird" : "MariaDb";
}

} // namespace

TEST_P(SearchesOnEitherEngine, ATypedBeginningFindsTheSameProducts)
{
    struct Row
    {
        SearchBy by;
        Reference reference;
        const char *typed;
        QStringList found;
    };
    // The lists are in result order. For "arroz" that is the order of the names, not of the codes:
    // ARROZAL (000012) comes before ARROZ_INTEGRAL (000011).
    const Row rows[] = {
        {SearchBy::Nome, Reference::Inicio, "arroz", {"000010", "000012", "000011"}},
        {SearchBy::Nome, Reference::Inicio, "ARROZ_", {"000011"}},
        {SearchBy::Nome, Reference::Inicio, "%", {}},
        {SearchBy::Nome, Reference::Parte, "100%", {"000013"}},
        {SearchBy::Codigo, Reference::Inicio, "00001", {"000010", "000011", "000012", "000013"}},
        // Longer than the column: nothing begins with it, and nothing is refused.
        {SearchBy::CodBarras, Reference::Inicio, "78910001001030000", {}},
        {SearchBy::CodBarras, Reference::Inicio, "7891", {"7891000100103", "7891000100110"}},
    };
    const ProductSearch search(*m_connection);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        QStringList found = codes(search.byText(row.by, row.reference, Situation::Todos,
                                                QString::fromLatin1(row.typed)));
        // Needed because codes returns product codes while these rows expect barcodes, so each
        // code is looked up before the comparison.
        if (row.by == SearchBy::CodBarras) {
            // The barcode look-up lists products; name them by barcode.
            QStringList barcodes;
            for (const QString &code : found)
                barcodes << kd::db::scalar(*m_connection,
                                           QStringLiteral("SELECT CODBARRA FROM C000025 WHERE "
                                                          "CODIGO = ?"),
                                           {code})
                                .toString();
            found = barcodes;
        }
        EXPECT_EQ(found, row.found);
    }
}

// Compares every page size with the full result. Three names contain "rroz", so pages of 1, 2 and
// 3 rows are checked, and each must equal the first rows of the whole list.
TEST_P(SearchesOnEitherEngine, APageOfASearchByPartIsTheHeadOfTheWholeSearch)
{
    const ProductSearch search(*m_connection);
    for (const char *typed : {"rroz", "ARROZ_", "100%"}) {
        SCOPED_TRACE(typed);
        const SearchStatement statement = search.byText(
            SearchBy::Nome, Reference::Parte, Situation::Todos, QString::fromLatin1(typed));
        ASSERT_TRUE(statement.productPage) << "the index serves the text";
        const QStringList whole = codes(statement);
        ASSERT_FALSE(whole.isEmpty());
        // The page statement is run with the parameters of the whole search, so firstPage must
        // keep the same parameter names.
        for (int rows = 1; rows <= whole.size(); ++rows) {
            QStringList page;
            QSqlQuery q = kd::db::execNamed(
                *m_connection, firstPage(*m_connection, statement, rows), statement.params);
            while (q.next())
                page << q.value(0).toString();
            EXPECT_EQ(page, whole.mid(0, rows)) << rows;
        }
    }
}

TEST_P(SearchesOnEitherEngine, PagesStayTheHeadOfTheSearchAfterNamesChange)
{
    // Names that repeat the word, equal names, an inactive product, one without a balance
    // row; then renames that move a product in the order, drop the word or bring it.
    const struct
    {
        const char *code, *name;
        int situacao;
        bool balance;
    } products[] = {
        {"000030", "ZINCO PARAFUSO 3/8", 0, true},
        {"000031", "PARAFUSO SEXTAVADO PARAFUSO", 0, true},
        {"000032", "Bucha e parafuso", 0, true},
        {"000033", "BUCHA E PARAFUSO", 0, true},
        {"000034", "PARAFUSO INATIVO", 1, true},
        {"000035", "PARAFUSO SEM SALDO", 0, false},
        {"000036", "MADEIRA PARAFUSADA", 0, true},
        {"000037", "PORCA SEXTAVADA", 0, true},
        {"000038", "CHAVE PARA PARAFUSO SEXTAVADO", 0, true},
        // Its last piece equals its first but for the blanks the engines do not compare.
        {"000039", "PARAFUS   X PARAFUS", 0, true},
        {"000040", "TRAVAS   X TRAVAS", 0, true},
        {"000041", "XTRAVAS", 0, true},
    };
    for (const auto &p : products) {
        kd::testing::product(QString::fromLatin1(p.code), QString::fromLatin1(p.name))
            .set(QStringLiteral("SITUACAO"), p.situacao)
            .insert(*m_connection);
        // Inserting a product leaves it with a balance row, so a product without one is made by
        // deleting that row.
        if (p.balance)
            kd::testing::setBalance(*m_connection, QString::fromLatin1(p.code), 1);
        else
            kd::db::exec(*m_connection, QStringLiteral("DELETE FROM C000100 WHERE CODPRODUTO = ?"),
                         {QString::fromLatin1(p.code)});
    }
    const ProductSearch search(*m_connection);
    // Checks a search as a whole and then page by page. The fatal assertion leaves only this
    // lambda, so the searches after it still run.
    const auto expectHeads = [&](const char *typed, Situation situation,
                                 const QStringList &expected) {
        SCOPED_TRACE(typed);
        const SearchStatement statement = search.byText(SearchBy::Nome, Reference::Parte,
                                                        situation, QString::fromUtf8(typed));
        ASSERT_TRUE(statement.productPage) << "the index serves the text";
        const QStringList whole = codes(statement);
        EXPECT_EQ(whole, expected);
        // The search keeps its statement when it lists rows, else falls back on nothing.
        EXPECT_EQ(
            search.search(SearchBy::Nome, Reference::Parte, situation, QString::fromUtf8(typed))
                    .sql
                == statement.sql,
            !whole.isEmpty());
        // Goes one row beyond the result: a page larger than the list must return just the list,
        // with nothing repeated. With an empty result this is the single pass, and its page must
        // be empty.
        for (int rows = 1; rows <= whole.size() + 1; ++rows) {
            QStringList page;
            QSqlQuery q = kd::db::execNamed(
                *m_connection, firstPage(*m_connection, statement, rows), statement.params);
            while (q.next())
                page << q.value(0).toString();
            EXPECT_EQ(page, whole.mid(0, rows)) << rows;
        }
    };
    // The word (active), a longer text that begins with it, the word among the inactive,
    // and a key shorter than a piece (every situation).
    const auto expectAll = [&](const QStringList &word, const QStringList &longer,
                               const QStringList &shorter) {
        expectHeads("parafuso", Situation::Ativos, word);
        expectHeads("PARAFUSO SEXT", Situation::Ativos, longer);
        expectHeads("PARAFUSO", Situation::Inativos, {QStringLiteral("000034")});
        expectHeads("PARAFUS", Situation::Todos, shorter);
    };
    const auto list = [](std::initializer_list<const char *> codes) {
        QStringList out;
        for (const char *code : codes)
            out << QString::fromLatin1(code);
        return out;
    };
    // 000035 has no balance row and is left out, and 000036 contains only PARAFUS, so it appears
    // in the last list alone. 000031 and 000039 hold the text twice but are listed once. 000032
    // and 000033 differ only in case and follow each other by code.
    expectAll(
        list({"000032", "000033", "000038", "000031", "000030"}), list({"000038", "000031"}),
        list({"000032", "000033", "000038", "000036", "000039", "000034", "000031", "000030"}));

    expectHeads("trava", Situation::Todos, list({"000040", "000041"}));

    // Short keys that begin a score of different pieces, and more.
    int next = 200;
    for (const auto &[word, pieces] : {std::pair{"MOLA", 20}, std::pair{"ENG", 30}}) {
        QStringList found;
        // Counts down so that codes and names run in opposite directions: MOLA 20 gets 000201 and
        // MOLA 01 gets 000220. Prepending puts the expected list in name order, and a result
        // sorted by code would fail.
        for (int n = pieces; n >= 1; --n) {
            const QString code = QStringLiteral("%1").arg(++next, 6, 10, QLatin1Char('0'));
            kd::testing::product(
                code,
                QStringLiteral("%1 %2 X").arg(QLatin1String(word)).arg(n, 2, 10, QLatin1Char('0')))
                .insert(*m_connection);
            found.prepend(code);
        }
        expectHeads(word, Situation::Todos, found);
    }

    // Changes the name by a plain UPDATE, so what the search relies on has to follow a change made
    // directly in the table.
    const auto rename = [&](const char *code, const char *name) {
        kd::db::exec(*m_connection,
                     QStringLiteral("UPDATE C000025 SET PRODUTO = ? WHERE CODIGO = ?"),
                     {QString::fromLatin1(name), QString::fromLatin1(code)});
    };
    rename("000030", "ABRACADEIRA COM PARAFUSO");
    rename("000033", "BUCHA E PREGO");
    rename("000037", "PORCA E PARAFUSO SEXTAVADO");
    rename("000036", "PARAFUSO DE MADEIRA");
    // 000030 moves from the end to the front, 000033 drops out, 000037 comes in, and 000036 now
    // contains the full word instead of only its beginning.
    expectAll(
        list({"000030", "000032", "000038", "000036", "000031", "000037"}),
        list({"000038", "000031", "000037"}),
        list({"000030", "000032", "000038", "000039", "000036", "000034", "000031", "000037"}));

    // A short word whose first candidates by name are inactive, lack a balance row or miss
    // the rest of the typed text, so many that a page cannot be filled from the first of them.
    const auto many = [&](const char *prefix, int count, int situacao, bool balance) {
        QStringList made;
        for (int n = 1; n <= count; ++n) {
            const QString code = QStringLiteral("%1").arg(++next, 6, 10, QLatin1Char('0'));
            kd::testing::product(
                code,
                QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(n, 3, 10, QLatin1Char('0')))
                .set(QStringLiteral("SITUACAO"), situacao)
                .insert(*m_connection);
            if (!balance)
                kd::db::exec(*m_connection,
                             QStringLiteral("DELETE FROM C000100 WHERE CODPRODUTO = ?"), {code});
            made << code;
        }
        return made;
    };
    // The letters fix the name order, so an active search passes 300 inactive names and 150
    // without a balance row before it reaches the first one it may list, ROLHA C001.
    const QStringList inactive = many("ROLHA A", 300, 1, true);
    const QStringList unbalanced = many("ROLHA B", 150, 0, false);
    const QStringList corked = many("ROLHA C", 3, 0, true);
    const QStringList listed = many("ROLHA D", 60, 0, true);
    expectHeads("rolha", Situation::Ativos, corked + listed);
    expectHeads("rolha", Situation::Inativos, inactive);
    expectHeads("rolha", Situation::Todos, inactive + corked + listed);
    // In a search by part, a "%" inside the text stands for whatever lies between: "ROLHA%C" finds
    // "ROLHA C001". "ROLHA%B" matches just the 150 names without a balance row, so it lists
    // nothing.
    expectHeads("ROLHA%C", Situation::Todos, corked);
    expectHeads("ROLHA%B", Situation::Todos, {});
}

// The stored values contain the wildcard characters themselves. As patterns, "55%" would find
// 55_01 and "SN-_" would find SN-%-1; both must find nothing, because the typed text is compared
// as it stands.
TEST_P(SearchesOnEitherEngine, TheGridCellAndTheSerialAreFoundByTheirBeginning)
{
    kd::db::exec(*m_connection,
                 QStringLiteral("INSERT INTO C000021 (CODIGO, CODPRODUTO, CODBARRA) VALUES "
                                "('000001', '000012', '55_01')"));
    kd::db::exec(*m_connection,
                 QStringLiteral("INSERT INTO C000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO) "
                                "VALUES ('000001', '000010', 'SN-%-1', 1)"));
    const ProductSearch search(*m_connection);
    EXPECT_EQ(search.productOfGridCell(QStringLiteral("55_")), QStringLiteral("000012"));
    EXPECT_EQ(search.productOfGridCell(QStringLiteral("55%")), QString());

    SerialCard serials(*m_connection, [](const QString &) { return QString(); });
    const std::optional<SerialFound> found = serials.find(QStringLiteral("SN-%"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->codProduto, QStringLiteral("000010"));
    EXPECT_EQ(found->produto, QStringLiteral("ARROZ 5KG"));
    EXPECT_FALSE(serials.find(QStringLiteral("SN-_")));
    // A serial of 40 characters simply finds nothing; it must not raise a database error.
    EXPECT_FALSE(serials.find(QString(40, QLatin1Char('S'))));
}

// Runs each test of the suite once per engine listed here; a value added only to the enum would
// not be tested.
INSTANTIATE_TEST_SUITE_P(Engines, SearchesOnEitherEngine,
                         ::testing::Values(Engine::Firebird, Engine::MariaDb), engineName);
