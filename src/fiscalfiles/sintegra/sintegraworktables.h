#pragma once

#include "fiscalfiles/sintegra/sintegracompany.h"
#include "platform/text/money.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <bitset>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::fiscalfiles::sintegra {

class SintegraLibrary;

// The columns of SINTEGRA_SAIDA_ITEM and SINTEGRA_ENTRADA_ITEM the fills write.
enum class ItemColumn : int {
    TIPO,
    DATA_EMISSAO,
    NUM_ITEM,
    CD_PRODUTO,
    PRODUTO,
    APR_UND,
    QUANTIDADE,
    SUBTOTAL,
    NOTAFISCAL,
    COD_PEDIDOS,
    VALOR_VENDA_BRUTA,
    VALOR_TOTAL_GERAL,
    DATAHORA_RECEBIMENTO,
    DATAHORA,
    MODELO_NF,
    MODELO_DOC,
    CFOP,
    CL_FIS,
    S_TRIB,
    MOVIMENTO,
    CODNOTA,
    BASE_ICMS_SUBST,
    REDUCAO_BASE_ICMS,
    ISENTAS_ICMS,
    OUTRAS_ICMS,
    VALOR_DESCONTO,
    ALIQUOTA_ICMS,
    VALOR_ICMS,
    BASE_ICMS,
    ALIQUOTA_IPI,
    BASE_IPI,
    VALOR_IPI,
    ISENTAS_IPI,
    OUTRAS_IPI,
    FRETE,
    SEGURO,
    OUTRAS_DESPESAS,
    TOTAL,
    Count
};

// The columns of SINTEGRA_SAIDA and SINTEGRA_ENTRADA the fills write.
enum class DocumentColumn : int {
    TIPO,
    CODIGO,
    CODIGO_EMPRESA,
    CNPJ,
    INSC_ESTADUAL,
    UF,
    CODIGO_CLIENTE,
    CNPJ_CLIENTE,
    CPF_CLIENTE,
    IE_CLIENTE,
    UF_IE_CLIENTE,
    NOTAFISCAL,
    MODELO_NF,
    SERIE,
    SUBSERIE,
    ESPECIE,
    TIPO_FRETE,
    NOTA_CANCELADA,
    DATA,
    DATA_ESCRITURACAO,
    CFOP,
    ALIQUOTA_ICMS,
    VALOR_MERCADORIAS,
    BASE_ICMS,
    BASE_SUBSTITUICAO,
    VALOR_SUBSTITUICAO,
    VALOR_ICMS_ISENTAS,
    ALIQUOTA_IPI,
    BASE_IPI,
    VALOR_IPI_CREDITADO,
    VALOR_IPI_CREDITADO50,
    VALOR_IPI_ISENTAS,
    VALOR_IPI_OUTRAS,
    VALOR_CONTABIL,
    DESCONTO,
    VALOR_ICMS_CREDITADO,
    VALOR_ICMS_OUTRAS,
    VALOR_FRETE,
    VALOR_SEGURO,
    VALOR_DESPESAS,
    Count
};

// A column's name in the work table.
QLatin1StringView columnName(ItemColumn column);
QLatin1StringView columnName(DocumentColumn column);

// One row of a work table, by column; a column never given is left out of the insert when
// no row of the fill gives it, and written as null otherwise.
template<typename Column>
class WorkRow
{
public:
    static constexpr int kColumns = int(Column::Count);
    using Columns = Column;
    using Given = std::bitset<kColumns>;

    QVariant &operator[](Column c)
    {
        m_given.set(std::size_t(c));
        return m_values[std::size_t(c)];
    }
    const QVariant &value(Column c) const { return m_values[std::size_t(c)]; }
    // A money column: the amount at the cent, as the column keeps it.
    void setAmount(Column c, text::Money amount) { (*this)[c] = amount.toDouble(); }
    const Given &given() const { return m_given; }

private:
    std::array<QVariant, kColumns> m_values;
    Given m_given;
};

