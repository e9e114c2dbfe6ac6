#pragma once

// What every text layout of a service order shares: the control codes, the fuel gauge,
// the fixed block of service rows and the billing block, and the registry through which
// the layouts put themselves under their entry of the print window.

#include "platform/textprint/controlcodes.h"
#include "receivables/instalments.h"
#include "serviceorders/order/osworkingset.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kd::textprint {
class TextDocument;
} // namespace kd::textprint

namespace kd::serviceorders {

// Condensed body line, titles, highlighted values, double width; the P forms after 10 cpi.
namespace oscodes {
inline const QByteArray c = textprint::escp::kCondensedPlain.toByteArray();
inline const QByteArray t = textprint::escp::kNormalBold.toByteArray();
inline const QByteArray b = textprint::escp::kCondensedBold.toByteArray();
inline const QByteArray w = textprint::escp::kEliteWideBold.toByteArray();
inline const QByteArray Pc = textprint::escp::kPicaCondensed.toByteArray();
inline const QByteArray Pt = textprint::escp::kPicaBold.toByteArray();
inline const QByteArray Pb = textprint::escp::kPicaCondensedBold.toByteArray();
inline const QByteArray ff(1, textprint::escp::FF);
inline const QByteArray em = textprint::escp::kEscM.toByteArray();
} // namespace oscodes

// Everything a layout prints of one order, as the window found it.
struct OsPrintData
{
    OsWorkingSet order;
    QVariantMap customer; // c000007 by upper-case column
    // The open form's instalment grid, and whether the form was closed ("Fechar"): then
    // the instalments are read from the receivables instead.
    QList<receivables::PlanRow> grid;
    bool closedForm = false;
    QList<receivables::Instalment> receivables; // the order's, by code
    QDateTime agora;                            // the printout's time; the caller's clock
    QString mascaraValor = QStringLiteral("###,###,##0.00");
    QString emitenteFantasia, emitenteEndereco, emitenteCidade, emitenteCep, emitenteTelefone;
    int ramoLoja = 0;
};

// The 21-character gauge of COMBUSTIVEL_NIVEL; empty for a level it does not show.
QString fuelGauge(int level);

// The services, one line each, then blank rows up to `rows`.
void serviceRows(textprint::TextDocument &document, const QList<OsService> &services, int rows);

// Instalments (from the receivables of a closed form, else the grid) when part went on
// credit, else the three payment lines.
void billingBlock(textprint::TextDocument &document, const OsPrintData &data,
                  const QByteArray &headerPrefix, const QByteArray &paymentPrefix);

// A layout of the print window: the whole job for that many copies; nothing when the layout
// does not print for this shop (then no device is opened).
using OsTextLayout
    = std::function<std::optional<textprint::TextDocument>(const OsPrintData &data, int copies)>;
// Entries by position in the window's list (0 "01 - ...", 1 "02 - ...", ...); one registered
// takes the place of the built-in layout of that entry.
void registerTextLayout(int position, OsTextLayout layout);
const OsTextLayout *textLayoutAt(int position);

} // namespace kd::serviceorders
