/*
 * Draws a scrollable grid of time slots (rows) by positions (columns) with coloured items on it,
 * and fills it with a month's appointment counts. Items are kept in slots and positions; itemRect
 * turns them into viewport pixels from the current scroll value and column width, and both
 * painting and mouse hits go through it. An item is known by its index in the list, which
 * selection, itemsAt and itemDoubleClicked share and which holds until clearItems. fillMonthView
 * sets mode, month and columns, adds the items, and scrolls last, since the scroll range depends
 * on the slot count.
 */
#include "serviceorders/planner/plannergrid.h"

#include "serviceorders/planner/agenda.h"

#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace kd::serviceorders {

namespace {

constexpr int kSlotHeight = 24;
// The caption band is painted inside the viewport, so it enters the scroll and item arithmetic;
// the title below has its own band outside the viewport.
constexpr int kHeaderHeight = 24;
constexpr int kSlotColumn = 64;
constexpr int kTitleHeight = 24;

} // namespace

PlannerGrid::PlannerGrid(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("Agenda"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("AgendaTitulo"));
    m_title->setTextFormat(Qt::RichText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFixedHeight(kTitleHeight);
    // Reserves the band for the title label, which is a child of the grid and not of the viewport,
    // so it does not scroll.
    setViewportMargins(0, kTitleHeight, 0, 0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(kSlotHeight);
    m_month = QDate::currentDate();
    // slotCaption adds the slot to this date as days, so it must be the first of the month for
    // slot 0 to be day 1.
    m_month = QDate(m_month.year(), m_month.month(), 1);
    updateScroll();
}

void PlannerGrid::setTitle(const QString &richText)
{
    m_title->setText(richText);
}

QString PlannerGrid::title() const
{
    return m_title->text();
}

// Items stay in the list; clear them first when their slots belong to the former mode.
void PlannerGrid::setMode(Mode mode, int slotCount)
{
    m_mode = mode;
    m_slots = qMax(0, slotCount);
    updateScroll();
    viewport()->update();
}

void PlannerGrid::setPositions(int count)
{
    // At least one column, so an empty grid still has a column to measure and draw.
    m_positions = qMax(1, count);
    viewport()->update();
}

// The first caption stands over the slot column, the next one over position 0, and so on.
void PlannerGrid::setHeaders(const QStringList &captions)
{
    m_headers = captions;
    viewport()->update();
}

void PlannerGrid::clearItems()
{
    m_items.clear();
    // The selection is an index into the list just emptied; kept, it would make paintEvent read
    // past the end.
    m_selected = -1;
    viewport()->update();
}

int PlannerGrid::addItem(const Item &item)
{
    m_items.append(item);
    viewport()->update();
    return int(m_items.size()) - 1;
}

QList<int> PlannerGrid::itemsAt(int slot, int position) const
{
    QList<int> out;
    for (int i = 0; i < m_items.size(); ++i) {
        const Item &item = m_items.at(i);
        // An end below the begin means the item runs past the last slot: begin 46 and end 1 in a
        // grid of 48 covers slots 46 and 47. itemRect applies the same rule.
        const int end = item.end < item.begin ? m_slots : item.end;
        if (item.position == position && slot >= item.begin && slot < end)
            out << i;
    }
    return out;
}

void PlannerGrid::setSelectedItem(int index)
{
    // Any index outside the list, such as the -1 of a miss, clears the selection.
    m_selected = (index >= 0 && index < m_items.size()) ? index : -1;
    viewport()->update();
}

void PlannerGrid::scrollToSlot(int slot)
{
    // The caption band needs no allowance: rows start below it, so slot * kSlotHeight puts that
    // slot right under the captions. The scroll bar further limits the value to its range.
    verticalScrollBar()->setValue(qBound(0, slot, qMax(0, m_slots - 1)) * kSlotHeight);
}

int PlannerGrid::topSlot() const
{
    // A slot partly scrolled away still counts as the top one: a value of 60 gives slot 2.
    return verticalScrollBar()->value() / kSlotHeight;
}

QString PlannerGrid::slotCaption(int slot) const
{
    // Slot 29 reads 14:30. The time is valid for slots 0 to 47.
    if (m_mode == Mode::Day)
        return QTime(slot / 2, (slot % 2) * 30).toString(QStringLiteral("HH:mm"));
    return m_month.addDays(slot).toString(QStringLiteral("dd/MM"));
}

int PlannerGrid::columnWidth() const
{
    // A viewport 664 wide with 3 positions gives 200 for each. The floor of 40 holds even when the
    // columns together then exceed the viewport.
    return qMax(40, (viewport()->width() - kSlotColumn) / qMax(1, m_positions));
}

QRect PlannerGrid::itemRect(const Item &item) const
{
    const int end = item.end < item.begin ? m_slots : item.end;
    // With the bar at 672, an item from slot 28 to 31 has its top at 24 + 672 - 672 = 24, just
    // under the captions, and a height of 3 * 24 - 1 = 71.
    const int top = kHeaderHeight + item.begin * kSlotHeight - verticalScrollBar()->value();
    return QRect(kSlotColumn + item.position * columnWidth() + 2, top, columnWidth() - 4,
                 (end - item.begin) * kSlotHeight - 1);
}

int PlannerGrid::itemAtPoint(const QPoint &point) const
{
    // Searched backwards because later items are painted over earlier ones: the one seen on top is
    // the one hit.
    for (int i = int(m_items.size()) - 1; i >= 0; --i)
        if (itemRect(m_items.at(i)).contains(point))
            return i;
    return -1;
}

void PlannerGrid::updateScroll()
{
    // 48 slots need 24 + 1152 = 1176 pixels; in a viewport of 576 the bar runs to 600. When
    // everything fits, the range is 0. Call this whenever the slot count or the viewport height
    // changes.
    const int content = kHeaderHeight + m_slots * kSlotHeight;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, qMax(0, content - viewport()->height()));
}

void PlannerGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_title->setGeometry(0, 0, width(), kTitleHeight);
    updateScroll();
}

