#pragma once

#include <QList>
#include <QVariant>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::frame {

// One active product as its stock stands when the inventory is taken.
struct InventoryItem
{
    QVariant codigo;
    QVariant produto;
    QVariant tipo;
    QVariant unidade;
    QVariant cst;
    QVariant aliquota;
    QVariant estoque;
    QVariant custo;
    QVariant venda;
};

// The inventory of a closed year: one INVENTARIO row per active product with its stock,
// cost and price, dated the year's last day. write() stores every row in one unit of work
// (none of them when it fails) and throws kd::db::Error with the driver's text.
class YearlyInventory
{
public:
    explicit YearlyInventory(db::Connection &conexao);

    bool taken(int year) const;
    QList<InventoryItem> items() const;
    // progress is told each item after its row is written.
    void write(int year, const QList<InventoryItem> &items,
               const std::function<void(int written, const InventoryItem &)> &progress) const;

private:
    db::Connection &m_conexao;
};

} // namespace kd::frame
