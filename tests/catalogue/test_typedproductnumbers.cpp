// A number typed key by key into a price, cost, promotion price or opening stock box of
// each product register is read as a Brazilian user means it, or refused with a message
// that names the box and nothing is saved.
#include "catalogue/product/tfrmproduto.h"
#include "catalogue/variants/tfrmproduto_auto.h"
#include "catalogue/variants/tfrmproduto_farma.h"
#include "catalogue/variants/tfrmproduto_ligth.h"
#include "platform/db/dataset.h"
#include "platform/text/numberformat.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace kd::catalogue;

namespace {

struct Typed
{
    const char *text;
    // Nothing: refused.
    std::optional<double> stored;
};

// A lone dot or comma is the decimal mark, so 10.25 and 10,25 are equal. With both, as in
// 1.500,50, the dot groups thousands and the comma starts the decimals, giving 1500.5. Two dots
// with a single digit between them, letters, or two commas are refused.
const Typed kTyped[] = {
    {"10.25", 10.25},         {"10,25", 10.25},      {"1.500,50", 1500.50},   {"1500.50", 1500.50},
    {"10.2.5", std::nullopt}, {"abc", std::nullopt}, {"1,2,3", std::nullopt},
};

// A box of a register: where it is typed, the caption its message names, and what it
// stores ("" for the opening stock, stored as the product's ESTOQUE and a code-0 movement).
struct Box
{
    const char *name;
    // May hold accented letters, so it is read as UTF-8, while name and column are read as
    // Latin-1.
    const char *caption;
    const char *column;
};

// One variant of the product window: how to open it, how to make a new product complete enough to
// save, and which boxes to try. The test body is the same for all variants and takes everything
// that differs from here.
struct Register
{
    const char *name;
    std::function<std::unique_ptr<kd::ui::RegisterWindow>(
        kd::frame::Tfrmmodulo &, kd::ui::RegisterServices &, kd::ui::FormRegistry &)>
        open;
    // What a new product needs besides the box under test (the sale price among it).
    std::function<void(kd::testing::WindowDriver &, const char *skip)> fill;
    QList<Box> boxes;
};

// Fills a required box unless it is the one under test. With skip "evenda" the filler 4,50 is left
// out, so the sale price holds nothing but the text being tried.
void typeUnless(kd::testing::WindowDriver &driver, const char *skip, const char *name,
                const QString &text)
{
    if (QByteArray(skip) == name)
        return;
    // Focus comes first because a bound box handles keys differently without it: each key then
    // goes to the row at once, as the last test of this file checks.
    if (auto *edit = driver.child<QLineEdit>(QString::fromLatin1(name)))
        edit->setFocus(Qt::OtherFocusReason);
    driver.type(QString::fromLatin1(name), text);
}

// Gives every window class the same signature, returning it as the base RegisterWindow, so that
// one field of Register can hold any of them.
template<typename Window>
auto opener()
{
    return [](kd::frame::Tfrmmodulo &modulo, kd::ui::RegisterServices &services,
              kd::ui::FormRegistry &forms) -> std::unique_ptr<kd::ui::RegisterWindow> {
        return std::make_unique<Window>(modulo, services, &forms);
    };
}

// The promotion price is tried only in the standard and supermarket registers. The sale price is
// under test in all four, so each fill passes it through typeUnless instead of typing it outright.
const Register kRegisters[] = {
    {"standard",
     opener<Tfrmproduto>(),
     [](kd::testing::WindowDriver &driver, const char *skip) {
         driver.type("eproduto", "CANETA AZUL");
         driver.type("eind_cfop_venda_dentro", "5102");
         typeUnless(driver, skip, "evenda", "4,50");
     },
     {{"evenda", "Venda", "PRECOVENDA"},
      {"ecusto", "Custo", "PRECOCUSTO"},
      {"epreco_promocao", "Preço Promoção", "PRECO_PROMOCAO"},
      {"eestoque", "Estoque Inicial", ""}}},
    {"supermarket",
     opener<Tfrmproduto_ligth>(),
     [](kd::testing::WindowDriver &driver, const char *skip) {
         driver.type("eproduto", "ACUCAR");
         driver.child<QComboBox>("episcofins")->setCurrentIndex(0);
         typeUnless(driver, skip, "evenda", "4,50");
     },
     {{"evenda", "Venda", "PRECOVENDA"},
      {"ecusto", "Custo", "PRECOCUSTO"},
      {"epreco_promocao", "Preço Promoção", "PRECO_PROMOCAO"},
      {"eestoque", "Estoque Inicial", ""}}},
    {"autoparts",
     opener<Tfrmproduto_auto>(),
     [](kd::testing::WindowDriver &driver, const char *skip) {
         driver.type("DBEdit2", "PASTILHA");
         typeUnless(driver, skip, "evenda", "4,50");
     },
     {{"evenda", "Venda", "PRECOVENDA"},
      {"ecusto", "Custo", "PRECOCUSTO"},
      {"eestoque", "Estoque Inicial", ""}}},
    {"pharmacy",
     opener<Tfrmproduto_farma>(),
     [](kd::testing::WindowDriver &driver, const char *skip) {
         driver.type("DBEdit2", "AMOXICILINA");
         typeUnless(driver, skip, "evenda", "4,50");
     },
     {{"evenda", "Venda", "PRECOVENDA"},
      {"ecusto", "Custo", "PRECOCUSTO"},
      {"eestoque", "Estoque Inicial", ""}}},
};

// One test runs per register, and all its boxes and texts share a single window, so each pass must
// end with the window out of editing or the next insert cannot start cleanly.
class TypedProductNumbersTest :
    public kd::testing::WorkstationTest,
    public ::testing::WithParamInterface<Register>
{};

TEST_P(TypedProductNumbersTest, EachBoxStoresTheAmountMeantOrNamesItselfAndSavesNothing)
{
    const Register &reg = GetParam();
    sql("update c000143 set CFOP = '5102', NCM = '12345678' where CODIGO = '0'");
    setCounter("000025", "c000025", 100);
    auto window = reg.open(*m_modulo, *m_services, m_forms);
    window->show();
    // Qt reports hasFocus only for a widget in the active window, so the focus check below depends
    // on this activation having finished.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    kd::testing::WindowDriver driver(*window, &m_script);
    for (const Box &box : reg.boxes) {
        for (const Typed &typed : kTyped) {
            SCOPED_TRACE(std::string(box.name) + " <- " + typed.text);
            // Drops the calls of the previous pass, since the checks below read calls() as the
            // messages of this save alone.
            m_script.clear();
            driver.click("bincluir");
            ASSERT_TRUE(window->isEditing());
            // Read while the insert is open, because the queries after the save or the cancel need
            // the code of this very product.
            const QString code = window->dataset().field("CODIGO").asString();
            reg.fill(driver, box.name);
            // As a person types: into the box that has the focus.
            auto *edit = driver.child<QLineEdit>(QString::fromLatin1(box.name));
            ASSERT_NE(edit, nullptr);
            edit->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(edit->hasFocus());
            driver.type(QString::fromLatin1(box.name), QString::fromUtf8(typed.text));
            // A refusal is a message; a save asks nothing.
            m_script.answer(kd::dialogs::Button::Ok);
            driver.click("bgravar");
            // A column name cannot be a bound parameter, so it is put into the text through %1,
            // while the code stays bound. The refusal branch uses the same text with count(*).
            const QString row = QStringLiteral("select %1 from c000025 where CODIGO = ?");
            if (typed.stored) {
                ASSERT_FALSE(window->isEditing());
                EXPECT_TRUE(m_script.calls().isEmpty())
                    << m_script.calls().first().text.toStdString();
                // The opening stock must arrive in two places with the same amount: 1.500,50 has
                // to give 1500.5 both in the product's ESTOQUE and in the QTDE of its movement.
                if (QByteArray(box.column).isEmpty()) {
                    EXPECT_DOUBLE_EQ(value(row.arg("ESTOQUE"), {code}).toDouble(), *typed.stored);
                    EXPECT_DOUBLE_EQ(value("select QTDE from c000032 where CODPRODUTO = ? and"
                                           " MOVIMENTO = 0",
                                           {code})
                                         .toDouble(),
                                     *typed.stored);
                } else {
                    EXPECT_DOUBLE_EQ(
                        value(row.arg(QString::fromLatin1(box.column)), {code}).toDouble(),
                        *typed.stored);
                }
            } else {
                // Must stop the test here, as first() on an empty list is not allowed.
                ASSERT_FALSE(m_script.calls().isEmpty());
                // Built by NumberError from the caption and the raw text, so a new wording there
                // needs no change here, but a wrong box name or an altered text fails.
                EXPECT_EQ(m_script.calls().first().text,
                          kd::text::NumberError(QString::fromUtf8(box.caption),
                                                QString::fromUtf8(typed.text))
                              .text());
                // The insert stays open after a refusal, and neither a product row nor a stock
                // movement may have been written.
                EXPECT_TRUE(window->isEditing());
                EXPECT_EQ(value(row.arg("count(*)"), {code}).toInt(), 0);
                EXPECT_EQ(
                    value("select count(*) from c000032 where CODPRODUTO = ?", {code}).toInt(), 0);
                m_script.clear();
                // Leaves the insert, so that the next pass can click bincluir again on a window
                // that is not editing.
                driver.click("bcancelar");
                QCoreApplication::processEvents();
                ASSERT_FALSE(window->isEditing());
            }
        }
    }
}

class BoundProductFloatsTest : public kd::testing::WorkstationTest
{};

// Typed into a box that has not the focus, each key is written to the row at once: the
// row's value is not shown back under the keys ("2," once became "2", and "2,5" a 25).
TEST_F(BoundProductFloatsTest, EveryBoundFloatTakesTheNumberAsTypedKeyByKey)
{
    // The half-typed states matter as much as the result. "1.234,5" passes through "1." and
    // "1.234" before the comma shows that the dot was grouping, and must still end as 1234.5.
    const struct
    {
        const char *typed;
        double stored;
    } table[] = {{"2,5", 2.5}, {"2.5", 2.5}, {"1.234,5", 1234.5}};
    setCounter("000025", "c000025", 100);
    Tfrmproduto window(*m_modulo, *m_services, &m_forms);
    window.show();
    kd::testing::WindowDriver driver(window, &m_script);
    driver.click("bincluir");
    ASSERT_TRUE(window.isEditing());
    kd::db::Dataset &row = window.dataset();
    int boxes = 0;
    for (const QString &column : row.fieldNames()) {
        if (row.field(column).type().id() != QMetaType::Double)
            continue;
        // Boxes are found by name from the row's Double columns: PRECO_PROMOCAO leads to
        // epreco_promocao. A column with no box of that name is passed over.
        auto *edit = window.findChild<QLineEdit *>(QStringLiteral("e") + column.toLower());
        // The opening stock is read at the save (the test above); the price sheet's "IPI (+)"
        // is bound to the sheet's own row.
        if (edit == nullptr || edit->isReadOnly() || !edit->isEnabled()
            || edit->objectName() == QLatin1String("eestoque")
            || edit->objectName() == QLatin1String("eipi"))
            continue;
        ++boxes;
        for (const auto &entry : table) {
            SCOPED_TRACE(column.toStdString() + " <- " + entry.typed);
            edit->clear();
            // Sends the keys straight to the box without giving it the focus, which is the case
            // this test is about.
            QTest::keyClicks(edit, QString::fromLatin1(entry.typed));
            EXPECT_EQ(edit->text(), QString::fromLatin1(entry.typed));
            EXPECT_DOUBLE_EQ(row.field(column).asDouble(), entry.stored);
        }
    }
    // Without this floor, renamed boxes would all be skipped and the test would pass having
    // checked nothing.
    EXPECT_GE(boxes, 10) << "the prices, costs and stock figures of the register";
    driver.click("bcancelar");
}

INSTANTIATE_TEST_SUITE_P(ProductRegisters, TypedProductNumbersTest,
                         ::testing::ValuesIn(kRegisters),
                         [](const ::testing::TestParamInfo<Register> &info) {
                             // Becomes the last part of the test's name, so register names must be
                             // unique and hold only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

} // namespace
