#pragma once

// "Fonte MS-DOS": the text document of the pre-printed continuous invoice form, with the
// ESC/P codes that set its line spacing and pitch, every field at its fixed column. The
// legacy invoice, the export memorandum (the sender in the customer block) and the
// pre-sale closing's invoice print through it; each fills the header and customer maps
// from its own rows and hands the cl00004 lines of InvoicePrintLines.

#include "platform/report/rowset.h"
#include "platform/textprint/textdocument.h"

#include <QString>
#include <QVariantMap>

namespace kd::invoicing::printing {

struct ContinuousForm
{
    // The c000061 columns by name (NUMERO, MOVIMENTO, CFOP, DATA, the bills, totals,
    // transport, volumes and INF1 to INF5) and the look-up texts `natureza`,
    // `TRANSPORTADOR`, `transp_cpf`, `transp_endereco`, `transp_cidade`, `transp_uf` and
    // `transp_rg`. Names are matched without regard to case; a missing one prints blank.
    QVariantMap header;
    // NOME, CPF, ENDERECO, BAIRRO, CEP, CIDADE, TELEFONE1, TELEFONE2, UF, RG.
    QVariantMap customer;
    // The time of day as printed on the customer's city line ("14:05:09").
    QString hora;
};

// Where the layouts of the form differ: the legacy invoice and the memorandum use the
// defaults; the pre-sale closing blanks the ICMS amounts of a Simples branch and ends its
// totals lines with a blank.
struct ContinuousFormOptions
{
    // BASE_CALCULO, VALOR_ICMS, BASE_SUB and ICMS_SUB printed (blank otherwise).
    bool icmsAmounts = true;
    bool totalsEndWithBlank = false;
};

// The lines in order, each ended by CR LF: one line per row of `lines` (and a blank after
// each), so the totals follow the last row.
textprint::TextDocument continuousFormDocument(const ContinuousForm &form,
                                               const report::RowSet &lines,
                                               const ContinuousFormOptions &options = {});

} // namespace kd::invoicing::printing
