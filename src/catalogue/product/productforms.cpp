/*
 * Registers the factories that build the product windows on demand, each under its class name. A
 * factory runs when its window is asked for, long after registration, so it works on pointers
 * taken here. The product register also gets a callback for deleting in several branches. That
 * callback climbs from the window to the main window, lists its branches and hands both deletions
 * to the branch selection dialog.
 */
#include "catalogue/product/productforms.h"

#include "catalogue/product/tfrmloc_produto_auto.h"
#include "catalogue/product/tfrmloc_produto_ligth.h"
#include "catalogue/product/tfrmproduto.h"
#include "catalogue/product/tfrmxloc_produto.h"
#include "frame/branchswitch.h"
#include "frame/commands.h"
#include "frame/datamodule.h"
#include "frame/startup.h"
#include "frame/tfrmprincipal.h"
#include "platform/ui/formregistry.h"
#include "registers/companies/tfrmmultiloja_selecao.h"

#include <QRadioButton>

namespace kd::catalogue {

namespace {

// The deletion of a product with several branches: the main window's branches, ticked in
// the selection, each lose the product and its extra barcodes.
bool deleteInBranches(QWidget *owner, db::Dataset &product, db::Dataset &barcodes,
                      const QString &code, frame::Tfrmmodulo &modulo)
{
    // The branch data sits on the main window, which may be several parents up. The climb starts
    // with owner itself and ends at the first match or when the parents run out.
    frame::TfrmPrincipal *main = nullptr;
    for (QWidget *w = owner; w && !main; w = w->parentWidget())
        main = qobject_cast<frame::TfrmPrincipal *>(w);
    // False tells the caller that no selection was offered.
    if (!main || !main->multiloja)
        return false;
    QStringList names;
    // Names and CNPJs are paired by index, so a branch without its radio button still gets an
    // entry, its CNPJ, to keep the later ones in step.
    for (int i = 0; i < main->multiloja_cnpjs.size(); ++i) {
        auto *item = main->findChild<QRadioButton *>(QStringLiteral("rgmultiloja_%1").arg(i));
        names << (item ? item->text() : main->multiloja_cnpjs.at(i));
    }
    frame::BranchSwitch branches(modulo);
    companies::Tfrmmultiloja_selecao selection(branches, names, main->multiloja_cnpjs,
                                               main->MultilojaIndexAtual, owner);
    // The product first: a branch where it could not go keeps its barcodes.
    selection.AddQuery(product, frame::tdtexcluir, QStringLiteral("CODIGO"), code);
    selection.AddQuery(barcodes, frame::tdtexcluir, QStringLiteral("CODPRODUTO"), code);
    selection.exec();
    // True means the selection was shown, even if the user closed it without deleting: the result
    // of exec is not looked at.
    return true;
}

} // namespace

void registerProductForms(ui::FormRegistry &forms, frame::FrameServices &services)
{
    // The factories capture by value, and capturing a reference that way would copy the object
    // behind it. Pointers keep them on the shared ones.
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
            // The pointer was read at registration, so services set later are not seen here and
            // the factory keeps giving no window.
            if (!registers)
                return nullptr;
            auto *window = new Tfrmproduto(*modulo, *registers, registry, owner);
            window->setBranchDeletion([modulo](QWidget *w, db::Dataset &product,
                                               db::Dataset &barcodes, const QString &code) {
                return deleteInBranches(w, product, barcodes, code, *modulo);
            });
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
