/*
 * Checks, on Firebird and on MariaDB, that a search narrowed by the pieces table returns the same
 * rows as a plain LIKE over the whole table. The fixture opens a database for the engine under
 * test, fills it with awkward product names and runs each term both ways. The tests repeat that
 * comparison after the rows change, after the triggers are dropped and after the pieces table is
 * put back into an earlier shape, with SchemaUpdate repairing the last two. A final test needs no
 * database and settles which texts and columns the index serves.
 */
#include "enginedatabase.h"
#include "support/missing.h"

#include "frame/schema/schemaupdate.h"
#include "frame/schema/searchindex.h"
#include "frame/schema/structure.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace kd::schema;
using namespace kd::schema::testing;

namespace {

// Names with accents, mixed case, blanks, pattern characters and no name at all.
const char *const kProducts[][2] = {
    {"000001", "CONTRAPARTE DE MOTOR"},
    {"000002", "Parte elétrica do painel"},
    {"000003", "PARTE"},
    {"000004", "peça de reposição"},
    {"000005", "AÇÚCAR CRISTAL 5KG"},
    {"000006", "açúcar mascavo"},
    {"000007", "ÁGUA SANITÁRIA"},
    {"000008", "agua mineral sem gás"},
    {"000009", "100% ALGODAO"},
    {"000010", "CAIXA_PAPELAO"},
    {"000011", "  PARTE COM   BRANCOS  "},
    {"000012", "SOUZA CARVALHO LTDA"},
    {"000013", ""},
};

class SearchIndexTest : public ::testing::TestWithParam<Dialect>
{
protected:
    // When no database can be created, the reason text goes to KARDOMIR_MISSING and m_db stays
    // null. db() dereferences m_db without a check, so it is only for code that runs after a
    // successful set-up.
    void SetUp() override
    {
        QString reason;
        m_db = EngineDatabase::create(GetParam(), &reason, true);
        if (!m_db)
            KARDOMIR_MISSING(reason);
    }

    QSqlDatabase db() { return m_db->sql(); }
    bool mySql() const { return GetParam() == Dialect::MariaDb; }

    // Adds codes 000001 to 000014. The last statement leaves PRODUTO out of its column list, which
    // is a different case from the empty string of 000013. Inserts go through whatever triggers
    // exist at that moment, so the tests choose when to call this.
    void insertProducts()
    {
        for (const auto &p : kProducts)
            product(QString::fromLatin1(p[0]), QString::fromUtf8(p[1]));
        run(db(),
            "INSERT INTO C000025 (CODIGO, UNIDADE, INVERTE_PRECO_QTD) VALUES ('000014', 'UN', 2)");
    }

    void product(const QString &code, const QString &name)
    {
        run(db(),
            "INSERT INTO C000025 (CODIGO, PRODUTO, UNIDADE, INVERTE_PRECO_QTD) VALUES (?, ?, "
            "'UN', 2)",
            {code, name});
    }

