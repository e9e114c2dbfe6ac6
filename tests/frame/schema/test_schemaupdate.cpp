/*
 * Runs SchemaUpdate on empty, older and altered databases of both engines and checks the
 * structure, the seed rows and the values it leaves. A typical test creates tables in an older
 * shape with plain SQL, calls update() and reads the result through structure() or scalar(). Many
 * then call update() again and expect an empty list, because an update that still finds work in a
 * finished database would repeat it at later runs. The expected code lists are read from the NF-e
 * layout in the source tree, so they follow that file.
 */
#include "enginedatabase.h"
#include "support/missing.h"

#include "frame/schema/catalogue.h"
#include "frame/schema/ddl.h"
#include "frame/schema/indexes.h"
#include "frame/schema/schemaerror.h"
#include "frame/schema/schemaupdate.h"
#include "frame/schema/structure.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace kd::schema;
using namespace kd::schema::testing;

namespace {

// The catalogue's names are string views, which need not end in a zero byte, so the length is
// passed along.
QString qs(std::string_view s)
{
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// SetUp leaves the database without the catalogue, so that a test can put older tables in place
// before the first update. Tests that need the finished catalogue replace m_db with an updated
// database.
class SchemaUpdateTest : public ::testing::TestWithParam<Dialect>
{
protected:
    void SetUp() override
    {
        QString reason;
        m_db = EngineDatabase::create(GetParam(), &reason);
        if (!m_db)
            KARDOMIR_MISSING(reason);
    }

    QSqlDatabase db() { return m_db->sql(); }
    Dialect dialect() const { return GetParam(); }

    // Uses a new SchemaUpdate for each call, so the returned list holds the statements of this run
    // alone and m_notes is replaced, not extended. When run() throws, m_notes keeps what the call
    // before left.
    QStringList update()
    {
        SchemaUpdate u(db(), dialect());
        u.run();
        m_notes = u.notes();
        return u.executed();
    }

    DatabaseStructure structure() { return readStructure(db(), dialect()); }

    std::unique_ptr<EngineDatabase> m_db;
    QStringList m_notes;
};

TEST_P(SchemaUpdateTest, EmptyDatabaseGetsTheWholeCatalogueAndASecondRunDoesNothing)
{
    const QStringList first = update();
    // A lower bound and not an exact count: indexes and seed rows come on top of the tables, so
    // the number need not follow each addition to the catalogue.
    EXPECT_GT(first.size(), 198);

    const DatabaseStructure s = structure();
    for (const Table &t : catalogue()) {
        SCOPED_TRACE(std::string(t.name));
        const ExistingTable *e = s.table(qs(t.name));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name, qs(t.name)); // stored in capitals
        // Fatal, because the loop below pairs the two lists by position and would read past the
        // end of t.columns if the database had more. The pairing also checks that the columns
        // stand in the catalogue's order.
        ASSERT_EQ(e->columns.size(), t.columns.size());
        QStringList key;
        for (qsizetype i = 0; i < e->columns.size(); ++i) {
            const Column &c = t.columns[static_cast<std::size_t>(i)];
            const ExistingColumn &x = e->columns[i];
            SCOPED_TRACE(std::string(c.name));
            EXPECT_EQ(x.name, qs(c.name));
            EXPECT_EQ(x.type, c.type);
            EXPECT_EQ(x.length, c.type == ColumnType::Text ? c.length : 0);
            // The stored precision can differ from the declared one and depends on the engine, so
            // the expected figure comes from storedPrecision and not from c.precision.
            EXPECT_EQ(x.precision, storedPrecision(c, dialect()));
            // The catalogue also has floating columns with no precision; a scale means nothing for
            // those and is not compared.
            if (c.precision > 0) {
                EXPECT_EQ(x.scale, c.scale);
            }
            EXPECT_EQ(x.fraction, fractionDigits(c, dialect()));
            // A column marked as key is expected to be NOT NULL only where the table's key is
            // enforced. In the other tables it may be null unless it is also marked required.
            const bool enforcedKey = c.key && hasEnforcedKey(t);
            EXPECT_EQ(x.notNull, enforcedKey || c.required);
            if (enforcedKey)
                key << qs(c.name);
        }
        if (hasEnforcedKey(t)) {
            EXPECT_EQ(e->primaryKey, key);
        } else {
            EXPECT_FALSE(e->hasPrimaryKey);
        }
    }
    for (const LookupIndex &i : lookupIndexes()) {
        SCOPED_TRACE(std::string(i.table) + "." + std::string(i.columns));
        // An index over several columns is listed as one text with commas: "A,B" becomes the list
        // A, B, which hasIndexOn takes as a whole.
        EXPECT_TRUE(s.table(qs(i.table))->hasIndexOn(qs(i.columns).split(QLatin1Char(','))));
    }
    // Firebird needs an index on UPPER(name) for the case-blind searches; MariaDB does not.
    for (const UpperIndex &i : upperIndexes()) {
        SCOPED_TRACE(std::string(i.table) + "." + std::string(i.column));
        EXPECT_EQ(s.table(qs(i.table))->hasUpperIndexOn(qs(i.column)),
                  dialect() == Dialect::Firebird);
    }
    // On Firebird such an index is made by a statement with COMPUTED BY. Comparing the count with
    // the catalogue's list shows that one statement ran for each entry, which the structure alone
    // would not show.
    EXPECT_EQ(first.filter("COMPUTED BY").size(),
              dialect() == Dialect::Firebird ? qsizetype(upperIndexes().size()) : 0);
    EXPECT_TRUE(s.table(QStringLiteral("NOTAS_MANIFESTACAO"))->hasUniqueOn("CHAVE_NOTA"));
    EXPECT_TRUE(s.table("PRODUTOS_MARGEM_AGREGADA")->hasForeignKeyOn("GRUPOMVAID"));

    EXPECT_EQ(update(), QStringList());
    EXPECT_EQ(m_notes, QStringList());
}

TEST_P(SchemaUpdateTest, SeedRowsArePresentOnce)
{
    // The database comes already updated, so the update below is a further one and would show
    // seeds that are inserted twice. No reason is asked for: SetUp got a database on this engine
    // before.
    m_db = EngineDatabase::create(GetParam(), nullptr, true);
    update();
    struct Row
    {
        const char *table;
        const char *condition;
    };
    const Row rows[] = {
        {"C000001", "CODIGO = '000001' AND CASAS_DECIMAIS_VALOR = 2 AND CASAS_DECIMAIS_QTDE = 3"},
        {"C999999", "CODIGO = '000001'"},
        {"C000045", "CODIGO = '000099' AND SITUACAO = 2"},
        {"C000143", "CODIGO = '0' AND TIPO = 0"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.table);
        // The first count covers the whole table, the second the row with the expected values.
        // Both being 1 means that the table holds this row and no other.
        EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(r.table)).toInt(), 1);
        EXPECT_EQ(
            scalar(db(),
                   QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(r.table, r.condition))
                .toInt(),
            1);
    }
}

