/*
 * Adds two entries to the form registry, neither of which hands back a dialog: one mails the quote
 * of the window that opens it, the other builds a photos page into that window. registerForms
 * gathers the data module, folders and PDF exporter once, and addForms copies them into the
 * entries, so later changes reach them only through a new registration.
 */
#include "quotes/mail/registerforms.h"

#include "frame/startup.h"
#include "platform/os/paths.h"
#include "platform/text/inifile.h"
#include "platform/ui/formregistry.h"
#include "quotes/mail/photospage.h"
#include "quotes/tfrmorcamento.h"

#include <QLayout>
#include <QVBoxLayout>

namespace kd::quotes::mail {

void addForms(ui::FormRegistry &forms, QuoteMailServices s, QString cameraDevice)
{
    // The null return means there is no dialog to show, not that sending failed; the outcome of
    // sendQuote is dropped because it shows its own messages.
    forms.add(QStringLiteral("TfrmOrcamento_email"), [s](QWidget *owner) -> QDialog * {
        if (auto *window = qobject_cast<TfrmOrcamento *>(owner))
            sendQuote(s, window->draft().codigo);
        return nullptr;
    });
    forms.add(QStringLiteral("TfrmOrcamento_fotos"), [cameraDevice](QWidget *owner) -> QDialog * {
        auto *window = qobject_cast<TfrmOrcamento *>(owner);
        QWidget *page = window ? window->findChild<QWidget *>(QStringLiteral("tsfotos")) : nullptr;
        if (!page)
            return nullptr;
        // A Qt widget holds one layout at a time, so an existing one is reused and a new one is
        // made only for a bare page.
        auto *layout = page->layout() ? page->layout() : new QVBoxLayout(page);
        layout->addWidget(new QuotePhotosPage(*window, cameraDevice, page));
        return nullptr;
    });
}

QString cameraSetting(const QString &programFolder)
{
    text::IniFile ini;
    ini.load(os::resolveNoCase(programFolder + QStringLiteral("ini/com.ini")));
    return ini.value(QStringLiteral("Camera"), QStringLiteral("Dispositivo"));
}

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame, PdfExporter exportPdf)
{
    QuoteMailServices s;
    s.modulo = &frame.modulo;
    s.programFolder = os::sDiretorioAplicacao();
    s.baseFolder = os::baseFolder();
    s.exportPdf = std::move(exportPdf);
    addForms(forms, s, cameraSetting(s.programFolder));
}

} // namespace kd::quotes::mail
