#pragma once

#include "platform/net/ftpentry.h"

#include <QList>
#include <QString>
#include <QStringList>

// The stable versions the update server offers: the sub-folders of "/release/Estavel",
// each named by a number in the Brazilian form (decimal comma: "5", "5,1"). Files of that
// folder are not versions; a sub-folder whose name is no number is an error of the server.
namespace kd::frame {

// The folder names whose number is above 0, in listing order; false (and the reason in
// *error) when a sub-folder's name is not a number.
bool versionFolders(const QList<kd::net::FtpEntry> &entries, QStringList *versions,
                    QString *error);

// The name with the greatest number; empty for an empty list.
QString newestVersion(const QStringList &versions);

} // namespace kd::frame
