#pragma once

// Types cheques into the capture form the closings open, as a clerk does: value and due date
// of each, its save button, and the form closed with its cancel button.
//
//     cheques.whenShown<bank::Tfrmcheque_avulso>([](bank::Tfrmcheque_avulso &f) {
//         typeCheques(f, {{"120,00", "15012027"}});
//     });

#include "platform/ui/formregistry.h"
#include "support/windowdriver.h"
#include "treasury/bank/tfrmcheque_avulso.h"

#include <QList>
#include <QString>

namespace kd::testing {

struct TypedCheque
{
    QString value, due;
};

// The capture form in the registry the closings open it from.
inline void addChequeForm(ui::FormRegistry &forms, frame::Tfrmmodulo &modulo)
{
    forms.add(QStringLiteral("Tfrmcheque_avulso"), [&modulo](QWidget *owner) -> QDialog * {
        return new bank::Tfrmcheque_avulso(modulo, owner);
    });
}

inline void typeCheques(bank::Tfrmcheque_avulso &form, const QList<TypedCheque> &cheques)
{
    WindowDriver driver(form);
    for (const TypedCheque &cheque : cheques) {
        driver.type(QStringLiteral("VALOR"), cheque.value);
        driver.type(QStringLiteral("VENCIMENTO"), cheque.due);
        driver.click(QStringLiteral("bgravar"));
    }
    driver.click(QStringLiteral("bcancelar"));
}

} // namespace kd::testing
