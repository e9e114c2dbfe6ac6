#pragma once

// Serial numbers entered by hand (outside a purchase) and the serial consultation, without
// a widget. The card's save is one unit of work (kd::db::Transaction); database failures
// throw kd::db::Error.

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::catalogue {

// What the card writes with every serial of one "Gravar".
struct SerialPurchase
{
    QDate data;
    QString numeroNota;
    QString codFornecedor;
    double precoCusto = 0.0;
};

// A refusal: the message and its title; empty text when the serials were written.
struct SerialRefusal
{
    QString text;
    QString title;
    bool isEmpty() const { return text.isEmpty(); }
};

// One serial found by the consultation, with its product.
struct SerialFound
{
    QString codProduto, produto, unidade, marca, serial, numeroNota, codVenda, cliente;
    int situacao = 0;
    QDate dataCompra, dataVenda;
    double precoVendaSerial = 0.0;  // what it was sold for
    double precoVendaProduto = 0.0; // the product's price now
};

class SerialCard
{
public:
    // The widest serial c000022 holds.
    static constexpr int kSerialLength = 30;

    SerialCard(db::Connection &connection, std::function<QString(const QString &)> codes);

    // Writes one available, hand-entered ("AVULSO") serial per entry for the product, in
    // list order, or refuses: no supplier, no serial, or a serial the product already has
    // (or that the list repeats); nothing is written then.
    SerialRefusal save(const QString &product, const SerialPurchase &purchase,
                       const QStringList &serials);

    // The first serial (in serial order) that begins with text, with its product.
    std::optional<SerialFound> find(const QString &text) const;

private:
    db::Connection &m_connection;
    std::function<QString(const QString &)> m_codes;
};

} // namespace kd::catalogue
