#pragma once

// The statements of the service-order reports from the window's choices: each chosen filter
// gives a fragment with a bound value (the LIKE patterns too) and its header line.

#include <QDate>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace kd::db {
class Connection;
class Dataset;
class Dialect;
} // namespace kd::db

namespace kd::serviceorders {

struct OsReportFilters
{
    // A box's whole text as chosen ("000007 JOSE CLIENTE"); empty: every record.
    QString cliente;
    QString tecnico;
    QString veiculo;
    QString setor;
    bool todosTipos = true;
    QString tipo;     // the item chosen, which may be the empty one
    int situacao = 0; // position in "Situação:"; 0 "TODAS"
    QString situacaoText;
    QString atendimento;     // empty or "TODOS": every kind
    bool fechamento = false; // "DATA DO FECHAMENTO"
    QDate inicio;
    QDate fim;
};

// A name the orders show beside a code of theirs (CLIENTE for CODCLIENTE), looked up in its
// register once the orders are read: one read per register instead of one join per order.
struct OsNameLookup
{
    QString field;      // as the orders carry it, "CLIENTE"
    QString codeColumn; // of the orders, "CODCLIENTE"
    QString table;      // the register, "c000007"
    QString nameColumn; // its name, "NOME"
};

struct OsReportQuery
{
    QString sql;
    QVariantMap values;        // named parameters without the colon
    QMap<int, QString> lines;  // LINHA2 .. LINHA7
    QList<OsNameLookup> names; // the orders' names, filled in by openOsReport
};

enum class OsReportKind { Sintetica, PorTecnico, ServicosPorTecnico };

// The list of orders or of the services grouped by the technician who did each one. Given the
// fields the template reads (any case), the orders' statement selects only those, with what
// the filters, the order and the names need, and looks up only the names read; none: every
// column and name. The statement is written for the dialect's engine.
OsReportQuery osReportQuery(const db::Dialect &dialect, OsReportKind kind,
                            const OsReportFilters &filters,
                            const std::optional<QSet<QString>> &fields = std::nullopt);

// The rows of the query, with its names as calculated fields of the dataset (null where the
// code is null or names nobody). Throws kd::db::Error.
std::unique_ptr<db::Dataset> openOsReport(db::Connection &connection, const OsReportQuery &query);

} // namespace kd::serviceorders