// The layers go from back to front: slot lines and times, items, selection frame, column captions.
// A change of order would let scrolled items cover the captions.
void PlannerGrid::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().base());
    const int offset = verticalScrollBar()->value();
    const int width = columnWidth();
    for (int slot = 0; slot < m_slots; ++slot) {
        const int y = kHeaderHeight + slot * kSlotHeight - offset;
        // Skips rows wholly behind the caption band or below the viewport.
        if (y + kSlotHeight < kHeaderHeight || y > viewport()->height())
            continue;
        p.setPen(palette().mid().color());
        p.drawLine(0, y, kSlotColumn + m_positions * width, y);
        p.setPen(palette().text().color());
        p.drawText(QRect(2, y, kSlotColumn - 4, kSlotHeight), Qt::AlignRight | Qt::AlignVCenter,
                   slotCaption(slot));
    }
    for (const Item &item : m_items) {
        const QRect r = itemRect(item);
        if (r.bottom() < kHeaderHeight || r.top() > viewport()->height())
            continue;
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, item.colour);
        // Without a valid second colour both ends are the same and the fill is plain.
        fill.setColorAt(1, item.gradientEnd.isValid() ? item.gradientEnd : item.colour);
        p.fillRect(r, fill);
        p.setPen(item.border);
        p.drawRect(r);
        QFont font = p.font();
        font.setPointSize(item.fontSize);
        p.setFont(font);
        const QString caption = item.captionWithTime ? item.timeText + QLatin1Char(' ') + item.text
                                                     : item.text;
        // Drawn one pixel inside, so the border stays visible.
        if (item.captionBackground.isValid())
            p.fillRect(r.adjusted(1, 1, -1, -1), item.captionBackground);
        p.setPen(item.fontColour);
        p.drawText(r.adjusted(3, 1, -3, -1),
                   int(item.alignment | Qt::AlignVCenter) | Qt::TextWordWrap, caption);
    }
    // Painted after all the items, so a neighbour drawn later cannot hide the frame.
    if (m_selected >= 0) {
        p.setPen(QPen(palette().highlight().color(), 2));
        p.drawRect(itemRect(m_items.at(m_selected)));
    }
    // Column captions stay on top while scrolling.
    p.fillRect(0, 0, viewport()->width(), kHeaderHeight, palette().button());
    // The painter still has the font of the last item drawn.
    p.setFont(font());
    p.setPen(palette().buttonText().color());
    // value gives an empty text past the end of the list, so there may be fewer captions than
    // columns.
    p.drawText(QRect(0, 0, kSlotColumn, kHeaderHeight), Qt::AlignCenter, m_headers.value(0));
    for (int c = 0; c < m_positions; ++c)
        p.drawText(QRect(kSlotColumn + c * width, 0, width, kHeaderHeight), Qt::AlignCenter,
                   m_headers.value(c + 1));
}

