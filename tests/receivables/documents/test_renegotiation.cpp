/*
 * Checks how marked instalments are turned into a new payment plan, both through the window and by
 * calling Renegotiation::save directly. The fixture stores two instalments and four movements of
 * sale 000123, and bothMarked() builds from them the request that the direct tests spoil or
 * interrupt. The window tests register a callback with whenOpened before they click brenegociar,
 * act on the window inside it, and read the tables after the click has returned. A save has to
 * replace the instalments and redirect some movements, while a refusal or a fault has to leave
 * both as they were.
 */
#include "receivables/documents/renegotiation.h"

#include "documentsworkstation.h"
#include "platform/db/query.h"
#include "platform/ui/datebox.h"
#include "receivables/documents/tfrmcontasreceber_renegociar.h"
#include "support/qtprinters.h"
#include "support/rows.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>

using kd::receivables::PlanRow;
using kd::receivables::documents::Renegotiation;
using kd::receivables::documents::renegotiationPlan;
using kd::receivables::documents::RenegotiationRefused;
using kd::receivables::documents::RenegotiationRequest;
using kd::receivables::documents::Tfrmcontasreceber_renegociar;

namespace {

class RenegotiationTest : public kd::testing::DocumentsWorkstation
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, because the inserts below use its m_modulo and today.
        DocumentsWorkstation::SetUp();
        // 100.00 twelve days late gives 105.96 with the fine; 50.00 is due tomorrow.
        addInstalment(QStringLiteral("000123/01"), 100, today.addDays(-12));
        addInstalment(QStringLiteral("000123/02"), 50, today.addDays(1));
        int n = 0;
        // One movement for each of four kinds, M1 to M4, all tied to the sale by CODNOTA. The mix
        // matters: a save moves kinds 2 and 7 to the new code and leaves 0 and 9 on the old one,
        // so redirecting too much or too little shows up.
        for (int kind : {0, 2, 7, 9})
            kd::testing::movement(QStringLiteral("M%1").arg(++n), QStringLiteral("000001"), kind,
                                  1)
                .set(QStringLiteral("CODNOTA"), QStringLiteral("000123"))
                .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"))
                .set(QStringLiteral("DATA"), today.startOfDay())
                .insert(m_modulo->Conexao);
    }

    // The request of both rows marked, as the window would save it.
    RenegotiationRequest bothMarked()
    {
        kd::receivables::ReceivablesList list(m_modulo->Conexao);
        kd::receivables::ListFilter filter;
        filter.customer = QStringLiteral("000007");
        list.load(filter, kd::receivables::readInterestSettings(m_modulo->Conexao), today);
        list.markAll();
        RenegotiationRequest r;
        r.input = kd::receivables::documents::renegotiationInput(list, 0);
        // 105.96 + 50.00. The plan has to add up to this net total, or the request is refused
        // before it reaches what a test is after.
        r.liquido = 155.96;
        r.issued = QDate(2026, 3, 1);
        // Two instalments of 77.98, due 30 and 60 days after the issue date.
        r.plan = renegotiationPlan(r.liquido, 2, 30, r.issued);
        return r;
    }

    // Lists the codes of the whole table, so one comparison shows both that the old rows are still
    // there and that no new ones were added.
    QString instalments()
    {
        return rows(QStringLiteral("SELECT CODIGO FROM C000049 ORDER BY CODIGO"));
    }
};

} // namespace

