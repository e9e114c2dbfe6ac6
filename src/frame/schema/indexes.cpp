#include "frame/schema/indexes.h"

#include <array>

namespace kd::schema {

namespace {

constexpr std::array<KeyWaiver, 27> kWaivers = {{
    {"C000101", "audit rows: many per day and per moment"},
    {"INVENTARIO", "one row per product and year"},
    {"C000070", "several linked persons per customer"},
    {"C000050", "several receipts per receivable"},
    {"C000049", "a sale and an invoice may give the same instalment code"},
    {"C000100", "one balance row per product and branch"},
    {"IBPT_ALIQUOTAS", "the rate file repeats an NCM once per EX and table kind"},
    {"FORNECEDOR_CODIGO", "two suppliers may use the same product code"},
    {"C000062", "invoice items: many per invoice"},
    {"C000057", "quote items: the same product in many quotes"},
    {"C000060", "quote instalments: many per quote"},
    {"C000097", "write-off lines: the same product in many write-offs"},
    {"C000115", "delivery rows: one per item and delivery of a sale"},
    {"C000053", "order services: the same service in many orders"},
    {"CL00001", "sale work rows: the serial is empty on most items"},
    {"COMISSAO", "commission report: one row per seller and kind"},
    {"L000003", "report header rows: several with an empty first line"},
    {"SINTEGRA_SAIDA", "one row per invoice, CFOP and rate"},
    {"SINTEGRA_SAIDA_ITEM", "item rows: many per kind"},
    {"SINTEGRA_ENTRADA", "one row per document, CFOP and rate"},
    {"SINTEGRA_ENTRADA_ITEM", "item rows: many per kind"},
    {"C000085", "fiscal-book items in the exit item layout: many per kind"},
    {"CL00004", "print lines: the same product on several lines"},
    {"CL00005", "label queue: one row per product and size"},
    {"CL00007", "label rows: one per label, the copies of a product together"},
    {"C000079", "production formula: one row per raw material of a finished product"},
    {"C000091", "product expenses: one row per expense kind of a finished product"},
}};

constexpr std::array<LookupIndex, 65> kIndexes = {{
    // Waived keys keep an index on the column they are looked up by.
    {"C000101", "DATA"},
    {"C000079", "CODIGO"},
    {"C000091", "CODIGO"},
    {"INVENTARIO", "CODPRODUTO"},
    {"C000070", "CODCLIENTE"},
    {"C000050", "CODCONTA"},
    {"C000100", "CODPRODUTO"},
    {"IBPT_ALIQUOTAS", "NCM"},
    {"FORNECEDOR_CODIGO", "CODIGO"},
    {"C000062", "CODNOTA"},
    {"C000057", "CODPRODUTO"},
    {"C000060", "CODORCAMENTO"},
    {"C000097", "CODPRODUTO"},
    {"C000115", "CODVENDA"},
    {"C000115", "CODCLIENTE"}, // the pending list of one customer
    {"C000053", "CODSERVICO"},
    {"CL00001", "SERIAL"},
    {"COMISSAO", "CODVENDEDOR"},
    {"L000003", "LINHA1"},
    {"SINTEGRA_SAIDA", "CODIGO"},
    {"SINTEGRA_SAIDA_ITEM", "TIPO"},
    {"SINTEGRA_ENTRADA", "CODIGO"},
    {"SINTEGRA_ENTRADA_ITEM", "TIPO"},
    {"C000085", "TIPO"},
    // A fill replaces and a reader reads its own workstation's rows.
    {"SINTEGRA_SAIDA", "TERMINAL"},
    {"SINTEGRA_SAIDA_ITEM", "TERMINAL"},
    {"SINTEGRA_ENTRADA", "TERMINAL"},
    {"SINTEGRA_ENTRADA_ITEM", "TERMINAL"},
    {"CL00004", "CODPRODUTO"},
    // A queue row is found by its workstation and place; the label rows by workstation.
    {"CL00005", "TERMINAL,ITEM"},
    {"CL00007", "TERMINAL"},
    // Frequent look-ups.
    {"C000032", "CODPRODUTO"},
    {"C000032", "CODNOTA"},
    {"C000032", "DATA"},
    {"C000032", "LOTE_FABRICACAO"}, // who bought a production batch
    {"C000049", "CODIGO"},
    {"C000049", "CODCLIENTE"},
    {"C000049", "CODVENDA"},
    {"C000049", "DATA_VENCIMENTO"},
    {"C000048", "DATA"},
    {"C000048", "CODCLIENTE"},
    {"C000007", "NOME"},
    {"C000007", "CPF"},
    {"C000009", "NOME"},
    {"C000025", "PRODUTO"},
    {"C000025", "CODBARRA"},
    {"C000055", "CODBARRA"},
    {"C000055", "CODPRODUTO"},
    {"C000044", "DATA"},
    {"C000046", "DATA_VENCIMENTO"},
    {"C000088", "CODNOTA"},
    {"C000075", "CODNOTA"},
    {"C000057", "CODORCAMENTO"},
    {"C000056", "CODCLIENTE"},
    {"C000097", "CODORCAMENTO"},
    {"C000053", "CODOS"},
    {"CL00001", "TERMINAL"},
    {"INVENTARIO", "ANO"},
    // Product look-ups: grid-cell barcodes and serials, and the cells and serials of a product.
    {"C000021", "CODBARRA"},
    {"C000021", "CODPRODUTO"},
    {"C000022", "SERIAL"},
    {"C000022", "CODPRODUTO"},
    // The invoice list of a period in number order; the service-order reports of a period in
    // date and code order, read in the index's order rather than sorted whole.
    {"C000061", "DATA"},
    {"C000061", "NUMERO"},
    {"C000051", "DATA,CODIGO"},
}};

constexpr std::array<UpperIndex, 3> kUpperIndexes = {{
    {"C000007", "NOME"},
    {"C000009", "NOME"},
    {"C000025", "PRODUTO"},
}};

} // namespace

std::span<const KeyWaiver> keyWaivers()
{
    return kWaivers;
}

const KeyWaiver *findKeyWaiver(std::string_view table)
{
    for (const KeyWaiver &w : kWaivers) {
        if (w.table == table)
            return &w;
    }
    return nullptr;
}

std::span<const LookupIndex> lookupIndexes()
{
    return kIndexes;
}

std::span<const UpperIndex> upperIndexes()
{
    return kUpperIndexes;
}

} // namespace kd::schema
