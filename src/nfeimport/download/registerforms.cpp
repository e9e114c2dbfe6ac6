#include "nfeimport/download/registerforms.h"

#include "nfeimport/download/tfrmdownloadxmlnfe.h"
#include "platform/ui/formregistry.h"

namespace kd::nfeimport::download {

void registerForms(ui::FormRegistry &forms)
{
    // The opener reads the key and frees the window itself.
    forms.add(TfrmDownloadXMLNFe::className(),
              [](QWidget *owner) -> QDialog * { return new TfrmDownloadXMLNFe({}, owner); });
}

} // namespace kd::nfeimport::download
