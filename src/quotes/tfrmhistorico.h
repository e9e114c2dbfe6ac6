#pragma once

// "Historico de Vendas": what the customer of the quote (the data module's cod_cli_orc and
// orc_cliente) bought: the total of the valid sales, the ten most recent sales and the items
// of the one chosen; a snapshot taken when shown.

#include "quotes/quotelookup.h"

#include <QDialog>

class QLabel;
class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::quotes {

class TfrmHistorico : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmHistorico(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    void load();
    void showSale(int row);
    QString totalText() const;
    const QList<SaleRow> &sales() const { return m_sales; }
    const QList<SaleItemRow> &items() const { return m_items; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    frame::Tfrmmodulo &m_modulo;
    QList<SaleRow> m_sales;
    QList<SaleItemRow> m_items;
    QLabel *m_total = nullptr;
    QTableWidget *m_vendas = nullptr;
    QTableWidget *m_itens = nullptr;
    bool m_loaded = false;
};

} // namespace kd::quotes
