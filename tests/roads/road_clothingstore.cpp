// A clothing store of Caxias do Sul (RS) that starts from nothing, through its windows by
// key and mouse: its company with the opening date typed and a CNPJ mistyped, the sizes P, M
// and G typed in the size list and in its subgroup's numbering, a shirt with a grid of those
// sizes in two colours saved new with its initial stock, and its prices shown as money in
// the register and in the look-up. No message on the way speaks English or names a column.

#include "roadmessages.h"
#include "roadpicture.h"

#include "catalogue/classification/codelistwindow.h"
#include "catalogue/classification/tfrmgrupo.h"
#include "catalogue/product/tfrmproduto.h"
#include "catalogue/product/tfrmxloc_produto.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datebox.h"
#include "registers/companies/tfrmempresa.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

using kd::dialogs::Button;
using kd::testing::WindowDriver;

namespace {

class ClothingStoreRoad : public kd::testing::WorkstationTest
{
protected:
    void TearDown() override
    {
        kd::testing::expectNoEnglishShown(m_script);
        kd::testing::expectNoColumnNameShown(m_script);
        WorkstationTest::TearDown();
    }

    static void show(QWidget &window)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(kd::testing::waitUntilActive(window));
    }

    static void key(QWidget &window, Qt::Key key)
    {
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused && window.isAncestorOf(focused) ? focused : &window, key);
        QApplication::processEvents();
    }

    // Typed into whatever has the focus, then Enter, as a person types in a grid.
    static void typeAndEnter(QWidget &window, const QString &text)
    {
        // Key by key to whatever has the focus: the first key opens a cell's editor.
        for (const QChar c : text) {
            QWidget *focused = QApplication::focusWidget();
            ASSERT_TRUE(focused && window.isAncestorOf(focused));
            QTest::keyClicks(focused, QString(c));
        }
        key(window, Qt::Key_Return);
    }

    QStringList column(const QString &sql)
    {
        QStringList out;
        QSqlQuery q = kd::db::exec(m_modulo->Conexao, sql);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // The sizes list and the subgroup's numbering, typed as a new user types them.
    void typeTheSizes()
    {
        {
            kd::catalogue::Tfrmtamanho sizes(*m_modulo, *m_services);
            show(sizes);
            // An empty list opens on a row to type into; Enter posts it and opens the next.
            typeAndEnter(sizes, QStringLiteral("p"));
            typeAndEnter(sizes, QStringLiteral("m"));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("g"));
            kd::testing::roadPicture(sizes, QStringLiteral("clothing_sizes"));
            // Closed by its button with the last size still in its cell.
            QTest::mouseClick(sizes.findChild<QPushButton *>(QStringLiteral("bfechar")),
                              Qt::LeftButton);
        }
        EXPECT_EQ(column(QStringLiteral("select TAMANHO from c000128 order by CODIGO")),
                  QStringList({"P", "M", "G"}));

        kd::catalogue::Tfrmgrupo groups(*m_modulo, *m_services);
        show(groups);
        WindowDriver driver(groups, &m_script);
        QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("bincluir")), Qt::LeftButton);
        ASSERT_TRUE(groups.isEditing());
        QTest::keyClicks(driver.child<QLineEdit>(QStringLiteral("enome")),
                         QStringLiteral("vestuario"));
        key(groups, Qt::Key_Return);
        // The subgroups' grid: a new row by Down, its name, then on to the sizes (F3).
        key(groups, Qt::Key_Down);
        typeAndEnter(groups, QStringLiteral("camisetas"));
        key(groups, Qt::Key_F3);
        for (const char *size : {"P", "M", "G"})
            typeAndEnter(groups, QString::fromLatin1(size));
        kd::testing::roadPicture(groups, QStringLiteral("clothing_group"));
        key(groups, Qt::Key_F2);
        EXPECT_FALSE(groups.isEditing());
        EXPECT_EQ(column(QStringLiteral("select SUBGRUPO from c000018")),
                  QStringList({"CAMISETAS"}));
        EXPECT_EQ(column(QStringLiteral("select g.NUMERACAO || '=' || g.ORDEM from c000020 g join "
                                        "c000018 s on s.CODIGO = g.CODSUBGRUPO order by g.ORDEM")),
                  QStringList({"P=1", "M=2", "G=3"}));
    }
};

} // namespace

