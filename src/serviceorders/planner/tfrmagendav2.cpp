/*
 * Shows appointments on one grid, either as a month of daily counts or as a day of half-hour
 * items, for the date picked in the calendar and the employees ticked in the list. Signals from
 * the calendar, the list and the buttons end in one of two loaders, which redraw the grid
 * completely and set the view flag that later refreshes follow. Employee rows and day items are
 * tied to their codes by position in parallel lists, so these must be filled together. Changes the
 * code makes to the calendar or the ticks are wrapped in a loading flag, which keeps the handlers
 * from reloading.
 */
#include "serviceorders/planner/tfrmagendav2.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "platform/ui/formregistry.h"
#include "serviceorders/planner/plannergrid.h"
#include "serviceorders/planner/tfrmagendav2_agendamento.h"
#include "serviceorders/planner/titledrag.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kd::serviceorders {

namespace {

// White text on the state's colour; day items take their colour from stateColour too, so legend
// and grid agree.
QLabel *legendPanel(const QString &caption, const QColor &colour, QWidget *parent)
{
    auto *panel = new QLabel(caption, parent);
    panel->setAlignment(Qt::AlignCenter);
    panel->setAutoFillBackground(true);
    panel->setStyleSheet(
        QStringLiteral("background-color: %1; color: white; padding: 3px;").arg(colour.name()));
    return panel;
}

} // namespace