// The discount of 5.96 cancels the interest exactly, so 150.00 splits into three even parts and
// the expected rows need no remainder.
TEST_F(RenegotiationTest, MarkedInstalmentsBecomeTheNewPlanFromTheReceivablesWindow)
{
    auto window = openReceivables();
    ASSERT_EQ(window->list().rows().size(), 2);
    mark(*window, {0, 1});
    // Amounts are compared exactly, which relies on the totals being rounded to cents and so
    // giving the same double as the literal.
    EXPECT_EQ(window->list().rselecao(), 155.96);
    setCounter(QStringLiteral("000048"), QStringLiteral("C000048"), 500);
    bool acted = false;
    // An ASSERT inside the lambda ends only the lambda, and a window that never opens would skip
    // its checks silently. The acted flag, tested after the click, catches the second case.
    whenOpened<Tfrmcontasreceber_renegociar>([&](Tfrmcontasreceber_renegociar &w) {
        acted = true;
        auto money = [&w](const char *name) {
            return w.findChild<QDoubleSpinBox *>(QString::fromLatin1(name));
        };
        // The original 100.00 + 50.00, then the 5.96 added for lateness, then their sum.
        EXPECT_EQ(money("rvalor")->value(), 150.00);
        EXPECT_EQ(money("rjuros")->value(), 5.96);
        EXPECT_EQ(money("ratualizado")->value(), 155.96);
        money("rdesconto")->setValue(5.96);
        w.recalcular();
        EXPECT_EQ(money("rliquido")->value(), 150.00);
        w.findChild<QSpinBox *>(QStringLiteral("rprestacao"))->setValue(3);
        w.findChild<kd::ui::DateBox *>(QStringLiteral("DateEdit1"))->setDate(QDate(2026, 3, 1));
        w.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        const QList<PlanRow> plan = w.plan();
        ASSERT_EQ(plan.size(), 3);
        // The steps are 30 days, not calendar months, which would give 1 April, 1 May and 1 June
        // instead.
        const QList<QDate> due{{2026, 3, 31}, {2026, 4, 30}, {2026, 5, 30}};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(plan[i].valor, 50.00);
            EXPECT_EQ(plan[i].vencimento, due[i]);
            EXPECT_EQ(plan[i].documento, QStringLiteral("RENEGO/0%1").arg(i + 1));
            EXPECT_EQ(plan[i].tipo, QStringLiteral("CARTEIRA"));
        }
        // Generating again replaces the plan.
        w.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        EXPECT_EQ(w.plan().size(), 3);
        w.findChild<QPushButton *>(QStringLiteral("BGRAVAR"))->click();
    });
    window->findChild<QPushButton *>(QStringLiteral("brenegociar"))->click();
    ASSERT_TRUE(acted);
    EXPECT_TRUE(m_access.asked.contains(QStringLiteral("Renegociar Prestações/3")));
    const QString code = QStringLiteral("000500");
    // The select has no filter, so it also proves that the 000123 rows are gone. The new rows
    // share the code 000500, taken from the counter set above, and differ by the suffix /01 to
    // /03.
    EXPECT_EQ(rows(QStringLiteral("SELECT CODIGO, CODVENDA, CODCLIENTE, CODVENDEDOR, CODCAIXA, "
                                  "CAST(DATA_EMISSAO AS DATE), CAST(DATA_VENCIMENTO AS DATE), "
                                  "CAST(VALOR_ORIGINAL AS DOUBLE PRECISION), "
                                  "CAST(VALOR_ATUAL AS DOUBLE PRECISION), DOCUMENTO, TIPO, "
                                  "SITUACAO FROM C000049 ORDER BY CODIGO")),
              QStringList({code + "/01|" + code
                               + "|000007|000002|000099|2026-03-01|2026-03-31|"
                                 "50.00|50.00|RENEGO/01|CARTEIRA|1",
                           code + "/02|" + code
                               + "|000007|000002|000099|2026-03-01|2026-04-30|"
                                 "50.00|50.00|RENEGO/02|CARTEIRA|1",
                           code + "/03|" + code
                               + "|000007|000002|000099|2026-03-01|2026-05-30|"
                                 "50.00|50.00|RENEGO/03|CARTEIRA|1"})
                  .join(' '));
    // Kinds 2 and 7 now point to the new code, while 0 and 9 keep the old one.
    EXPECT_EQ(rows(QStringLiteral("SELECT MOVIMENTO, CODNOTA FROM C000032 ORDER BY MOVIMENTO")),
              QStringLiteral("0|000123 2|%1 7|%1 9|000123").arg(code));
    EXPECT_EQ(userLogEntries(QStringLiteral("Renegociou Conta Nr: 000123/02 Cliente: MARIA DA "
                                            "SILVA"),
                             3),
              1)
        << userLog().join(';').toStdString();
    EXPECT_EQ(window->list().rows().size(), 3); // filtered again
}

// 100 / 3 is cut to 33.33, and 2 x 33.33 = 66.66 leaves 33.34 for the last, so the sum stays at
// 100.00. The third due date is 90 days after 1 January.
TEST_F(RenegotiationTest, AGeneratedPlanIsInCentsWithTheRemainderLast)
{
    const QList<PlanRow> plan = renegotiationPlan(100, 3, 30, QDate(2026, 1, 1));
    ASSERT_EQ(plan.size(), 3);
    EXPECT_EQ(plan[0].valor, 33.33);
    EXPECT_EQ(plan[1].valor, 33.33);
    EXPECT_EQ(plan[2].valor, 33.34);
    EXPECT_EQ(plan[2].vencimento, QDate(2026, 4, 1));
}

