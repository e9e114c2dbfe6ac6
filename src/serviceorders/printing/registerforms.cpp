/*
 * Registers the factory that opens the print window over a general order form. The factory gathers
 * the order, its instalment grid and the closed state into an OsPrintData and hands it to a new
 * window of the General family. It returns null when the owner is not a Tfrmos, or after an error
 * box when a database read fails.
 */
#include "serviceorders/printing/registerforms.h"

#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/formregistry.h"
#include "receivables/instalmentplan.h"
#include "serviceorders/order/tfrmos.h"
#include "serviceorders/printing/tfrmos_impressao.h"

#include <QPushButton>

namespace kd::serviceorders {

void registerPrintingForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    // The factory keeps this bare pointer, so the data module must outlive every use of the
    // registration.
    frame::Tfrmmodulo *modulo = &frame.modulo;
    forms.add(QStringLiteral("Tfrmos_impressao"), [modulo](QWidget *owner) -> QDialog * {
        auto *order = qobject_cast<Tfrmos *>(owner);
        if (!order)
            return nullptr;
        const auto *cancel = order->findChild<QPushButton *>(QStringLiteral("bcancelar"));
        OsPrintData data;
        try {
            db::Connection &workRows = modulo->econexao2.isOpen() ? modulo->econexao2
                                                                  : modulo->Conexao;
            // The cancel button's caption tells the state of the form: with another caption, or
            // without the button, the order counts as open and is billed from the grid.
            data = printDataOf(*modulo, order->workingSet(),
                               receivables::PlanStore(workRows, modulo->numero_terminal).load(),
                               cancel && cancel->text() == QLatin1String("Fechar"));
        } catch (const db::Error &error) {
            dialogs::error(QStringLiteral("Erro"), error.text());
            return nullptr;
        }
        auto *window = new Tfrmos_impressao(OsPrintServices{*modulo}, data,
                                            Tfrmos_impressao::Family::General, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::serviceorders
