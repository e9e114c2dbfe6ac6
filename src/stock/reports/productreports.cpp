/*
 * Holds the fixed data behind each product report choice and hands out one entry by its position.
 * A caller passes a position to the lookup function and gets back a reference into a constant
 * table, from which it takes the list text, the title, the template path and a bit mask of
 * controls. Nothing here changes at run time, so calls need no order and share no mutable state.
 */
#include "stock/reports/productreports.h"

#include <algorithm>

namespace kd::stock::reports {

namespace {

// Most entries: group, supplier and brand, order/type/situation and the stock list.
constexpr unsigned kUsual = eGrupo | eFornecedor | eMarca | eOrdem | eEstoque;

// The row order must match the ProductReport enumerators, since the index is the only link between
// them: Compras is 18, so it reads the nineteenth row. A row too many fails to compile, but a
// missing one leaves a last entry with null pointers and no controls, and two swapped rows go
// unnoticed. Several reports share a template, such as f000142 for the two PIS/COFINS ones, so a
// change to that file reaches both. The backslash in each path is doubled because a single one
// before the f would become a form feed.
const ProductReportEntry kEntries[kProductReportCount] = {
    {"RELAÇÃO DE ESTOQUE - SINTÉTICA", "RELAÇÃO DE PRODUTOS - SINTÉTICA", "rel\\f000025.fr3",
     kUsual | eCst},
    {"INVENTÁRIO DE ESTOQUE ATUAL", "INVENTÁRIO DE ESTOQUE ATUAL", "rel\\f000026.fr3",
     kUsual | eInventario},
    {"RELAÇÃO DE ESTOQUE - COM GRADE", "PRODUTOS - ESTOQUE COM GRADE", "rel\\f000027.fr3",
     kUsual | eCst},
    {"RELAÇÃO DE ESTOQUE - COM SERIAIS", "PRODUTOS - ESTOQUE COM SERIAIS", "rel\\f000028.fr3",
     kUsual | eInventario},
    {"RELAÇÃO DE ESTOQUE - POR GRUPO/SUBGRUPO", "RELAÇÃO DE ESTOQUE - GRUPO/SUBGRUPO",
     "rel\\f000018.fr3", kUsual | eInventario},
    {"RELAÇÃO DE ESTOQUE - POR FORNECEDOR", "PRODUTOS - ESTOQUE POR FORNECEDOR",
     "rel\\f000029.fr3", kUsual},
    {"RELAÇÃO DE ESTOQUE - POR MARCA", "PRODUTOS - ESTOQUE POR FABRICANTE", "rel\\f000017.fr3",
     kUsual},
    {"RELAÇÃO DE ESTOQUE - ESTOQUE MINIMO", "RELAÇÃO DE ESTOQUE - ESTOQUE MINIMO",
     "rel\\f000101.fr3", kUsual},
    {"RELAÇÃO DE PRODUTOS DE BALANÇA", "RELATÓRIO DE PRODUTOS PESADOS", "rel\\f000075.fr3",
     kUsual},
    {"RELAÇÃO DE PRODUTOS COM MOVIMENTAÇÃO", "RELAÇÃO DE PRODUTOS / MOVIMENTO", "rel\\f000020.fr3",
     kUsual | ePeriodo},
    {"RELAÇÃO DE PRODUTOS POR ALÍQUOTA", "RELAÇÃO DE PRODUTOS POR ALÍQUOTA", "rel\\f000102.fr3",
     kUsual | eInventario},
    {"TABELA DE PREÇOS - SINTÉTICA", "PRODUTOS - TABELA DE PREÇOS", "rel\\f000031.fr3",
     kUsual | ePeriodo},
    {"TABELA DE PREÇOS - A PRAZO", "TABELA DE PREÇOS - A PRAZO", "rel\\f000128.fr3", kUsual},
    {"TABELA DE PREÇOS - POR GRUPO/SUBGRUPO", "TABELA DE PREÇOS - GRUPO/SUBGRUPO",
     "rel\\f000019.fr3", kUsual},
    {"TABELA DE PREÇOS - POR FORNECEDOR", "PRODUTOS - PREÇOS POR FORNECEDOR", "rel\\f000030.fr3",
     kUsual},
    {"TABELA DE PREÇOS - POR MARCA", "PRODUTOS - PREÇOS POR FABRICANTE", "rel\\f000016.fr3",
     kUsual},
    {"ETIQUETAS", "RELAÇÃO DE PRODUTOS - ETIQUETAS", "rel\\f000076.fr3",
     kUsual | eProduto | eDesconto},
    {"PRODUTOS REMARCADOS", "PRODUTOS REMARCADOS", "rel\\f000025.fr3", kUsual | ePeriodo},
    {"RELAÇÃO DE COMPRAS", "RELAÇÃO DE COMPRAS", "rel\\f000020.fr3", eGrupo | eProduto | ePeriodo},
    {"SUGESTÃO DE COMPRAS", "SUGESTÃO DE COMPRAS", "rel\\f000130.fr3", kUsual | ePeriodo},
    {"POSIÇÃO DE ESTOQUE", "POSIÇÃO DE ESTOQUE", "rel\\f000184.fr3", kUsual | ePeriodo},
    {"RELAÇÃO DE PRODUTOS SEM PIS/COFINS", "RELAÇÃO DE PRODUTOS SEM PIS/COFINS",
     "rel\\f000142.fr3", eOrdem | eEstoque | eCst | ePeriodo},
    {"RELAÇÃO DE PRODUTOS COM PIS/COFINS",
     "RELAÇÃO DE COMPRAS/VENDAS DE MERCADORIAS COM PIS/COFINS", "rel\\f000142.fr3",
     eOrdem | eEstoque | eCst | ePeriodo},
    {"RELAÇÃO COM PREÇOS (CUSTO/VENDA/LUCRO)", "RELAÇÃO COM PREÇOS (CUSTO/VENDA/LUCRO)",
     "rel\\f000022.fr3", kUsual},
    {"RESUMO FISCAL", "RESUMO FISCAL", "rel\\f000143.fr3", kUsual | ePeriodo | eResumo},
    {"REGISTRO DE CONTROLE DA PRODUÇÃO E DO ESTOQUE", "", "rel\\f000196.fr3", kUsual | eProduto},
    {"INVENTÁRIO DE ESTOQUE EM PERÍODO", "INVENTÁRIO DE ESTOQUE EM PERÍODO", "rel\\f000026.fr3",
     kUsual | eInventario | ePeriodo},
    {"RELAÇÃO DE VALIDADE", "RELAÇÃO DE VALIDADE", "rel\\f000203.fr3", kUsual},
    // Its own file: the sales reports' coupon list holds f000217.
    {"HISTÓRICO DE CUSTO", "HISTÓRICO DE CUSTO", "rel\\f000217_1.fr3",
     eGrupo | eFornecedor | eOrdem | eProduto},
    {"RELATÓRIO DE ENTRADAS", "RELATÓRIO DE ENTRADAS", "rel\\f000218.fr3",
     eGrupo | eProduto | ePeriodo},
};

} // namespace

// The reference points into static storage, so it stays valid for the whole run and callers may
// keep it.
const ProductReportEntry &productReport(int position)
{
    // Out-of-range positions fall to the nearest end instead of reading outside the table: -1,
    // which a Qt combo box gives when nothing is selected, yields entry 0, and 30 yields entry 29.
    return kEntries[std::clamp(position, 0, kProductReportCount - 1)];
}

} // namespace kd::stock::reports
