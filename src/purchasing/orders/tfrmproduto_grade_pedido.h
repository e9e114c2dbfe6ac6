#pragma once

// "Pedido - GRADE": an order item's quantity split over its product's grid cells, and what
// arrived in each. The cells are made the first time the window opens for the item (codes of
// the counter "000033"), then only edited; the item's RECEBIDO is the sum received.

#include "purchasing/orders/orderservices.h"
#include "purchasing/orders/purchaseorder.h"

#include <QDialog>

class QLabel;
class QTableWidget;

namespace kd::purchasing::orders {

class Tfrmproduto_grade_pedido : public QDialog
{
    Q_OBJECT

public:
    Tfrmproduto_grade_pedido(OrderServices &services, OrderItem item, QWidget *owner = nullptr);

    const OrderItem &item() const { return m_item; }
    // A row as the user posts it: its ordered and received quantities.
    void setCell(int row, double qtde, double qtdeRec);
    double digitada() const { return m_digitada; }
    double diferenca() const { return m_digitada - m_item.qtde(); }
    // "Fechar" (F2, Ctrl+F4): false while the split does not match the item's quantity.
    bool fechar();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildWindow();
    void showRows();
    void showTotals();
    void cellEdited(int row, int column);

    OrderServices &m_services;
    OrderItem m_item;
    double m_digitada = 0;
    bool m_showing = false;
    QTableWidget *m_grid = nullptr;
    QLabel *m_produto = nullptr;
    QLabel *m_lidigitada = nullptr;
    QLabel *m_ldiferenca = nullptr;
};

} // namespace kd::purchasing::orders
