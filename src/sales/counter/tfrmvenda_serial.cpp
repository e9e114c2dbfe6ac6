/*
 * Sets up the row picker with the single column SERIAL and runs it modally; escolher() returns
 * what chosen() holds once exec() is over, which may be empty.
 */
#include "sales/counter/tfrmvenda_serial.h"

namespace kd::sales {

Tfrmvenda_serial::Tfrmvenda_serial(const QList<QVariantMap> &serials, QWidget *owner)
    : RowPickerWindow(QStringLiteral("frmvenda_serial"), QStringLiteral("VENDA | Seriais"),
                      {{QStringLiteral("Seriais"), QStringLiteral("SERIAL")}}, serials, true,
                      owner)
{
}

std::optional<int> Tfrmvenda_serial::escolher(QWidget *owner, const QList<QVariantMap> &serials)
{
    Tfrmvenda_serial window(serials, owner);
    window.exec();
    return window.chosen();
}

} // namespace kd::sales
