/*
 * Covers the two ways to find a supplier. The search window runs a query by column and by prefix
 * or part, then hands the chosen code and name back through the return fields of the data module.
 * The locate window moves the shared qrfornecedor dataset itself to the first matching name.
 */
#include "fornecedorfixture.h"

#include "registers/lookups/tfrmloc_fornecedor.h"
#include "registers/partners/xloc_fornecedor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

// The names overlap on purpose: ALFA begins the first and sits inside the second, so prefix and
// part give different results.
class FornecedorLookupsTest : public kd::testing::FornecedorFixture
{
protected:
    void SetUp() override
    {
        FornecedorFixture::SetUp();
        if (HasFatalFailure())
            return;
        addSupplier(QStringLiteral("000001"), QStringLiteral("ALFA DISTRIBUIDORA"),
                    QStringLiteral("11.222.333/0001-81"));
        addSupplier(QStringLiteral("000002"), QStringLiteral("BETA ALFAIATARIA"));
        addSupplier(QStringLiteral("000013"), QStringLiteral("GAMA PECAS"));
    }
};

TEST_F(FornecedorLookupsTest, SearchByPrefixOrPartHandsBackCodeAndName)
{
    // By prefix ALFA finds only 000001, by part also BETA ALFAIATARIA. The typed drop statement
    // must be matched as plain text: it finds nothing, and the count at the end still gives three
    // suppliers.
    struct Case
    {
        int column;    // NOME, CODIGO, CPF/CNPJ, FANTASIA
        int reference; // INÍCIO, PARTE
        const char *typed;
        QStringList codes;
    } cases[] = {
        {0, 0, "ALFA", {"000001"}},
        {0, 1, "ALFA", {"000001", "000002"}},
        {0, 1, "'; drop table c000009; --", {}},
        {1, 1, "13", {"000013"}},
        {1, 1, "000013", {"000013"}},
        {2, 1, "222.333", {"000001"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        kd::partners::Tfrmxloc_fornecedor window(*m_modulo);
        window.prepare();
        window.findChild<QComboBox *>(QStringLiteral("combo_localizar"))
            ->setCurrentIndex(c.column);
        window.findChild<QComboBox *>(QStringLiteral("combo_referencia"))
            ->setCurrentIndex(c.reference);
        QTest::keyClicks(window.searchEdit(), QString::fromLatin1(c.typed));
        window.search();
        QStringList codes;
        kd::db::Dataset &rows = window.query();
        // A search may leave the query closed; that counts as no result.
        if (rows.isOpen()) {
            for (int r = 0; r < rows.recordCount(); ++r)
                codes << rows.rowValue(r, rows.fieldIndex(QStringLiteral("CODIGO"))).toString();
        }
        codes.sort();
        EXPECT_EQ(codes, c.codes);
        if (!codes.isEmpty()) {
            window.chooseCurrent();
            // The codes are sorted by now, so with two hits the window's current row has to be the
            // lower code, 000001.
            EXPECT_EQ(m_modulo->loc_retorno1, c.codes.first());
            EXPECT_FALSE(m_modulo->loc_retorno2.isEmpty());
        }
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000009")).toInt(), 3);
}

TEST_F(FornecedorLookupsTest, LocateMovesTheSharedDatasetToTheFirstNameWithThePrefix)
{
    kd::db::Dataset &qrfornecedor = m_modulo->dataset(QStringLiteral("qrfornecedor"));
    qrfornecedor.close();
    qrfornecedor.setSql(QStringLiteral("select * from c000009 order by nome"));
    qrfornecedor.open();
    kd::lookups::TfrmLoc_fornecedor window(*m_modulo);
    window.locateText(QStringLiteral("GA"));
    EXPECT_EQ(qrfornecedor.field(QStringLiteral("CODIGO")).asString(), "000013");
    // BETA comes before GAMA in name order, so this search has to look behind the row where the
    // previous one stopped.
    window.locateText(QStringLiteral("B"));
    EXPECT_EQ(qrfornecedor.field(QStringLiteral("NOME")).asString(), "BETA ALFAIATARIA");
}

} // namespace
