// The shift closing: the nozzles of a shift from the automation's fuellings, and its rows.
#include "fuelfixture.h"

#include "fuelstation/shiftclosing.h"
#include "fuelstation/tfrm_fechamento_posto.h"
#include "platform/ui/datebox.h"
#include "platform/ui/modalrunner.h"
#include "registers/lookups/tfrmxloc_funcionario.h"
#include "support/shopscreen.h"
#include "support/typeddates.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>

#include <algorithm>
#include <latch>
#include <thread>
#include <tuple>

namespace {

using kd::dialogs::Button;
using kd::fuelstation::Tfrm_Fechamento_posto;
using kd::testing::WindowDriver;

// The tests write fuellings straight into the automation's tables and compare what the window or
// ShiftClosing makes of them. The two nozzles added in SetUp() link each channel to a number and a
// fuel.
class ShiftClosingTest : public kd::testing::FuelStationTest
{
protected:
    void SetUp() override
    {
        FuelStationTest::SetUp();
        // Without this check the insert below would run even when the base class has skipped the
        // test or failed to set up its databases.
        if (IsSkipped() || HasFatalFailure())
            return;
        peerSql(QStringLiteral("insert into bicos (bico, hexa, combustivel, tanque) values "
                               "(1, '01', 'GASOLINA COMUM', 1), (2, '02', 'DIESEL S10', 2)"));
    }

    // The channel is matched to a nozzle through its hexa code. The last value is the counter
    // after the fuelling: 1000 followed by 10 litres reads 1010, so the counter before a shift's
    // first fuelling has to come from an earlier row.
    void fuelling(const char *canal, const char *data, const char *hora, double reais,
                  double litros, double encerrante)
    {
        peerSql(QStringLiteral("insert into abastecimentos (canal, data, hora, Total_R, "
                               "Total_lt, Encerrante) values (?, ?, ?, ?, ?, ?)"),
                {QString::fromLatin1(canal), QString::fromLatin1(data), QString::fromLatin1(hora),
                 reais, litros, encerrante});
    }

    // Nozzle 1: 1000 the evening before, 1010 at the start, 1030, 1045 at the end and 1060
    // after the shift. Nozzle 2: its only earlier reading lies beyond the search.
    void dayOfFuellings()
    {
        fuelling("01", "2024-03-04", "23:00:00", 50.00, 10, 1000);
        fuelling("01", "2024-03-05", "06:00:00", 55.90, 10, 1010);
        fuelling("01", "2024-03-05", "09:30:00", 111.80, 20, 1030);
        fuelling("01", "2024-03-05", "14:00:00", 83.85, 15, 1045);
        // One second past the end, so it must stay out, while the row at 14:00:00 sharp still
        // belongs to the shift.
        fuelling("01", "2024-03-05", "14:00:01", 83.85, 15, 1060);
        // This reading is 45 days older than the shift, too far back to be taken as its starting
        // counter.
        fuelling("02", "2024-01-20", "10:00:00", 30.00, 5, 400);
        fuelling("02", "2024-03-05", "08:00:00", 1234.56, 200, 500);
        fuelling("02", "2024-03-05", "12:00:00", 100.00, 20, 520);
    }

    std::unique_ptr<Tfrm_Fechamento_posto> openShift()
    {
        auto w = std::make_unique<Tfrm_Fechamento_posto>(*m_modulo);
        WindowDriver d(*w);
        // The date and the start go in before the end time, because setting the end time computes
        // the shift and needs both.
        d.child<kd::ui::DateBox>(QStringLiteral("dt_conf"))->setDate(QDate(2024, 3, 5));
        d.child<QTimeEdit>(QStringLiteral("dt_time_inicio"))->setTime(QTime(6, 0));
        d.child<QTimeEdit>(QStringLiteral("dt_time_fim"))->setTime(QTime(14, 0));
        return w;
    }

