#pragma once

// What the two vehicle registers share: codes of the one counter "000054" that cancelling
// does not give back, the fuel kinds and the list of states.

#include "platform/ui/registerwindow.h"

#include <QStringList>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::serviceorders {

class VehicleRegister : public ui::RegisterWindow
{
    Q_OBJECT

public:
    VehicleRegister(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                    const QString &datasetName, const QString &registerName, QWidget *owner);

    static QStringList fuelKinds();
    static QStringList states();
    static QString invalidNameText()
    {
        return QStringLiteral("Favor informar um nome válido para este registro!");
    }

protected:
    QString codeCounter() const override { return QStringLiteral("000054"); }
    bool givesCodeBack() const override { return false; }
    QString deleteAuthorisationText() const override { return QStringLiteral("Excluir veiculo"); }
    // The description column (NOME, VEICULO) and the text of a save without it.
    virtual QString nameColumn() const = 0;
    virtual QString nameMissingText() const = 0;
    bool validate() override;
    // A new title line on top of the record panel.
    void addTitle(const QString &text);

    frame::Tfrmmodulo &m_modulo;
};

} // namespace kd::serviceorders