// The enumerated values of each block of the shipped NF-e layout that the pattern opens,
// within the part of the layout between the two markers.
QSet<QString> layoutCodes(const QString &blockStart, const QString &blockEnd,
                          const QString &from = {}, const QString &to = {})
{
    QFile file(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/leiauteNFe_v4.00.xsd"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString xsd = QString::fromUtf8(file.readAll());
    // Cuts the text from the first `from` up to the next `to` after it. The search for `to` starts
    // at `begin`, so an earlier occurrence does not end the part too soon.
    if (!from.isEmpty()) {
        const qsizetype begin = xsd.indexOf(from);
        xsd = xsd.mid(begin, xsd.indexOf(to, begin) - begin);
    }
    // The markers are escaped and match as plain text. The lazy group stops at the nearest end
    // marker, so that one match does not swallow several blocks, and the dot has to match line
    // breaks because a block spans many lines.
    const QRegularExpression block(QRegularExpression::escape(blockStart) + QStringLiteral("(.*?)")
                                       + QRegularExpression::escape(blockEnd),
                                   QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression value(QStringLiteral("enumeration value=\"([^\"]+)\""));
    QSet<QString> codes;
    for (const auto &b : block.globalMatch(xsd)) {
        // The layout repeats a code in several blocks; the set keeps it once.
        for (const auto &v : value.globalMatch(b.captured(1)))
            codes.insert(v.captured(1));
    }
    return codes;
}

// The codes of an element of the ICMS group.
QSet<QString> icmsCodes(const char *element)
{
    // Other taxes of the layout have a CST element too, with codes of their own, so the search is
    // limited to the part between the ICMS and the IPI element.
    return layoutCodes(QStringLiteral("<xs:element name=\"%1\">").arg(QLatin1String(element)),
                       QStringLiteral("</xs:element>"),
                       QStringLiteral("<xs:element name=\"ICMS\">"),
                       QStringLiteral("<xs:element name=\"IPI\""));
}

// Being a set, the result loses order and duplicates. Where duplicates matter, a test compares its
// size with COUNT(*), as is done for C000082 below.
QSet<QString> column(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    QSet<QString> values;
    while (q.next())
        values.insert(q.value(0).toString());
    return values;
}

TEST_P(SchemaUpdateTest, CodeListsAreTheLayoutsCodesAndJoinNoTableThatHoldsRows)
{
    // A shop that typed its own CFOP before the update keeps it alone.
    run(db(), "CREATE TABLE C000030 (CFOP VARCHAR(5) NOT NULL PRIMARY KEY,"
              " NATUREZA VARCHAR(200), TIPO INTEGER)");
    run(db(), "INSERT INTO C000030 (CFOP, NATUREZA, TIPO) VALUES ('5102', 'VENDA', 2)");
    update();

    QSet<QString> cst;
    // The first digit is the goods' origin.
    const QSet<QString> origins = layoutCodes(QStringLiteral("<xs:simpleType name=\"Torig\">"),
                                              QStringLiteral("</xs:simpleType>"));
    // Every origin is joined with every situation: origin 0 and situation 60 give '060'. With 9
    // origins and 15 situations that makes 135 codes, and the size check catches a layout that was
    // read as empty or in part.
    for (const QString &origin : origins) {
        for (const QString &situation : icmsCodes("CST"))
            cst.insert(origin + situation);
    }
    EXPECT_EQ(cst.size(), 9 * 15);
    EXPECT_EQ(column(db(), "SELECT CODIGO FROM C000083"), cst);
    EXPECT_EQ(column(db(), "SELECT CODIGO FROM CSOSN"), icmsCodes("CSOSN"));
    EXPECT_EQ(scalar(db(), "SELECT SITUACAO FROM C000083 WHERE CODIGO = '060'").toString(),
              QStringLiteral("ICMS COBRADO ANTERIORMENTE POR SUBSTITUIÇÃO TRIBUTÁRIA"));
    EXPECT_EQ(column(db(), "SELECT COUNT(*) FROM C000083 WHERE SITUACAO IS NULL OR SITUACAO = ''"),
              QSet<QString>{QStringLiteral("0")});
    // The table held one row before the update, so the whole CFOP list is left out: the shop's row
    // is neither overwritten nor joined by others.
    EXPECT_EQ(column(db(), "SELECT NATUREZA FROM C000030"),
              QSet<QString>{QStringLiteral("VENDA")});

    // The payment forms the closing names, their codes counted: the next form follows them.
    EXPECT_EQ(scalar(db(), "SELECT TIPO FROM C000014 WHERE FORMAPGTO = 'DINHEIRO'").toInt(), 0);
    EXPECT_EQ(scalar(db(), "SELECT TIPO FROM C000014 WHERE FORMAPGTO = 'CREDIARIO'").toInt(), 4);
    // The number of forms is not fixed here. With 7 forms the highest code would have to be
    // '000007' and the counter 8, so a gap in the codes or a counter left behind fails whatever
    // the list's length.
    const int forms = scalar(db(), "SELECT COUNT(*) FROM C000014").toInt();
    EXPECT_EQ(scalar(db(), "SELECT MAX(CODIGO) FROM C000014").toString(),
              QStringLiteral("%1").arg(forms, 6, 10, QLatin1Char('0')));
    EXPECT_EQ(scalar(db(), "SELECT SEQUENCIA FROM C000000 WHERE CODIGO = '000014'").toInt(),
              forms + 1);

    // The fiscal document models, one row per official code (the Sintegra file joins on it):
    // the NF-e's, the NFC-e's and model 1/1A among them.
    const QSet<QString> models = column(db(), "SELECT SINTEGRA FROM C000082");
    for (const char *code : {"01", "02", "04", "55", "57", "65"})
        EXPECT_TRUE(models.contains(QString::fromLatin1(code))) << code;
    // `models` holds distinct codes, so an equal row count proves that no code has two rows; a
    // doubled one would double the rows of a join.
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM C000082").toInt(), models.size());
    EXPECT_EQ(scalar(db(), "SELECT SIGLA FROM C000082 WHERE SINTEGRA = '55'").toString(),
              QStringLiteral("NFE"));

    EXPECT_EQ(update(), QStringList());
}

TEST_P(SchemaUpdateTest, TheCompanyStreetNumberTypedInTheOldColumnMovesToTheOneTheNFeReads)
{
    run(db(), "CREATE TABLE C000004 (CODIGO VARCHAR(6) NOT NULL PRIMARY KEY, NUMERO VARCHAR(10),"
              " ENDERECO_NUMERO VARCHAR(6))");
    run(db(), "INSERT INTO C000004 (CODIGO, NUMERO, ENDERECO_NUMERO) VALUES ('000001', NULL, "
              "'100')");
    // Row 000001 has an empty NUMERO and takes over the 100. Row 000002 has both columns filled,
    // and its 25 must win over the 7 in the old one.
    run(db(), "INSERT INTO C000004 (CODIGO, NUMERO, ENDERECO_NUMERO) VALUES ('000002', '25', "
              "'7')");
    update();
    EXPECT_EQ(scalar(db(), "SELECT NUMERO FROM C000004 WHERE CODIGO = '000001'").toString(),
              QStringLiteral("100"));
    EXPECT_EQ(scalar(db(), "SELECT NUMERO FROM C000004 WHERE CODIGO = '000002'").toString(),
              QStringLiteral("25"));
    EXPECT_EQ(update(), QStringList());
}

TEST_P(SchemaUpdateTest, SevenDigitCepsOfSuppliersAndCustomersGetTheirLeadingZeroBack)
{
    for (const char *table : {"C000009", "C000007"}) {
        SCOPED_TRACE(table);
        run(db(), QStringLiteral("CREATE TABLE %1 (CODIGO VARCHAR(6) NOT NULL PRIMARY KEY, "
                                 "CEP VARCHAR(10))")
                      .arg(QLatin1String(table)));
        // As the import registered a São Paulo supplier, and what a person typed.
        const char *rows[][2] = {{"000001", "1311000"},
                                 {"000002", "80020310"},
                                 {"000003", "01311-000"},
                                 {"000004", "131100"},
                                 {"000005", "13110AB"}};
        for (const auto &r : rows)
            run(db(), QStringLiteral("INSERT INTO %1 (CODIGO, CEP) VALUES ('%2', '%3')")
                          .arg(QLatin1String(table), QLatin1String(r[0]), QLatin1String(r[1])));
    }
    update();
    for (const char *table : {"C000009", "C000007"}) {
        SCOPED_TRACE(table);
        QStringList ceps;
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(
            QStringLiteral("SELECT CEP FROM %1 ORDER BY CODIGO").arg(QLatin1String(table))));
        while (q.next())
            ceps << q.value(0).toString();
        // Only the value of exactly seven digits changes: 1311000 becomes 01311000. Eight digits,
        // a hyphenated code, six digits and seven characters with letters among them stay as they
        // were typed.
        EXPECT_EQ(ceps, QStringList({"01311000", "80020310", "01311-000", "131100", "13110AB"}));
    }
    EXPECT_EQ(update(), QStringList());
}

TEST_P(SchemaUpdateTest, ChartRootsAreSeededOnceAndExistingRootsAreKept)
{
    m_db = EngineDatabase::create(GetParam(), nullptr, true);
    // The database was seeded when it was created, so these checks look at the first update's
    // work; the one below covers a later update.
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM C000035").toInt(), 2);
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM C000035 WHERE CLASSIFICACAO = '1' AND TIPO = 1"
                           " AND NIVEL = 1 AND CONTA = 'RECEITAS'")
                  .toInt(),
              1);
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM C000035 WHERE CLASSIFICACAO = '2' AND TIPO = 2"
                           " AND NIVEL = 1 AND CONTA = 'DESPESAS'")
                  .toInt(),
              1);

    // A shop's own roots, under other codes and names, are not doubled.
    run(db(), "DELETE FROM C000035");
    run(db(), "INSERT INTO C000035 (CODIGO, CONTA, TIPO, CLASSIFICACAO, NIVEL)"
              " VALUES ('000001', 'RECEITA', 1, '1', 1)");
    run(db(), "INSERT INTO C000035 (CODIGO, CONTA, TIPO, CLASSIFICACAO, NIVEL)"
              " VALUES ('000002', 'DESPESA', 2, '2', 1)");
    // The shop's roots agree with the seeds in TIPO, CLASSIFICACAO and NIVEL but not in CONTA. An
    // update that looked for the seeds' names would miss them and leave four rows.
    EXPECT_EQ(update(), QStringList());
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM C000035").toInt(), 2);
}

