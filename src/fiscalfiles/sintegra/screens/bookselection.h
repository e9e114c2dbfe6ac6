#pragma once

#include <QString>
#include <QVariantMap>

namespace kd::fiscalfiles::sintegra::screens {

// The grids of the generation window's "Registros" and "CFOP" pages.
enum class BookGrid {
    Recebidas,         // SINTEGRA_ENTRADA
    Emitidas,          // SINTEGRA_SAIDA, TIPO "E"
    Saida,             // SINTEGRA_SAIDA, TIPO "S"
    TransporteEntrada, // purchases of the freight models
    TransporteSaida,   // freight documents
    Inventario,        // inventario
    Cfop,              // every SINTEGRA_SAIDA row by CFOP
};

// "Filtrar:": by CFOP or by note number ("123" is taken as "000123").
enum class BookFilter { Cfop, NotaFiscal };

// A statement of a grid with its values, as the report window reads it again.
struct BookSelection
{
    QString sql;
    QVariantMap params;
};

} // namespace kd::fiscalfiles::sintegra::screens
