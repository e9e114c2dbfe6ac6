// The planner on a workstation: booking with its slot rule, the day and month views coloured
// by state, the alteration, deletion and the finishing into a closed service order.
#include "../order/ordertest.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "serviceorders/closing/tfrmos_fechamento.h"
#include "serviceorders/planner/agenda.h"
#include "serviceorders/planner/plannergrid.h"
#include "serviceorders/planner/tfrmagendav2.h"
#include "serviceorders/planner/tfrmagendav2_agendamento.h"
#include "support/typeddates.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimeEdit>

using kd::dialogs::Button;
using kd::serviceorders::Appointment;
using kd::serviceorders::AppointmentState;
using kd::serviceorders::PlannerGrid;
using kd::serviceorders::PlannerServices;
using kd::serviceorders::Tfrmagendav2;
using kd::serviceorders::Tfrmagendav2_agendamento;
using kd::serviceorders::Tfrmos_fechamento;
using kd::testing::Row;

namespace {

// The booked day of these tests. It is the tenth, so in the month view it lies in slot 9, and the
// texts with 10/03/2026 below have to change along with it.
const QDate kDay(2026, 3, 10);

// Drives the planner without a user. The clock, the log-ins, the modal run of the closing and the
// look-ups are replaced by functions that read this fixture's members, while m_script supplies the
// answers to the message boxes. A test queues its answers first, calls the click handler directly,
// and then checks the table, the last message and the grid.
class PlannerTest : public kd::testing::OrderTest
{
protected:
    void SetUp() override
    {
        OrderTest::SetUp();
        sql(QStringLiteral("update c000001 set PLANO_OS_AV = '1.10', PLANO_OS_AP = '1.20'"));
        kd::db::Dataset &registers = *m_modulo->qrcaixa_operador;
        registers.close();
        registers.setSql(QStringLiteral("select * from c000045 order by codigo"));
        registers.open();
        registers.locate(QStringLiteral("CODIGO"), QStringLiteral("000099"));
        // Nine o'clock lies between the start and the end of the 08:40 to 09:10 booking used in
        // several tests, so that booking is still pending until a test moves the clock past 09:10.
        m_now = QDateTime(kDay, QTime(9, 0));
    }

    // Returns a planner that has already run FormShow, so answers to messages raised there must be
    // queued before this call. The service functions capture the fixture and read its members when
    // they are called, so a test may change the clock or an answer afterwards. The planner must
    // not outlive the fixture.
    std::unique_ptr<Tfrmagendav2> planner()
    {
        PlannerServices services{*m_modulo};
        services.clock = [this] { return m_now; };
        services.autentica = [this](const QString &, int) { return loginAccepted; };
        services.autenticaCaixa = [this](QWidget *, const QString &funcao, int nivel) {
            // The request is noted before the answer is given, so a refused log-in is recorded as
            // well. The entry has the form function/level, as in "Fechamento O.S./0".
            cashLogIns << funcao + QLatin1Char('/') + QString::number(nivel);
            return cashAccepted;
        };
        // No event loop runs here. The closing form is handed to closingAction, which fills and
        // confirms or cancels it, and the result it then holds is passed back. Another dialog gets
        // 0, which is QDialog::Rejected.
        services.runModal = [this](QDialog &form) {
            if (auto *closing = qobject_cast<Tfrmos_fechamento *>(&form)) {
                if (closingAction)
                    closingAction(*closing);
                return closing->result();
            }
            return 0;
        };
        services.lookup = [this](QWidget *, const QString &className) {
            // A class name without an entry yields an empty list, which stands for a look-up
            // closed without a choice.
            return lookups.value(className);
        };
        auto p = std::make_unique<Tfrmagendav2>(services);
        p->FormShow();
        return p;
    }

