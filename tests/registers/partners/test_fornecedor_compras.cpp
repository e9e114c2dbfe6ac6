/*
 * Runs the supplier purchases window over a seeded database of two suppliers, three invoices and
 * five items. The window takes its supplier from the row on which the shared qrfornecedor dataset
 * stands, so SetUp reopens that dataset and moves it to the first code. The tests replace the
 * window's clock before they prepare or show it, then filter by period and by invoice number and
 * read the rows back from its dataset. Closing by key and the zero filling of invoice numbers have
 * tests of their own.
 */
#include "fornecedorfixture.h"

#include "registers/partners/fornecedor_compras.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using kd::partners::Tfrmfornecedor_compras;

class FornecedorComprasTest : public kd::testing::FornecedorFixture
{
protected:
    void SetUp() override
    {
        FornecedorFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the seeding would go on over a half-built fixture.
        if (HasFatalFailure())
            return;
        addSupplier(QStringLiteral("000001"), QStringLiteral("ALFA DISTRIBUIDORA"));
        addSupplier(QStringLiteral("000002"), QStringLiteral("BETA COMERCIO"));
        const QString alfa = QStringLiteral("000001");
        addProduct(QStringLiteral("000010"), QStringLiteral("ARRUELA"), alfa, 7);
        addProduct(QStringLiteral("000011"), QStringLiteral("BUCHA"), alfa, 1);
        invoice(QStringLiteral("N1"), QStringLiteral("000012"), QStringLiteral("000001"));
        invoice(QStringLiteral("N2"), QStringLiteral("000013"), QStringLiteral("000001"));
        invoice(QStringLiteral("N3"), QStringLiteral("000014"), QStringLiteral("000002"));
        item(QStringLiteral("I1"), QStringLiteral("N1"), QStringLiteral("000010"), 5,
             QDate(2024, 2, 1));
        // The quantity of 100 tells a count from a sum: the three February items of supplier
        // 000001 are 3 rows but 5 + 100 + 2 = 107 units.
        item(QStringLiteral("I2"), QStringLiteral("N1"), QStringLiteral("000011"), 100,
             QDate(2024, 2, 29));
        item(QStringLiteral("I3"), QStringLiteral("N1"), QStringLiteral("000010"), 1,
             QDate(2024, 3, 1)); // outside February
        item(QStringLiteral("I4"), QStringLiteral("N2"), QStringLiteral("000011"), 2,
             QDate(2024, 2, 10));
        item(QStringLiteral("I5"), QStringLiteral("N3"), QStringLiteral("000011"), 2,
             QDate(2024, 2, 10)); // another supplier's
        // Ordering by code makes the first row supplier 000001, whose purchases the windows below
        // must list.
        kd::db::Dataset &qrfornecedor = m_modulo->dataset(QStringLiteral("qrfornecedor"));
        qrfornecedor.close();
        qrfornecedor.setSql(QStringLiteral("select * from c000009 order by codigo"));
        qrfornecedor.open();
        qrfornecedor.first();
    }

    // Code and number differ on purpose: items hang on the code (N1), while the user filters by
    // the number (000012).
    void invoice(const QString &code, const QString &number, const QString &supplier)
    {
        sql(QStringLiteral("insert into c000087 (codigo, numero, codfornecedor) values (?, ?, ?)"),
            {code, number, supplier});
    }

    void item(const QString &code, const QString &invoice, const QString &product, double qtde,
              const QDate &date)
    {
        // The product text is built from the item's code, so a listed row names the item it came
        // from. The time of 15:00 puts an item of the last day after midnight, where a period
        // ending at 00:00 of that day would lose it.
        sql(QStringLiteral("insert into c000088 (codigo, codnota, codproduto, produto, qtde, "
                           "unitario, data, notafiscal, precocusto, precovenda) "
                           "values (?, ?, ?, ?, ?, 2, ?, ?, 1.5, 3)"),
            {code, invoice, product, QStringLiteral("ITEM ") + code, qtde,
             QDateTime(date, QTime(15, 0)), invoice});
    }