TEST_P(SchemaUpdateTest, TextColumnNarrowerThanTheCatalogueIsWidenedKeepingItsValues)
{
    // The register passwords of an older database: 30 characters, too few for a hash.
    run(db(), "CREATE TABLE C000045 (CODIGO VARCHAR(6) NOT NULL PRIMARY KEY,"
              " SENHA VARCHAR(30), DESCRICAO VARCHAR(30))");
    run(db(), "INSERT INTO C000045 (CODIGO, SENHA, DESCRICAO) VALUES ('000003', ?, 'BALCAO')",
        {QString(30, QLatin1Char('7'))});

    const QStringList executed = update();
    // Firebird says ALTER COLUMN and MariaDB MODIFY COLUMN. The dots around the name stand for the
    // quote character, which also differs between the engines.
    const QRegularExpression widen(QStringLiteral("C000045.* (ALTER|MODIFY) COLUMN .SENHA. "));
    EXPECT_EQ(executed.filter(widen).size(), 1)
        << executed.filter("C000045").join('\n').toStdString();

    const DatabaseStructure s = structure();
    const ExistingTable *t = s.table("C000045");
    ASSERT_NE(t, nullptr);
    // The position 2 is that of SENHA in the catalogue's C000045; it has to follow if columns are
    // put in before it.
    EXPECT_EQ(t->column("SENHA")->length, findTable("C000045")->columns[2].length);
    EXPECT_GT(t->column("SENHA")->length, 90);
    EXPECT_TRUE(t->column("CODIGO")->notNull);
    EXPECT_EQ(scalar(db(), "SELECT SENHA FROM C000045 WHERE CODIGO = '000003'").toString(),
              QString(30, QLatin1Char('7')));
    EXPECT_EQ(scalar(db(), "SELECT DESCRICAO FROM C000045 WHERE CODIGO = '000003'").toString(),
              "BALCAO");
    EXPECT_TRUE(m_notes.filter("C000045.SENHA").isEmpty()) << m_notes.join('\n').toStdString();
    // Writes 95 characters to prove that the column really takes a long value, beyond what the
    // structure reports.
    run(db(), "UPDATE C000045 SET SENHA = ? WHERE CODIGO = '000003'",
        {QString(95, QLatin1Char('h'))});
    EXPECT_EQ(update(), QStringList());
}

