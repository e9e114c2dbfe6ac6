#pragma once

#include <QString>

namespace kd::receivables::boleto {

// The folders of the slip settings file ini/ConfigCob.ini, section "Boleto".
struct ConfigCob
{
    QString report;  // "Report": the slip template
    QString imagens; // "Imagens": the logo folder
    QString remessa; // "Remessa": the remittance folder
    QString pdfHtml; // "PDF HTML"
};

// Creates the file under the program folder with its four keys when it is missing, then
// reads it. Values written with "\" are read with "/".
ConfigCob carregarConfigCob(const QString &programFolder);

} // namespace kd::receivables::boleto
