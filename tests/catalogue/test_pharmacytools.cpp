/*
 * Exercises three pharmacy windows: the update of product prices from a dBase table, the
 * references a supplier gives to a product, and the list of expiry dates with its printouts.
 * Products are inserted with fixed prices, the window is driven by its methods, and the result is
 * read back from the database, the log, the grids or the text of a PDF. Dialog answers are queued
 * in m_script before the call that needs them. Rights, save failures, the current date and the
 * preview are supplied by the tests through callbacks, a stub or setters.
 */
#include "catalogue/variants/pharmacytools.h"
#include "catalogue/variants/pricelistimport.h"

#include "frame/datamodule.h"
#include "platform/report/report.h"
#include "support/typedamounts.h"
#include "support/workstation.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>

#include <shapefil.h>

using namespace kd::catalogue;
using kd::dialogs::Button;

namespace {

// One row of the written price table. An empty description has a meaning of its own: the writer
// stores it as null.
struct TableRow
{
    const char *barcode;
    const char *description;
    double consumer;
    double list;
    const char *ingredient;
};

// A price table as the publisher ships it, written with the dBase writer; a copy stays
// among the test's documents.
void writePriceTable(const QString &path, const QList<TableRow> &rows)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    DBFHandle h = DBFCreate(QFile::encodeName(path).constData());
    // This assertion only leaves the helper, which returns void; the calling test goes on and
    // fails at its own checks.
    ASSERT_TRUE(h);
    const int barcode = DBFAddField(h, "MED_BARRA", FTString, 13, 0);
    const int description = DBFAddField(h, "MED_DES", FTString, 40, 0);
    const int consumer = DBFAddField(h, "MED_PCO1", FTDouble, 12, 2);
    const int list = DBFAddField(h, "MED_PLA1", FTDouble, 12, 2);
    // Wide enough for the whole 75 characters of the long ingredient, so any shortening seen later
    // is done by the import and not by the table.
    const int ingredient = DBFAddField(h, "MED_PRINCI", FTString, 80, 0);
    for (int r = 0; r < rows.size(); ++r) {
        const TableRow &row = rows.at(r);
        DBFWriteStringAttribute(h, r, barcode, row.barcode);
        // A null field, not a blank string, is what stands for a missing description.
        if (*row.description)
            DBFWriteStringAttribute(h, r, description, row.description);
        else
            DBFWriteNULLAttribute(h, r, description);
        DBFWriteDoubleAttribute(h, r, consumer, row.consumer);
        DBFWriteDoubleAttribute(h, r, list, row.list);
        DBFWriteStringAttribute(h, r, ingredient, row.ingredient);
    }
    // Closing writes out what is still held in memory, so the table must be closed before a window
    // reads it.
    DBFClose(h);
}

// Gives the running test a folder of its own, named after suite and test. Each call empties it
// first, so call it before writing anything and keep the result when several files go there. What
// the last run wrote stays on disk to be looked at. It needs a running test, since there is no
// current test info outside one.
QString artifactFolder()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/%1.%2")
                               .arg(QString::fromLatin1(info->test_suite_name()),
                                    QString::fromLatin1(info->name()));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

// Adds short ways to insert a product and to read back the three columns that the price import may
// change.
class PharmacyToolsTest : public kd::testing::WorkstationTest
{
protected:
    void product(const QString &code, const QString &name, const QString &barcode, double fraction,
                 const QString &ingredient = {})
    {
        // The fraction goes into PRECO_PROMOCAO and the ingredient into AUTO_APLICACAO, as null
        // when empty. Each product starts with a sale price of 9 and a cost of 4, so an untouched
        // one without ingredient reads "9.000|4.000|".
        sql(QStringLiteral(
                "insert into c000025 (CODIGO, PRODUTO, UNIDADE, CODBARRA, PRECO_PROMOCAO, "
                "AUTO_APLICACAO, PRECOVENDA, PRECOCUSTO, INVERTE_PRECO_QTD, SITUACAO, "
                "USA_GRADE, USA_SERIAL, PISCOFINS) values (?, ?, 'UN', ?, ?, ?, 9, 4, 2, 0, "
                "0, 0, 'S')"),
            {code, name, barcode, fraction,
             ingredient.isEmpty() ? QVariant() : QVariant(ingredient)});
    }

