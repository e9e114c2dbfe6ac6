#include "catalogue/product/productforms.h"

#include "catalogue/product/tfrmloc_produto_auto.h"
#include "catalogue/product/tfrmloc_produto_ligth.h"
#include "catalogue/product/tfrmproduto.h"
#include "catalogue/product/tfrmxloc_produto.h"
#include "frame/commands.h"
#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"

namespace kd::catalogue {

void registerProductForms(ui::FormRegistry &forms, frame::FrameServices &services)
{
    frame::Tfrmmodulo *modulo = &services.modulo;
    frame::MainWindowAccess *access = &services.access;
    ui::FormRegistry *registry = &forms;
    forms.add(QStringLiteral("Tfrmxloc_produto"), [=](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmxloc_produto(
            *modulo,
            [access](const QString &usuario, const QString &funcao) {
                return access->acesso(usuario, funcao);
            },
            registry, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    ui::RegisterServices *registers = services.registerServices;
    forms.add(
        QStringLiteral("Tfrmproduto"),
        [=](QWidget *owner) -> QDialog * {
            if (!registers)
                return nullptr;
            auto *window = new Tfrmproduto(*modulo, *registers, registry, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        },
        ui::FormRegistry::Kind::Register);
    forms.add(QStringLiteral("Tfrmloc_produto_ligth"), [=](QWidget *owner) -> QDialog * {
        return new Tfrmloc_produto_ligth(modulo->Conexao, owner);
    });
    forms.add(QStringLiteral("Tfrmloc_produto_auto"), [=](QWidget *owner) -> QDialog * {
        return new Tfrmloc_produto_auto(*modulo, owner);
    });
}

} // namespace kd::catalogue
