#pragma once

#include <QString>

namespace kd::os {
class Registry;
} // namespace kd::os

namespace kd::frame {

// Settings of this installation kept in the per-user settings file, not in the shop
// database, and edited on the settings panel's page "Integrações": the NFS-e portal's host
// (value "HostPortal" of "\Software\Varentis\Kardomir\NFSe") and the two
// folders of the legacy tables ("PastaTarvelmo" and "PastaGrades" of
// "\Software\Varentis\Kardomir\Transferencia"). A value not stored reads as its default:
// the Nota Carioca portal, the folder "Tarvelmo" under the base folder, and the grid tables
// in the numbered tables' folder.
struct IntegrationSettings
{
    QString nfsePortalHost;
    QString tarvelmoFolder;
    QString gradesFolder;

    static QString defaultPortalHost();
    static QString defaultTarvelmoFolder();
    static IntegrationSettings load(const os::Registry &registry);
    // False when the settings file cannot be written.
    bool save(os::Registry &registry) const;
};

} // namespace kd::frame
