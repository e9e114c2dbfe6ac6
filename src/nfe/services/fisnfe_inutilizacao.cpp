/*
 * Hands the component's voiding, distribution and CSC requests to the service objects held by
 * WebServices(). Voiding is a single call to Inutiliza. Distribution and CSC administration fill
 * the service's public fields, run Executar, and on failure give the service's own Msg to its
 * LevantarErro. The three narrower distribution queries all end in DistribuicaoDFe and differ only
 * in the search key they fill.
 */
#include "nfe/services/tadministrarcscnfce.h"
#include "nfe/services/tdistribuicaodfe.h"
#include "nfe/services/tfisnfe.h"
#include "nfe/services/twebservices.h"

// The component's operations of number voiding, distribution and CSC administration.
namespace kd::nfe::services {

bool TFisNFe::Inutilizar(const QString &ACNPJ, const QString &AJustificativa, int AAno, int ASerie,
                         int ANumInicial, int ANumFinal)
{
    // The document model is no parameter: it is taken from the configuration at the moment of the
    // call, so it has to be set before.
    return WebServices().Inutiliza(ACNPJ, AJustificativa, AAno,
                                   Configuracoes().Geral().ModeloDFCodigo(), ASerie, ANumInicial,
                                   ANumFinal);
}

bool TFisNFe::DistribuicaoDFe(int AcUFAutor, const QString &ACNPJCPF, const QString &AultNSU,
                              const QString &ANSU, const QString &AchNFe)
{
    TDistribuicaoDFe &dist = WebServices().DistribuicaoDFe();
    // All five fields are assigned, empty ones too, so no key of an earlier query can remain
    // beside the new one.
    dist.cUFAutor = AcUFAutor;
    dist.CNPJCPF = ACNPJCPF;
    dist.ultNSU = AultNSU;
    dist.NSU = ANSU;
    dist.chNFe = AchNFe;
    const bool resultado = dist.Executar();
    if (!resultado)
        dist.LevantarErro(dist.Msg);
    return resultado;
}

bool TFisNFe::DistribuicaoDFePorUltNSU(int AcUFAutor, const QString &ACNPJCPF,
                                       const QString &AultNSU)
{
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, AultNSU, {}, {});
}

bool TFisNFe::DistribuicaoDFePorNSU(int AcUFAutor, const QString &ACNPJCPF, const QString &ANSU)
{
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, {}, ANSU, {});
}

bool TFisNFe::DistribuicaoDFePorChaveNFe(int AcUFAutor, const QString &ACNPJCPF,
                                         const QString &AchNFe)
{
    return DistribuicaoDFe(AcUFAutor, ACNPJCPF, {}, {}, AchNFe);
}

bool TFisNFe::AdministrarCSC(const QString &ARaizCNPJ, codes::TnfeIndOperacao AIndOP, int AIdCSC,
                             const QString &ACodigoCSC)
{
    TAdministrarCSCNFCe &csc = WebServices().AdministrarCSCNFCe();
    csc.RaizCNPJ = ARaizCNPJ;
    csc.indOP = AIndOP;
    csc.idCsc = AIdCSC;
    csc.codigoCsc = ACodigoCSC;
    const bool resultado = csc.Executar();
    // The caller sees false only if LevantarErro returns normally.
    if (!resultado)
        csc.LevantarErro(csc.Msg);
    return resultado;
}

} // namespace kd::nfe::services
