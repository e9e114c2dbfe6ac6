#pragma once

#include "boleto/tipos.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::receivables::boleto {

// One billing account (c000064) with what its bank account (c000041, by CODCONTA) adds.
struct BillingAccount
{
    QString codigo;
    QString descricao;
    QString codconta;
    QString codigoCedente;
    QString cnpj;
    QString convenio;
    QString tipo;
    QString agenciaDig;
    QString nossoNumeroFim;
    QString nossoNumeroProximo;
    QString variacaoModalidade;
    QString remessaLayout;
    QString remessaLocal;
    int remessaUtiliza = 0;
    int remessaSequencia = 0;
    QString instrucoes[3];
    // From the bank account.
    QString banco;
    QString agencia;
    QString codigoBanco;
    QString conta;
    QString contaDig;
    QString agenciaDigConta;
    // Pre-printed positions by column name (LIN_VENCIMENTO, COL_VENCIMENTO ...), unset as 0.
    QHash<QString, int> posicoes;

    int posicao(const QString &coluna) const { return posicoes.value(coluna, 0); }
};

// The account of that code; nullopt when there is none.
std::optional<BillingAccount> loadBillingAccount(db::Connection &connection,
                                                 const QString &codigo);

// The bank of a three-digit bank number; nullopt for a bank without a slip layout.
std::optional<kd::boleto::TFisTipoCobranca> cobrancaDoBanco(const QString &codigoBanco);

// What keeps a slip configuration from printing, in the clerk's words (an empty
// beneficiary, an account not among the bank accounts, the account's bank without a slip
// layout); empty when nothing does. cedente and codconta are the configuration's DESCRICAO
// and CODCONTA.
QString problemaDoBoleto(db::Connection &connection, const QString &cedente,
                         const QString &codconta);

// The remittance layout of REMESSA_LAYOUT: "FEBRABAN240" is CNAB 240; "CBR641", "CBR643",
// "CNAB400" and an empty name CNAB 400; anything else (the debit layouts) is refused with
// "Layout de remessa não disponível: " + name.
kd::boleto::TFisLayoutRemessa layoutDaRemessa(const QString &nome);

} // namespace kd::receivables::boleto
