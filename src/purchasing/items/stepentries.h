#pragma once

// The item's grid quantities, serials and yield split while their windows are open: the
// rows typed and the three counters (the item's quantity, what was typed, the difference).
// Nothing here touches the database: the rows go to the item's attachments when the
// window closes, and the note's save writes them.

#include "purchasing/items/itemattachments.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kd::purchasing::items {

struct Counters
{
    double total = 0, typed = 0;
    double difference() const { return typed - total; }
    bool balanced() const;
};

class GridEntry
{
public:
    // total: the item's quantity in product units.
    GridEntry(double total, QList<GridQuantity> cells);

    const QList<GridQuantity> &cells() const { return m_cells; }
    const Counters &counters() const { return m_counters; }
    void setQuantity(int row, double qtde);
    // Closing is refused while something but not all of the quantity is typed.
    bool mayClose() const;
    static QString closeRefusal();

private:
    QList<GridQuantity> m_cells;
    Counters m_counters;
};

class SerialEntries
{
public:
    // total: the item's quantity in product units.
    SerialEntries(double total, QList<SerialEntry> serials);

    const QList<SerialEntry> &serials() const { return m_serials; }
    const QStringList &removed() const { return m_removed; }
    const Counters &counters() const { return m_counters; }
    // False: the serial is empty or typed twice.
    bool add(const QString &serial);
    // False: the serial left the stock (sold or written off).
    bool edit(int row, const QString &serial);
    bool remove(int row);
    bool mayClose() const;
    static QString soldEditRefusal();
    static QString removeRefusal();
    static QString closeRefusal();

private:
    QList<SerialEntry> m_serials;
    QStringList m_removed;
    Counters m_counters;
};

class YieldSplit
{
public:
    // The parts of the definition get their quantity of the item's and their value.
    YieldSplit(double qtde, double unitario, QList<YieldPart> parts);

    const QList<YieldPart> &parts() const { return m_parts; }
    double total() const { return m_total; }
    // "Rateio": the sum of the parts.
    double typed() const { return m_typed; }
    // Qtde. less Rateio.
    double difference() const { return m_total - m_typed; }
    // A changed quantity gives the part its new share; its value stays.
    void setQuantity(int row, double quantidade);
    static QString differenceQuestion();
    static QString processQuestion();

private:
    double m_total;
    double m_typed = 0;
    QList<YieldPart> m_parts;
};

} // namespace kd::purchasing::items