    // A new booking typed into the entry form: service 000100 of value, employee 000001.
    static void type(Tfrmagendav2_agendamento &entry, const QString &date, const QTime &start,
                     bool ate = false, const QTime &end = {}, double value = 100.0)
    {
        entry.edtCodServico->setText(QStringLiteral("000100"));
        entry.edtNomeServico->setText(QStringLiteral("REVISAO GERAL"));
        // The value field is filled with a decimal comma, so 100.5 is typed as "100,5" and 80.0 as
        // "80". QString::number keeps six significant digits here, so a test value needing more
        // would be rounded or turn into exponent form.
        entry.edtValorServico->setText(
            QString::number(value).replace(QLatin1Char('.'), QLatin1Char(',')));
        entry.edtCodCli->setText(QStringLiteral("000007"));
        entry.edtNomeCli->setText(QStringLiteral("JOSE CLIENTE"));
        entry.edtCodFunc->setText(QStringLiteral("000001"));
        entry.edtNomeFunc->setText(QStringLiteral("ANA ATENDENTE"));
        entry.DataAbertura->setText(date);
        entry.HoraAbertura->setTime(start);
        entry.chkAte->setChecked(ate);
        // An invalid QTime, the default, leaves the end field as the form set it.
        if (end.isValid())
            entry.HoraAberturaFim->setTime(end);
    }

    // Makes one booking through a new entry form, on kDay and confirmed with Yes. It checks
    // nothing itself, so a test that depends on the row has to look for it in AGENDA.
    void book(Tfrmagendav2 &p, const QTime &start, bool ate = false, const QTime &end = {},
              double value = 100.0)
    {
        Tfrmagendav2_agendamento entry(p);
        entry.FormShow();
        type(entry, kDay.toString(QStringLiteral("dd/MM/yyyy")), start, ate, end, value);
        // The answer is queued before the click, because the confirmation is asked and answered
        // inside the handler.
        m_script.answer(Button::Yes);
        entry.btnVerClienteClick();
    }

    // The first row of a statement, its values joined by "|".
    QString line(const QString &statement)
    {
        QSqlQuery q = kd::db::exec(m_modulo->Conexao, statement);
        // A statement without rows gives an empty string, which then fails the comparison instead
        // of stopping the test on an invalid record.
        if (!q.next())
            return {};
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // Doubles go through QString::number so that 80.00 compares as "80" whatever the scale
            // of the column. Other values are trimmed, which drops the blanks of a padded
            // character column.
            values << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble())
                                                       : v.toString().trimmed());
        }
        return values.join(QLatin1Char('|'));
    }

    int agendaRows() { return value(QStringLiteral("select count(*) from AGENDA")).toInt(); }
    // The statement has no order and no condition, so the code is definite only while AGENDA holds
    // a single row. Tests read it before they make a second booking.
    QString onlyCode() { return value(QStringLiteral("select CODIGO from AGENDA")).toString(); }

    QDateTime m_now;
    // The answer to the planner's own log-in question, asked before a deletion. The cash
    // register's log-in is answered by cashAccepted instead.
    bool loginAccepted = true;
    // The chosen row by class name of the look-up window. For the service look-up the fields are
    // code, name and value, the value as text with a decimal comma.
    QHash<QString, QStringList> lookups;
    // What the cashier does in the closing form. It is called while the finishing handler is still
    // running, so it can also move the clock in the middle of the operation.
    std::function<void(Tfrmos_fechamento &)> closingAction;
};

