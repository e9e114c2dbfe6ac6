#pragma once

// What a sale's printouts read, handed over by the closing after its commit: the sale
// form's labels and lists, the closing's amounts, the sale row as stored, its receivables
// and the issuer. The layouts are pure functions of it.

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariantMap>

namespace kd::salesdocs {

inline constexpr const char *kConsumidor = "999999"; // the walk-in customer

struct SaleCustomer
{
    QString codigo, nome, endereco, bairro, cidade, uf, cep, telefone1, telefone2, celular,
        complemento, rg, cpf;
    // Every other column of the customer's row (c000007) for the templates, by name.
    QVariantMap outros;

    // Telephone 1, mobile and telephone 2 joined with "/".
    QString telefones() const { return telefone1 + u'/' + celular + u'/' + telefone2; }
};

struct SaleItem
{
    QString item; // "001"
    QString codproduto, produto, serial;
    double qtde = 0.0;
    QString numeracao; // the unit
    double unitario = 0.0, total = 0.0;
    QString mix, codgrade, codbarras;
    double desconto = 0.0, acrescimo = 0.0;
    QString tipo;
};

// A row of the sale's instalment plan (the sale form's work table).
struct SaleInstalment
{
    int prestacao = 0;
    QDate vencimento;
    double valor = 0.0;
    QString documento, tipo;
};

// The closing form's amounts.
struct ClosingAmounts
{
    double rdinheiro = 0.0, rchequeav = 0.0, rchequeap = 0.0, rcartaocred = 0.0, rcartaodeb = 0.0,
           rcrediario = 0.0;
    double rdesconto2 = 0.0, racrescimo2 = 0.0, rtotal = 0.0;
};

// The sale row as stored (c000048 with the customer's and the seller's names).
struct SaleRecord
{
    bool found = false;
    QString codigo;
    QDate data;
    QString cliente, vendedor;
    double subtotal = 0.0, desconto = 0.0, acrescimo = 0.0, total = 0.0;
    double meio_dinheiro = 0.0, meio_chequeav = 0.0, meio_chequeap = 0.0, meio_cartaocred = 0.0,
           meio_cartaodeb = 0.0, meio_crediario = 0.0;
    // Every column by its upper-case name, for the templates.
    QVariantMap colunas;
};

// A receivable of the sale (c000049), every column by its upper-case name.
struct SaleReceivable
{
    QVariantMap colunas;

    QDate vencimento() const { return colunas.value(QStringLiteral("DATA_VENCIMENTO")).toDate(); }
    double valorOriginal() const
    {
        return colunas.value(QStringLiteral("VALOR_ORIGINAL")).toDouble();
    }
    double valorAtual() const { return colunas.value(QStringLiteral("VALOR_ATUAL")).toDouble(); }
    int situacao() const { return colunas.value(QStringLiteral("SITUACAO")).toInt(); }
};

struct SaleIssuer
{
    QString nome, fantasia, endereco, cidade, cep, telefone, cnpj, ie;
    QVariantMap colunas; // the issuer row (c999999) for the templates
};

struct SalePrintContext
{
    // The sale form's labels.
    QString vendaCodigo;
    QString vendaData; // as shown
    QString vendedorNome;
    QString clienteCodigo;
    QString clienteNome;
    QString retirado;        // "Retirado por:"
    double itensTotal = 0.0; // the sale form's rtotal, the sum of the items

    SaleCustomer cliente;
    QList<SaleItem> itens;
    QList<SaleInstalment> prestacoes;
    ClosingAmounts fechamento;
    SaleRecord venda;
    QList<SaleReceivable> contasReceber;
    SaleIssuer emitente;

    QString mascaraValor = QStringLiteral("###,###,##0.00");
    QString mascaraQtde = QStringLiteral("###,###,##0.000");
    int bobinaSubirPapel = 0; // extra feed lines of the roll receipts
    QTime horaImpressao;      // the workstation's clock when printing starts
    QString observacao;       // the shared observation line of the templates

    // The name the roll receipts print: "Retirado por:" for the walk-in customer.
    QString nomeRecibo() const
    {
        return clienteCodigo == QLatin1String(kConsumidor) ? retirado : clienteNome;
    }
};

} // namespace kd::salesdocs