TEST_P(SchemaUpdateTest, NumericColumnWithFewerDigitsThanTheCatalogueIsWidenedKeepingItsValues)
{
    // The purchase notes' volume count of an older database: 12 whole digits, a note's
    // count takes 15.
    run(db(), "CREATE TABLE C000087 (CODIGO VARCHAR(10) NOT NULL PRIMARY KEY,"
              " TRANSP_QTDE NUMERIC(15,3))");
    // 987654321098.5 uses all 12 whole digits that NUMERIC(15,3) has, so a value at the old limit
    // has to survive the change.
    run(db(), "INSERT INTO C000087 (CODIGO, TRANSP_QTDE) VALUES ('000001', ?)", {987654321098.5});

    const QStringList executed = update();
    const QRegularExpression widen(
        QStringLiteral("C000087.* (ALTER|MODIFY) COLUMN .TRANSP_QTDE. "));
    EXPECT_EQ(executed.filter(widen).size(), 1)
        << executed.filter("C000087").join('\n').toStdString();
    EXPECT_DOUBLE_EQ(
        scalar(db(), "SELECT TRANSP_QTDE FROM C000087 WHERE CODIGO = '000001'").toDouble(),
        987654321098.5);
    // Fifteen whole digits and three decimals need 18 digits in all, which the old column could
    // not hold. The figure is below 2^53, so the double used to bind and compare it is exact.
    run(db(), "INSERT INTO C000087 (CODIGO, TRANSP_QTDE) VALUES ('000002', ?)",
        {987654321098765.0});
    EXPECT_DOUBLE_EQ(
        scalar(db(), "SELECT TRANSP_QTDE FROM C000087 WHERE CODIGO = '000002'").toDouble(),
        987654321098765.0);
    EXPECT_TRUE(m_notes.filter("C000087.TRANSP_QTDE").isEmpty())
        << m_notes.join('\n').toStdString();
    EXPECT_EQ(update(), QStringList());
}

