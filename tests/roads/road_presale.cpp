// The pre-sale road through its windows, by key and mouse events only: the pre-sale 000012
// the front end left (its c000074 and c000075 rows), found by its number typed in the list,
// closed with 50,00 in cash and 300,00 in one instalment of store credit.
#include "../presale/presaletest.h"

#include "roaddrive.h"
#include "roadpicture.h"

#include "platform/ui/modalrunner.h"
#include "presale/tfrmprevenda_fechamento.h"
#include "receivables/tfrmprevenda_contasreceber.h"

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using roads::typeAndEnter;

// Adds nothing to PreSaleTest: the fixture's set-up is used as it is, and the new name only groups
// this test under its own suite.
class PreSaleRoad : public PreSaleTest
{};

// The two windows are nested, so the script is too: the click on "bfechamento" runs the closing
// handler, whose click on "bconfirmar" runs the instalment handler. The database is read only
// after both have returned.
TEST_F(PreSaleRoad, APreSaleOfTheFrontEndIsClosedInCashAndOneInstalment)
{
    presale::TfrmPrevenda list(services());
    ASSERT_TRUE(list.start());
    list.show();
    list.activateWindow();
    ASSERT_TRUE(waitUntilActive(list));
    typeAndEnter(list.findChild<QLineEdit *>(QStringLiteral("elocalizar")), QStringLiteral("12"));
    roadPicture(list, QStringLiteral("presale_list"));

    QString sale;
    // Declared out here, though armed inside the closing handler, so that it outlives that handler
    // and can still be asked whether it was called.
    ui::ModalRunner plan;
    ui::ModalRunner closing;
    closing.whenShown<presale::Tfrmprevenda_fechamento>(
        [&](presale::Tfrmprevenda_fechamento &w) {
            // A bare return would leave the modal window open and the click that opened it
            // waiting, so the failure is recorded and the window rejected first.
            if (!waitUntilActive(w)) {
                ADD_FAILURE() << "the closing window never became active";
                w.reject();
                return;
            }
            // Kept while the window exists; the queries below look the sale up by this code.
            sale = w.saleCode();
            typeAndEnter(w.findChild<QLineEdit *>(QStringLiteral("rdinheiro")),
                         QStringLiteral("50,00"));
            typeAndEnter(w.findChild<QLineEdit *>(QStringLiteral("rcrediario")),
                         QStringLiteral("300,00"));
            roadPicture(w, QStringLiteral("presale_closing"));
            // One instalment: the count, Enter to the grid, Enter to "Confirmar", a click.
            plan.whenShown<receivables::Tfrmprevenda_contasreceber>(
                [](receivables::Tfrmprevenda_contasreceber &p) {
                    if (!waitUntilActive(p)) {
                        ADD_FAILURE() << "the instalment window never became active";
                        p.reject();
                        return;
                    }
                    auto *count = p.findChild<QSpinBox *>(QStringLiteral("rqtde"));
                    count->setFocus();
                    // With the old count selected, the typed 1 replaces it instead of being added
                    // to its digits.
                    count->selectAll();
                    QTest::keyClicks(count, QStringLiteral("1"));
                    QTest::keyClick(count, Qt::Key_Return);
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                    roadPicture(p, QStringLiteral("presale_instalment"));
                    QTest::mouseClick(p.findChild<QPushButton *>(QStringLiteral("bgravar")),
                                      Qt::LeftButton);
                    // Left open it would wait for a person: the closing then writes nothing.
                    if (p.isVisible())
                        p.reject();
                },
                kRoadWait);
            // Clicked only once the instalment handler is armed, because that window comes up
            // during this click.
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("bconfirmar")),
                              Qt::LeftButton);
            if (w.isVisible())
                w.reject();
        },
        kRoadWait);
    QTest::mouseClick(list.findChild<QPushButton *>(QStringLiteral("bfechamento")),
                      Qt::LeftButton);
    ASSERT_TRUE(closing.called());
    EXPECT_TRUE(plan.called());
    ASSERT_FALSE(sale.isEmpty());

    // The total is the sum of both means of payment: 50 + 300 = 350.
    EXPECT_EQ(rows(QStringLiteral("select CODCLIENTE, TOTAL, MEIO_DINHEIRO, MEIO_CREDIARIO "
                                  "from c000048 where CODIGO = ?"),
                   {sale}),
              QStringList{"000001|350|50|300"});
    EXPECT_EQ(rows(QStringLiteral("select MOVIMENTO, VALOR from c000044 order by codigo")),
              (QStringList{"3|50", "4|300"}));
    // The cash part has a row here too, ENTRADA, with a different SITUACAO from the instalment,
    // whose document is the sale code followed by "/1".
    EXPECT_EQ(rows(QStringLiteral("select DOCUMENTO, VALOR_ORIGINAL, SITUACAO from c000049 "
                                  "order by codigo")),
              (QStringList{"ENTRADA|50|2", sale + "/1|300|1"}));
    // Closing the pre-sale takes its row out of c000074.
    EXPECT_EQ(count("c000074"), 0);
}

} // namespace
} // namespace kd::testing
