#pragma once

#include <QDialog>

#include <optional>

class QLabel;

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::catalogue {

// What the stock is worth: Σ balance × cost and Σ balance × sale price over every product
// and balance row (inactive products and negative stock included), in one query. No
// balance rows: both sums are empty.
struct StockTotals
{
    std::optional<double> custo;
    std::optional<double> venda;
};
StockTotals stockTotals(db::Connection &connection);

// "Totalização de Estoque": the two figures; "Fechar" has the focus and closes it.
class Tfrmproduto_total : public QDialog
{
    Q_OBJECT

public:
    Tfrmproduto_total(const StockTotals &totals, QWidget *owner = nullptr);

    QString custoText() const;
    QString vendaText() const;

private:
    QLabel *m_custo;
    QLabel *m_venda;
};

} // namespace kd::catalogue