    // "PRECOVENDA|PRECOCUSTO|AUTO_APLICACAO" as stored.
    QString prices(const QString &code)
    {
        // The casts fix three decimals, so the text can be compared exactly; the coalesce keeps a
        // null ingredient from turning the whole joined text into null.
        return value(QStringLiteral("select cast(PRECOVENDA as numeric(12,3)) || '|' || "
                                    "cast(PRECOCUSTO as numeric(12,3)) || '|' || "
                                    "coalesce(AUTO_APLICACAO, '') from c000025 where CODIGO = ?"),
                     {code})
            .toString();
    }
};

// 75 characters long, beyond the 60 that the import keeps.
const char *const kLongIngredient
    = "DIPIRONA MONOIDRATADA ASSOCIADA A CAFEINA ANIDRA E ORFENADRINA CITRATO 35MG";

} // namespace

TEST_F(PharmacyToolsTest, ThePriceListUpdatesProductsByBarcodeDividedByTheirFraction)
{
    // A fraction of 20 divides both table prices: 50.00 / 20 = 2.500 and 30.00 / 20 = 1.500.
    product(QStringLiteral("000001"), QStringLiteral("DIPIRONA 500MG CX 20"),
            QStringLiteral("7891000000011"), 20);
    // With a fraction of 0 the prices are taken undivided: 12.34 and 8.10.
    product(QStringLiteral("000002"), QStringLiteral("PARACETAMOL 750MG"),
            QStringLiteral("7891000000028"), 0);
    // A negative fraction does not divide either. The ingredient already present must survive,
    // although the table has a longer one for this barcode.
    product(QStringLiteral("000003"), QStringLiteral("AMOXICILINA 500MG"),
            QStringLiteral("7891000000035"), -1, QStringLiteral("AMOXICILINA"));
    // Its barcode occurs only in the table row without description, so it must stay as it is. The
    // accent in the name also shows how the log writes it: AGUA.
    product(QStringLiteral("000004"), QStringLiteral("ÁGUA BORICADA"),
            QStringLiteral("7891000000042"), 0);
    // Has a proper row in the table; only the hook below keeps its new price from being stored.
    product(QStringLiteral("000005"), QStringLiteral("SORO FISIOLOGICO"),
            QStringLiteral("7891000000059"), 0);
    const QString path = artifactFolder() + QStringLiteral("/tabela.dbf");
    writePriceTable(
        path, {
                  {"7891000000011", "DIPIRONA", 50.00, 30.00, kLongIngredient},
                  {"7891000000028", "PARACETAMOL", 12.34, 8.10, "PARACETAMOL"},
                  {"7891000000035", "AMOXICILINA", 40.00, 25.00, "AMOXICILINA TRI-HIDRATADA"},
                  {"7891000000059", "SORO", 5.00, 3.00, "CLORETO DE SODIO"},
                  // A row without description is not read, not even for a matching barcode.
                  {"7891000000042", "", 99.00, 99.00, "AGUA"},
              });

    Tfrmproduto_farma_preco w(*m_modulo);
    w.setTablePath(path);
    // The post of one product fails: it is logged, the others are committed once.
    w.setProductHook([](const QString &code) {
        // Throwing for a single code shows that one failing product neither stops the run nor
        // undoes the others.
        if (code == QLatin1String("000005"))
            throw kd::Error(QStringLiteral("falha ao gravar"));
    });
    m_script.answer(Button::Ok);
    ASSERT_TRUE(w.gravar());
    // Counts the stored products only: of five, 000004 has no usable row and 000005 fails, which
    // leaves 3.
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Atualização feita com sucesso!\rQuantidade: 3"));
    // The ingredient is cut to 60 characters, in the middle of ORFENADRINA.
    EXPECT_EQ(prices(QStringLiteral("000001")),
              QStringLiteral("2.500|1.500|") + QString::fromLatin1(kLongIngredient).left(60));
    EXPECT_EQ(prices(QStringLiteral("000002")), QStringLiteral("12.340|8.100|PARACETAMOL"));
    EXPECT_EQ(prices(QStringLiteral("000003")), QStringLiteral("40.000|25.000|AMOXICILINA"));
    EXPECT_EQ(prices(QStringLiteral("000004")), QStringLiteral("9.000|4.000|"));
    // The old prices prove that nothing of the failed product was kept, although its row was
    // found.
    EXPECT_EQ(prices(QStringLiteral("000005")), QStringLiteral("9.000|4.000|"));
    const QStringList log = w.log()->toPlainText().split(QLatin1Char('\n'));
    // One line for each product, in the order of the product codes: 000004 comes before 000005
    // although their table rows stand the other way round.
    ASSERT_EQ(log.size(), 5);
    // The name is padded to a fixed width, so the spaces are part of the expected text.
    EXPECT_EQ(log.at(0),
              QStringLiteral("000001 | DIPIRONA 500MG CX 20                    ...  ATUALIZADO!"));
    EXPECT_EQ(
        log.at(3),
        QStringLiteral("000004 | AGUA BORICADA                           ...  Não atualizado!"));
    // A product whose save throws gets a different ending from one that has no row in the table.
    EXPECT_EQ(
        log.at(4),
        QStringLiteral("000005 | SORO FISIOLOGICO                        ...  Barras inválida!"));
    EXPECT_EQ(w.progress()->value(), 5);
}