// Needs no database, since the rules take their moment as an argument. The typed end counts only
// when the flag is on and the end lies after the start. Otherwise the end is the start plus 30
// minutes, so 10:00 gives 10:30 even with 15:00 typed.
TEST(AgendaRules, EndTimeAndStateFollowTheEndMoment)
{
    using kd::serviceorders::endTimeOf;
    const struct
    {
        QTime start;
        bool ate;
        QTime end;
        QTime expected;
    } cases[] = {
        {QTime(8, 40), true, QTime(9, 10), QTime(9, 10)},
        {QTime(8, 40), false, QTime(9, 10), QTime(9, 10)},  // 30 min either way here
        {QTime(8, 40), true, QTime(8, 40), QTime(9, 10)},   // equal end: 30 minutes
        {QTime(8, 40), true, QTime(8, 0), QTime(9, 10)},    // earlier end: 30 minutes
        {QTime(10, 0), false, QTime(15, 0), QTime(10, 30)}, // end typed but "Até" off
        {QTime(23, 45), false, QTime(), QTime(0, 15)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(endTimeOf(c.start, c.ate, c.end), c.expected)
            << c.start.toString().toStdString();

    Appointment late;
    late.data = kDay;
    late.inicio = QTime(23, 45);
    // 23:45 plus 30 minutes wraps round to 00:15. An end before the start therefore means the next
    // day, and endMoment has to add that day or the appointment would count as late from the
    // moment it was booked.
    late.fim = endTimeOf(late.inicio, false, {});
    EXPECT_EQ(late.endMoment(), QDateTime(kDay.addDays(1), QTime(0, 15)));
    // Slots are half hours counted from midnight. The start is drawn from its full hour, so 23:45
    // gives 46 (23:00) and not 47. The end 00:15 gives 1, which is below the begin slot because
    // the appointment crosses midnight.
    EXPECT_EQ(kd::serviceorders::beginSlot(late), 46);
    EXPECT_EQ(kd::serviceorders::endSlot(late), 1);
    // Still pending just after midnight of the booked day.
    EXPECT_EQ(stateOf(late, QDateTime(kDay.addDays(1), QTime(0, 5))), AppointmentState::Pending);
    // One minute past the end at 00:15 the appointment is late, whereas at 00:05 it was pending
    // although the booked date was already over.
    EXPECT_EQ(stateOf(late, QDateTime(kDay.addDays(1), QTime(0, 16))), AppointmentState::Late);
    // A conclusion outweighs the clock. Even one dated before the start keeps the appointment
    // concluded two days later, when it would otherwise be late.
    late.conclusao = QDateTime(kDay, QTime(8, 0));
    EXPECT_EQ(stateOf(late, QDateTime(kDay.addDays(2), QTime(0, 0))), AppointmentState::Concluded);
}

TEST_F(PlannerTest, ABookingShowsOnItsSlotsInTheStateColourAndRefusesTheSameStart)
{
    auto p = planner();
    book(*p, QTime(8, 40), true, QTime(9, 10));
    ASSERT_EQ(agendaRows(), 1);
    EXPECT_EQ(value(QStringLiteral("select HORA_ABERTURA2 from AGENDA")).toDateTime().time(),
              QTime(9, 10));
    // The confirmation is still the last message, so a successful booking adds no notice of its
    // own.
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Deseja confirmar o agendamento de: REVISAO GERAL às 08:40 do dia "
                             "10/03/2026 para o cliente JOSE CLIENTE?\nFuncionário Responsável: "
                             "ANA ATENDENTE"));

    // The day view shows the ticked employees, so the tick has to come before the load. Index 0 is
    // ANA ATENDENTE, the one employee in this test.
    p->setTicked(0, true);
    ASSERT_TRUE(p->CarregaModoDiario());
    PlannerGrid &grid = *p->Agenda();
    EXPECT_EQ(grid.title(), QStringLiteral("<b>Kardomir Agenda</b>"));
    EXPECT_EQ(grid.slotCount(), 48);
    ASSERT_EQ(grid.items().size(), 1);
    // 08:40 is drawn from 08:00, slot 16, and 09:10 reaches up to 09:30, slot 19. The end is
    // exclusive: slot 18 still holds the item and slot 19 is free again.
    EXPECT_EQ(grid.items().at(0).begin, 16);
    EXPECT_EQ(grid.items().at(0).end, 19);
    EXPECT_EQ(grid.slotCaption(16), QStringLiteral("08:00"));
    EXPECT_EQ(grid.slotCaption(19), QStringLiteral("09:30"));
    EXPECT_TRUE(grid.itemsAt(15, 0).isEmpty());
    EXPECT_FALSE(grid.itemsAt(18, 0).isEmpty());
    EXPECT_TRUE(grid.itemsAt(19, 0).isEmpty());
    // Teal is the pending colour: the clock stands at 09:00 and the appointment ends at 09:10.
    EXPECT_EQ(grid.items().at(0).colour, QColor(0, 128, 128));
    EXPECT_EQ(grid.headers(), (QStringList{QString(), QStringLiteral("ANA ATENDENTE")}));
    EXPECT_EQ(p->codigosItens(), QStringList{onlyCode()});
    // At 09:20 the end has passed, so the refresh must work out the state again from the clock and
    // paint the item in the late colour. Nothing in the table has changed.
    m_now = QDateTime(kDay, QTime(9, 20));
    p->RefreshAgenda();
    EXPECT_EQ(grid.items().at(0).colour, QColor(128, 0, 0));

    // The same employee, date and start again: the notice and nothing written.
    Tfrmagendav2_agendamento again(*p);
    again.FormShow();
    // The end differs from the first booking, 11:00 against 09:10, which shows that the slot rule
    // compares employee, date and start but not the end.
    type(again, QStringLiteral("10/03/2026"), QTime(8, 40), true, QTime(11, 0));
    // A single Ok is queued, because the refusal takes the place of the confirmation question.
    m_script.answer(Button::Ok);
    again.btnVerClienteClick();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Já existe agendamento para o funcionário ANA ATENDENTE para o "
                             "horário 08:40 do dia 10/03/2026"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Kardomir"));
    EXPECT_EQ(agendaRows(), 1);

    // Another start of the same employee overlapping it is fine; without "Até" it ends
    // 30 minutes after its start.
    book(*p, QTime(9, 0));
    EXPECT_EQ(agendaRows(), 2);
    // Picks the later of the two rows by leaving out the smallest start, 08:40. The remaining one
    // started at 09:00 and has to end at 09:30.
    EXPECT_EQ(value(QStringLiteral("select HORA_ABERTURA2 from AGENDA where HORA_ABERTURA <> "
                                   "(select min(HORA_ABERTURA) from AGENDA)"))
                  .toDateTime()
                  .time(),
              QTime(9, 30));
}