// The company: "Abertura" typed without separators is kept; the CNPJ with a wrong check
// digit is refused by the save, the right one saves.
TEST_F(ClothingStoreRoad, TheCompanyKeepsItsOpeningDateAndRefusesAMistypedCnpj)
{
    kd::companies::Tfrmempresa company(*m_services, *m_modulo, {[] { return false; }, [] {}});
    show(company);
    WindowDriver driver(company, &m_script);
    QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("bincluir")), Qt::LeftButton);
    ASSERT_TRUE(company.isEditing());
    driver.type(QStringLiteral("efilial"), QStringLiteral("modas serra gaucha ltda"));
    driver.type(QStringLiteral("ecnpj"), QStringLiteral("27.481.356/0001-41"));
    auto *abertura = driver.child<kd::ui::DateBox>(QStringLiteral("edata_abertura"));
    QTest::mouseClick(abertura, Qt::LeftButton);
    QTest::keyClicks(abertura, QStringLiteral("15032018"));
    key(company, Qt::Key_Tab);
    EXPECT_EQ(abertura->text(), QStringLiteral("15/03/2018"));
    // Its calendar (F4) opens at that month, never before 1900, and Esc leaves the date.
    abertura->setFocus();
    QTest::keyClick(abertura, Qt::Key_F4);
    QCalendarWidget *calendar = abertura->calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->yearShown(), 2018);
    EXPECT_EQ(calendar->monthShown(), 3);
    EXPECT_EQ(calendar->minimumDate(), QDate(1900, 1, 1));
    kd::testing::roadPicture(*calendar, QStringLiteral("clothing_calendar"));
    QTest::keyClick(calendar, Qt::Key_Escape);
    EXPECT_EQ(abertura->text(), QStringLiteral("15/03/2018"));
    kd::testing::roadPicture(company, QStringLiteral("clothing_company"));
    m_script.answer(Button::Ok);
    key(company, Qt::Key_F2);
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("CNPJ Inválido!"));
    EXPECT_TRUE(company.isEditing());
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000004")).toInt(), 0);

    driver.type(QStringLiteral("ecnpj"), QStringLiteral("27481356000140"));
    key(company, Qt::Key_F2);
    EXPECT_FALSE(company.isEditing());
    EXPECT_EQ(value(QStringLiteral("select CNPJ from c000004")).toString(),
              QStringLiteral("27.481.356/0001-40"));
    EXPECT_EQ(value(QStringLiteral("select cast(DATA_ABERTURA as date) from c000004")).toDate(),
              QDate(2018, 3, 15));
}

// The sizes typed in the size list and in the subgroup are saved, all of them.
TEST_F(ClothingStoreRoad, TheSizesTypedInTheSizeListAndTheSubgroupAreAllSaved)
{
    typeTheSizes();
}

