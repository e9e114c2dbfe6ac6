/*
 * Opens its own query and shows it in a ui::LocateWindow. The public constructor opens the query
 * first and delegates to the private one, which gives the base a reference and keeps the
 * ownership.
 */
#include "registers/lookups/tfrmxloc_tributos.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"

namespace kd::lookups {

namespace {

// Returns the dataset even when opening fails, so the constructor always has an object to refer
// to.
std::unique_ptr<db::Dataset> openTaxGroups(db::Connection &connection)
{
    auto query = std::make_unique<db::Dataset>(connection,
                                               QStringLiteral("select * from c000143"));
    query->setObjectName(QStringLiteral("qr_trib"));
    try {
        query->open();
        query->first();
    } catch (const db::Error &error) {
        // An empty picker, the caller finds no row; the user learns why.
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    return query;
}

} // namespace

Tfrmxloc_tributos::Tfrmxloc_tributos(frame::Tfrmmodulo &modulo, QWidget *owner)
    : Tfrmxloc_tributos(openTaxGroups(modulo.Conexao), owner)
{
}

// The base is initialised before m_query, so *query is still valid there; moving the pointer
// afterwards does not move the dataset itself.
Tfrmxloc_tributos::Tfrmxloc_tributos(std::unique_ptr<db::Dataset> query, QWidget *owner)
    : ui::LocateWindow(*query, locateSpec(), owner)
    , m_query(std::move(query))
{
    setObjectName(QStringLiteral("Tfrmxloc_tributos"));
}

// Defined here because the header only forward-declares db::Dataset, and unique_ptr needs the full
// type to delete it.
Tfrmxloc_tributos::~Tfrmxloc_tributos() = default;

ui::LocateSpec Tfrmxloc_tributos::locateSpec()
{
    ui::LocateSpec spec;
    spec.caption = QStringLiteral("Grupo Tributário");
    spec.searchColumn = QStringLiteral("NCM");
    spec.searchLabel = QStringLiteral("LOCALIZAR:");
    spec.columns = {
        {QStringLiteral("CODIGO"), 10, QStringLiteral("CODIGO")},
        {QStringLiteral("DESCRICAO"), 65, QStringLiteral("DESCRICAO")},
    };
    spec.enterInSearchMovesToGrid = true;
    spec.closeCaption = QStringLiteral("ESC | Sair");
    spec.hideOnClose = true;
    return spec;
}

} // namespace kd::lookups
