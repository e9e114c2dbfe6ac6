#pragma once

// The TXT exports as the windows that offer them reach them: by class name through the form
// registry, as any window is opened, with the opener as owner. The action runs when the
// registry shows it and the "window" closes at once; it shows only the export's messages.
//   "Tfrmnfe_exporta_transportador"   the carrier current in qrtransportador
//   "Tfrmnfe_exporta_transportadores" every carrier with a document
//   "Tfrmnfe_exporta_nota"            the invoice selected in the owning invoice list

#include <QDialog>

#include <functional>

namespace kd::invoicing {

class TxtExportAction : public QDialog
{
    Q_OBJECT

public:
    TxtExportAction(std::function<bool()> action, QWidget *owner);

    // Runs the export; Accepted when the file was written.
    int exec() override;
    void open() override;

private:
    std::function<bool()> m_action;
};

} // namespace kd::invoicing
