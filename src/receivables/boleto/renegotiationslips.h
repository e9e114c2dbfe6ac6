#pragma once

#include "receivables/documents/renegotiation.h"

#include <QString>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::receivables::boleto {

// A renegotiation whose new instalments are collected by slip on one billing account.
struct SlipRenegotiationRequest
{
    documents::RenegotiationRequest renegotiation;
    // "Qtde. Prestações:" as typed: a whole number from 1 to 60.
    double count = 1;
    QString accountCode;
    QString instrucoes[3];
    QString notas[2];
    // Kind-1 accounts: where the component's slips go (empty: the preview).
    QString arquivoImpressao;
};

struct SlipRenegotiationResult
{
    QString saleCode;
    // Empty when the slips were printed; else why they were not (the save stays).
    QString printFailure;
};

// Saves, then prints: through the boleto component for an account of kind "1" (which
// numbers them), else on pre-printed forms. Refuses (documents::RenegotiationRefused,
// nothing written) a count that is not a whole number from 1 to 60, a negative net total
// and an empty grid (the selected receivables would be deleted without replacement). The
// save is one unit of work with the new instalments' kind (c000001.BOLETO_FORMAPGTO) and
// billing account; printing comes after its commit and a failure there is answered, not
// thrown.
SlipRenegotiationResult renegotiateIntoSlips(frame::Tfrmmodulo &modulo,
                                             SlipRenegotiationRequest request,
                                             const QString &printerPort);

} // namespace kd::receivables::boleto