    // Runs a query and returns its first column in row order. Keys in params carry no colon; it is
    // added when binding. Failures are reported with EXPECT, so execution goes on and a broken
    // query also gives an empty list.
    QStringList codes(const QString &sql, const QVariantMap &params)
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (auto it = params.begin(); it != params.end(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
        QStringList found;
        while (q.next())
            found << q.value(0).toString();
        return found;
    }

    // The rows of a search by part as the searches write it, with or without the index.
    QStringList search(const QString &term, bool indexed)
    {
        const QString upper = term.toUpper();
        // Firebird types a bare parameter after the expression it is compared with, so a pattern
        // longer than the column could be refused. The cast gives it a length of its own.
        const QString condition = mySql() ? QStringLiteral("UPPER(PRODUTO) LIKE :TEXTO")
                                          : QStringLiteral(
                                              "UPPER(PRODUTO) LIKE CAST(:TEXTO AS VARCHAR(1024))");
        // Pattern characters in the term are not escaped: "100%" becomes "%100%%", and the
        // underscore of "A_P" matches any single character. The index must cope with the same
        // meaning.
        QVariantMap params{{QStringLiteral("TEXTO"), QLatin1Char('%') + upper + QLatin1Char('%')}};
        QString source = QStringLiteral("C000025");
        if (indexed) {
            // With no value returned, as for a term too short to index, the plain table stays as
            // the source and both searches are identical. The LIKE condition is applied in either
            // case, so this comparison reveals rows the index loses or repeats, but not
            // superfluous candidates.
            const auto narrowed = indexedSource(QStringLiteral("C000025"),
                                                QStringLiteral("PRODUTO"), upper, mySql());
            if (narrowed) {
                source = narrowed->from;
                // Merging replaces equal keys, so a parameter of the narrowed source must not be
                // called TEXTO, or the pattern would be overwritten.
                params.insert(narrowed->params);
            }
        }
        return codes(QStringLiteral("SELECT CODIGO FROM %1 WHERE %2 ORDER BY CODIGO")
                         .arg(source, condition),
                     params);
    }

    // Every term of the table finds through the index the rows the plain search finds.
    void expectSameRows()
    {
        const char *const terms[] = {"PARTE",
                                     "parte",
                                     "ArT",
                                     "RTE ",
                                     " PARTE",
                                     "DE M",
                                     "ÇÚC",
                                     "açúcar",
                                     "ACUCAR",
                                     "ÁGUA",
                                     "agua",
                                     "ELÉTRICA",
                                     "elétrica",
                                     "SANITÁRIA",
                                     "O CARV",
                                     "SOUZA CARVALHO LTDA",
                                     "CONTRAPARTE DE MOTOR",
                                     "COM   BR",
                                     "100%",
                                     "A_P",
                                     "%PARTE%",
                                     "ÇÃO",
                                     "XYZ",
                                     "PA",
                                     "E",
                                     "    ",
                                     "MOTORES",
                                     "sem gás"};
        for (const char *term : terms) {
            SCOPED_TRACE(term);
            // The plain search is the yardstick instead of a fixed list of codes, because whether
            // "ACUCAR" matches "AÇÚCAR" depends on the collation of the engine.
            EXPECT_EQ(search(QString::fromUtf8(term), true),
                      search(QString::fromUtf8(term), false));
        }
        // Each piece carries its row's text in capitals, by which a piece's rows are ordered.
        const QString differs = mySql()
                                    ? QStringLiteral("NOT (B.NOME <=> UPPER(T.PRODUTO))")
                                    : QStringLiteral("B.NOME IS DISTINCT FROM UPPER(T.PRODUTO)");
        // The comparison is null-safe on both engines: a NULL on one side only counts as a
        // difference, where a plain <> would yield NULL and drop the row from the count. The join
        // skips pieces whose code has no product, so tests that delete or renumber rows count
        // those separately.
        EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM C000025_BUSCA B JOIN C000025 T"
                                              " ON T.CODIGO = B.CODIGO WHERE ")
                                   + differs)
                      .toInt(),
                  0);
    }

    std::unique_ptr<EngineDatabase> m_db;
};

TEST_P(SearchIndexTest, ATermFindsTheRowsOfThePlainSearch)
{
    insertProducts();
    expectSameRows();
    // The index narrows: a word found in one row looks at that row's pieces alone.
    const auto narrowed = indexedSource(QStringLiteral("C000025"), QStringLiteral("PRODUTO"),
                                        QStringLiteral("MASCAVO"), mySql());
    ASSERT_TRUE(narrowed);
    // Reads the narrowed source without the LIKE condition, which would otherwise hide superfluous
    // candidates. Only 000006, "açúcar mascavo", contains the word.
    EXPECT_EQ(codes(QStringLiteral("SELECT CODIGO FROM %1 ORDER BY CODIGO").arg(narrowed->from),
                    narrowed->params),
              QStringList{QStringLiteral("000006")});
}

TEST_P(SearchIndexTest, ChangedRenamedAndDeletedRowsAreFoundAsThePlainSearchFindsThem)
{
    insertProducts();
    run(db(), "UPDATE C000025 SET PRODUTO = 'MOTOR DE PARTIDA' WHERE CODIGO = '000001'");
    // The name stays and the code changes, so the pieces must follow: "PARTE" has to find 000099
    // and no longer 000003.
    run(db(), "UPDATE C000025 SET CODIGO = '000099' WHERE CODIGO = '000003'");
    // This row was inserted without a name and gets its first text through an update.
    run(db(), "UPDATE C000025 SET PRODUTO = 'AGUA TONICA' WHERE CODIGO = '000014'");
    run(db(), "UPDATE C000025 SET PRODUTO = NULL WHERE CODIGO = '000007'");
    // The name is untouched here, so the row must remain findable by its old text.
    run(db(), "UPDATE C000025 SET UNIDADE = 'KG' WHERE CODIGO = '000002'");
    run(db(), "DELETE FROM C000025 WHERE CODIGO = '000006'");
    expectSameRows();
    EXPECT_EQ(search(QStringLiteral("PARTIDA"), true), QStringList{QStringLiteral("000001")});
    // Leftover pieces of these codes could escape the comparison of searches: 000003 and 000006 no
    // longer exist as products, and a NULL name never satisfies LIKE.
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM C000025_BUSCA WHERE CODIGO IN"
                           " ('000003', '000006', '000007')")
                  .toInt(),
              0);
}

