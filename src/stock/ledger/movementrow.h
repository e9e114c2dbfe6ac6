#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace kd::stock {

// One goods movement of c000032 as every writer of the system fills it. The defaults are the
// conventions for a row without a document: "000000" in the document and partner codes,
// "S/VEND" without a seller, item "001". CODFILIAL stays empty (NULL), as every writer of the
// database leaves it: each branch has a database of its own, and the balance triggers key
// the balance row by product and branch, so one writer stamping another value would split
// a product's balance in two. CODIGO is not here: the ledger takes one per row.
struct MovementRow
{
    QString codnota = QStringLiteral("000000");
    QString numeronota = QStringLiteral("000000");
    QString codproduto;
    QString produto;
    QString unidade;
    double qtde = 0.0;
    double unitario = 0.0;
    double total = 0.0;
    double desconto = 0.0;
    double acrescimo = 0.0;
    int movimento = 0;
    // Set by the writer only for codes outside the sign rule (22, 24...); empty stays NULL,
    // which the balance counts as nothing.
    std::optional<double> movimentoEstoque;
    QDateTime data;
    QString codcliente = QStringLiteral("000000");
    QString codfornecedor;
    QString codvendedor = QStringLiteral("S/VEND");
    QString codgrade;
    QString serial = QStringLiteral("000000");
    QString codbarra;
    QString codsubgrupo;
    QString loteFabricacao;
    QDateTime vencimento;
    QString cfop;
    QString cst;
    double aliquota = 0.0;
    double icms = 0.0;
    double ipi = 0.0;
    double baseCalculo = 0.0;
    double valorIcms = 0.0;
    double icmsReduzido = 0.0;
    double valorIpi = 0.0;
    double creditoIcms = 0.0;
    double pis = 0.0;
    double cofins = 0.0;
    QString cupomNumero = QStringLiteral("000000");
    QString cupomModelo;
    QString cupomItem = QStringLiteral("001");
    QString ecfSerie;
    QString ecfCaixa;
    QString controle;
    QString obs;
    QDateTime hora;
    std::optional<double> custo;
    QString codfilial;

    // What MOVIMENTO_ESTOQUE holds once written: the sign rule of the code, or the writer's
    // own value for a code outside it.
    std::optional<double> signedQuantity() const;
};

} // namespace kd::stock