// What a column holds on Firebird it holds on MariaDB too, in a fresh database and in one an
// older catalogue made: a numeric of few digits the range of the whole number Firebird keeps
// it in, a timestamp or time its milliseconds.
TEST_P(SchemaUpdateTest, ColumnsHoldTheFiguresAndFractionsFirebirdKeepsOnBothEngines)
{
    // Both times carry a fraction of a second, 250 and 125 ms; a column that keeps whole seconds
    // would return another value and fail the comparison.
    const QDateTime started(QDate(2026, 6, 1), QTime(18, 30, 0, 250));
    const QTime hour(18, 30, 0, 125);
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older database" : "fresh database");
        // Each pass needs a database without tables, so the one from SetUp or from the pass before
        // is replaced.
        m_db = EngineDatabase::create(GetParam(), nullptr);
        if (older) {
            // Without a stated precision MariaDB's DATETIME and TIME keep whole seconds, which is
            // the older shape that the update has to widen there.
            const QString timestamp = dialect() == Dialect::Firebird ? QStringLiteral("TIMESTAMP")
                                                                     : QStringLiteral("DATETIME");
            run(db(), "CREATE TABLE C000130 (CODIGO VARCHAR(6) NOT NULL PRIMARY KEY,"
                      " QTDE NUMERIC(1,1))");
            run(db(), "CREATE TABLE C000081 (CODIGO VARCHAR(6) NOT NULL PRIMARY KEY,"
                      " ALIQUOTA_ISS NUMERIC(5,2), DATA_INICIO "
                          + timestamp + " NOT NULL)");
            run(db(), "CREATE TABLE C000144 (CODIGO VARCHAR(255) NOT NULL PRIMARY KEY,"
                      " HORA TIME)");
            run(db(), "INSERT INTO C000130 (CODIGO, QTDE) VALUES ('000001', 0.5)");
            run(db(),
                "INSERT INTO C000081 (CODIGO, ALIQUOTA_ISS, DATA_INICIO)"
                " VALUES ('000001', 12.5, ?)",
                {QDateTime(QDate(2026, 5, 2), QTime(8, 0))});
        }
        const QStringList executed = update();
        if (older) {
            // One statement per table, however many of its columns it widens.
            EXPECT_EQ(executed.filter(QRegularExpression("^ALTER TABLE .C000081. (ALTER|MODIFY)"))
                          .size(),
                      dialect() == Dialect::MariaDb ? 1 : 0)
                << executed.filter("C000081").join('\n').toStdString();
        }

        // Firebird keeps a NUMERIC of up to four digits in a 16-bit number: with one decimal,
        // 32767 is 3276.7 and -32768 is -3276.8. Five to nine digits take 32 bits, so two decimals
        // reach 2147483647, that is 21474836.47. These limits are far above what the declared
        // digits suggest.
        run(db(), "INSERT INTO C000130 (CODIGO, QTDE) VALUES ('000002', ?)", {3276.7});
        run(db(), "INSERT INTO C000130 (CODIGO, QTDE) VALUES ('000003', ?)", {-3276.8});
        run(db(),
            "INSERT INTO C000081 (CODIGO, ALIQUOTA_ISS, DATA_INICIO) VALUES ('000002', ?, ?)",
            {21474836.47, started});
        run(db(), "INSERT INTO C000144 (CODIGO, HORA) VALUES ('000002', ?)", {hour});
        EXPECT_DOUBLE_EQ(
            scalar(db(), "SELECT QTDE FROM C000130 WHERE CODIGO = '000002'").toDouble(), 3276.7);
        EXPECT_DOUBLE_EQ(
            scalar(db(), "SELECT QTDE FROM C000130 WHERE CODIGO = '000003'").toDouble(), -3276.8);
        EXPECT_DOUBLE_EQ(
            scalar(db(), "SELECT ALIQUOTA_ISS FROM C000081 WHERE CODIGO = '000002'").toDouble(),
            21474836.47);
        EXPECT_EQ(
            scalar(db(), "SELECT DATA_INICIO FROM C000081 WHERE CODIGO = '000002'").toDateTime(),
            started);
        EXPECT_EQ(scalar(db(), "SELECT HORA FROM C000144 WHERE CODIGO = '000002'").toTime(), hour);
        if (older) {
            EXPECT_DOUBLE_EQ(
                scalar(db(), "SELECT QTDE FROM C000130 WHERE CODIGO = '000001'").toDouble(), 0.5);
            EXPECT_DOUBLE_EQ(scalar(db(), "SELECT ALIQUOTA_ISS FROM C000081"
                                          " WHERE CODIGO = '000001'")
                                 .toDouble(),
                             12.5);
            // MariaDB's MODIFY states the whole column anew, and a NOT NULL left out of it would
            // be lost; the widened column must still have it.
            EXPECT_TRUE(structure().table("C000081")->column("DATA_INICIO")->notNull);
        }
        for (const char *table : {"C000130", "C000081", "C000144"})
            EXPECT_TRUE(m_notes.filter(table).isEmpty()) << m_notes.join('\n').toStdString();
        EXPECT_EQ(update(), QStringList());
    }
}