TEST_P(SearchIndexTest, RowsWrittenWhileNoTriggerKeptTheIndexAreIndexedByTheUpdate)
{
    // A database whose triggers were lost: rows written meanwhile have no pieces, and the
    // pieces of a deleted row linger.
    product(QStringLiteral("000050"), QStringLiteral("PARTE ANTIGA"));
    // A MariaDB trigger is tied to one event, hence three to drop, while a single Firebird trigger
    // covers insert, update and delete. Row 000050 was inserted before this point so that it has
    // pieces to leave behind.
    if (mySql()) {
        for (const char *suffix : {"_I", "_U", "_D"})
            run(db(),
                QStringLiteral("DROP TRIGGER TR_C000025_BUSCA%1").arg(QLatin1String(suffix)));
    } else {
        run(db(), "DROP TRIGGER TR_C000025_BUSCA");
    }
    insertProducts();
    run(db(), "DELETE FROM C000025 WHERE CODIGO = '000050'");

    SchemaUpdate update(db(), GetParam());
    update.run();
    expectSameRows();
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM C000025_BUSCA WHERE CODIGO = '000050'").toInt(),
              0);

    // A second run finds everything in place and changes nothing.
    SchemaUpdate again(db(), GetParam());
    again.run();
    // The statements carried out are printed on failure, which names the step that does not
    // recognise its own result.
    EXPECT_TRUE(again.executed().isEmpty()) << again.executed().join('\n').toStdString();
}

TEST_P(SearchIndexTest, PiecesKeptWithoutTheirTextAreRebuiltWithItOnce)
{
    // The pieces table and its upkeep as they were before the text was kept beside each piece,
    // with a stale piece and rows the old upkeep did not index.
    if (mySql()) {
        // Dependants are dropped first: triggers, then the procedure, then the table. Firebird
        // refuses to drop an object that another one still uses.
        for (const char *suffix : {"_I", "_U", "_D"})
            run(db(),
                QStringLiteral("DROP TRIGGER TR_C000025_BUSCA%1").arg(QLatin1String(suffix)));
        run(db(), "DROP PROCEDURE SP_C000025_BUSCA");
        run(db(), "DROP TABLE C000025_BUSCA");
        run(db(), "CREATE TABLE C000025_BUSCA (CODIGO VARCHAR(20) NOT NULL, PEDACO VARCHAR(8) NOT"
                  " NULL, KEY IX_C000025_BUSCA_P (PEDACO), KEY IX_C000025_BUSCA_C (CODIGO))"
                  " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
        // The body is empty, so products inserted through the trigger below get no pieces until
        // the schema update has run.
        run(db(), "CREATE PROCEDURE SP_C000025_BUSCA (IN P_CODIGO VARCHAR(20), IN P_TEXTO"
                  " VARCHAR(1024)) BEGIN END");
        run(db(), "CREATE TRIGGER TR_C000025_BUSCA_I AFTER INSERT ON C000025 FOR EACH ROW CALL"
                  " SP_C000025_BUSCA(NEW.CODIGO, NEW.PRODUTO)");
    } else {
        run(db(), "DROP TRIGGER TR_C000025_BUSCA");
        run(db(), "DROP PROCEDURE SP_C000025_BUSCA");
        run(db(), "DROP TABLE C000025_BUSCA");
        run(db(), "CREATE TABLE C000025_BUSCA (CODIGO VARCHAR(20) NOT NULL, PEDACO VARCHAR(8) NOT"
                  " NULL)");
        run(db(), "CREATE INDEX IX_C000025_BUSCA_P ON C000025_BUSCA (PEDACO)");
        run(db(), "CREATE INDEX IX_C000025_BUSCA_C ON C000025_BUSCA (CODIGO)");
        run(db(), "CREATE PROCEDURE SP_C000025_BUSCA (P_CODIGO VARCHAR(20), P_TEXTO"
                  " VARCHAR(1024)) AS BEGIN END");
        run(db(), "CREATE TRIGGER TR_C000025_BUSCA FOR C000025 ACTIVE AFTER INSERT OR UPDATE OR"
                  " DELETE POSITION 10 AS BEGIN EXECUTE PROCEDURE SP_C000025_BUSCA(NULL, NULL);"
                  " END");
    }
    // The first eight characters of "PARTE ANTIGA", filling PEDACO exactly. No product 000050
    // exists in this test, so the update has to remove the piece.
    run(db(), "INSERT INTO C000025_BUSCA (CODIGO, PEDACO) VALUES ('000050', 'PARTE AN')");
    insertProducts();

    SchemaUpdate update(db(), GetParam());
    update.run();
    const DatabaseStructure structure = readStructure(db(), GetParam());
    const ExistingTable *pieces = structure.table(QStringLiteral("C000025_BUSCA"));
    ASSERT_TRUE(pieces);
    // The index ending in N must have taken the place of the one ending in P that was created
    // above, which shows that the table was converted and not merely refilled.
    EXPECT_TRUE(pieces->index(QStringLiteral("IX_C000025_BUSCA_N")));
    EXPECT_FALSE(pieces->index(QStringLiteral("IX_C000025_BUSCA_P")));
    expectSameRows();
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM C000025_BUSCA WHERE CODIGO = '000050'").toInt(),
              0);

    // The new upkeep keeps the text of rows written and renamed afterwards.
    product(QStringLiteral("000060"), QStringLiteral("Parte nova"));
    // The mixed-case name checks that the text beside each piece is stored in capitals on update
    // too, as expectSameRows compares it with UPPER(PRODUTO).
    run(db(), "UPDATE C000025 SET PRODUTO = 'Motor de partida' WHERE CODIGO = '000001'");
    expectSameRows();

    SchemaUpdate again(db(), GetParam());
    again.run();
    EXPECT_TRUE(again.executed().isEmpty()) << again.executed().join('\n').toStdString();
}