void PlannerGrid::mousePressEvent(QMouseEvent *event)
{
    setSelectedItem(itemAtPoint(event->position().toPoint()));
}

void PlannerGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int index = itemAtPoint(event->position().toPoint());
    // A double click on empty ground clears the selection and emits nothing.
    setSelectedItem(index);
    if (index >= 0)
        emit itemDoubleClicked(index);
}

// Returns the indexes in employees of those without an appointment in the month, who get no
// column. When the whole month is empty, the list comes back empty too and the TOTAL column stands
// alone. The codes in employees must be trimmed, like the keys of monthCountsByEmployee.
QList<int> fillMonthView(PlannerGrid &grid, AgendaStore &store, const QDate &date,
                         const QList<QPair<QString, QString>> &employees)
{
    grid.clearItems();
    const QDate first(date.year(), date.month(), 1);
    const QDate last = first.addDays(first.daysInMonth() - 1);
    grid.setMode(PlannerGrid::Mode::Month, first.daysInMonth());
    grid.setMonth(first);
    grid.setPositions(1);
    QStringList headers{QString(), QStringLiteral("TOTAL")};
    auto addCounts = [&grid](const QList<QPair<QDate, int>> &days, int column) {
        for (const auto &[day, count] : days) {
            PlannerGrid::Item item;
            // Day 1 is slot 0, and each count fills one slot.
            item.begin = day.day() - 1;
            item.end = item.begin + 1;
            item.position = column;
            item.text = QString::number(count) + QStringLiteral(" Agendamentos.");
            item.fontSize = 13;
            item.fontColour = Qt::black;
            grid.addItem(item);
        }
    };
    QList<int> none;
    const QList<QPair<QDate, int>> counts = store.monthCounts(first, last);
    if (!counts.isEmpty()) {
        addCounts(counts, 0);
        int columns = 1;
        // The second query is spared when no employees are asked for.
        const QHash<QString, QList<QPair<QDate, int>>> perEmployee
            = employees.isEmpty() ? QHash<QString, QList<QPair<QDate, int>>>()
                                  : store.monthCountsByEmployee(first, last);
        for (int i = 0; i < employees.size(); ++i) {
            const QList<QPair<QDate, int>> own = perEmployee.value(employees.at(i).first);
            if (own.isEmpty()) {
                none << i;
                continue;
            }
            // columns is the next free position, so a skipped employee leaves no gap. With three
            // employees and none booked for the second, TOTAL is at 0, the first at 1, the third
            // at 2, the result is {1} and the grid gets 3 positions.
            addCounts(own, columns);
            headers << employees.at(i).second;
            ++columns;
        }
        // May follow the items because their rectangles are worked out when painting.
        grid.setPositions(columns);
    }
    grid.setHeaders(headers);
    // The date's own slot is day - 1, so this leaves the day before in view above it: the 15th
    // scrolls to slot 13, the 14th. For the 1st the -1 is raised to 0 by scrollToSlot.
    grid.scrollToSlot(date.day() - 2);
    return none;
}

} // namespace kd::serviceorders
