#pragma once

#include "platform/textprint/textdocument.h"
#include "receivables/boleto/billingaccount.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace kd::receivables::boleto {

// The values of one pre-printed slip, already as text (dates and amounts through
// dataPreImpresso / valorPreImpresso; a blank box is an empty text).
struct BoletoPreImpresso
{
    QString vencimento;
    QString dataDocumento;
    QString numero;
    QString especieDoc;
    QString aceite;
    QString especie;
    QString quantidade;
    QString valor;
    QString valorDocumento;
    QString desconto;
    QString outrasDeducoes;
    QString mora;
    QString outrosAcrescimos;
    QString valorCobrado;
    QString sacado;
    QString enderecoSacado;
    QString instrucoes[6];
};

// "dd/MM/yyyy" whatever the workstation's locale; a null date is blank.
QString dataPreImpresso(const QDate &data);
// "1.500,50" ("###,###,##0.00" in pt-BR); with `brancoSeZero` a zero amount is blank.
QString valorPreImpresso(double valor, bool brancoSeZero = false);

// The 50 lines of 111 characters of one slip, each box at the account's line and column.
// A box on a line outside 1 to 50 (or a column below 1) is dropped; one reaching past
// column 111 is cut there. Amounts too wide for their box are starred, never cut.
QStringList comporPaginaPreImpressa(const BillingAccount &conta, const BoletoPreImpresso &b);

// The printer's bytes of a run: every page, its feeds (the renegotiation feeds blank lines,
// and ACERTO_ENTRE_LINHAS once after the first slip; the stand-alone form the prefix alone),
// one form feed at the end.
QList<kd::textprint::TextDocument> documentoPreImpresso(const BillingAccount &conta,
                                                        const QList<BoletoPreImpresso> &boletos,
                                                        bool renegociacao);

// Sends the run to the port (kd::textprint path), slip by slip; throws
// kd::textprint::PrintError at the first failure, what was sent staying printed.
void imprimirPreImpressos(const QString &porta, const BillingAccount &conta,
                          const QList<BoletoPreImpresso> &boletos, bool renegociacao);

} // namespace kd::receivables::boleto
