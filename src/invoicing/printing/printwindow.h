#pragma once

// What the invoice and memorandum print windows share: their title, the layout and device of
// the settings, the template loaded with its errors shown, the issuer's row, the movement's
// mark, and the template opened in the editor.

#include "invoicing/printing/printservices.h"
#include "platform/report/rowset.h"

#include <QString>
#include <QVariantMap>

#include <functional>

class QLabel;
class QWidget;

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::lookups {
class ReportHeader;
} // namespace kd::lookups

namespace kd::invoicing::printing {

// The bold, larger title at the top of a print window.
QLabel *printWindowTitle(const QString &text, QWidget *owner);

// NF_TIPO (the layout pre-selected) and NF_IMPRESSORA (the device path, trimmed) of C000001.
struct PrintSetting
{
    int tipo = 0;
    QString device;
};
PrintSetting readPrintSetting(db::Connection &connection);

// The template `name` of the program's folders into report; false after showing why not.
bool loadPrintTemplate(report::Report &report, const QString &folder, const QString &name);

// The issuer's row (C999999) for the templates.
report::RowSet issuerRow(db::Connection &connection);

// The "X" of the report's header: line 9 for an outgoing document, 10 for an incoming one
// (MOVIMENTO "E").
void markMovement(lookups::ReportHeader &reportHeader, const QVariantMap &header);

// "Editar Relatórios" at level 4 (asked once), then, with the Windows layout selected and its
// template loaded by load, the template in the editor.
bool editWindowsTemplate(const PrintServices &services, report::Report &report, QWidget *owner,
                         bool windowsSelected, const std::function<bool()> &load);

} // namespace kd::invoicing::printing
