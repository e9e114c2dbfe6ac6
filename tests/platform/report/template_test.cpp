/*
 * Checks what a report is built from: the template parser, the search for template files, the row
 * sets that feed them, and the analysis of which dataset fields a template reads. The tests stand
 * alone and keep their templates as short inline XML, apart from one fixture file and the
 * installed templates. Parsing reports through a returned template and an error string, where an
 * empty string means success. Some row set tests run queries on a Firebird test database, whose
 * RDB$DATABASE table has one row, so each SELECT on it yields one record.
 */
#include "platform/db/error.h"
#include "platform/report/report.h"
#include "platform/report/reporttemplate.h"
#include "platform/report/rowset.h"
#include "platform/report/templatefinder.h"

#include "reporttools.h"
#include "support/qtprinters.h"
#include "support/testdatabase.h"

#include <QDateTime>
#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace kd::report;
using namespace kd::report::testing;

// Reads one known template and checks a sample of each level: page, data band, object and footer.
TEST(ReportTemplateTest, ReadsPagesBandsAndObjects)
{
    QFile file(fixture("lista.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString error;
    ReportTemplate t = ReportTemplate::parse(file.readAll(), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(t.pages.size(), 1u);
    const TemplatePage &page = t.pages.front();
    // Sizes and positions are in millimetres: 210 by 297 is A4, and the limit text runs from 160
    // to 190 across.
    EXPECT_EQ(page.size, QSizeF(210, 297));
    ASSERT_EQ(page.data.size(), 1u);
    EXPECT_EQ(page.data.front().dataset, "fxcliente");
    // True when the template prints the total number of pages, a figure that is known only after a
    // complete layout.
    EXPECT_TRUE(t.usesTotalPages());
    TemplateObject *limite = t.findObject("LIMITE");
    // An ASSERT, because the checks that follow read through the pointer.
    ASSERT_NE(limite, nullptr);
    EXPECT_EQ(limite->format, "#,##0.00");
    EXPECT_EQ(limite->align, Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(limite->geometry, QRectF(160, 0, 30, 6));
    EXPECT_NE(t.findBand("pagefooter1"), nullptr);
}

// Each row pairs a faulty template with a fragment of the message it must give, so the rest of the
// wording and the position can vary. The total's band is written X but reported as x, since names
// are folded to lower case. The last template simply ends too early, and there the line number
// itself is checked.
TEST(ReportTemplateTest, MistakesAreNamedWithTheirLine)
{
    struct Row
    {
        const char *xml;
        const char *message;
    };
    const Row rows[] = {
        {"<report/>", "no <page>"},
        {"<relatorio/>", "root element must be <report>"},
        {"<report><page><data height=\"x\"/></page></report>", "height=\"x\" is not a number"},
        {"<report><page><data><tabela/></data></page></report>", "unknown element <tabela>"},
        {"<report><page><data><group height=\"5\"/></data></page></report>",
         "<group> needs a condition"},
        {"<report><page><data><text>[a.b</text></data></page></report>", "without \"]\""},
        {"<report><total name=\"t\" function=\"count\" band=\"X\"/><page/></report>",
         "no data band \"x\""},
        {"<report><page size=\"carta\"/></report>", "unknown page size"},
        {"<report><page><data><barcode type=\"pdf417\"/></data></page></report>",
         "unknown barcode type"},
        {"<report><page>", "line 1"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.xml);
        QString error;
        const ReportTemplate t = ReportTemplate::parse(row.xml, &error);
        // A mistake yields an empty template, not the part that was read before it.
        EXPECT_TRUE(t.isEmpty());
        EXPECT_TRUE(error.contains(QString::fromUtf8(row.message))) << error.toStdString();
    }
}

// The name asked for may differ from the file in case, in its ending and in the kind of slash. A
// bare name is looked for in the folder itself and under rel, so f000001.fr3 finds
// rel/F000001.xml, while a file in outra is asked for with its folder.
TEST(TemplateFinderTest, FindsByNameWithoutRegardToCaseOrEnding)
{
    const QString folder = scratch("finder");
    QDir(folder).mkpath("rel");
    QDir(folder).mkpath("outra");
    for (const char *name : {"rel/F000001.xml", "f000002.xml", "outra/Danfe.XML"}) {
        QFile f(folder + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Row
    {
        const char *asked;
        const char *found;
    };
    const Row rows[] = {
        {"f000001.fr3", "rel/F000001.xml"},      {"REL\\F000001.FR3", "rel/F000001.xml"},
        {"rel/f000001", "rel/F000001.xml"},      {"F000002.fr3", "f000002.xml"},
        {"OUTRA\\danfe.fr3", "outra/Danfe.XML"}, {"f000099.fr3", ""},
        {"../report/finder/f000002.fr3", ""},    {"", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.asked);
        const QString found = findTemplate(folder, QString::fromUtf8(row.asked));
        // An empty expected name means no match. Qt treats a null and an empty string as equal, so
        // either one counts as not found.
        EXPECT_EQ(found, *row.found ? folder + '/' + row.found : QString());
    }
}

TEST(TemplateFinderTest, AMissingTemplateGivesAClearMessage)
{
    Report report;
    EXPECT_FALSE(report.loadByName(scratch("missing"), "rel\\f000005.fr3"));
    // The message repeats the name just as it was asked for, backslash and old ending included.
    EXPECT_EQ(report.errorString(), "Modelo de relatório \"rel\\f000005.fr3\" não encontrado.");
    // With no template loaded there is nothing to lay out, so preparing and exporting both report
    // failure.
    EXPECT_FALSE(report.prepare());
    EXPECT_FALSE(report.exportPdf(scratch("missing") + "/x.pdf"));
    EXPECT_FALSE(QFile::exists(scratch("missing") + "/x.pdf"));
}

TEST(RowSetTest, SortsStablyAndFiltersWithoutLosingRows)
{
    RowSet rows({"CIDADE", "NOME", "VALOR"});
    rows.appendRow({"BELEM", "B1", 3});
    rows.appendRow({"ARACAJU", "A1", 2});
    rows.appendRow({"BELEM", "B2", 1});
    // A row shorter than the column list is accepted, and its missing values read as null.
    rows.appendRow({"ARACAJU"});
    EXPECT_TRUE(rows.at(3, "VALOR").isNull());

    rows.sort("cidade");
    QStringList names;
    for (rows.first(); !rows.eof(); rows.next())
        names << rows.value("nome").toString();
    // Rows with the same city keep the order in which they were added: A1 before the nameless row,
    // and B1 before B2.
    EXPECT_EQ(names, QStringList({"A1", "", "B1", "B2"}));

    // With the amount descending, A1 (2) comes before the row without an amount, and B1 (3) before
    // B2 (1).
    rows.sort({{"CIDADE", Qt::AscendingOrder}, {"VALOR", Qt::DescendingOrder}});
    EXPECT_EQ(rows.at(0, "NOME"), "A1");
    EXPECT_EQ(rows.at(2, "NOME"), "B1");

    rows.setFilter("cidade", "belem");
    EXPECT_EQ(rows.rowCount(), 2);
    // A new filter replaces the one before. Amounts 3 and 2 pass, 1 does not, and null converts to
    // 0, which leaves 2 rows; together with the city filter it would leave only B1. The function
    // receives the values in column order, so v[2] is VALOR.
    rows.setFilter([](const QVariantList &v) { return v[2].toInt() >= 2; });
    EXPECT_EQ(rows.rowCount(), 2);
    rows.clearFilter();
    // Filtering hid rows without removing them, so clearing it brings back the four.
    EXPECT_EQ(rows.rowCount(), 4);
    EXPECT_EQ(rows.fieldIndex("Nome"), 1);
    EXPECT_EQ(rows.fieldIndex("outro"), -1);
}

// The second query has its columns in another order and one more than the first. Values must go to
// the column of the same name, the new column joins at the end, and rows read earlier show null in
// it.
TEST(RowSetTest, GathersSeveralQueryResultsByColumnName)
{
    kd::testing::TestDatabase db;
    QSqlQuery first(db.connection().sql());
    ASSERT_TRUE(first.exec("SELECT 1 AS CODIGO, 'ANA' AS NOME FROM RDB$DATABASE "
                           "UNION ALL SELECT 2, 'BIA' FROM RDB$DATABASE"));
    RowSet rows = RowSet::fromQuery(first);
    QSqlQuery second(db.connection().sql());
    ASSERT_TRUE(second.exec("SELECT 'CAIO' AS NOME, 3 AS CODIGO, 'X' AS LOJA FROM RDB$DATABASE"));
    rows.appendQuery(second);

    EXPECT_EQ(rows.columns(), QStringList({"CODIGO", "NOME", "LOJA"}));
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.at(2, "NOME").toString().trimmed(), "CAIO");
    EXPECT_EQ(rows.at(2, "CODIGO").toInt(), 3);
    EXPECT_TRUE(rows.at(0, "LOJA").isNull());
}

TEST(RowSetTest, ReadsIntoColumnsAddedBeforehandAndCompletesEachRow)
{
    kd::testing::TestDatabase db;
    RowSet rows;
    // Columns named in advance fix the order of the set, whatever order the query delivers. ROTULO
    // is not in the query and is left for the function below to fill.
    rows.addColumns({"CODIGO", "NOME", "ROTULO"});
    QSqlQuery q(db.connection().sql());
    ASSERT_TRUE(q.exec("SELECT 'ANA' AS NOME, 1 AS CODIGO FROM RDB$DATABASE "
                       "UNION ALL SELECT 'BIA', 2 FROM RDB$DATABASE"));
    const int nome = rows.fieldIndex("NOME"), rotulo = rows.fieldIndex("ROTULO");
    // The function gets each row at its full width, already matched by name, and may change it in
    // place. The indexes are looked up once beforehand, which holds because no column is added
    // while reading.
    rows.appendQuery(q, [&](QVariantList &row) {
        ASSERT_EQ(row.size(), 3);
        row[rotulo] = row[nome].toString().trimmed() + "*";
    });
    EXPECT_EQ(rows.columns(), QStringList({"CODIGO", "NOME", "ROTULO"}));
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.at(1, "CODIGO").toInt(), 2);
    EXPECT_EQ(rows.at(1, "ROTULO"), "BIA*");

    // A read the engine breaks off is an error, not a shorter list.
    QSqlQuery failing(db.connection().sql());
    // Running the statement succeeds, since the division by zero is raised only when the row is
    // fetched. That makes the failure fall inside appendQuery.
    ASSERT_TRUE(failing.exec("SELECT 1 / (2 - 2) AS CODIGO FROM RDB$DATABASE"));
    EXPECT_THROW(rows.appendQuery(failing), kd::db::Error);
}

TEST(RowSetTest, OrdersRowsFromAPlaceOnAsTheDatabaseWould)
{
    const QDateTime late(QDate(2026, 3, 1), QTime(23, 30));
    const QDateTime early(QDate(2026, 3, 1), QTime(8, 0));
    RowSet rows({"DATA", "CODIGO", "N"});
    rows.appendRow({late, "000002", 0}); // before the place: left where it is
    // Sorting starts here, at index 1, so the row before it stays first even though its key is
    // later than several others.
    const int from = rows.rowCount();
    rows.appendRow({late, "000002", 1});
    rows.appendRow({early, "b", 2});
    rows.appendRow({early, "B", 3}); // by character code, capitals first
    rows.appendRow({QVariant(QMetaType::fromType<QDateTime>()), "z", 4}); // nulls first
    rows.appendRow({QDate(2026, 2, 28), "a", 5}); // a date beside date-times
    rows.appendRow({late, "000002", 6});          // equal keys keep their order
    rows.appendRow({late, "000010", 7});
    rows.orderFrom(from, {"DATA", "codigo"});

    QList<int> order;
    for (int i = 0; i < rows.rowCount(); ++i)
        order << rows.at(i, "N").toInt();
    // After the fixed row 0 come the null date (4), 28 February (5), then 1 March at 8:00 with "B"
    // (3) before "b" (2), and finally 23:30 with the two equal codes (1, 6) ahead of 000010 (7).
    EXPECT_EQ(order, QList<int>({0, 4, 5, 3, 2, 1, 6, 7}));

    // Whole and decimal numbers are compared by value: null, -1, 2.5, 10. Compared as text, 10
    // would come before 2.5.
    RowSet numbers({"V"});
    for (const QVariant &v : {QVariant(10), QVariant(2.5), QVariant(), QVariant(-1)})
        numbers.appendRow({v});
    numbers.orderFrom(0, {"V"});
    EXPECT_TRUE(numbers.at(0, "V").isNull());
    EXPECT_EQ(numbers.at(1, "V").toInt(), -1);
    EXPECT_EQ(numbers.at(3, "V").toInt(), 10);
}

TEST(ReportTemplateTest, EveryInstalledTemplateReadsAndPrepares)
{
    const QDir rel(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/rel"));
    const QStringList files = rel.entryList({"*.xml"}, QDir::Files);
    // Without this check a wrong folder would give an empty list, and the loop would pass having
    // tested nothing.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        Report report;
        ASSERT_TRUE(report.load(rel.filePath(file))) << report.errorString().toStdString();
        // No dataset is bound here, so a template must also prepare when its names lead to no
        // data.
        EXPECT_TRUE(report.prepare());
    }
}

TEST(ReportTemplateTest, TellsTheFieldsOfADatasetItReads)
{
    // Every place a field can be read from: texts, conditions, groups, links, totals and
    // variables; another dataset's fields are not this one's.
    const QByteArray xml = R"(<report>
  <variable name="Limite" value="os.LIMITE * 2"/>
  <total name="Soma" function="sum" expression="os.TOTAL" band="Ordens"/>
  <page>
    <pageHeader height="5"><text printIf="os.MOSTRA = 'S'">[UpperCase(os.Cabeca)]</text></pageHeader>
    <data name="Ordens" dataset="OS" height="5" printIf="os.&quot;ATIVO&quot; = 1">
      <group condition="os.CODTECNICO" height="5"><text>[cli.NOME]</text></group>
      <text>[IIF(os.SITUACAO = 'FECHADA', FormatFloat('0.00', os.VALOR), '')] [Page#]</text>
      <detail dataset="itens" link="CODOS=os.CODIGO" height="5"><text>[itens.X]</text></detail>
    </data>
  </page>
</report>)";
    QString error;
    const ReportTemplate t = ReportTemplate::parse(xml, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const auto read = t.fieldsRead(QStringLiteral("OS"));
    // The result is optional: a set lists the fields that can be read, while no value means that
    // any field might be.
    ASSERT_TRUE(read.has_value());
    // Names come back in lower case and without their table. In order they stem from the variable,
    // the total, the header's condition, the nested call, the quoted name, the group, the IIF
    // test, its formatted branch and the right side of the detail's link. The cli and itens fields
    // are absent.
    const QSet<QString> expected{"limite",     "total",    "mostra", "cabeca", "ativo",
                                 "codtecnico", "situacao", "valor",  "codigo"};
    EXPECT_EQ(*read, expected);
    // The detail's own link field is one it reads.
    EXPECT_EQ(t.fieldsRead(QStringLiteral("itens")), (QSet<QString>{"codos", "x"}));
    // An unused dataset gives an empty set, which is a definite answer and differs from having no
    // value.
    EXPECT_EQ(t.fieldsRead(QStringLiteral("nada")), QSet<QString>());
}

// UpperCase, IIF and FormatFloat are known and let the analysis look at their arguments; the calls
// here are not. The raw strings carry the delimiter x because their text contains a parenthesis
// followed by a quote, which would otherwise end them.
TEST(ReportTemplateTest, AFunctionItCannotSeeThroughMayReadAnyField)
{
    // Wherever it stands, an unknown call leaves the reads open for every dataset.
    const char *places[] = {
        R"x(<page><data dataset="os" height="5"><text>[os.A] [Soma(os.B)]</text></data></page>)x",
        R"x(<page><data dataset="os" height="5" printIf="Existe('x')"/></page>)x",
        R"x(<variable name="v" value="Campo('os', 'B')"/><page/>)x",
    };
    for (const char *place : places) {
        QString error;
        const ReportTemplate t = ReportTemplate::parse(
            QByteArray("<report>") + place + QByteArray("</report>"), &error);
        ASSERT_TRUE(error.isEmpty()) << place << ": " << error.toStdString();
        EXPECT_FALSE(t.fieldsRead(QStringLiteral("os")).has_value()) << place;
        // This dataset is not mentioned anywhere in the templates, yet the unknown function could
        // still read it, so it gets no definite answer either.
        EXPECT_FALSE(t.fieldsRead(QStringLiteral("outro")).has_value()) << place;
    }
}