TEST_P(SchemaUpdateTest, DroppedColumnComesBackNullableWithTheRowsIntact)
{
    m_db = EngineDatabase::create(GetParam(), nullptr, true);
    run(db(), "INSERT INTO C000025 (CODIGO, PRODUTO, UNIDADE, INVERTE_PRECO_QTD, PRECOVENDA)"
              " VALUES ('000001', 'CANETA AZUL', 'UN', 0, 2.5)");
    run(db(), "ALTER TABLE C000025 DROP INVERTE_PRECO_QTD");
    run(db(), "ALTER TABLE C000025 DROP UNIDADE");

    const QStringList executed = update();
    // Two columns are missing from one table, and a single ALTER TABLE has to bring both back. Any
    // other statement here would mean that the update touched something that was in order.
    ASSERT_EQ(executed.size(), 1);
    EXPECT_TRUE(executed.first().startsWith("ALTER TABLE")) << executed.first().toStdString();

    const DatabaseStructure s = structure();
    const ExistingTable *t = s.table("C000025");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->column("UNIDADE"), nullptr);
    ASSERT_NE(t->column("INVERTE_PRECO_QTD"), nullptr);
    EXPECT_FALSE(t->column("INVERTE_PRECO_QTD")->notNull); // required, but the table has rows
    EXPECT_EQ(t->column("UNIDADE")->length, 2);
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM C000025 WHERE CODIGO = '000001'"
                           " AND PRODUTO = 'CANETA AZUL' AND UNIDADE IS NULL"
                           " AND INVERTE_PRECO_QTD IS NULL")
                  .toInt(),
              1);
    // The table has one row, so no condition is needed; its price shows that the columns that were
    // not dropped kept their values.
    EXPECT_DOUBLE_EQ(scalar(db(), "SELECT PRECOVENDA FROM C000025").toDouble(), 2.5);
}