TEST_F(PharmacyToolsTest, AMissingTableIsSaidAndChangesNothing)
{
    product(QStringLiteral("000001"), QStringLiteral("DIPIRONA"), QStringLiteral("7891000000011"),
            0);
    // By default the table stands in the "abcfarma" folder under the base folder.
    EXPECT_TRUE(PriceListTable::defaultPath().endsWith(QStringLiteral("/abcfarma/tabela.dbf")));
    // The "nada" folder is never created, so opening the table fails whatever earlier runs left
    // behind.
    const QString missing = artifactFolder() + QStringLiteral("/nada/tabela.dbf");
    Tfrmproduto_farma_preco w(*m_modulo);
    w.setTablePath(missing);
    m_script.answer(Button::Ok);
    EXPECT_FALSE(w.gravar());
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Atenção"));
    // The message carries the full path that was tried, so it is built from the same variable.
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Não foi possível conectar ao arquivo \"%1\"! Favor verificar!")
                  .arg(missing));
    EXPECT_EQ(prices(QStringLiteral("000001")), QStringLiteral("9.000|4.000|"));
}

TEST_F(PharmacyToolsTest, ASupplierKeepsOneReferencePerProductAndDeletingNeedsTheRight)
{
    product(QStringLiteral("000001"), QStringLiteral("DIPIRONA"), QString(), 0);
    sql(QStringLiteral(
        "insert into c000009 (CODIGO, NOME) values ('000010', 'DISTRIBUIDORA SUL')"));
    sql(QStringLiteral("insert into c000009 (CODIGO, NOME) values ('000011', 'DROGARIA NORTE')"));
    // Declared before the window because its callback holds both by reference: each question about
    // a right is noted here, and changing allow later changes the answer without a new window.
    QStringList asked;
    bool allow = false;
    Tfrmfornecedor_codigo w(*m_modulo, [&](const QString &funcao, int nivel) {
        asked << QStringLiteral("%1/%2").arg(funcao).arg(nivel);
        return allow;
    });
    // The label is the only thing that tells the window which product it is about, so it must be
    // set before listar().
    w.lproduto()->setText(QStringLiteral("000001-DIPIRONA"));
    w.listar();

    // "Alterar" on an empty list opens a new row.
    w.alterar();
    EXPECT_TRUE(w.editing());
    EXPECT_EQ(w.pages()->currentIndex(), 1);
    EXPECT_FALSE(w.button(QStringLiteral("bincluir"))->isEnabled());
    EXPECT_TRUE(w.button(QStringLiteral("bgravar"))->isEnabled());
    // Leaving the field fills the code up to six digits, "10" becoming 000010, and fetches the
    // name of the supplier.
    w.efornecedor()->setText(QStringLiteral("10"));
    ASSERT_TRUE(w.fornecedorEnter());
    EXPECT_EQ(w.efornecedor()->text(), QStringLiteral("000010"));
    EXPECT_EQ(w.enomefornecedor()->text(), QStringLiteral("DISTRIBUIDORA SUL"));
    w.ereferencia()->setText(QStringLiteral("REF-77"));
    // Typed with a decimal comma; the grid shows it with two decimals as 12,50.
    w.epreco()->setText(QStringLiteral("12,5"));
    ASSERT_TRUE(w.gravar());
    ASSERT_EQ(w.grid()->rowCount(), 1);
    EXPECT_EQ(w.grid()->item(0, 3)->text(), QStringLiteral("12,50"));

    // The same reference again for that supplier is refused; for another one it passes.
    w.incluir();
    w.efornecedor()->setText(QStringLiteral("000010"));
    ASSERT_TRUE(w.fornecedorEnter());
    // Same supplier and same reference as the stored row, which is the pair that must not occur
    // twice.
    w.ereferencia()->setText(QStringLiteral("REF-77"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(w.gravar());
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Referência já cadastrada para este fornecedor!"));
    EXPECT_TRUE(w.editing());
    // The refused row is still open with its reference, so changing the supplier alone is enough
    // to make it valid.
    w.efornecedor()->setText(QStringLiteral("000011"));
    ASSERT_TRUE(w.fornecedorEnter());
    ASSERT_TRUE(w.gravar());
    // Two rows with one reference: it is unique within a supplier, not over all of them.
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from fornecedor_codigo where CODIGO = 'REF-77'"))
            .toInt(),
        2);

    // An unknown supplier is said and emptied.
    w.incluir();
    w.efornecedor()->setText(QStringLiteral("999"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(w.fornecedorEnter());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Fornecedor não cadastrado!"));
    EXPECT_TRUE(w.efornecedor()->text().isEmpty());
    w.pages()->setCurrentIndex(0); // back to the list gives the row up
    EXPECT_FALSE(w.editing());

    // Deleting asks for the right.
    w.grid()->setCurrentCell(0, 0);
    // allow is still false, so the refusal message has to be answered.
    m_script.answer(Button::Ok);
    EXPECT_FALSE(w.excluir());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Acesso não permitido!"));
    allow = true;
    EXPECT_TRUE(w.excluir());
    // Two entries for two calls: the right is asked at each deletion, with the same name and
    // level, and an earlier answer is not remembered.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Excluir Referência/4"),
                                  QStringLiteral("Excluir Referência/4")}));
    // One of the two stored rows is left, so the refused attempt deleted nothing and the permitted
    // one took only the current row.
    EXPECT_EQ(value(QStringLiteral("select count(*) from fornecedor_codigo")).toInt(), 1);
}

