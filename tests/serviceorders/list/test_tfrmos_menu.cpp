/*
 * Drives the window that lists service orders against a test database and checks which codes it
 * shows, in what order, and what its actions write. The tests share four orders, open the window
 * through list(), set filter boxes or the current row, and then compare codes(), the scripted
 * messages, the user log or the tables. The order form that the list runs modally is handed to a
 * callback instead, where a test saves or cancels it.
 */
#include "../order/ordertest.h"

#include "frame/userlog.h"
#include "platform/ui/datebox.h"
#include "serviceorders/list/tfrmos_menu.h"
#include "serviceorders/order/tfrmos.h"
#include "support/documentrows.h"
#include "support/qtprinters.h"
#include "support/typeddates.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using kd::dialogs::Button;
using kd::serviceorders::TfrmOs_menu;
using kd::testing::Row;

namespace {

class ListTest : public kd::testing::OrderTest
{
protected:
    void SetUp() override
    {
        OrderTest::SetUp();
        m_modulo->ramo_loja = 1;
        // Orders 000301 and 000302 lie far outside March 2026, so a period on that month drops
        // both. The totals 30, 10, 20 and 5 do not follow the codes, so a sort by total cannot
        // pass for one by code.
        order("000301", QDate(1990, 5, 1), QStringLiteral("ABERTA - Aguardando Confirmação"), 30);
        order("000302", QDate(2030, 1, 2), QStringLiteral("ABERTA - Executando Serviços"), 10);
        order("000303", QDate(2026, 3, 1), QStringLiteral("FECHADA"), 20, 4);
        // The one order of customer 000001, inserted below; the other three take the default
        // 000007 of the base fixture.
        order("000304", QDate(2026, 3, 2), QStringLiteral("ABERTA - Executando Serviços"), 5, 3,
              QStringLiteral("000001"));
        Row(QStringLiteral("c000007"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
            .set(QStringLiteral("NOME"), QStringLiteral("MARIA"))
            .insert(m_modulo->Conexao);
    }

    // The number st is stored beside the text of situacao and is not derived from it, so a caller
    // passes both in step, as 000303 does with FECHADA and 4.
    void order(const char *code, const QDate &date, const QString &situacao, double total,
               int st = 2, const QString &customer = QStringLiteral("000007"))
    {
        kd::testing::ServiceOrderRows(m_modulo->Conexao, QString::fromLatin1(code))
            .dated(date)
            .state(situacao, st)
            .customer(customer)
            .attendant(QStringLiteral("000001"))
            .set(QStringLiteral("TOTAL"), total)
            .insert();
    }

    std::unique_ptr<TfrmOs_menu> list(std::function<void(kd::serviceorders::Tfrmos &)> act = {})
    {
        kd::serviceorders::OsListServices services{*m_modulo};
        services.forms = &m_forms;
        services.userLog = [this](const QString &text, int kind) { m_userLog->logUC(text, kind); };
        // Holds its own copy of act, which stays callable after list() returns; whatever act
        // captured by reference must live as long as the form is used.
        services.runModal = [act](QDialog &form) {
            if (act)
                act(static_cast<kd::serviceorders::Tfrmos &>(form));
            // The result is 0, QDialog::Rejected, even when act has saved, so a save cannot be
            // told from this value.
            return 0;
        };
        auto form = std::make_unique<TfrmOs_menu>(services);
        form->show();
        return form;
    }

    // Keeps the order of rows(), so a comparison checks the sorting as well as the filter.
    static QStringList codes(const TfrmOs_menu &form)
    {
        QStringList out;
        for (const kd::serviceorders::OsListRow &row : form.rows())
            out << row.codigo;
        return out;
    }
};

TEST_F(ListTest, OpensOnEveryOpenOrderAndSortsByAClickedTitle)
{
    auto form = list();
    EXPECT_LE(form->width(), 1366);
    EXPECT_LE(form->height(), 768);
    // Orders of 1990 and 2030 are both listed on opening, so no period hides an open order; only
    // the closed 000303 is left out.
    EXPECT_EQ(codes(*form), (QStringList{"000301", "000302", "000304"}));
    form->combosituacao()->setCurrentText(QStringLiteral("TODAS"));
    form->ordenarPor(QStringLiteral("Total-R$"));
    // Totals rise 5, 10, 20, 30, and 000303 has come in under TODAS without a call of filtrar().
    EXPECT_EQ(codes(*form), (QStringList{"000304", "000302", "000303", "000301"}));
    form->ordenarPor(QStringLiteral("SIT.")); // not a sorting title
    EXPECT_EQ(codes(*form), (QStringList{"000304", "000302", "000303", "000301"}));

    // A bare 1 is filled up to the six digits of 000001.
    form->escolherCliente(QStringLiteral("1"));
    EXPECT_EQ(form->ecliente()->text(), QStringLiteral("000001 MARIA"));
    form->dateedit1()->setText(QStringLiteral("01/03/2026"));
    form->dateedit2()->setText(QStringLiteral("31/03/2026"));
    form->filtrar();
    // March 2026 holds 000303 and 000304, and the customer leaves the second.
    EXPECT_EQ(codes(*form), QStringList{"000304"});
    form->ecliente()->clear();
    form->combosituacao()->setCurrentText(QStringLiteral("FECHADA"));
    form->filtrar();
    EXPECT_EQ(codes(*form), QStringList{"000303"});
    EXPECT_TRUE(form->bperiodico()->isVisibleTo(form.get()));
}

// The period's end typed by keys over one that lists nothing: a date without separators bounds
// the list; an impossible day or a five-digit year is refused by the box's caption and kept to
// mend, and the list stays as it was instead of coming back with every order.
TEST_F(ListTest, APeriodTypedByKeysBoundsTheListOrIsRefused)
{
    auto form = list();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->combosituacao()->setCurrentText(QStringLiteral("TODAS"));
    kd::ui::DateBox *ate = form->dateedit2();
    auto *filtrar = form->findChild<QPushButton *>(QStringLiteral("bfiltrar"));
    ASSERT_NE(filtrar, nullptr);
    for (const kd::testing::TypedDate &c : kd::testing::kTypedDates) {
        SCOPED_TRACE(c.typed);
        // The oldest order is of 1990, so an end in 1980 empties the list and whatever appears
        // later comes from the typed date.
        ate->setText(QStringLiteral("01/01/1980"));
        form->filtrar();
        ASSERT_TRUE(codes(*form).isEmpty());
        m_script.clear();
        ate->setFocus(Qt::TabFocusReason);
        ate->selectAll();
        QTest::keyClicks(ate, QString::fromLatin1(c.typed));
        QTest::keyClick(ate, Qt::Key_Tab);
        // Queued only after the Tab: the refusal is expected from the filter button, not from
        // leaving the box.
        if (!c.read.isValid())
            m_script.answer(Button::Ok);
        QTest::mouseClick(filtrar, Qt::LeftButton);
        if (c.read.isValid()) {
            EXPECT_TRUE(m_script.calls().isEmpty());
            EXPECT_EQ(ate->text(), QStringLiteral("15/03/2027"));
            // An end of 15/03/2027 cuts off only 000302, which is of 2030.
            EXPECT_EQ(codes(*form), (QStringList{"000301", "000303", "000304"}));
            continue;
        }
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_EQ(m_script.calls()[0].text,
                  QStringLiteral("A data digitada em \"Período:\" não é uma data válida: "
                                 "\"%1\"!")
                      .arg(QString::fromLatin1(c.typed)));
        // The Tab had moved the focus away, so the refusal must bring it back.
        EXPECT_TRUE(ate->hasFocus());
        EXPECT_EQ(ate->text(), QString::fromLatin1(c.typed));
        EXPECT_TRUE(codes(*form).isEmpty());
    }
}

TEST_F(ListTest, AClosedOrderIsNotAlteredAndAlteringIsLoggedOnlyAfterASave)
{
    // Captured by reference, so changing it later changes what the callback does in the window
    // already open.
    bool save = false;
    auto form = list([&](kd::serviceorders::Tfrmos &os) {
        os.prepare();
        if (save) {
            m_script.answer(Button::Yes);
            os.gravar();
        } else {
            m_script.answer(Button::Yes);
            os.cancelar();
        }
    });
    form->combosituacao()->setCurrentText(QStringLiteral("TODAS"));
    form->filtrar();
    form->setCurrentRow(int(codes(*form).indexOf(QStringLiteral("000303"))));
    m_script.answer(Button::Ok);
    form->alterar();
    EXPECT_EQ(m_script.calls().last().text, TfrmOs_menu::closedText());

    form->setCurrentRow(int(codes(*form).indexOf(QStringLiteral("000302"))));
    form->alterar();
    EXPECT_TRUE(userLog().filter(QStringLiteral("Alterou")).isEmpty());
    save = true;
    // Looked up again by code, so the test does not rely on the current row surviving the first
    // alterar().
    form->setCurrentRow(int(codes(*form).indexOf(QStringLiteral("000302"))));
    form->alterar();
    EXPECT_EQ(userLog().filter(QStringLiteral("Alterou")),
              QStringList{QStringLiteral("2:Alterou OS Nr: 000302 Cliente: JOSE CLIENTE")});
}

TEST_F(ListTest, IncludingUnderAnotherLineOfBusinessTakesNoCode)
{
    m_modulo->ramo_loja = 2;
    const int next = counter(QStringLiteral("000051"));
    auto form = list();
    form->incluir();
    EXPECT_EQ(counter(QStringLiteral("000051")), next);
}

} // namespace

namespace {

TEST_F(ListTest, AClosedOrderBecomesAPeriodicServiceForTheDaysTyped)
{
    sql(QStringLiteral("insert into c000053 (CODOS, CODSERVICO, SERVICO, VALOR) values "
                       "('000303', '000100', 'REVISAO GERAL', 20)"));
    auto form = list();
    form->combosituacao()->setCurrentText(QStringLiteral("FECHADA"));
    form->filtrar();
    ASSERT_TRUE(form->bperiodico()->isVisibleTo(form.get()));

    // Text that is no number is answered with a message and must leave servicos_periodicos empty.
    m_script.answerText(QStringLiteral("abc"));
    m_script.answer(Button::Ok);
    form->lancarPeriodico();
    EXPECT_EQ(value(QStringLiteral("select count(*) from servicos_periodicos")).toInt(), 0);

    m_script.reject(); // the box cancelled keeps its 30 days
    m_script.answer(Button::Ok);
    form->lancarPeriodico();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Lançado com sucesso!"));
    // In SQL a null operand makes the whole || chain null, so this one string also shows that all
    // three columns were filled.
    EXPECT_EQ(value(QStringLiteral("select codservico || '|' || periodo || '|' || status from "
                                   "servicos_periodicos"))
                  .toString(),
              QStringLiteral("000100|30|1"));
}

} // namespace
