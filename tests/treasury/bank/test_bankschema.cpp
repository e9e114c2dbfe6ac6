/*
 * Builds the safe's table with its narrow columns and one row, runs the schema update on it and
 * checks that the row survives and that longer values then fit. A second run must find nothing
 * left to do.
 */
#include "frame/schema/schemaupdate.h"
#include "platform/db/query.h"
#include "support/testdatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(BankSchema, ASafeOperationColumnOfSixCharactersIsWidenedWithItsRowsIntact)
{
    kd::testing::TestDatabase database;
    kd::db::Connection &db = database.connection();
    // An older database: the operation column of the safe as it once was.
    kd::db::exec(db,
                 QStringLiteral("CREATE TABLE C000138 (CODIGO VARCHAR(255) NOT NULL PRIMARY KEY, "
                                "DATA TIMESTAMP, CODCAIXA VARCHAR(6), CODOPERACAO VARCHAR(6), "
                                "VALOR DOUBLE PRECISION, TIPO VARCHAR(2), "
                                "TIPO_MOVIMENTACAO VARCHAR(15))"));
    kd::db::exec(db, QStringLiteral("INSERT INTO C000138 (CODIGO, CODCAIXA, CODOPERACAO, VALOR, "
                                    "TIPO, TIPO_MOVIMENTACAO) VALUES ('000001', 'CR', '000007', "
                                    "12.5, '2', 'Entrada CR')"));

    const QStringList first = kd::schema::updateSchema(db);
    EXPECT_EQ(first.filter(QStringLiteral("CODOPERACAO")).size(), 1)
        << first.join('\n').toStdString();

    // The three columns are joined in SQL, where a NULL part makes the whole result NULL, so
    // losing any one of them fails the comparison.
    EXPECT_EQ(kd::db::scalar(db, QStringLiteral("SELECT CODOPERACAO || '|' || CODCAIXA || '|' || "
                                                "TIPO_MOVIMENTACAO FROM C000138"))
                  .toString(),
              QStringLiteral("000007|CR|Entrada CR"));
    // Fifteen characters, a number of twelve digits plus the suffix, where the old column held
    // six. The other two values also exceed their old widths of 6 and 15, so the update passes
    // only if all three columns were widened.
    const QString longest = QStringLiteral("000000000123/TF");
    kd::db::exec(db,
                 QStringLiteral("UPDATE C000138 SET CODOPERACAO = ?, CODCAIXA = ?, "
                                "TIPO_MOVIMENTACAO = ?"),
                 {longest, QStringLiteral("Trasnferencia"),
                  QStringLiteral("Saida. Tranferencia N°: 000000000123")});
    EXPECT_EQ(kd::db::scalar(db, QStringLiteral("SELECT CODOPERACAO FROM C000138")).toString(),
              longest);

    // An empty list means that the first run left nothing to change, so the update can be repeated
    // on the same database.
    EXPECT_EQ(kd::schema::updateSchema(db), QStringList());
}

} // namespace