TEST_F(RenegotiationTest, RefusedPlansWriteNothing)
{
    struct Case
    {
        const char *name;
        // Runs after the request is built, so it can damage either the request or the database
        // rows beneath it.
        std::function<void(RenegotiationRequest &)> spoil;
    };
    const Case cases[] = {
        {"empty grid", [](RenegotiationRequest &r) { r.plan.clear(); }},
        {"149.99 against 150.00",
         [](RenegotiationRequest &r) {
             r.liquido = 150;
             r.plan = renegotiationPlan(150, 3, 30, r.issued);
             // 50.00 + 50.00 + 49.99 = 149.99, so a single missing cent is enough for a refusal.
             r.plan[2].valor -= 0.01;
         }},
        {"two customers",
         [](RenegotiationRequest &r) { r.input.marked[1].row.codcliente = "000008"; }},
        {"a row received meanwhile",
         [this](RenegotiationRequest &) {
             // The request still holds the row as it was read, so save has to consult the database
             // again to notice. This case stands last because the update stays in the table and a
             // later bothMarked() would start from it.
             sql(QStringLiteral("UPDATE C000049 SET SITUACAO = 2 WHERE CODIGO = '000123/02'"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RenegotiationRequest request = bothMarked();
        c.spoil(request);
        Renegotiation renegotiation(*m_modulo);
        EXPECT_THROW(renegotiation.save(request), RenegotiationRefused);
        EXPECT_EQ(instalments(), QStringLiteral("000123/01 000123/02"));
        // Had kinds 2 and 7 been redirected, only two movements would still carry 000123.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM C000032 WHERE CODNOTA = '000123'")),
                  QStringLiteral("4"));
    }
}

TEST_F(RenegotiationTest, AFaultAfterTheDeletionsLeavesTheOldInstalments)
{
    Renegotiation renegotiation(*m_modulo);
    // Throws once the step named "deleted" is reported. The old rows can be back afterwards only
    // if the deletion is undone together with the rest of the save.
    renegotiation.setStepHook([](const char *step) {
        if (QByteArray(step) == "deleted")
            throw kd::Error("injected");
    });
    EXPECT_THROW(renegotiation.save(bothMarked()), kd::Error);
    EXPECT_EQ(instalments(), QStringLiteral("000123/01 000123/02"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM C000032 WHERE CODNOTA = '000123'")),
              QStringLiteral("4"));
}

TEST_F(RenegotiationTest, TheWindowShowsARefusalStaysOpenAndLogsNothing)
{
    auto window = openReceivables();
    // Nothing marked: the current row is taken.
    auto *grid = window->findChild<QTableView *>(QStringLiteral("wwDBGrid1"));
    // Row 1 is the instalment due tomorrow. It carries no interest, so the window shows a plain
    // 50.00, where row 0 would show 105.96.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    bool acted = false;
    whenOpened<Tfrmcontasreceber_renegociar>([&](Tfrmcontasreceber_renegociar &w) {
        acted = true;
        EXPECT_EQ(w.findChild<QDoubleSpinBox *>(QStringLiteral("ratualizado"))->value(), 50.00);
        m_script.answer(kd::dialogs::Button::Ok);
        EXPECT_FALSE(w.gravar()); // empty grid
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_EQ(m_script.calls().at(0).text,
                  QStringLiteral("Nenhuma parcela foi gerada! Use \"Gerar Parcelas...\"."));
        // The refusal has not closed the window, so the test does it.
        w.reject();
    });
    window->findChild<QPushButton *>(QStringLiteral("brenegociar"))->click();
    ASSERT_TRUE(acted);
    EXPECT_EQ(instalments(), QStringLiteral("000123/01 000123/02"));
    EXPECT_TRUE(userLog().filter(QStringLiteral("Renegociou")).isEmpty());
}

TEST_F(RenegotiationTest, ARefusedLogInOpensNothing)
{
    auto window = openReceivables();
    // Makes the access check fail, so the click must end in one message and the callback below
    // must never run.
    m_access.granted = false;
    bool opened = false;
    whenOpened<Tfrmcontasreceber_renegociar>(
        [&](Tfrmcontasreceber_renegociar &) { opened = true; });
    m_script.answer(kd::dialogs::Button::Ok);
    window->findChild<QPushButton *>(QStringLiteral("brenegociar"))->click();
    EXPECT_FALSE(opened);
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().at(0).text, QStringLiteral("Acesso não permitido!"));
}

// "Acréscimo:" shows 0,00; clicked into anywhere and typed 10,00 it is 10,00, not 10.000,00,
// and a second comma typed is refused: the net total grows by ten.
TEST_F(RenegotiationTest, TenTypedOverTheZeroOfTheSurchargeIsTen)
{
    Tfrmcontasreceber_renegociar w(*m_modulo, bothMarked().input, {});
    w.show();
    QApplication::setActiveWindow(&w);
    // Typed keys depend on keyboard focus, so the window has to be active before the click and the
    // keys are sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto *acrescimo = w.findChild<QDoubleSpinBox *>(QStringLiteral("racrescimo"));
    auto *liquido = w.findChild<QDoubleSpinBox *>(QStringLiteral("rliquido"));
    ASSERT_NE(acrescimo, nullptr);
    const double before = liquido->value();
    EXPECT_EQ(acrescimo->text(), QStringLiteral("0,00"));
    // The click lands left of the 0, where the caret would have been.
    QTest::mouseClick(acrescimo, Qt::LeftButton, {}, QPoint(3, acrescimo->height() / 2));
    QApplication::processEvents();
    // The last comma is the surplus one. If it were accepted, the text after Tab would no longer
    // be 10,00.
    QTest::keyClicks(acrescimo, QStringLiteral("10,00,"));
    QTest::keyClick(acrescimo, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(acrescimo->value(), 10.00);
    EXPECT_EQ(acrescimo->text(), QStringLiteral("10,00"));
    // The sum is worked out in binary floating point here, so a few units in the last place are
    // tolerated.
    EXPECT_DOUBLE_EQ(liquido->value(), before + 10.00);
}