using ItemRow = WorkRow<ItemColumn>;
using DocumentRow = WorkRow<DocumentColumn>;

// What one fill made: the rows of the four work tables.
struct SintegraWorkRows
{
    QList<ItemRow> exitItems;
    QList<DocumentRow> exitDocuments;
    QList<ItemRow> entryItems;
    QList<DocumentRow> entryDocuments;
};

// The fiscal book of one company and period in the four work tables: the exit tables
// SINTEGRA_SAIDA(_ITEM) from the company's own invoices, the entry tables
// SINTEGRA_ENTRADA(_ITEM) from its purchases. Every row carries the workstation's TERMINAL;
// a fill replaces only that workstation's rows.
//
// A fill is built whole in memory and checked before anything is written, so that the
// questions that may open a register never run inside a transaction: a participant whose
// document fails its check is asked about (Yes opens the register through `openRegister`,
// then "Reinicie o procedimento! Clique em Gerar..." and the fill ends with `Restart`); an
// entry invoice without customer or model shows its two messages and ends with `Incomplete`.
// Only then the rows are written, both fills in one transaction. Database errors throw.
//
// The generation run builds (build()) and hands the rows to its records in memory. It writes
// the document tables (for the screens, the report and the accounting export) before its
// records, and the item tables, which nobody reads after the run but its own records, on a
// connection of their own beside the records.
class SintegraWorkTables
{
public:
    enum class Outcome { Written, Restart, Incomplete };

    struct Services
    {
        // A line for the run's log in red (a sharing base of 0 or less).
        std::function<void(const QString &)> logError;
        // Opens "Tfrmcliente", "Tfrmfornecedor" or "Tfrmnotafiscal" on the code, modally.
        std::function<void(const QString &className, const QString &code)> openRegister;
        // Called after each row built, so a window keeps painting.
        std::function<void()> processEvents;
    };

    SintegraWorkTables(db::Connection &connection, SintegraLibrary &library,
                       SintegraCompany company, QDate first, QDate last, QString terminal,
                       Services services);

    // Both fills (exit, then entry) in one unit of work.
    Outcome fill();
    // Both fills built, nothing written.
    Outcome build();
    // The tables of a workstation replaced by `rows`, inside the caller's transaction: the
    // four, the two document tables or the two item tables.
    static void write(db::Connection &connection, const SintegraWorkRows &rows,
                      const QString &terminal);
    static void writeDocuments(db::Connection &connection, const SintegraWorkRows &rows,
                               const QString &terminal);
    static void writeItems(db::Connection &connection, const SintegraWorkRows &rows,
                           const QString &terminal);
    // What the last build made; the run takes it over for its records.
    SintegraWorkRows takeRows() { return std::move(m_rows); }
    // The exit fill alone (BSAIDAClick).
    Outcome ExitWorkTables();
    // The entry fill alone (BENTRADAClick), as the accounting export uses it.
    Outcome EntryWorkTables();

    // What the last build made, before or after writing (for the tests and the benchmark).
    const QList<ItemRow> &exitItems() const { return m_rows.exitItems; }
    const QList<DocumentRow> &exitDocuments() const { return m_rows.exitDocuments; }
    const QList<ItemRow> &entryItems() const { return m_rows.entryItems; }
    const QList<DocumentRow> &entryDocuments() const { return m_rows.entryDocuments; }

private:
    Outcome buildExit();
    Outcome buildEntry();
    void writeExit();
    void writeEntry();
    bool askToOpen(const QString &title, const QString &text, const QString &className,
                   const QString &code, bool warning = false);

    db::Connection &m_connection;
    SintegraLibrary &m_library;
    SintegraCompany m_company;
    QDate m_first;
    QDate m_last;
    QString m_terminal;
    Services m_services;
    SintegraWorkRows m_rows;
};

} // namespace kd::fiscalfiles::sintegra
