/*
 * Fixes the window name, title and columns of two row pickers and leaves the rest to their shared
 * base, RowPickerWindow. Each column pairs a caption with a field name; the flag after the rows is
 * true only for serials.
 */
#include "invoicing/entry/unitpickers.h"

namespace kd::invoicing {

TfrmSeriaisDisponiveis::TfrmSeriaisDisponiveis(const QList<QVariantMap> &serials, QWidget *owner)
    : RowPickerWindow(QStringLiteral("frmseriais_disponiveis"),
                      QStringLiteral("Seriais Disponíveis"),
                      {{QStringLiteral("Serial"), QStringLiteral("SERIAL")}}, serials, true, owner)
{
}

TfrmGradesDisponiveis::TfrmGradesDisponiveis(const QList<QVariantMap> &cells, QWidget *owner)
    : RowPickerWindow(QStringLiteral("frmgrades_disponiveis"),
                      QStringLiteral("Grades Disponíveis"),
                      {{QStringLiteral("Numeração"), QStringLiteral("NUMERACAO")},
                       {QStringLiteral("Estoque"), QStringLiteral("ESTOQUE")}},
                      cells, false, owner)
{
}

} // namespace kd::invoicing