    // Keeps the dataset's own order, so comparing the result checks the sorting as well as the
    // selection.
    QStringList listed(Tfrmfornecedor_compras &window)
    {
        QStringList out;
        kd::db::Dataset &rows = window.itens();
        for (int r = 0; r < rows.recordCount(); ++r)
            out << rows.rowValue(r, rows.fieldIndex(QStringLiteral("PRODUTO"))).toString();
        return out;
    }
};

TEST_F(FornecedorComprasTest, ListsTheSuppliersItemsOfTheMonthAndOfOneInvoice)
{
    Tfrmfornecedor_compras window(*m_modulo);
    // The last day of a leap February still shows the whole month.
    window.setToday([] { return QDate(2024, 2, 29); });
    window.prepare();
    EXPECT_EQ(window.windowTitle(), "Fornecedores | Compras");
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("lfornecedor"))->text(),
              "Fornecedor: 000001 - ALFA DISTRIBUIDORA");
    EXPECT_EQ(window.findChild<QDateEdit *>(QStringLiteral("edata_inicio"))->date(),
              QDate(2024, 2, 1));
    EXPECT_EQ(window.findChild<QDateEdit *>(QStringLiteral("edata_final"))->date(),
              QDate(2024, 2, 29));
    // In date order: I1 on the 1st, I4 on the 10th, I2 on the 29th.
    EXPECT_EQ(listed(window), QStringList({"ITEM I1", "ITEM I4", "ITEM I2"}));
    // Rows, not quantities.
    auto *rqde = window.findChild<QLineEdit *>(QStringLiteral("rqde"));
    EXPECT_EQ(rqde->text(), "3");
    kd::db::Dataset &rows = window.itens();
    rows.first();
    // The item rows were inserted without unit or stock. The 7 is the stock SetUp gave product
    // 000010, the product of I1.
    EXPECT_EQ(rows.field(QStringLiteral("UNIDADE")).asString(), "UN");
    EXPECT_DOUBLE_EQ(rows.field(QStringLiteral("ESTOQUE")).asDouble(), 7);

    auto *numero = window.findChild<QLineEdit *>(QStringLiteral("ENUMERO"));
    QTest::keyClicks(numero, QStringLiteral("12"));
    window.findChild<QPushButton *>(QStringLiteral("bfiltrar"))->click();
    EXPECT_EQ(numero->text(), "000012");
    // "12" is filled to 000012, the number of N1, so I4 of N2 drops out. I3 is on N1 too but dated
    // 1 March: the period still applies beside the invoice number.
    EXPECT_EQ(listed(window), QStringList({"ITEM I1", "ITEM I2"}));
    EXPECT_EQ(rqde->text(), "2");

    numero->clear();
    // Leaving the field empty turns it into 000000, which filters by no invoice, so the three rows
    // of the month return.
    window.sairNumero();
    EXPECT_EQ(numero->text(), "000000");
    window.filtrar();
    EXPECT_EQ(rqde->text(), "3");
}

// "ESC | Sair" by its key after a click on "Filtrar", which leaves the focus in the grid.
TEST_F(FornecedorComprasTest, EscClosesTheWindowAfterFiltering)
{
    Tfrmfornecedor_compras window(*m_modulo);
    window.setToday([] { return QDate(2024, 2, 29); });
    window.show();
    QApplication::setActiveWindow(&window);
    // Qt has a focus widget only while one of its windows is active, and the key below is sent to
    // that widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *filtrar = window.findChild<QPushButton *>(QStringLiteral("bfiltrar"));
    QTest::mouseClick(filtrar, Qt::LeftButton, {}, filtrar->rect().center());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Sent to the focused widget and not to the window, so the key has to find its way up from
    // there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), int(QDialog::Rejected));
}

// Zeros go in on the left up to six characters: "7" gets five of them. Six is a minimum and not a
// limit, so the seven characters of "1234567" come back uncut.
TEST_F(FornecedorComprasTest, InvoiceNumberIsZeroFilledToSixCharacters)
{
    struct Case
    {
        const char *typed, *stored;
    } cases[] = {{"", "000000"}, {"7", "000007"}, {"123456", "123456"}, {"1234567", "1234567"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Tfrmfornecedor_compras::numeroNota(QString::fromLatin1(c.typed)),
                  QString::fromLatin1(c.stored));
    }
}

} // namespace
