/*
 * Registers a factory for each of the two exchange windows under its name, so a window is built
 * when its factory is called and not at registration. The factories pass in the connection, the
 * application folder and the clock.
 */
#include "exchange/catalogue/registerforms.h"

#include "exchange/catalogue/tfrmproduto_exportar.h"
#include "exchange/catalogue/tfrmproduto_importar.h"

#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/os/paths.h"
#include "platform/ui/formregistry.h"

namespace kd::exchange::catalogue {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    // The factories keep this pointer, so the data module must outlive their last use.
    frame::Tfrmmodulo *modulo = &frame.modulo;
    forms.add(QStringLiteral("Tfrmproduto_exportar"), [modulo](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmproduto_exportar(
            ExportWindowServices{modulo->Conexao, os::sDiretorioAplicacao(),
                                 [] { return QDate::currentDate(); }},
            owner);
        // The window deletes itself once closed, so nobody may keep using the pointer after that.
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(QStringLiteral("Tfrmproduto_importar"), [modulo](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmproduto_importar(
            ImportServices{modulo->Conexao, os::sDiretorioAplicacao(), os::sDiretorioAplicacao(),
                           [modulo](const QString &counter) { return modulo->codifica(counter); },
                           [] { return QDateTime::currentDateTime(); }},
            owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::exchange::catalogue
