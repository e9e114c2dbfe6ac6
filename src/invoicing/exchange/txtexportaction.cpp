#include "invoicing/exchange/txtexportaction.h"

#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"

#include <QTimer>

namespace kd::invoicing {

TxtExportAction::TxtExportAction(std::function<bool()> action, QWidget *owner)
    : QDialog(owner)
    , m_action(std::move(action))
{
    setObjectName(QStringLiteral("frmnfe_exporta_txt"));
}

int TxtExportAction::exec()
{
    bool done = false;
    try {
        done = m_action();
    } catch (const kd::Error &e) {
        dialogs::ExibirDialogo(e.text(), QStringLiteral("NFe"), dialogs::tdtErro);
    }
    setResult(done ? Accepted : Rejected);
    // A window freed on closing goes once the caller is back in its event loop.
    if (testAttribute(Qt::WA_DeleteOnClose))
        QTimer::singleShot(0, this, &QObject::deleteLater);
    return result();
}

void TxtExportAction::open()
{
    exec();
}

} // namespace kd::invoicing
