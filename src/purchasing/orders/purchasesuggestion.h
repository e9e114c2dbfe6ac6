#pragma once

// What to buy of a supplier: each of its products with the current stock of this branch
// (its c000100 row), the quantity sold (movements of kind 2) in a period and the suggestion,
// sales less stock and never below zero. The sales come from one grouped query for all the
// supplier's products, so the list costs no query per product.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::purchasing::orders {

struct SuggestionRow
{
    QString codigo;
    QString codbarra;
    QString produto;
    QString unidade;
    double precocusto = 0;
    bool usaGrade = false;
    double estoque = 0;
    double vendas = 0;
    double sugestao = 0;
};

// sugestao = vendas - estoque, 0 when negative.
double suggestionOf(double vendas, double estoque);

struct SuggestionQuery
{
    QString fornecedor;
    QDate inicio;
    QDate fim; // both days included
    // Only products in SITUACAO 0 (the list at opening); false after a change of the period.
    bool onlyActive = true;
    // The branch of the balance rows: null, as every movement writer leaves CODFILIAL.
    QVariant filial = QVariant(QMetaType(QMetaType::QString));
};

// The rows ordered by product name; `progress(done, total)` after each row read.
QList<SuggestionRow> loadSuggestions(db::Connection &connection, const SuggestionQuery &query,
                                     const std::function<void(int, int)> &progress = {});

} // namespace kd::purchasing::orders