TEST_F(PharmacyToolsTest, AReferencePriceTypedIsReadAloneAndARefusalNamesItsBoxAndSavesNothing)
{
    product(QStringLiteral("000001"), QStringLiteral("DIPIRONA"), QString(), 0);
    sql(QStringLiteral(
        "insert into c000009 (CODIGO, NOME) values ('000010', 'DISTRIBUIDORA SUL')"));
    // This window is always given the right, as rights are not the subject here.
    Tfrmfornecedor_codigo w(*m_modulo, [](const QString &, int) { return true; });
    w.lproduto()->setText(QStringLiteral("000001-DIPIRONA"));
    w.listar();
    QStringList saved;
    int n = 0;
    // Runs each shared typed amount through one and the same window. The accepted values are
    // collected and compared with the database in one go after the loop, so a refused amount that
    // was stored all the same would show up as an extra number.
    for (const kd::testing::TypedAmount &c : kd::testing::kTypedAmounts) {
        // Adds the typed text to any failure message, since all cases share the same lines.
        SCOPED_TRACE(c.typed);
        w.incluir();
        w.efornecedor()->setText(QStringLiteral("000010"));
        ASSERT_TRUE(w.fornecedorEnter());
        // The number rises for refused cases too, so a reference is never repeated and a refusal
        // can only be about the price.
        w.ereferencia()->setText(QStringLiteral("REF-%1").arg(++n));
        kd::testing::typeInto(w.epreco(), QString::fromLatin1(c.typed));
        // An answer is queued only where a dialog is expected.
        if (c.refused)
            m_script.answer(Button::Ok);
        EXPECT_EQ(w.gravar(), !c.refused);
        if (c.refused) {
            // The message has to name the box by its caption, so the user knows which field to
            // mend.
            EXPECT_TRUE(kd::testing::lastMessageNames(m_script, QStringLiteral("Preço :")));
            EXPECT_TRUE(w.editing());
            // Going back to the list gives up the refused row, so the next incluir() starts
            // afresh.
            w.pages()->setCurrentIndex(0);
        } else {
            // Formatted with two decimals, like the cast in the query below, so that both sides
            // compare as text.
            saved << QString::number(c.value, 'f', 2);
        }
    }
    EXPECT_EQ(value(QStringLiteral("select list(cast(PRECO as numeric(15,2)), ' ') from "
                                   "(select PRECO from fornecedor_codigo order by CODIGO)"))
                  .toString(),
              saved.join(u' '));
}