// The slot rule must not count the appointment being altered as its own rival. Its row already
// holds the same employee, date and start, so without that exception no alteration that keeps its
// start could be saved.
TEST_F(PlannerTest, AnAlterationKeepingItsStartIsSaved)
{
    auto p = planner();
    book(*p, QTime(8, 40), true, QTime(9, 10));
    const std::optional<Appointment> booked = p->store().read(onlyCode());
    ASSERT_TRUE(booked);
    Tfrmagendav2_agendamento entry(*p);
    entry.showAppointment(*booked, QStringLiteral("REVISAO GERAL"), QStringLiteral("JOSE CLIENTE"),
                          QStringLiteral("ANA ATENDENTE"));
    // isVisibleTo tells whether the button would show if the form did. The form is never shown
    // here, so isVisible would be false for both buttons.
    EXPECT_FALSE(entry.btnConcluirAgendamento->isVisibleTo(&entry));
    EXPECT_TRUE(entry.btnFinalizarAgendamento->isVisibleTo(&entry));
    EXPECT_FALSE(entry.edtValorServico->isEnabled());
    entry.btnAlterarClick();
    EXPECT_TRUE(entry.modoAlteracao());
    // The stored end 09:10 is the same as the start plus 30 minutes, and the box is ticked all the
    // same, so the end stays editable as a typed one.
    EXPECT_TRUE(entry.chkAte->isChecked());
    entry.mmoOBS->setPlainText(QStringLiteral("TRAZER A PECA"));
    entry.HoraAberturaFim->setTime(QTime(10, 0));
    m_script.answer(Button::Yes);
    entry.btnVerClienteClick();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Deseja confirmar as alterações?"));
    // Saving puts the form back into read-only, which is why the second alteration below has to
    // press the button again.
    EXPECT_EQ(entry.state(), Tfrmagendav2_agendamento::State::ReadOnly);
    EXPECT_EQ(value(QStringLiteral("select OBS from AGENDA")).toString(),
              QStringLiteral("TRAZER A PECA"));
    EXPECT_EQ(value(QStringLiteral("select HORA_ABERTURA2 from AGENDA")).toDateTime().time(),
              QTime(10, 0));

    // Moved onto the start of another appointment of the employee: refused, nothing changed.
    book(*p, QTime(14, 0));
    entry.btnAlterarClick();
    entry.HoraAbertura->setTime(QTime(14, 0));
    m_script.answer(Button::Ok);
    entry.btnVerClienteClick();
    EXPECT_TRUE(m_script.calls().last().text.startsWith(
        QStringLiteral("Já existe agendamento para o funcionário ANA ATENDENTE para o horário "
                       "14:00")));
    // Exactly one row at 14:00 means the altered appointment kept its old start. Had the move been
    // written there would be two. The column holds a date together with the time, so the parameter
    // goes through timeValue.
    EXPECT_EQ(value(QStringLiteral("select count(*) from AGENDA where HORA_ABERTURA = ?"),
                    {kd::serviceorders::timeValue(QTime(14, 0))})
                  .toInt(),
              1);
}

