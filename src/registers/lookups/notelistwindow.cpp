/*
 * Provides the common part of the note lists: report and order lists, period, CFOP field and
 * movement by Enter. A derived window adds its own filters after this constructor and then calls
 * finishWindow(), which creates the date and CFOP fields. FormShow, the period texts and the
 * header lines use those fields, so they must not run earlier. The first show fills in the
 * defaults unless FormShow has already run.
 */
#include "registers/lookups/notelistwindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kd::lookups {

namespace {

const QString kDateShown = QStringLiteral("dd/MM/yyyy");

} // namespace

// Keeps a copy of shape, since finishWindow() reads the join text and the height after this
// constructor has returned.
NoteListWindow::NoteListWindow(frame::Tfrmmodulo &modulo, ReportServices &services,
                               const Shape &shape, QWidget *owner)
    : ReportWindow(modulo, services, owner)
    , m_shape(shape)
{
    setWindowTitle(shape.caption);
    combo_relatorio()->addItems(shape.reports);
    m_combo_ordem = addList(QStringLiteral("combo_ordem"), QStringLiteral("Ordem:"), shape.orders);
}

NoteListWindow::~NoteListWindow() = default;

void NoteListWindow::finishWindow()
{
    auto *period = new QGridLayout;
    period->addWidget(new QLabel(QStringLiteral("Período:"), this), 0, 0);
    m_DateEdit1 = new QDateEdit(this);
    m_DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    m_DateEdit1->setDisplayFormat(kDateShown);
    m_DateEdit1->setCalendarPopup(true);
    period->addWidget(m_DateEdit1, 0, 1);
    period->addWidget(new QLabel(m_shape.periodJoin, this), 0, 2);
    m_DateEdit2 = new QDateEdit(this);
    m_DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    m_DateEdit2->setDisplayFormat(kDateShown);
    m_DateEdit2->setCalendarPopup(true);
    period->addWidget(m_DateEdit2, 0, 3);
    period->addWidget(new QLabel(QStringLiteral("CFOP:"), this), 1, 0);
    m_ecfop = new QLineEdit(this);
    m_ecfop->setObjectName(QStringLiteral("ecfop"));
    m_ecfop->setMaxLength(5);
    period->addWidget(m_ecfop, 1, 1);
    period->setColumnStretch(4, 1);
    // Inserted near the top although created last: the position on screen follows the layout,
    // while the Tab order follows creation.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertLayout(1, period);

    moveOnEnter({combo_relatorio(), m_combo_ordem, m_DateEdit1, m_DateEdit2});
    resize(640, m_shape.height);
}

void NoteListWindow::FormShow(const QDate &today)
{
    combo_relatorio()->setCurrentIndex(0);
    m_combo_ordem->setCurrentIndex(0);
    // Only the year and month of this date are used, so a shortened day does no harm. For 15
    // January the period runs from 1 December of the year before to 31 January.
    const QDate previous = today.addMonths(-1);
    m_DateEdit1->setDate(QDate(previous.year(), previous.month(), 1));
    m_DateEdit2->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    m_shown = true;
}

void NoteListWindow::showEvent(QShowEvent *event)
{
    // Defaults are set once; when the window is shown again, the user's choices stay.
    if (!m_shown)
        FormShow();
    ReportWindow::showEvent(event);
}

bool NoteListWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            // Consuming the key keeps the dialog from also pressing its default button.
            return true;
        }
    }
    return ReportWindow::eventFilter(watched, event);
}

void NoteListWindow::moveOnEnter(std::initializer_list<QWidget *> fields)
{
    for (QWidget *field : fields)
        field->installEventFilter(this);
}

QString NoteListWindow::firstDay() const
{
    return m_DateEdit1->date().toString(kDateShown);
}

QString NoteListWindow::lastDay() const
{
    return m_DateEdit2->date().toString(kDateShown);
}

void NoteListWindow::setCfopAndPeriodLines()
{
    header().setLine(6, QStringLiteral("CFOP: ") + m_ecfop->text().trimmed());
    header().setLine(7,
                     QStringLiteral("PERIODO: ") + firstDay() + QStringLiteral(" A ") + lastDay());
}

} // namespace kd::lookups