    // Gives each row as its cells joined by bars. Each cell must hold an item, since text() is
    // called on it without a check; a table without rows gives an empty list.
    static QStringList grid(QWidget &w)
    {
        auto *table = WindowDriver(w).child<QTableWidget>(QStringLiteral("Grid1"));
        QStringList rows;
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columnCount(); ++c)
                cells << table->item(r, c)->text();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
};

TEST_F(ShiftClosingTest, GridCountsFromTheReadingBeforeTheShiftAndTheSaveStoresWhatItShows)
{
    dayOfFuellings();
    auto w = openShift();
    // Nozzle 1 starts from the reading of the evening before: 1045 less 1000 is 45 litres, and
    // 55.90 + 111.80 + 83.85 is 251.55. Nozzle 2 has no usable earlier reading and starts from its
    // first one in the shift: 520 less 500 is 20 litres, although its money still covers both
    // fuellings, 1234.56 + 100.00.
    EXPECT_EQ(grid(*w), (QStringList{
                            QStringLiteral("1|GASOLINA COMUM|251,55|45,000|1000|1045"),
                            QStringLiteral("2|DIESEL S10|1.334,56|20,000|500|520"),
                        }));
    WindowDriver d(*w);
    // The labels add up the rows of the grid: 45 + 20 litres here, and 251.55 + 1334.56 = 1586.11
    // reais below.
    EXPECT_EQ(d.child<QLabel>(QStringLiteral("lbl_litros"))->text(),
              QStringLiteral("Total em Litros:  65,000"));
    EXPECT_EQ(d.child<QLabel>(QStringLiteral("lbl_reais"))->text(),
              QStringLiteral("Total em Reais: R$ 1.586,11"));

    // The first attempt has no attendant and must stop before anything is written.
    m_script.answer(Button::Ok);
    EXPECT_FALSE(w->Btn_SalvarClick());
    // The script keeps its calls for the whole test, so the three messages are read at positions
    // 0, 1 and 2.
    EXPECT_EQ(m_script.calls().value(0).text, QStringLiteral("Selecione o Funcionário!"));
    EXPECT_EQ(peer(QStringLiteral("select count(*) from encerrantes")).toInt(), 0);

    d.child<QLineEdit>(QStringLiteral("edit_func"))->setText(QStringLiteral("JOAO FRENTISTA"));
    m_script.answer(Button::Ok);
    EXPECT_TRUE(w->Btn_SalvarClick());
    EXPECT_EQ(m_script.calls().value(1).text, QStringLiteral("Operação Conluida"));
    // The stored time is the end of the shift, and each nozzle gets a row with the figures the
    // grid showed.
    EXPECT_EQ(peerRows(QStringLiteral("select Data, Hora, Bico, Hexa, enc_inicial, enc_final, "
                                      "Litros, Reais, Operador from encerrantes order by Id")),
              (QStringList{
                  QStringLiteral("2024-03-05|14:00:00|1|01|1000|1045|45|251.55|JOAO FRENTISTA"),
                  QStringLiteral("2024-03-05|14:00:00|2|02|500|520|20|1334.56|JOAO FRENTISTA"),
              }));

    // The same shift again is refused and adds nothing.
    auto again = openShift();
    WindowDriver(*again)
        .child<QLineEdit>(QStringLiteral("edit_func"))
        ->setText(QStringLiteral("JOAO FRENTISTA"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(again->Btn_SalvarClick());
    EXPECT_EQ(m_script.calls().value(2).title, QStringLiteral("Atenção"));
    EXPECT_EQ(peer(QStringLiteral("select count(*) from encerrantes")).toInt(), 2);
}

// Two workstations close one shift at the same moment, each on its own connection to the
// automation: one closing is written, the other finds it and writes nothing.
TEST_F(ShiftClosingTest, TwoWorkstationsClosingOneShiftAtOnceWriteItOnce)
{
    dayOfFuellings();
    // Both threads finish computing before either may save. Without the latch one could be done
    // before the other had begun, and the test would not exercise two saves at the same moment.
    std::latch start(2);
    // Stays at -1 for a station that never came back from save(), which keeps a failure apart from
    // a refusal (0) and a written closing (1).
    int written[2] = {-1, -1};
    QString erro[2];
    auto estacao = [&](int qual) {
        // An exception that left a thread would end the whole program, so its text is carried out
        // and checked after the join.
        try {
            kd::db::Connection posto(QStringLiteral("estacao%1").arg(qual), m_posto);
            posto.open();
            const kd::fuelstation::ShiftClosing closing(posto);
            const auto rows = closing.compute(QDate(2024, 3, 5), QTime(6, 0), QTime(14, 0));
            start.arrive_and_wait();
            written[qual] = closing.save(QDate(2024, 3, 5), QTime(14, 0), rows,
                                         QStringLiteral("FRENTISTA %1").arg(qual))
                                ? 1
                                : 0;
        } catch (const kd::Error &e) {
            erro[qual] = e.text();
        }
    };
    std::thread a(estacao, 0);
    std::thread b(estacao, 1);
    a.join();
    b.join();
    EXPECT_EQ(erro[0], QString());
    EXPECT_EQ(erro[1], QString());
    // A sum of 1 is possible only as 1 and 0: two writes give 2, and one write beside a failed
    // station gives 0.
    EXPECT_EQ(written[0] + written[1], 1);
    // Two rows are one closing, one for each nozzle. The single operator below shows that they do
    // not come half from each station.
    EXPECT_EQ(peer(QStringLiteral("select count(*) from encerrantes")).toInt(), 2);
    EXPECT_EQ(peer(QStringLiteral("select count(distinct Operador) from encerrantes")).toInt(), 1);
}

// The clerk types the hours: digits fill each part of the box in turn, and the end time
// typed whole computes the shift.
TEST_F(ShiftClosingTest, TheHourBoxesTakeTypedDigits)
{
    dayOfFuellings();
    // Built directly and not through openShift(), which would set the hours that this test wants
    // to type.
    auto w = std::make_unique<Tfrm_Fechamento_posto>(*m_modulo);
    // The window is shown because the keys are meant for a box that has the focus.
    w->show();
    WindowDriver d(*w);
    d.child<kd::ui::DateBox>(QStringLiteral("dt_conf"))->setDate(QDate(2024, 3, 5));
    // The start comes before the end, since the end time is the one that computes the shift.
    for (const auto &[name, digits, time] : {std::tuple{"dt_time_inicio", "060000", QTime(6, 0)},
                                             std::tuple{"dt_time_fim", "140000", QTime(14, 0)}}) {
        SCOPED_TRACE(name);
        auto *box = d.child<QTimeEdit>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr);
        box->setFocus(Qt::OtherFocusReason);
        // Home goes back to the hours, so that "060000" is read as 06, 00 and 00 from the left,
        // whichever part was selected on entry.
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClicks(box, QString::fromLatin1(digits));
        EXPECT_EQ(box->time(), time) << box->text().toStdString();
    }
    EXPECT_EQ(grid(*w), (QStringList{
                            QStringLiteral("1|GASOLINA COMUM|251,55|45,000|1000|1045"),
                            QStringLiteral("2|DIESEL S10|1.334,56|20,000|500|520"),
                        }));
}

// "Data:" is typed: the shift of a date typed without separators is computed and saved; an
// impossible, a five-digit or an empty date is refused by its caption and nothing is saved.
TEST_F(ShiftClosingTest, TheShiftIsDatedAsTypedOrRefusedByItsDate)
{
    // The reading of the evening before gives the shift its starting counter of 3000, so one
    // fuelling to 3012 makes 12 litres.
    fuelling("01", "2027-03-14", "20:00:00", 50.00, 10, 3000);
    fuelling("01", "2027-03-15", "09:00:00", 60.00, 12, 3012);
    for (const kd::testing::TypedDate &c : kd::testing::typedDatesAfterBlank()) {
        SCOPED_TRACE(c.typed);
        // Each case has a new window whose date is already filled in by openShift(), and the typed
        // text has to replace it.
        auto w = openShift();
        WindowDriver d(*w);
        d.child<QLineEdit>(QStringLiteral("edit_func"))->setText(QStringLiteral("MARIA PISTA"));
        auto *date = d.child<kd::ui::DateBox>(QStringLiteral("dt_conf"));
        kd::testing::typeInto(date, QString::fromLatin1(c.typed));
        // One answer is enough either way: the refusal and the finished save both show a single
        // message.
        m_script.answer(Button::Ok);
        EXPECT_EQ(w->Btn_SalvarClick(), c.read.isValid());
        if (!c.read.isValid()) {
            EXPECT_TRUE(kd::testing::lastMessageNames(m_script, QStringLiteral("\"Data:\"")))
                << m_script.calls().last().text.toStdString();
            // The refused text stays in the box as it was typed, so the clerk can see what to
            // correct.
            EXPECT_EQ(date->text(), QString::fromLatin1(c.typed));
            // The table is not emptied between cases, so this zero holds only while the refused
            // dates come before the accepted one in the list.
            EXPECT_EQ(peer(QStringLiteral("select count(*) from encerrantes")).toInt(), 0);
            continue;
        }
        EXPECT_EQ(grid(*w),
                  QStringList{QStringLiteral("1|GASOLINA COMUM|60,00|12,000|3000|3012")});
        EXPECT_EQ(peerRows(QStringLiteral("select Data, Hora, Bico, Operador from encerrantes")),
                  QStringList{QStringLiteral("2027-03-15|14:00:00|1|MARIA PISTA")});
    }
}

TEST_F(ShiftClosingTest, ShiftWithoutFuellingsShowsZeroTotals)
{
    dayOfFuellings();
    auto w = openShift();
    WindowDriver d(*w);
    // openShift() has already filled the grid from the morning's fuellings, so the change of hours
    // must also clear the old rows and totals.
    d.child<QTimeEdit>(QStringLiteral("dt_time_inicio"))->setTime(QTime(20, 0));
    d.child<QTimeEdit>(QStringLiteral("dt_time_fim"))->setTime(QTime(22, 0));
    EXPECT_TRUE(grid(*w).isEmpty());
    EXPECT_EQ(d.child<QLabel>(QStringLiteral("lbl_litros"))->text(),
              QStringLiteral("Total em Litros:  0,000"));
    EXPECT_EQ(d.child<QLabel>(QStringLiteral("lbl_reais"))->text(),
              QStringLiteral("Total em Reais: R$ 0,00"));
}

} // namespace

namespace {

TEST_F(ShiftClosingTest, NozzleWithoutEarlierFuellingsCountsFromItsFirstReading)
{
    fuelling("01", "2024-03-05", "06:00:00", 55.90, 10, 1010);
    fuelling("01", "2024-03-05", "09:30:00", 111.80, 20, 1030);
    fuelling("01", "2024-03-05", "14:00:00", 83.85, 15, 1045);
    auto w = openShift();
    // With nothing before the shift, the first reading becomes the start: 1045 less 1010 is 35
    // litres. The reais still add up all three fuellings, so the 10 litres of 06:00 are in the
    // money but not in the litres.
    EXPECT_EQ(grid(*w), QStringList{QStringLiteral("1|GASOLINA COMUM|251,55|35,000|1010|1045")});
}

TEST_F(ShiftClosingTest, AttendantComesFromTheEmployeeLookUp)
{
    sql(QStringLiteral("insert into c000008 (codigo, nome) values ('000007', 'MARIA FRENTISTA')"));
    auto w = openShift();
    kd::ui::ModalRunner runner;
    // Registered before the click, because the look-up is modal and the click does not return
    // until it is closed. The handler types in lower case, and Return takes the employee found.
    runner.whenShown<kd::lookups::Tfrmxloc_Funcionario>([](kd::lookups::Tfrmxloc_Funcionario &s) {
        QTest::keyClicks(s.searchEdit(), QStringLiteral("maria"));
        QTest::keyClick(s.searchEdit(), Qt::Key_Return);
    });
    w->btnBLOCCLIENTEClick();
    // Tells a look-up that never opened apart from one that returned the wrong name.
    EXPECT_TRUE(runner.called());
    EXPECT_EQ(WindowDriver(*w).child<QLineEdit>(QStringLiteral("edit_func"))->text(),
              QStringLiteral("MARIA FRENTISTA"));
}

} // namespace

// Opened at its own size, the window shows every column's caption and a busy shift's figures
// without scrolling sideways, and it fits a shop's screen.
TEST_F(ShiftClosingTest, EveryColumnShowsItsCaptionAndItsFiguresWhole)
{
    dayOfFuellings();
    peerSql(QStringLiteral("update bicos set combustivel = 'GASOLINA COMUM ADITIVADA' "
                           "where bico = 1"));
    // Together with the longer fuel name this gives wide figures: nozzle 2 now reads 8410.123 less
    // 500, or 7910.123 litres, and 45678.90 + 1334.56 = 47013.46 reais.
    fuelling("02", "2024-03-05", "13:00:00", 45678.90, 7890.123, 8410.123);
    auto w = openShift();
    w->show();
    // Lets the pending layout events run, so that the widths measured below are those of the
    // window on the screen.
    QApplication::processEvents();
    auto *table = WindowDriver(*w).child<QTableWidget>(QStringLiteral("Grid1"));
    ASSERT_EQ(table->rowCount(), 2);
    // The header and the cells may use different fonts, so each text is measured with the font it
    // is drawn in.
    const QFontMetrics captions = table->horizontalHeader()->fontMetrics();
    const QFontMetrics cells = table->fontMetrics();
    for (int c = 0; c < table->columnCount(); ++c) {
        const QString caption = table->horizontalHeaderItem(c)->text();
        SCOPED_TRACE(caption.toStdString());
        int widest = captions.horizontalAdvance(caption);
        for (int r = 0; r < table->rowCount(); ++r)
            widest = std::max(widest, cells.horizontalAdvance(table->item(r, c)->text()));
        // The 8 pixels leave room for the margins inside a cell; a column exactly as wide as its
        // text would cut it off.
        EXPECT_GE(table->columnWidth(c), widest + 8);
    }
    // A maximum of 0 means that there is nothing to scroll to, so the columns together fit the
    // table as well.
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
    kd::testing::expectFitsAShopScreen(*w, QStringLiteral("frm_Fechamento_posto"));
}