TEST_F(PharmacyToolsTest, LotsExpiringTodayAreExpiredAndThePrintoutsTakeTheirPage)
{
    // A fixed day passed to the window keeps the results the same whenever the test runs.
    const QDate today(2026, 6, 15);
    product(QStringLiteral("000001"), QStringLiteral("DIPIRONA"), QString(), 0);
    product(QStringLiteral("000002"), QStringLiteral("XAROPE"), QString(), 0);
    // The product's own columns feed the first page and c000088 the second. Only 000001 gets a
    // validity here, hence the single row expected in the product grid.
    sql(QStringLiteral("update c000025 set LOTE_FABRICACAO = 'L9', LOTE_VALIDADE = ? where CODIGO "
                       "= '000001'"),
        {QDate(2026, 8, 1).startOfDay()});
    const QString lot = QStringLiteral(
        "insert into c000088 (CODIGO, CODPRODUTO, DATA, LOTE_FABRICACAO, "
        "LOTE_VALIDADE) values (?, ?, ?, ?, ?)");
    // Valid until midnight at the start of today: the boundary case, which must count as expired.
    sql(lot, {QStringLiteral("1"), QStringLiteral("000001"), today.addMonths(-6).startOfDay(),
              QStringLiteral("HOJE"), QDateTime(today, QTime(0, 0))});
    sql(lot, {QStringLiteral("2"), QStringLiteral("000002"), today.addMonths(-6).startOfDay(),
              QStringLiteral("AMANHA"), today.addDays(1).startOfDay()});
    sql(lot, {QStringLiteral("3"), QStringLiteral("000002"), today.addMonths(-6).startOfDay(),
              QStringLiteral("SEMDATA"), QVariant()});

    // The window needs these services for its report. The folder points to the runtime files of
    // the source tree, and the remaining calls do nothing or refuse. The object is declared before
    // the window so that it outlives it.
    struct Services : kd::lookups::ReportServices
    {
        QString programFolder() const override
        {
            return QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
        }
        void writeUserLog(const QString &, int) override {}
        bool authorise(const QString &, int) override { return false; }
        bool openForm(const QString &, QWidget *) override { return false; }
    } services;
    Tfrmproduto_validade w(*m_modulo, services);
    w.setToday(today);
    ASSERT_EQ(w.gridProdutos()->rowCount(), 1);
    EXPECT_EQ(w.gridProdutos()->item(0, 2)->text(), QStringLiteral("L9"));

    // Applies a filter and joins the lot names in grid order, so one comparison checks the
    // content, the order and the absence of others.
    auto lots = [&w](Tfrmproduto_validade::LotFilter filter) {
        w.listarLotes(filter);
        QStringList out;
        for (int r = 0; r < w.gridLotes()->rowCount(); ++r)
            out << w.gridLotes()->item(r, 2)->text();
        return out.join(QLatin1Char(','));
    };
    EXPECT_EQ(lots(Tfrmproduto_validade::LotFilter::Vencidos), QStringLiteral("HOJE"));
    EXPECT_EQ(lots(Tfrmproduto_validade::LotFilter::AVencer), QStringLiteral("AMANHA"));
    EXPECT_EQ(lots(Tfrmproduto_validade::LotFilter::Todos), QStringLiteral("HOJE,AMANHA"));

    const QString folder = artifactFolder();
    // Page 0 prints the products and page 1 the lots; visualizar() picks the report by the current
    // page, so the page is set first.
    for (int page : {0, 1}) {
        SCOPED_TRACE(page);
        w.pages()->setCurrentIndex(page);
        w.listarLotes(Tfrmproduto_validade::LotFilter::Todos);
        const QString pdf = folder + QStringLiteral("/validades%1.pdf").arg(page);
        QString loaded;
        // Takes the place of the preview and writes a PDF instead. It refers to variables of this
        // loop pass, so a new runner is set on each pass and none may be called once the loop is
        // over.
        w.setPreviewRunner([&](kd::report::Report &report) {
            loaded = report.fileName();
            ASSERT_TRUE(report.exportPdf(pdf)) << report.errorString().toStdString();
        });
        ASSERT_TRUE(w.visualizar());
        EXPECT_EQ(w.header().line(1), QStringLiteral("RELAÇÃO DE PRODUTOS / DATA DE VALIDADE"));
        EXPECT_TRUE(loaded.endsWith(page == 0 ? QStringLiteral("f000205.xml")
                                              : QStringLiteral("f000206.xml")))
            << loaded.toStdString();
        QProcess text;
        // Needs the pdftotext program on the machine; the final "-" sends the text to standard
        // output. If it cannot start, the output is empty and the check below fails.
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        text.waitForFinished();
        const QString shown = QString::fromUtf8(text.readAllStandardOutput());
        // Each date belongs to one page only: 01/08/2026 is the product's validity and 16/06/2026
        // that of the lot expiring tomorrow.
        EXPECT_TRUE(shown.contains(page == 0 ? QStringLiteral("01/08/2026")
                                             : QStringLiteral("16/06/2026")))
            << shown.toStdString();
    }
}
