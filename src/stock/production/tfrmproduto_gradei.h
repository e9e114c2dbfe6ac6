#pragma once

// "INDUSTRIALIZAÇÃO | Grade": a batch's quantity split over the product's grid cells. The
// allocation is edited in memory; the caller writes it, and only a full one (difference 0).

#include "stock/production/production.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace kd::stock {

class Tfrmproduto_gradeI : public QDialog
{
    Q_OBJECT

public:
    Tfrmproduto_gradeI(const QList<GridCell> &cells, double quantity, QWidget *owner = nullptr);

    // A quantity typed in a cell's row ("2,5").
    void setQuantity(int row, const QString &typed);
    // "F2 | Gravar": closes with the whole quantity allocated or with nothing; a part shows
    // the warning and the form stays.
    void gravar();

    QList<GridCell> allocation() const { return m_cells; }
    double typed() const { return allocationTotal(m_cells); }
    double difference() const { return allocationDifference(m_cells, m_quantity); }
    bool isFull() const { return difference() == 0.0; }

private:
    void showTotals();

    QList<GridCell> m_cells;
    double m_quantity = 0.0;
    bool m_filling = false;
    QTableWidget *m_grid = nullptr;
    QLabel *m_produto = nullptr;
    QLabel *m_digitada = nullptr;
    QLabel *m_diferenca = nullptr;
};

// The two look-ups: modal, incremental search on the description in upper case; Enter or a
// double click takes the current row, Esc takes nothing.
class ProductionLookup : public QDialog
{
    Q_OBJECT

public:
    struct Item
    {
        QString codigo;
        QString produto;
        QString unidade;
        double estoque = 0.0;
        double custo = 0.0;
    };

    ProductionLookup(const QString &objectName, const QString &title, QList<Item> items,
                     bool withStock, QWidget *owner = nullptr);

    void search(const QString &typed);
    // Takes the current row and closes.
    void choose();
    // The chosen row; empty code when the look-up was left without a choice.
    Item chosen() const { return m_chosen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill();

    QList<Item> m_items;
    QList<Item> m_shown;
    bool m_withStock = false;
    Item m_chosen;
    QLineEdit *m_search = nullptr;
    QTableWidget *m_grid = nullptr;
};

// "Localizar Matéria Prima" and "Localizar Produto Acabado".
ProductionLookup *makeRawMaterialLookup(const ProductionStore &store, QWidget *owner);
ProductionLookup *makeFinishedProductLookup(const ProductionStore &store, QWidget *owner);

} // namespace kd::stock