TEST_P(SchemaUpdateTest, OlderTablesKeepTheirShapeAndUnknownTablesStay)
{
    run(db(), "CREATE TABLE C000007 (CODIGO VARCHAR(6) NOT NULL PRIMARY KEY, NOME VARCHAR(200))");
    // A name of 150 characters would not survive a column cut to a smaller width; its length is
    // checked again after the update.
    run(db(), "INSERT INTO C000007 (CODIGO, NOME) VALUES ('000001', ?)",
        {QString(150, QLatin1Char('X'))});
    run(db(), "CREATE TABLE LOJA_LOCAL (ID INTEGER, NOTA VARCHAR(10))");
    run(db(), "INSERT INTO LOJA_LOCAL (ID, NOTA) VALUES (7, 'SETE')");

    update();

    const DatabaseStructure s = structure();
    const ExistingTable *clientes = s.table("C000007");
    ASSERT_NE(clientes, nullptr);
    // The column is wider than the catalogue asks for and stays so; the difference is reported as
    // one note and not changed. The columns that the old table lacks are added all the same, which
    // the count below shows.
    EXPECT_EQ(clientes->column("NOME")->length, 200);
    EXPECT_EQ(clientes->columns.size(), findTable("C000007")->columns.size());
    EXPECT_EQ(scalar(db(), "SELECT CHAR_LENGTH(NOME) FROM C000007").toInt(), 150);
    EXPECT_TRUE(m_notes.filter("C000007.NOME").size() == 1) << m_notes.join('\n').toStdString();

    // A table that the catalogue does not know keeps its two columns and its row.
    const ExistingTable *local = s.table("LOJA_LOCAL");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->columns.size(), 2);
    EXPECT_EQ(scalar(db(), "SELECT NOTA FROM LOJA_LOCAL WHERE ID = 7").toString(), "SETE");
}

