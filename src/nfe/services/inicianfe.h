#pragma once

#include <QString>

// Prepares the program's NF-e component from its NF-e settings file, "Kardomir.ini" in the
// program folder: certificate (file, serial number, password), state, saving, the DANFE's
// layout and logo; form of issue normal, model NF-e 4.00 and the production environment
// always. A missing file gives the defaults (state "AL", saving on, nothing shown).
namespace kd::nfe::services {

class TFisNFe;

// The file's default place: the program folder and "Kardomir.ini".
QString ArquivoConfiguracaoNFe();

void Inicia_NFe(TFisNFe &fisNFe, const QString &arquivo = ArquivoConfiguracaoNFe());

// The settings the data module's component gets when it is made, before Inicia_NFe: the
// back-ends, the folders under the base folder, the waits of the receipt query.
void ConfigurarComponenteDoModulo(TFisNFe &fisNFe);

} // namespace kd::nfe::services