// Lower-case table and column names must be accepted. "CARVAL" occurs in both names, once in
// capitals and once in mixed case, and the rows are read without a LIKE condition, so the index
// alone must find them.
TEST_P(SearchIndexTest, CustomersByNameAreIndexedToo)
{
    run(db(), "INSERT INTO C000007 (CODIGO, NOME) VALUES ('000001', 'MARIA SOUZA CARVALHO')");
    run(db(), "INSERT INTO C000007 (CODIGO, NOME) VALUES ('000002', 'João Carvalhal')");
    const auto narrowed = indexedSource(QStringLiteral("c000007"), QStringLiteral("nome"),
                                        QStringLiteral("CARVAL"), mySql());
    ASSERT_TRUE(narrowed);
    // The parentheses around the list keep the macro from splitting it at the comma between the
    // two codes.
    EXPECT_EQ(codes(QStringLiteral("SELECT CODIGO FROM %1 ORDER BY CODIGO").arg(narrowed->from),
                    narrowed->params),
              (QStringList{QStringLiteral("000001"), QStringLiteral("000002")}));
}

TEST(SearchIndexKey, TextsTooShortOrColumnsWithoutIndexAreLeftToThePlainSearch)
{
    // What counts is an unbroken run of text: "AB%CDE" is served thanks to the three characters of
    // "CDE", while "A%B_C" leaves single letters and "  AB  " only two. "789" and the "SOUZA" of
    // C000009 are long enough and are turned down for their column.
    const struct
    {
        const char *table;
        const char *column;
        const char *text;
        bool served;
    } cases[] = {
        {"C000025", "PRODUTO", "PARTE", true},   {"C000025", "PRODUTO", "AB", false},
        {"C000025", "PRODUTO", "  AB  ", false}, {"C000025", "PRODUTO", "A%B_C", false},
        {"C000025", "PRODUTO", "AB%CDE", true},  {"C000025", "CODBARRA", "789", false},
        {"C000009", "NOME", "SOUZA", false},     {"c000007", "nome", "SOUZA", true},
        {"C000025", "PRODUTO", "A\\BC", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The answer must be the same for both engines; only the SQL produced may differ.
        for (bool mySql : {false, true}) {
            EXPECT_EQ(indexedSource(QLatin1String(c.table), QLatin1String(c.column),
                                    QString::fromUtf8(c.text), mySql)
                          .has_value(),
                      c.served);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SearchIndexTest,
                         ::testing::Values(Dialect::Firebird, Dialect::MariaDb),
                         [](const ::testing::TestParamInfo<Dialect> &info) {
                             // The engine name becomes part of the test name, so it must be unique
                             // and hold only characters GoogleTest allows there, with no blanks or
                             // dashes.
                             return std::string(engineName(info.param));
                         });

} // namespace
