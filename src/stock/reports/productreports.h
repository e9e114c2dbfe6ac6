#pragma once

// The thirty entries of the product reports window, in the order of its list: the list's
// item, the title the header row's LINHA1 gets, the template, and which controls the entry
// enables. The enabling rules are this one table by position; the window only applies it.

#include <QString>

namespace kd::stock::reports {

enum ProductReport {
    EstoqueSintetica = 0,
    InventarioAtual,
    EstoqueGrade,
    EstoqueSeriais,
    EstoqueGrupo,
    EstoqueFornecedor,
    EstoqueMarca,
    EstoqueMinimo,
    ProdutosBalanca,
    ProdutosMovimentacao,
    ProdutosAliquota,
    PrecosSintetica,
    PrecosAPrazo,
    PrecosGrupo,
    PrecosFornecedor,
    PrecosMarca,
    Etiquetas,
    Remarcados,
    Compras,
    SugestaoCompras,
    PosicaoEstoque,
    SemPisCofins,
    ComPisCofins,
    PrecosCustoVendaLucro,
    ResumoFiscal,
    ControleProducao,
    InventarioPeriodo,
    Validade,
    HistoricoCusto,
    Entradas,
};

constexpr int kProductReportCount = 30;

// Controls an entry enables (or shows: the period, the interest panel, the caption).
enum Enables : unsigned {
    eInventario = 1u << 0, // combo_inventario
    eCst = 1u << 1,        // combo_cst
    ePeriodo = 1u << 2,    // grem shown and enabled
    eGrupo = 1u << 3,      // combo_grupo
    eFornecedor = 1u << 4, // combo_fornecedor
    eMarca = 1u << 5,      // combo_marca
    eProduto = 1u << 6,    // combo_produto
    eDesconto = 1u << 7,   // pdesconto shown
    eResumo = 1u << 8,     // ltext_remarcado "Resumo Fiscal:"
    eOrdem = 1u << 9,      // COMBO_ORDEM, combo_tipo, combo_situacao
    eEstoque = 1u << 10,   // combo_estoque
};

struct ProductReportEntry
{
    const char *name;  // item of combo_relatorio
    const char *title; // LINHA1; empty: none
    const char *file;  // template under the program folder
    unsigned enables;
};

const ProductReportEntry &productReport(int position);

} // namespace kd::stock::reports