TEST_P(SchemaUpdateTest, FailingStatementStopsTheUpdateWithItsText)
{
    // Two notes with one key: the unique key cannot be created.
    run(db(), "CREATE TABLE NOTAS_MANIFESTACAO (COD INTEGER NOT NULL PRIMARY KEY,"
              " CHAVE_NOTA VARCHAR(44))");
    run(db(), "INSERT INTO NOTAS_MANIFESTACAO (COD, CHAVE_NOTA) VALUES (1, 'K')");
    run(db(), "INSERT INTO NOTAS_MANIFESTACAO (COD, CHAVE_NOTA) VALUES (2, 'K')");

    // Used directly and not through update(), because the exception is examined here and
    // executed() is read after the failure.
    SchemaUpdate u(db(), dialect());
    try {
        u.run();
        FAIL() << "the update went through";
    } catch (const SchemaError &e) {
        EXPECT_TRUE(e.statement().contains("UNIQUE")) << e.statement().toStdString();
        EXPECT_TRUE(e.statement().contains("NOTAS_MANIFESTACAO"));
        EXPECT_FALSE(e.driverText().isEmpty());
        EXPECT_TRUE(e.text().endsWith(e.statement()));
    }
    // What ran before stays; nothing after the failure ran.
    const DatabaseStructure s = structure();
    EXPECT_NE(s.table("C000025"), nullptr);
    // The order of the steps shows here: the tables exist already, the unique key failed, and the
    // seed rows, which come later, have not been written.
    EXPECT_FALSE(u.executed().filter("INSERT INTO").size() > 0);
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM C000001").toInt(), 0);

    run(db(), "DELETE FROM NOTAS_MANIFESTACAO WHERE COD = 2");
    // With the duplicate gone the next run carries on from where the first stopped: it creates no
    // table again and adds the seed row that was still missing.
    const QStringList second = update();
    EXPECT_FALSE(second.filter("CREATE TABLE").size() > 0);
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM C000001").toInt(), 1);
}

TEST_P(SchemaUpdateTest, TheManifestationGeneratorStartsAboveTheStoredRows)
{
    run(db(), "CREATE TABLE NOTAS_MANIFESTACAO (COD INTEGER NOT NULL PRIMARY KEY,"
              " CHAVE_NOTA VARCHAR(100))");
    run(db(), "INSERT INTO NOTAS_MANIFESTACAO (COD, CHAVE_NOTA) VALUES (41, 'A')");
    run(db(), "INSERT INTO NOTAS_MANIFESTACAO (COD, CHAVE_NOTA) VALUES (7, 'B')");
    update();
    // Each run of this query takes a number from the generator, so the checks below depend on
    // their order. Firebird needs a FROM clause, and RDB$DATABASE has exactly one row.
    const QString next = dialect() == Dialect::Firebird
                             ? QStringLiteral("SELECT NEXT VALUE FOR GEN_NOTAS_MANIFESTACAO "
                                              "FROM RDB$DATABASE")
                             : QStringLiteral("SELECT NEXT VALUE FOR GEN_NOTAS_MANIFESTACAO");
    EXPECT_EQ(scalar(db(), next).toInt(), 42);
    // Rows written meanwhile without it move it on at the next update; it never goes back.
    run(db(), "INSERT INTO NOTAS_MANIFESTACAO (COD, CHAVE_NOTA) VALUES (90, 'C')");
    // The generator stands at 42 while the highest COD is now 90, so the update has to move it and
    // the next number is 91.
    EXPECT_FALSE(update().isEmpty());
    EXPECT_EQ(scalar(db(), next).toInt(), 91);
    run(db(), "DELETE FROM NOTAS_MANIFESTACAO WHERE COD = 90");
    EXPECT_EQ(update(), QStringList());
    // With 90 deleted the highest COD is 41 again, but the generator stays at 91 and gives 92.
    // Moving it back would hand out numbers a second time.
    EXPECT_EQ(scalar(db(), next).toInt(), 92);
}

INSTANTIATE_TEST_SUITE_P(Engines, SchemaUpdateTest,
                         ::testing::Values(Dialect::Firebird, Dialect::MariaDb),
                         [](const auto &info) { return std::string(engineName(info.param)); });

} // namespace
