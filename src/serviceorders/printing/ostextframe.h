#pragma once

// What every text layout of a service order shares: the control codes, the fuel gauge,
// the fixed block of service rows and the billing block, and the registry through which
// the layouts put themselves under their entry of the print window.

#include "receivables/instalments.h"
#include "serviceorders/order/osworkingset.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace kd::textprint {
class TextDocument;
} // namespace kd::textprint

namespace kd::serviceorders {

// Condensed body line, titles, highlighted values, double width; the P forms after 10 cpi.
namespace oscodes {
inline const QByteArray c("\x0F\x1B\x48\x14", 4);
inline const QByteArray t("\x12\x1B\x47\x14", 4);
inline const QByteArray b("\x0F\x1B\x47\x14", 4);
inline const QByteArray w("\x1B\x4D\x0F\x1B\x47\x0E", 6);
inline const QByteArray Pc = QByteArray("\x1B\x50", 2) + c;
inline const QByteArray Pt = QByteArray("\x1B\x50", 2) + t;
inline const QByteArray Pb = QByteArray("\x1B\x50", 2) + b;
inline const QByteArray ff("\x0C", 1);
inline const QByteArray em("\x1B\x6D", 2);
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

// A layout of the print window: the whole job for that many copies.
using OsTextLayout = std::function<textprint::TextDocument(const OsPrintData &data, int copies)>;
// Entries by position in the window's list (0 "01 - ...", 1 "02 - ...", ...).
void registerTextLayout(int position, OsTextLayout layout);
const OsTextLayout *textLayoutAt(int position);

} // namespace kd::serviceorders
