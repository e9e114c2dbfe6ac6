#pragma once

// The item's step windows: grid quantities ("ENTRADA - Grade"), serials ("Entrada -
// Seriais") and the yield split ("Rentabilidade"), over their entries in memory; and the
// one counters widget they share (the difference in red, or in blue once it is 0).

#include "purchasing/items/stepentries.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace kd::purchasing::items {

class QuantityCounters : public QWidget
{
    Q_OBJECT

public:
    QuantityCounters(const QString &total, const QString &typed, const QString &difference,
                     const QString &mask, QWidget *parent = nullptr);
    void show(double total, double typed, double difference);
    QLabel *differenceLabel() const { return m_difference; }

private:
    QString m_mask;
    QLabel *m_total;
    QLabel *m_typed;
    QLabel *m_difference;
};

class Tfrmproduto_gradeF : public QDialog
{
    Q_OBJECT

public:
    Tfrmproduto_gradeF(GridEntry entry, QWidget *owner = nullptr);
    static QString className() { return QStringLiteral("Tfrmproduto_gradeF"); }
    const GridEntry &entry() const { return m_entry; }
    // A typed quantity of a row.
    void typeQuantity(int row, const QString &typed);
    // "Fechar": false (the window stays) when the quantities do not match.
    bool bgravarClick();

private:
    void refresh();
    GridEntry m_entry;
    QTableWidget *m_grid;
    QuantityCounters *m_counters;
    bool m_showing = false;
};

class Tfrmproduto_serial : public QDialog
{
    Q_OBJECT

public:
    Tfrmproduto_serial(SerialEntries entries, bool inserting, QWidget *owner = nullptr);
    static QString className() { return QStringLiteral("Tfrmproduto_serial"); }
    const SerialEntries &entries() const { return m_entries; }
    bool addSerial(const QString &serial);
    bool editSerial(int row, const QString &serial);
    bool excluirClick(int row);
    bool bgravarClick();

private:
    void refresh();
    SerialEntries m_entries;
    QTableWidget *m_grid;
    QLineEdit *m_serial;
    QuantityCounters *m_counters;
    bool m_showing = false;
};

class Tfrmproduto_rentabilidade : public QDialog
{
    Q_OBJECT

public:
    Tfrmproduto_rentabilidade(YieldSplit split, const QString &codigo, const QString &produto,
                              QWidget *owner = nullptr);
    static QString className() { return QStringLiteral("Tfrmproduto_rentabilidade"); }
    const YieldSplit &split() const { return m_split; }
    bool processed() const { return m_processed; }
    void typeQuantity(int row, const QString &typed);
    // "F2 | Gravar": the questions, then the window closes with the split to process.
    bool bgravarClick();

private:
    void refresh();
    YieldSplit m_split;
    QTableWidget *m_grid;
    QuantityCounters *m_counters;
    bool m_processed = false;
    bool m_showing = false;
};

} // namespace kd::purchasing::items
