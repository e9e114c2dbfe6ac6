#include "nfe/services/tfisnfe.h"
#include "nfe/services/twebservices.h"

// The component's operations of number voiding, distribution and CSC administration.
namespace kd::nfe::services {

bool TFisNFe::Inutilizar(const QString &ACNPJ, const QString &AJustificativa, int AAno,
                         int ASerie, int ANumInicial, int ANumFinal)
{
    return WebServices().Inutiliza(ACNPJ, AJustificativa, AAno,
                                   Configuracoes().Geral().ModeloDFCodigo(), ASerie, ANumInicial,
                                   ANumFinal);
}

} // namespace kd::nfe::services
