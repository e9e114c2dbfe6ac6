#include "frame/schema/seedrows.h"

#include <QDate>
#include <QDateTime>

namespace kd::schema {

namespace {

using Values = QList<QPair<QString, QVariant>>;

Values configuration()
{
    // Flags start off; decimals and copies as a shop starts; the invoice form lines are the
    // ones the settings window's "Padrão" button sets.
    return {
        {QStringLiteral("CODIGO"), QStringLiteral("000001")},
        {QStringLiteral("CASAS_DECIMAIS_VALOR"), 2},
        {QStringLiteral("CASAS_DECIMAIS_QTDE"), 3},
        {QStringLiteral("CADASTRO_PRODUTO"), QStringLiteral("NORMAL")},
        {QStringLiteral("RAMO_ATIVIDADE"), 1},
        {QStringLiteral("ESTOQUE_NEGATIVO"), 0},
        {QStringLiteral("VENDA_TIPONOTA"), 0},
        {QStringLiteral("VENDA_QTDE_VIAS_NOTA"), 1},
        {QStringLiteral("OS_TIPONOTA"), 0},
        {QStringLiteral("OS_QTDE_VIAS_NOTA"), 1},
        {QStringLiteral("ORCAMENTO_TIPONOTA"), 0},
        {QStringLiteral("ORCAMENTO_QTDE_VIAS_NOTA"), 1},
        {QStringLiteral("EXTRATO_TIPONOTA"), 0},
        {QStringLiteral("RECIBO_TIPONOTA"), 0},
        {QStringLiteral("ENTREGA_IMPRESSAO"), 0},
        {QStringLiteral("ENTREGA_VIAS"), 1},
        {QStringLiteral("BOBINA_SUBIRPAPEL"), 0},
        {QStringLiteral("VENDA_PAGINA_CODIGO"), QStringLiteral("437")},
        {QStringLiteral("NF_ITENS_PAGINA"), 16},
        {QStringLiteral("NF_LINHA_TRANSPORTE"), 19},
        {QStringLiteral("NF_SALTO_PAGINA"), 41},
        {QStringLiteral("CONTASRECEBER_TAXAJUROS"), 0},
        {QStringLiteral("CONTASRECEBER_MULTA"), 0},
        {QStringLiteral("CONTASRECEBER_CARENCIA"), 0},
        {QStringLiteral("CONTASRECEBER_BLOQUEIO"), 0},
        {QStringLiteral("CONTASRECEBER_DESCONTO_PERMITIR"), 0},
        {QStringLiteral("CONTASRECEBER_DESCONTO_PERCENT"), 0},
        {QStringLiteral("DESCONTO_PRODUTO"), 0},
        {QStringLiteral("DESCONTO_TOTALNOTA"), 0},
        {QStringLiteral("VENDA_CADASTRO_CHEQUE"), 0},
        {QStringLiteral("VENDA_CADASTRO_CARTAO"), 0},
        {QStringLiteral("VENDA_LIMITE_CLIENTE"), 0},
        {QStringLiteral("ALTERAR_UNITARIO"), 0},
        {QStringLiteral("IMPRIME_DUPLICATA"), 0},
        {QStringLiteral("CONTROLA_ENTREGA"), 0},
        {QStringLiteral("BAIXAR_ESTOQUE_NOTA_SAIDA"), 0},
        {QStringLiteral("IMPRIMI_ORCAMENTO_AUTO"), 0},
        {QStringLiteral("FIXA_FORMA_PGTO_CLIENTE"), 0},
        {QStringLiteral("USA_CAIXA_PADRAO_USUARIO"), 0},
        {QStringLiteral("USA_RENTABILIDADE"), 0},
        {QStringLiteral("INVENTARIO_AUTOMATICO"), 0},
        {QStringLiteral("CLIENTE_PEDE_CPF"), 1}, // a new customer starts with his CPF or CNPJ
        {QStringLiteral("VERIFICA_NOME_PRODUTO"), 0},
        {QStringLiteral("VERIFICA_COD_BARRA"), 0},
        {QStringLiteral("IND_MOSTRA_COMPOSICAO"), 0},
        {QStringLiteral("BALANCA_MODELO"), QStringLiteral("(NENHUM)")},
    };
}

} // namespace

QList<SeedRow> seedRows()
{
    const QDateTime today = QDate::currentDate().startOfDay();
    return {
        {QStringLiteral("C000001"), {}, configuration()},
        {QStringLiteral("C999999"),
         {},
         {{QStringLiteral("CODIGO"), QStringLiteral("000001")},
          {QStringLiteral("ESTOQUE"), 0},
          {QStringLiteral("VALOR"), 0}}},
        // The general cash starts closed, so the first general opening can open it.
        {QStringLiteral("C000045"),
         QStringLiteral("CODIGO"),
         {{QStringLiteral("CODIGO"), QStringLiteral("000099")},
          {QStringLiteral("DESCRICAO"), QStringLiteral("CAIXA GERAL")},
          {QStringLiteral("DATA"), today},
          {QStringLiteral("SITUACAO"), 2},
          {QStringLiteral("SALDO"), 0}}},
        // The roots of the chart of accounts; no window creates or deletes them. Their
        // codes lie outside the six-digit codes of codifica, so they never meet a new row.
        {QStringLiteral("C000035"),
         QStringLiteral("CLASSIFICACAO"),
         {{QStringLiteral("CLASSIFICACAO"), QStringLiteral("1")},
          {QStringLiteral("CODIGO"), QStringLiteral("1")},
          {QStringLiteral("CONTA"), QStringLiteral("RECEITAS")},
          {QStringLiteral("TIPO"), 1},
          {QStringLiteral("NIVEL"), 1}}},
        {QStringLiteral("C000035"),
         QStringLiteral("CLASSIFICACAO"),
         {{QStringLiteral("CLASSIFICACAO"), QStringLiteral("2")},
          {QStringLiteral("CODIGO"), QStringLiteral("2")},
          {QStringLiteral("CONTA"), QStringLiteral("DESPESAS")},
          {QStringLiteral("TIPO"), 2},
          {QStringLiteral("NIVEL"), 1}}},
        // Tax group 0, the default a product is saved with; its values are the register's
        // own defaults for a new group.
        {QStringLiteral("C000143"),
         QStringLiteral("CODIGO"),
         {{QStringLiteral("CODIGO"), QStringLiteral("0")},
          {QStringLiteral("TIPO"), 0},
          {QStringLiteral("DESCRICAO"), QStringLiteral("PADRÃO")},
          {QStringLiteral("ICMS"), 0},
          {QStringLiteral("IPI"), 0},
          {QStringLiteral("MVA"), 0},
          {QStringLiteral("IAT"), QStringLiteral("T")},
          {QStringLiteral("IPPT"), QStringLiteral("T")},
          {QStringLiteral("USA_PIS_COFINS"), QStringLiteral("N")},
          {QStringLiteral("INCIDENCIA"), QStringLiteral("NENHUMA")}}},
    };
}

} // namespace kd::schema