TEST_F(PlannerTest, AnInvalidDateOrAMissingRecordStopsTheBooking)
{
    auto p = planner();
    Tfrmagendav2_agendamento entry(*p);
    entry.FormShow();
    // February has no 31st, so the date check has to refuse this before a confirmation is asked.
    // The other fields are complete, which leaves the date as the one cause.
    type(entry, QStringLiteral("31/02/2026"), QTime(8, 0));
    m_script.answer(Button::Ok);
    entry.btnVerClienteClick();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Favor informar uma data válida!"));
    EXPECT_EQ(agendaRows(), 0);

    // A service look-up closed without a choice: no code and value 0.
    entry.DataAbertura->setText(QStringLiteral("10/03/2026"));
    // lookups is still empty, so this click counts as closed without a choice and must clear the
    // service typed above. Keeping the old code would book a service nobody chose.
    entry.btnServicoClick();
    EXPECT_TRUE(entry.edtCodServico->text().isEmpty());
    EXPECT_EQ(entry.fromFields().valor, 0.0);
    m_script.answer(Button::Ok);
    entry.btnVerClienteClick();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Favor fornecer todas as infomrações necessárias."));
    EXPECT_EQ(agendaRows(), 0);

    // With an entry the same button fills the fields again, and the text "100,5" has to be read as
    // 100.5.
    lookups.insert(
        QStringLiteral("Tfrmxloc_servico"),
        {QStringLiteral("000100"), QStringLiteral("REVISAO GERAL"), QStringLiteral("100,5")});
    entry.btnServicoClick();
    EXPECT_EQ(entry.fromFields().valor, 100.5);
}

