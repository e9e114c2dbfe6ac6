#pragma once

#include "stock/ledger/movementrow.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::stock {

// A product's stock balance as c000100 holds it. A product with rows under several branch
// codes (a database that came from elsewhere) reads as their sum.
struct StockBalance
{
    bool exists = false;
    double estoqueInicial = 0.0;
    double entradas = 0.0;
    double saidas = 0.0;
    double estoqueAtual = 0.0;
    QDateTime ultimaEntrada;
    QDateTime ultimaSaida;
};

// The movement ledger c000032, through which every goods writer records its rows. The
// database's triggers apply the sign rule and move the balance c000100 in the writer's own
// transaction; the ledger never touches the balance itself.
//
// Each write runs in a kd::db::Transaction on the connection: inside the caller's unit of
// work it joins it (and a failure dooms it); alone it is a unit of work of its own. Every
// failure throws kd::db::Error with the driver's text (use retryOnConflict for a lost race).
class Ledger
{
public:
    // A fresh record code of a counter: Tfrmmodulo::codifica, or a Codifica of the thread.
    using CodeSource = std::function<QString(const QString &counter)>;

    Ledger(db::Connection &connection, CodeSource codes);

    // Writes the rows, each with a CODIGO of its own from counter "000032" and
    // MOVIMENTO_ESTOQUE by the sign rule (the writer's value for codes outside it). Answers
    // the codes in the order of the rows.
    QStringList insert(const QList<MovementRow> &rows);
    QString insert(const MovementRow &row);

    // Deletes the rows of a document (CODNOTA), or only those of one product of it; the
    // balances go back by their effect. Answers how many rows went.
    int removeDocument(const QString &codnota, const QString &codproduto = {});

    // Deletes one movement by its CODIGO; the balance goes back by its effect. Answers
    // whether it was there.
    bool removeMovement(const QString &code);

    // Deletes the movements of one manufacturing lot of a document: the yield split's exit
    // (15) and entries (16).
    int removeYieldLot(const QString &codnota, const QString &lot);

    // Rewrites stored movements of a document item in place (code, row): its document,
    // product, amounts, taxes, lot, partners, movement code and date; the balance follows.
    void rewrite(const QList<QPair<QString, MovementRow>> &rows);

    // Completes an entry written from an imported note: the row's date, CONTROLE, serial,
    // taxes, discount and barcode; no increase.
    void completeImportedEntry(const QString &code, const MovementRow &details);

    // Stamps the coupon number a document was printed under on one of its movements.
    void setCouponNumber(const QString &code, const QString &couponNumber);

    // Gives a movement the tax situation and rate (of its product) it was written without.
    void setTaxSituation(const QString &code, const QVariant &cst, const QVariant &aliquota);
    // Gives a movement the tax rate it was written without.
    void setTaxRate(const QString &code, const QVariant &aliquota);

    // Carries a customer's sale (2) and return (7) movements of a document over to another.
    int moveCustomerSales(const QString &fromCodnota, const QString &toCodnota,
                          const QString &codcliente);

    StockBalance balance(const QString &codproduto) const;
    // The quantity a stock count found, kept on the product row (c000025.ESTOQUE) in the
    // caller's unit of work (never commits). The counted balance and the cost a production
    // gives its finished goods belong with the movements: these are the product row's columns
    // the ledger writes, the rest being the catalogue's ProductRepository's.
    void setCountedStock(const QString &codproduto, double quantity);
    // The finished product's cost a processed batch sets, and back to the cost the batch kept
    // before its processing (or `fallback` when it kept none) when it is cancelled.
    void setProducedCost(const QString &codproduto, double cost);
    void restoreCostOfBatch(const QString &codproduto, const QString &lote, double fallback);

    static const QString kCounter;

private:
    db::Connection &m_connection;
    CodeSource m_codes;
    QSqlQuery m_completeEntry;
};

} // namespace kd::stock