// A shirt of the subgroup with its grid generated, two of its cells given a colour in place
// and a new price, saved new with an initial stock equal to the grid's; then shown as money
// in the register and in the look-up.
TEST_F(ClothingStoreRoad, AShirtWithAGridInTwoColoursIsSavedWithItsInitialStockAndShownAsMoney)
{
    typeTheSizes();
    const QString subgroup = value(QStringLiteral("select CODIGO from c000018")).toString();

    kd::catalogue::Tfrmproduto products(*m_modulo, *m_services, &m_forms);
    show(products);
    WindowDriver driver(products, &m_script);
    QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("bincluir")), Qt::LeftButton);
    ASSERT_TRUE(products.isEditing());
    const QString code = driver.child<QLineEdit>(QStringLiteral("ecodigo"))->text();
    driver.type(QStringLiteral("eproduto"), QStringLiteral("CAMISETA POLO"));
    driver.type(QStringLiteral("ecusto"), QStringLiteral("2,5"));
    driver.type(QStringLiteral("evenda"), QStringLiteral("5"));
    driver.type(QStringLiteral("eestoque"), QStringLiteral("3"));
    auto *sub = driver.child<QLineEdit>(QStringLiteral("ecodsubgrupo"));
    sub->setFocus();
    QTest::keyClicks(sub, subgroup);
    key(products, Qt::Key_Tab);

    auto *pages = driver.child<QTabWidget>(QStringLiteral("PageView1"));
    pages->setCurrentIndex(2);
    QTest::mouseClick(driver.child<QCheckBox>(QStringLiteral("cgrade")), Qt::LeftButton);
    QTest::mouseClick(driver.child<QPushButton>(QStringLiteral("bgerar_grade")), Qt::LeftButton);
    auto *grid = driver.child<kd::ui::DataGrid>(QStringLiteral("grid_grade"));
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Cor"));
    // The colour of the first two cells, typed over them; the third's price changed.
    const auto typeCell = [&](int row, int column, const QString &text) {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, column));
        typeAndEnter(products, text);
    };
    typeCell(0, 4, QStringLiteral("AZUL"));
    typeCell(1, 4, QStringLiteral("VERMELHO"));
    typeCell(2, 5, QStringLiteral("5,5"));
    kd::testing::roadPicture(products, QStringLiteral("clothing_grid"));

    // "Tributação Não Encontrada!, Deseja utilizar a Padrão?" on a fresh database.
    m_script.answer(Button::Yes);
    key(products, Qt::Key_F2);
    if (products.isEditing())
        key(products, Qt::Key_F2);
    ASSERT_FALSE(products.isEditing()) << m_script.problems().join('\n').toStdString();
    EXPECT_EQ(column(QStringLiteral("select NUMERACAO || '/' || coalesce(COR, '') || '/' || "
                                    "DIFERENCA from c000021 order by CODIGO")),
              QStringList({"P/AZUL/5.000", "M/VERMELHO/5.000", "G//5.500"}));
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = ?"), {code})
            .toDouble(),
        3);

    // Browsing it: money by the configuration's mask, the markup not cut to its whole part.
    pages->setCurrentIndex(0);
    EXPECT_EQ(driver.child<QLineEdit>(QStringLiteral("ecusto"))->text(), QStringLiteral("2,50"));
    EXPECT_EQ(driver.child<QLineEdit>(QStringLiteral("evenda"))->text(), QStringLiteral("5,00"));
    EXPECT_EQ(driver.child<QLineEdit>(QStringLiteral("edtlucro"))->text(),
              QStringLiteral("100,00"));
    kd::testing::roadPicture(products, QStringLiteral("clothing_product"));
    products.close();

    // The look-up: the price as money under its caption, never a column's name.
    kd::catalogue::Tfrmxloc_produto lookup(*m_modulo, {}, &m_forms);
    show(lookup);
    QTest::keyClicks(lookup.findChild<QLineEdit *>(QStringLiteral("loc")),
                     QStringLiteral("CAMISETA"));
    key(lookup, Qt::Key_Return);
    auto *found = lookup.findChild<kd::ui::DataGrid *>(QStringLiteral("GRID"));
    ASSERT_GE(found->model()->rowCount(), 1);
    static const QRegularExpression columnName(QStringLiteral("^[A-Z_]{6,}$"));
    for (int c = 0; c < found->model()->columnCount(); ++c) {
        const QString title = found->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_FALSE(columnName.match(title).hasMatch()) << title.toStdString();
        if (title == QLatin1String("Preço-R$"))
            EXPECT_EQ(found->model()->index(0, c).data().toString(), QStringLiteral("5,00"));
        if (title == QLatin1String("Estoque"))
            EXPECT_EQ(found->model()->index(0, c).data().toString(), QStringLiteral("3,000"));
    }
    kd::testing::roadPicture(lookup, QStringLiteral("clothing_lookup"));
}
