#pragma once

// The statements of the service-order reports from the window's choices: each chosen filter
// gives a fragment with a bound value (the LIKE patterns too) and its header line.

#include <QDate>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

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

struct OsReportQuery
{
    QString sql;
    QVariantMap values;       // named parameters without the colon
    QMap<int, QString> lines; // LINHA2 .. LINHA7
};

enum class OsReportKind { Sintetica, PorTecnico, ServicosPorTecnico };

// The list of orders (a derived table with the look-up names, so the fragments stand as
// they are) or of the services grouped by the technician who did each one. Given the fields
// the template reads (any case), the orders' statement selects only those, with what the
// filters and the order need, and looks up only the names read; none: every field.
OsReportQuery osReportQuery(OsReportKind kind, const OsReportFilters &filters,
                            const std::optional<QSet<QString>> &fields = std::nullopt);

} // namespace kd::serviceorders
