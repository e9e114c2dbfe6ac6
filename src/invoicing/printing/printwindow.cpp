/*
 * Holds the steps shared by the print windows, from reading the configured layout and device to
 * loading a template and opening it for editing. Settings and issuer come from the first row of
 * their tables. Template failures are shown here, so a false result needs no second message from
 * the window.
 */
#include "invoicing/printing/printwindow.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/report.h"
#include "platform/report/templatefinder.h"
#include "registers/lookups/reportwindow.h"

#include <QLabel>
#include <QSqlQuery>

namespace kd::invoicing::printing {

QLabel *printWindowTitle(const QString &text, QWidget *owner)
{
    auto *title = new QLabel(text, owner);
    title->setObjectName(QStringLiteral("Label1"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    title->setFont(f);
    return title;
}

PrintSetting readPrintSetting(db::Connection &connection)
{
    QSqlQuery q = db::exec(
        connection,
        db::Dialect(connection)
            .firstRows(QStringLiteral("select NF_TIPO, NF_IMPRESSORA from C000001"), 1));
    // Without a configuration row the layout stays 0 and the device path empty.
    PrintSetting setting;
    if (q.next()) {
        setting.tipo = q.value(0).toInt();
        setting.device = q.value(1).toString().trimmed();
    }
    return setting;
}

// A template that is not found and one that fails to load give different messages; in both cases
// the caller must not go on to show the report.
bool loadPrintTemplate(report::Report &report, const QString &folder, const QString &name)
{
    const QString path = report::findTemplate(folder, name);
    if (path.isEmpty()) {
        dialogs::error(QStringLiteral("Erro!"), report::missingTemplateMessage(name));
        return false;
    }
    if (!report.load(path)) {
        dialogs::error(QStringLiteral("Erro!"), report.errorString());
        return false;
    }
    return true;
}

report::RowSet issuerRow(db::Connection &connection)
{
    QSqlQuery q = db::exec(
        connection, db::Dialect(connection).firstRows(QStringLiteral("select * from C999999"), 1));
    return report::RowSet::fromQuery(q);
}

// Both lines are written on each call, so a mark left by an earlier document of the other kind is
// cleared. A missing or unknown MOVIMENTO counts as outgoing.
void markMovement(lookups::ReportHeader &reportHeader, const QVariantMap &header)
{
    const bool entrada = header.value(QStringLiteral("MOVIMENTO")).toString().trimmed()
                         == QLatin1String("E");
    reportHeader.setLine(9, entrada ? QString() : QStringLiteral("X"));
    reportHeader.setLine(10, entrada ? QStringLiteral("X") : QString());
}

// The log-in comes before anything is loaded. `load` must fill the same `report` that is passed
// here and show its own errors, because a false result ends the call without a message.
bool editWindowsTemplate(const PrintServices &services, report::Report &report, QWidget *owner,
                         bool windowsSelected, const std::function<bool()> &load)
{
    if (!services.autentica || !services.autentica(QStringLiteral("Editar Relatórios"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return false;
    }
    if (!windowsSelected || !load())
        return false;
    // Asked above already: the editor opens at once.
    PrintServices open = services;
    // edit() asks for the log-in itself and refuses when the function is empty. The replacement
    // goes into a copy, so the caller's services keep asking on the next call.
    open.autentica = [](const QString &, int) { return true; };
    return open.edit(report, owner);
}

} // namespace kd::invoicing::printing