// The booking's date typed by keys: a date without separators is booked as that day; an
// impossible day or a five-digit year is refused, never cut to four digits, and nothing is
// booked.
TEST_F(PlannerTest, ADateTypedByKeysIsBookedAsItReadsOrRefused)
{
    auto p = planner();
    for (const kd::testing::TypedDate &c : kd::testing::kTypedDates) {
        SCOPED_TRACE(c.typed);
        // Every case books the same employee at 08:00, so a row left from an earlier case could
        // refuse this one or spoil the count of 1.
        sql(QStringLiteral("delete from AGENDA"));
        m_script.clear();
        Tfrmagendav2_agendamento entry(*p);
        entry.FormShow();
        // The date stays empty here and is typed afterwards with key events. setText would pass by
        // the field's validator, while keys go through it as they do for a user.
        type(entry, QString(), QTime(8, 0));
        entry.DataAbertura->clear();
        QTest::keyClicks(entry.DataAbertura, QString::fromLatin1(c.typed));
        m_script.answer(c.read.isValid() ? Button::Yes : Button::Ok);
        entry.btnVerClienteClick();
        if (c.read.isValid()) {
            ASSERT_EQ(agendaRows(), 1);
            EXPECT_EQ(value(QStringLiteral("select DATA_ABERTURA from AGENDA")).toDate(), c.read);
            continue;
        }
        // One message in all means that the notice came without a confirmation before it. The
        // typed text must also still stand in the field, so the user can correct it.
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Favor informar uma data válida!"));
        EXPECT_EQ(entry.DataAbertura->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(agendaRows(), 0);
    }
}

TEST_F(PlannerTest, TheMonthViewCountsPerDayInTotalAndPerTickedEmployee)
{
    // The second employee is inserted before planner() so that the list filled there holds both.
    // He gets no booking, which leads to the notice and the lost tick below.
    Row(QStringLiteral("c000008"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000002"))
        .set(QStringLiteral("NOME"), QStringLiteral("BRUNO TECNICO"))
        .insert(m_modulo->Conexao);
    auto p = planner();
    book(*p, QTime(8, 0));
    book(*p, QTime(14, 0));
    ASSERT_EQ(p->tabFuncionarios().size(), 2);
    p->setTicked(0, true);
    p->setTicked(1, true);
    m_script.answer(Button::Ok);
    p->CarregaModoMes();
    // The view covers the whole month, but the notice names the day selected in the calendar. The
    // employee without appointments is unticked and gets no column, leaving TOTAL and ANA
    // ATENDENTE.
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Não existe agendamento do funcionário BRUNO TECNICO para "
                             "10/03/2026."));
    EXPECT_EQ(p->chklstFuncionarios()->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(p->chklstFuncionarios()->item(0)->checkState(), Qt::Checked);
    PlannerGrid &grid = *p->Agenda();
    EXPECT_EQ(grid.mode(), PlannerGrid::Mode::Month);
    EXPECT_EQ(grid.slotCount(), 31);
    EXPECT_EQ(grid.positions(), 2);
    EXPECT_EQ(grid.headers(),
              (QStringList{QString(), QStringLiteral("TOTAL"), QStringLiteral("ANA ATENDENTE")}));
    ASSERT_EQ(grid.items().size(), 2);
    // Column 0 is TOTAL and column 1 the employee. Both show 2 on day 10, slot 9 counted from
    // zero, because both bookings are hers.
    for (int column : {0, 1}) {
        const QList<int> at = grid.itemsAt(9, column);
        ASSERT_EQ(at.size(), 1) << column;
        EXPECT_EQ(grid.items().at(at.first()).text, QStringLiteral("2 Agendamentos."));
    }
    // The caption names the view now shown, not the one F11 would switch to.
    EXPECT_EQ(p->btn74d()->text(), QStringLiteral("F11 | Mês"));

    // A date without appointments: "F11" stays in the month view.
    p->Calendario()->setSelectedDate(QDate(2026, 3, 20));
    p->alternarVisao();
    EXPECT_FALSE(p->dayView());
    EXPECT_EQ(p->btn74d()->text(), QStringLiteral("F11 | Mês"));
    p->Calendario()->setSelectedDate(kDay);
    p->alternarVisao();
    EXPECT_TRUE(p->dayView());
    EXPECT_EQ(p->btn74d()->text(), QStringLiteral("F11 | Dia"));

    // A month without appointments: only the empty TOTAL column, no notice, still ticked.
    const int shown = int(m_script.calls().size());
    // Selecting the date is enough to reload the grid, with no further call. It also leaves the
    // day view opened just before, as April has nothing to show.
    p->Calendario()->setSelectedDate(QDate(2026, 4, 15));
    EXPECT_FALSE(p->dayView());
    EXPECT_EQ(grid.slotCount(), 30);
    EXPECT_EQ(grid.positions(), 1);
    EXPECT_EQ(grid.headers(), (QStringList{QString(), QStringLiteral("TOTAL")}));
    EXPECT_TRUE(grid.items().isEmpty());
    EXPECT_EQ(int(m_script.calls().size()), shown);
    EXPECT_EQ(p->chklstFuncionarios()->item(0)->checkState(), Qt::Checked);
    // The calendar's double-click shows the empty day view.
    p->calendarioDuploClique();
    EXPECT_TRUE(p->dayView());
    EXPECT_TRUE(grid.items().isEmpty());
}

TEST_F(PlannerTest, BothWindowsFitTheSmallestScreen)
{
    auto p = planner();
    Tfrmagendav2_agendamento entry(*p);
    // The minimum size hint is checked besides the adjusted size, since a layout that needs more
    // room could not be made smaller by the user either.
    for (QWidget *w : std::initializer_list<QWidget *>{p.get(), &entry}) {
        w->adjustSize();
        EXPECT_LE(w->width(), 1366) << w->objectName().toStdString();
        EXPECT_LE(w->height(), 768) << w->objectName().toStdString();
        EXPECT_LE(w->minimumSizeHint().width(), 1366);
        EXPECT_LE(w->minimumSizeHint().height(), 768);
    }
    EXPECT_TRUE(p->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(p->Calendario()->locale().language(), QLocale::Portuguese);
}

TEST_F(PlannerTest, WithoutEmployeesThePlannerCloses)
{
    sql(QStringLiteral("delete from c000008"));
    // Queued before planner(), because the notice is raised within FormShow.
    m_script.answer(Button::Ok);
    auto p = planner();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Sem funcionários, a Agenda será finalizada."));
    EXPECT_EQ(p->result(), QDialog::Rejected);
}

TEST_F(PlannerTest, ADeletionIsReportedOnlyWhenItHappened)
{
    auto p = planner();
    book(*p, QTime(8, 0));
    const std::optional<Appointment> booked = p->store().read(onlyCode());
    ASSERT_TRUE(booked);
    {
        Tfrmagendav2_agendamento entry(*p);
        entry.showAppointment(*booked, {}, {}, {});
        // Gone meanwhile (another workstation): the error, never "Agendamento Excluido.".
        sql(QStringLiteral("delete from AGENDA"));
        // Yes answers the question and Ok the message that follows. The row has gone in between,
        // so the deletion must notice that it removed nothing and must not close the form as
        // accepted.
        m_script.answer(Button::Yes);
        m_script.answer(Button::Ok);
        entry.bexcluirClick();
        EXPECT_NE(m_script.calls().last().text, QStringLiteral("Agendamento Excluido."));
        EXPECT_NE(entry.result(), QDialog::Accepted);
    }
    book(*p, QTime(8, 0));
    Tfrmagendav2_agendamento entry(*p);
    entry.showAppointment(*p->store().read(onlyCode()), {}, {}, {});
    loginAccepted = false;
    // A refused log-in ends the deletion before the question, so one answer is enough here. The
    // two later attempts need two, one for the question and one for the closing message.
    m_script.answer(Button::Ok);
    entry.bexcluirClick();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Acesso não permitido."));
    loginAccepted = true;
    m_script.answer(Button::No);
    m_script.answer(Button::Ok);
    entry.bexcluirClick();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Operação Abortada."));
    // Neither the refused log-in nor the No has touched the row, and the same form can go on to
    // delete it.
    EXPECT_EQ(agendaRows(), 1);
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    entry.bexcluirClick();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Agendamento Excluido."));
    EXPECT_EQ(agendaRows(), 0);
}

// Adds the step from an appointment to a paid service order. Each test opens the booked
// appointment, sets closingAction to play the cashier and presses the finish button, then checks
// the order, the cash movement and the conclusion together, since these must be written as one or
// not at all.
class FinishingTest : public PlannerTest
{
protected:
    // The appointment of 80,00 at 08:40, opened read-only in an entry form.
    std::unique_ptr<Tfrmagendav2_agendamento> opened(Tfrmagendav2 &p)
    {
        book(p, QTime(8, 40), true, QTime(9, 10), 80.0);
        auto entry = std::make_unique<Tfrmagendav2_agendamento>(p);
        entry->showAppointment(*p.store().read(onlyCode()), QStringLiteral("REVISAO GERAL"),
                               QStringLiteral("JOSE CLIENTE"), QStringLiteral("ANA ATENDENTE"));
        return entry;
    }

    QString conclusion()
    {
        // An open appointment has a null conclusion, which reads as an empty string.
        return value(QStringLiteral("select DATA_CONCLUSAO from AGENDA")).toString();
    }
    int orders() { return value(QStringLiteral("select count(*) from c000051")).toInt(); }
};

TEST_F(FinishingTest, AFinishedAppointmentBecomesAClosedOrderInOneUnit)
{
    auto p = planner();
    auto entry = opened(*p);
    const QDateTime started = m_now;
    // The cashier takes a while: the conclusion is the time the closing ended.
    closingAction = [this](Tfrmos_fechamento &closing) {
        // The clock moves while the closing is open. A conclusion taken when the button was
        // pressed would read 09:00, whereas the test expects 09:20.
        m_now = m_now.addSecs(20 * 60);
        closing.field(QStringLiteral("rdinheiro"))->setText(QStringLiteral("80"));
        // setText does not emit editingFinished, so the signal is sent by hand to make the form
        // take in the amount before it is confirmed.
        emit closing.field(QStringLiteral("rdinheiro"))->editingFinished();
        closing.confirmar();
    };
    m_script.answer(Button::Yes);
    entry->btnFinalizarAgendamentoClick();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Confirma finalização? Ele não poderá mais ser alterado!"));
    EXPECT_EQ(cashLogIns, QStringList{QStringLiteral("Fechamento O.S./0")});
    EXPECT_EQ(entry->result(), QDialog::Accepted);
    ASSERT_EQ(orders(), 1);
    EXPECT_EQ(line(QStringLiteral("select ST, SITUACAO, CODATENDENTE, CODCLIENTE, "
                                  "SOLICITANTE, TIPO, ATENDIMENTO, TOTAL from "
                                  "c000051")),
              QStringLiteral("4|FECHADA|000001|000007|O MESMO|INTERNA|AVULSO|80"));
    EXPECT_EQ(line(QStringLiteral("select CODSERVICO, CODTECNICO, VALOR, SERVICO, "
                                  "CODCLIENTE from c000053")),
              QStringLiteral("000100|000001|80|REVISAO GERAL|000007"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000044 where MOVIMENTO = 18 and "
                                   "VALOR = 80"))
                  .toInt(),
              1);
    EXPECT_EQ(value(QStringLiteral("select DATA_CONCLUSAO from AGENDA")).toDateTime(),
              started.addSecs(20 * 60));
    p->setTicked(0, true);
    ASSERT_TRUE(p->CarregaModoDiario());
    // At 09:20 the appointment is past its end at 09:10, yet it is green and not in the late
    // colour, because the conclusion decides first.
    EXPECT_EQ(p->Agenda()->items().at(0).colour, QColor(0, 128, 0));
}

TEST_F(FinishingTest, ACancelledClosingOrARefusedOperatorWritesNothing)
{
    auto p = planner();
    auto entry = opened(*p);
    closingAction = [](Tfrmos_fechamento &closing) { closing.cancelar(); };
    m_script.answer(Button::Yes);
    entry->btnFinalizarAgendamentoClick();
    EXPECT_EQ(orders(), 0);
    EXPECT_TRUE(conclusion().isEmpty());
    EXPECT_NE(entry->result(), QDialog::Accepted);

    // A second try after the cancel still makes only one order.
    closingAction = [](Tfrmos_fechamento &closing) {
        closing.field(QStringLiteral("rdinheiro"))->setText(QStringLiteral("80"));
        emit closing.field(QStringLiteral("rdinheiro"))->editingFinished();
        closing.confirmar();
    };
    // The cashier's action would now pay and confirm, so the missing order can only come from the
    // refused operator. Yes answers the question and Ok the refusal.
    cashAccepted = false;
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    entry->btnFinalizarAgendamentoClick();
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Não autorizado!"));
    EXPECT_EQ(orders(), 0);
    EXPECT_TRUE(conclusion().isEmpty());

    cashAccepted = true;
    m_script.answer(Button::Yes);
    entry->btnFinalizarAgendamentoClick();
    EXPECT_EQ(orders(), 1);
    EXPECT_FALSE(conclusion().isEmpty());

    // Concluded elsewhere meanwhile: the closing fails whole.
    sql(QStringLiteral("delete from c000051"));
    sql(QStringLiteral("delete from c000053"));
    sql(QStringLiteral("delete from c000044"));
    Tfrmagendav2_agendamento stale(*p);
    Appointment open = *p->store().read(onlyCode());
    // Blanking the conclusion in the copy imitates a form opened before another workstation
    // finished the appointment. The form believes it is open, so the check has to be made against
    // the table while writing, and the order and cash movements must go back with it.
    open.conclusao = {};
    stale.showAppointment(open, QStringLiteral("REVISAO GERAL"), QStringLiteral("JOSE CLIENTE"),
                          QStringLiteral("ANA ATENDENTE"));
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    stale.btnFinalizarAgendamentoClick();
    EXPECT_EQ(orders(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000044")).toInt(), 0);
}

} // namespace