Tfrmagendav2::Tfrmagendav2(PlannerServices services, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , m_services(std::move(services))
{
    // The store's code callback holds this pointer, not a copy, so the data module must outlive
    // the planner.
    frame::Tfrmmodulo *modulo = &m_services.modulo;
    m_store = std::make_unique<AgendaStore>(
        modulo->Conexao, [modulo](const QString &counter) { return modulo->codifica(counter); });
    setObjectName(QStringLiteral("frmagendav2"));
    setWindowTitle(QStringLiteral("Agenda de Serviços"));
    buildWindow();
}

Tfrmagendav2::~Tfrmagendav2() = default;

void Tfrmagendav2::buildWindow()
{
    auto *root = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Agenda de Serviços"), this);
    title->setObjectName(QStringLiteral("pnlTitulo"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt; padding: 4px;"));
    // The window has no frame to drag, so the title's mouse events go through eventFilter.
    title->installEventFilter(this);
    m_titlePanel = title;
    root->addWidget(title);

    auto *legend = new QHBoxLayout;
    legend->addWidget(
        legendPanel(QStringLiteral("Atrasado"), stateColour(AppointmentState::Late), this));
    legend->addWidget(
        legendPanel(QStringLiteral("Pendende"), stateColour(AppointmentState::Pending), this));
    legend->addWidget(
        legendPanel(QStringLiteral("Concluído"), stateColour(AppointmentState::Concluded), this));
    legend->addStretch();
    root->addLayout(legend);

    auto *body = new QHBoxLayout;
    // Created before the calendar and the list, whose handlers draw on it.
    m_agenda = new PlannerGrid(this);
    m_agenda->setTitle(QStringLiteral("<b>Kardomir Agenda</b>"));
    connect(m_agenda, &PlannerGrid::itemDoubleClicked, this, &Tfrmagendav2::abrirItem);
    body->addWidget(m_agenda, 1);

    auto *side = new QVBoxLayout;
    m_calendario = new QCalendarWidget(this);
    m_calendario->setObjectName(QStringLiteral("Calendario"));
    m_calendario->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_calendario->setGridVisible(true);
    connect(m_calendario, &QCalendarWidget::selectionChanged, this, &Tfrmagendav2::dayChanged);
    connect(m_calendario, &QCalendarWidget::currentPageChanged, this, &Tfrmagendav2::monthChanged);
    // Qt sends activated for Enter on a date as well as for a double-click, so both lead to the
    // day view.
    connect(m_calendario, &QCalendarWidget::activated, this, &Tfrmagendav2::calendarioDuploClique);
    side->addWidget(m_calendario);
    auto *caption = new QLabel(QStringLiteral("FUNCIONARIOS"), this);
    caption->setAlignment(Qt::AlignCenter);
    side->addWidget(caption);
    m_funcionarios = new QListWidget(this);
    m_funcionarios->setObjectName(QStringLiteral("chklstFuncionarios"));
    // itemChanged fires for ticks set by code too; without the flag, filling the list or unticking
    // an employee would reload the grid in the middle of that work.
    connect(m_funcionarios, &QListWidget::itemChanged, this, [this] {
        if (!m_loading)
            RefreshAgenda();
    });
    side->addWidget(m_funcionarios, 1);
    body->addLayout(side);
    root->addLayout(body, 1);

    auto *buttons = new QHBoxLayout;
    m_btn74d = new QPushButton(QStringLiteral("F11 | Mês"), this);
    m_btn74d->setObjectName(QStringLiteral("btn74d"));
    connect(m_btn74d, &QPushButton::clicked, this, &Tfrmagendav2::alternarVisao);
    m_btnAgendar = new QPushButton(QStringLiteral("F2 | Agendar"), this);
    m_btnAgendar->setObjectName(QStringLiteral("btnAgendar"));
    connect(m_btnAgendar, &QPushButton::clicked, this, &Tfrmagendav2::agendar);
    m_btnAbrir = new QPushButton(QStringLiteral("F2 | Abrir"), this);
    m_btnAbrir->setObjectName(QStringLiteral("btnAbrir"));
    connect(m_btnAbrir, &QPushButton::clicked, this, &Tfrmagendav2::abrir);
    m_btnSair = new QPushButton(QStringLiteral("Esc | Sair"), this);
    m_btnSair->setObjectName(QStringLiteral("btnSair"));
    connect(m_btnSair, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton *b : {m_btn74d, m_btnAgendar, m_btnAbrir})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(m_btnSair);
    root->addLayout(buttons);
    resize(1280, 700);
}

// Centres and loads on the first show only. A FormShow called before that has already set m_shown,
// so the show then neither loads again nor moves the window.
void Tfrmagendav2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (QWidget *screen = window(); screen && screen->screen())
        move(screen->screen()->availableGeometry().center() - rect().center());
    FormShow();
}

bool Tfrmagendav2::eventFilter(QObject *watched, QEvent *event)
{
    // The title panel drags the borderless window.
    if (watched == m_titlePanel)
        dragByTitle(*this, event, m_dragFrom);
    return QDialog::eventFilter(watched, event);
}

// Loads the month before the employee list, so on a first opening nothing is ticked yet and only
// the totals are asked for. An empty employee table closes the dialog as rejected, after the
// notice.
bool Tfrmagendav2::FormShow()
{
    m_shown = true;
    // Selecting today would otherwise run dayChanged and load the grid before m_shownDate is set.
    m_loading = true;
    const QDate today = m_services.clock().date();
    m_calendario->setSelectedDate(today);
    m_shownDate = today;
    m_loading = false;
    CarregaModoMes();
    ListarFuncionario();
    if (m_tabFuncionarios.isEmpty()) {
        dialogs::ExibirDialogo(QStringLiteral("Sem funcionários, a Agenda será finalizada."),
                               QStringLiteral("Kardomir"), dialogs::tdtErro);
        done(QDialog::Rejected);
        return false;
    }
    return true;
}

// Rebuilds the list with nothing ticked. Row i of the list widget must stay entry i of
// m_tabFuncionarios, because ticks are turned into employee codes by row number alone; sorting or
// filtering only one of them would show the wrong person's appointments.
void Tfrmagendav2::ListarFuncionario()
{
    m_loading = true;
    m_tabFuncionarios.clear();
    m_funcionarios->clear();
    QSqlQuery q = db::exec(m_services.modulo.Conexao,
                           QStringLiteral("select CODIGO, NOME from c000008"));
    while (q.next()) {
        const QString code = q.value(0).toString().trimmed();
        const QString name = q.value(1).toString().trimmed();
        auto *item = new QListWidgetItem(name, m_funcionarios);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_tabFuncionarios.append({code, name});
    }
    m_loading = false;
}

// The flag is cleared at the end, not put back to its earlier value, so a caller that still needs
// it set must set it again.
void Tfrmagendav2::setTicked(int row, bool ticked)
{
    m_loading = true;
    if (QListWidgetItem *item = m_funcionarios->item(row))
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    m_loading = false;
}

QList<int> Tfrmagendav2::tickedRows() const
{
    QList<int> rows;
    for (int i = 0; i < m_funcionarios->count(); ++i)
        if (m_funcionarios->item(i)->checkState() == Qt::Checked)
            rows << i;
    return rows;
}

// Names the calendar's selected date in both views, then unticks the row without a reload, so the
// next refresh does not repeat the notice.
void Tfrmagendav2::noneNotice(int row)
{
    dialogs::ExibirDialogo(
        QStringLiteral("Não existe agendamento do funcionário ")
            + m_tabFuncionarios.value(row).second + QStringLiteral(" para ")
            + m_calendario->selectedDate().toString(QStringLiteral("dd/MM/yyyy"))
            + QStringLiteral("."),
        QStringLiteral("Kardomir"), dialogs::tdtInfo);
    setTicked(row, false);
}

// The button shows the view now on screen, not the one a click leads to.
void Tfrmagendav2::CarregaModoMes()
{
    m_dayView = false;
    m_btn74d->setText(QStringLiteral("F11 | Mês"));
    const QList<int> ticked = tickedRows();
    QList<QPair<QString, QString>> employees;
    for (int row : ticked)
        employees << m_tabFuncionarios.value(row);
    // The answer holds indexes into employees, not list rows. With rows 0, 3 and 5 ticked, an
    // answer of 1 means row 3, found through ticked, which was read before noneNotice starts
    // unticking.
    const QList<int> none = fillMonthView(*m_agenda, *m_store, m_calendario->selectedDate(),
                                          employees);
    for (int i : none)
        noneNotice(ticked.at(i));
}

// Runs one query per call, which in the day view means one for each item drawn.
QString Tfrmagendav2::serviceName(const QString &code)
{
    return db::scalar(m_services.modulo.Conexao,
                      QStringLiteral("select SERVICO from c000011 where codigo = ?"), {code})
        .toString()
        .trimmed();
}

// Answers false, with the day view already set and the grid empty, when the date has no
// appointments or nobody is ticked; alternarVisao and dayChanged then go back to the month. If
// only the ticked employees have none, it answers true with one blank column.
bool Tfrmagendav2::CarregaModoDiario()
{
    m_dayView = true;
    m_btn74d->setText(QStringLiteral("F11 | Dia"));
    // abrirItem finds the code by the item's index on the grid, so this list and the grid's items
    // are emptied together and grow by one entry each per appointment.
    m_codigosItens.clear();
    m_agenda->setMode(PlannerGrid::Mode::Day, 48);
    m_agenda->clearItems();
    const QList<int> ticked = tickedRows();
    const QDate date = m_calendario->selectedDate();
    m_agenda->setHeaders({QString()});
    m_agenda->setPositions(1);
    if (m_store->day(date).isEmpty() || ticked.isEmpty())
        return false;
    // Read once, so that all items are judged late or pending against the same moment.
    const QDateTime now = m_services.clock();
    // The first caption belongs to the slot column, so employee captions start at the second.
    QStringList headers{QString()};
    int columns = 0;
    for (int row : ticked) {
        const QList<Appointment> own = m_store->day(date, m_tabFuncionarios.value(row).first);
        if (own.isEmpty()) {
            noneNotice(row);
            continue;
        }
        for (const Appointment &a : own) {
            const QColor colour = stateColour(stateOf(a, now));
            PlannerGrid::Item item;
            item.begin = beginSlot(a);
            item.end = endSlot(a);
            item.position = columns;
            item.text = serviceName(a.codserv);
            item.captionWithTime = true;
            item.timeText = a.inicio.toString(QStringLiteral("HH:mm")) + QStringLiteral(" - ")
                            + a.fim.toString(QStringLiteral("HH:mm"));
            item.alignment = Qt::AlignHCenter;
            item.fontSize = 13;
            item.fontColour = Qt::white;
            item.captionBackground = colour;
            item.colour = colour;
            item.gradientEnd = colour;
            item.border = colour;
            m_agenda->addItem(item);
            m_codigosItens << a.codigo;
        }
        headers << m_tabFuncionarios.value(row).second;
        // Counts only employees who have appointments, so the others leave no gap: with A having
        // two, B none and C one, the items get positions 0, 0 and 1.
        ++columns;
    }
    m_agenda->setPositions(qMax(1, columns));
    m_agenda->setHeaders(headers);
    // Goes to the first item added, which is the first shown employee's and not necessarily the
    // earliest of the day.
    if (!m_agenda->items().isEmpty())
        m_agenda->scrollToSlot(m_agenda->items().first().begin);
    return true;
}

void Tfrmagendav2::RefreshAgenda()
{
    if (m_dayView)
        CarregaModoDiario();
    else
        CarregaModoMes();
}

void Tfrmagendav2::alternarVisao()
{
    if (m_dayView) {
        CarregaModoMes();
        return;
    }
    if (!CarregaModoDiario())
        CarregaModoMes();
}

void Tfrmagendav2::dayChanged()
{
    if (m_loading)
        return;
    const QDate date = m_calendario->selectedDate();
    // Another month always ends in the month view, even when the day view was open. m_shownDate is
    // set first, so that monthChanged takes a page signal for the same month as already handled.
    if (date.year() != m_shownDate.year() || date.month() != m_shownDate.month()) {
        m_shownDate = date;
        CarregaModoMes();
        return;
    }
    m_shownDate = date;
    if (!m_dayView) {
        // Slots count from 0, so day 10 is slot 9 and this asks for slot 8, the day before it. For
        // the 1st it passes -1.
        m_agenda->scrollToSlot(date.day() - 2);
        return;
    }
    if (!CarregaModoDiario())
        CarregaModoMes();
}

void Tfrmagendav2::monthChanged(int year, int month)
{
    if (m_loading || (year == m_shownDate.year() && month == m_shownDate.month()))
        return;
    // The calendar's page moved: its month is the one shown, on the day kept where it can be.
    const QDate first(year, month, 1);
    // From 31 January to a 28-day February this gives the 28th. That becomes the day kept, so
    // going on to March selects the 28th and not the 31st.
    const QDate date(year, month, qMin(m_shownDate.day(), first.daysInMonth()));
    m_loading = true;
    m_calendario->setSelectedDate(date);
    m_loading = false;
    m_shownDate = date;
    CarregaModoMes();
}

// Ignores the loader's answer, so a day without appointments stays open as an empty day grid.
void Tfrmagendav2::calendarioDuploClique()
{
    CarregaModoDiario();
}

void Tfrmagendav2::agendar()
{
    Tfrmagendav2_agendamento entry(*this);
    // Fills in the current date and time and sets up a new booking; it has to run before the form
    // is shown.
    entry.FormShow();
    m_services.runModal(entry);
}

void Tfrmagendav2::abrir()
{
    const int selected = m_agenda->selectedItem();
    if (selected < 0) {
        dialogs::ExibirDialogo(QStringLiteral("Favor selecionar um agendamento."),
                               QStringLiteral("Kardomir"), dialogs::tdtErro);
        return;
    }
    abrirItem(selected);
}

// An item of the month view leads to its day; an item of the day view opens its appointment in the
// entry form.
void Tfrmagendav2::abrirItem(int index)
{
    if (index < 0 || index >= m_agenda->items().size())
        return;
    if (!m_dayView) {
        // Month slots are days counted from 0, so an item at slot 9 is addDays(9) from the 1st,
        // the 10th.
        const QDate date = m_agenda->month().addDays(m_agenda->items().at(index).begin);
        m_loading = true;
        m_calendario->setSelectedDate(date);
        m_loading = false;
        m_shownDate = date;
        CarregaModoDiario();
        return;
    }
    // Read again by code instead of kept from the drawing, so the form opens on the stored values.
    // If nothing is found, no form opens and the refresh below redraws the grid.
    const std::optional<Appointment> found = m_store->read(m_codigosItens.value(index));
    if (found) {
        db::Connection &c = m_services.modulo.Conexao;
        const QString customer = db::scalar(
                                     c,
                                     QStringLiteral("select NOME from c000007 where codigo = ?"),
                                     {found->codcli})
                                     .toString()
                                     .trimmed();
        const QString employee = db::scalar(
                                     c,
                                     QStringLiteral("select NOME from c000008 where codigo = ?"),
                                     {found->codfunc})
                                     .toString()
                                     .trimmed();
        Tfrmagendav2_agendamento entry(*this);
        entry.showAppointment(*found, serviceName(found->codserv), customer, employee);
        m_services.runModal(entry);
    }
    RefreshAgenda();
}

} // namespace kd::serviceorders
