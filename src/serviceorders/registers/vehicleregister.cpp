/*
 * Holds what the vehicle registers have in common: binding to a named dataset of the module, the
 * fixed choice lists and the check for a missing name, which derived classes steer through
 * nameColumn, nameMissingText and firstField.
 */
#include "serviceorders/registers/vehicleregister.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialogs.h"
#include "serviceorders/registers/registertitle.h"

#include <QLabel>
#include <QLayout>

namespace kd::serviceorders {

VehicleRegister::VehicleRegister(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                                 const QString &datasetName, const QString &registerName,
                                 QWidget *owner)
    : ui::RegisterWindow(services, modulo.dataset(datasetName), registerName, owner)
    , m_modulo(modulo)
{
}

QStringList VehicleRegister::fuelKinds()
{
    return {QStringLiteral("ALCOOL"), QStringLiteral("ALCOOL/GASOLINA"),
            QStringLiteral("GASOLINA"), QStringLiteral("GAS NATURAL"), QStringLiteral("DIESEL")};
}

QStringList VehicleRegister::states()
{
    // Entries are parted by exactly one blank. The one closing the first piece of text matters:
    // without it "AM" and "AP" would join into "AMAP".
    return QStringLiteral("SP MG RJ RS SC PR ES DF MT MS GO TO BA SE AL PB PE MA RN CE PI PA AM "
                          "AP FN AC RR RO")
        .split(QLatin1Char(' '));
}

bool VehicleRegister::validate()
{
    if (!dataset().field(nameColumn()).asString().trimmed().isEmpty())
        return true;
    dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"), nameMissingText());
    // A derived class may have no first field; the save is refused all the same.
    if (QWidget *first = firstField())
        first->setFocus(Qt::OtherFocusReason);
    return false;
}

void VehicleRegister::addTitle(const QString &text)
{
    addRegisterTitle(pficha(), text);
}

} // namespace kd::serviceorders
