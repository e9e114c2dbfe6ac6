#pragma once

// The planner grid of the appointment planner: slots down (48 half hours of a day, or the
// days of a month), one column ("position") per resource across with a caption each, and
// coloured items over ranges of slots. It only shows: items are never moved, resized or
// edited; a click selects one, a double-click reports it.

#include <QAbstractScrollArea>
#include <QColor>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QLabel;

namespace kd::serviceorders {

class PlannerGrid : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class Mode { Day, Month };

    struct Item
    {
        int begin = 0; // first slot
        int end = 1;   // slot after the last; before begin when the item runs past the day
        int position = 0;
        QString text;
        QString timeText; // shown before the text when captionWithTime
        bool captionWithTime = false;
        Qt::Alignment alignment = Qt::AlignLeft;
        int fontSize = 9;
        QColor fontColour = Qt::black;
        QColor captionBackground;
        QColor colour = Qt::white;
        QColor gradientEnd;
        QColor border = Qt::gray;
    };

    explicit PlannerGrid(QWidget *parent = nullptr);

    void setTitle(const QString &richText);
    QString title() const;

    void setMode(Mode mode, int slotCount);
    Mode mode() const { return m_mode; }
    int slotCount() const { return m_slots; }
    // Month view: the month the slots are the days of.
    void setMonth(const QDate &anyDay) { m_month = QDate(anyDay.year(), anyDay.month(), 1); }
    QDate month() const { return m_month; }

    void setPositions(int count);
    int positions() const { return m_positions; }
    // The first caption is that of the slot column.
    void setHeaders(const QStringList &captions);
    QStringList headers() const { return m_headers; }

    void clearItems();
    int addItem(const Item &item);
    const QList<Item> &items() const { return m_items; }
    // Indexes of the items over a slot of a position.
    QList<int> itemsAt(int slot, int position) const;

    int selectedItem() const { return m_selected; }
    void setSelectedItem(int index);

    void scrollToSlot(int slot);
    int topSlot() const;

    // What the grid shows of a slot in its left column.
    QString slotCaption(int slot) const;

signals:
    void itemDoubleClicked(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int itemAtPoint(const QPoint &point) const;
    QRect itemRect(const Item &item) const;
    int columnWidth() const;
    void updateScroll();

    QLabel *m_title = nullptr;
    Mode m_mode = Mode::Month;
    int m_slots = 31;
    QDate m_month;
    int m_positions = 1;
    QStringList m_headers;
    QList<Item> m_items;
    int m_selected = -1;
};

class AgendaStore;

// The month view of the date's month on the grid: a TOTAL column of the appointments per day,
// then one column per employee (code, name) who has any that month. Answers the employees
// left out for having none, in the order given.
QList<int> fillMonthView(PlannerGrid &grid, AgendaStore &store, const QDate &date,
                         const QList<QPair<QString, QString>> &employees);

} // namespace kd::serviceorders
