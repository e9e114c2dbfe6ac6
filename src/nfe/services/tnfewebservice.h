#pragma once

#include "nfe/model/codes/nfecodes.h"
#include "nfe/model/document/datetime.h"
#include "nfe/services/ssl/tdfesslhttp.h"
#include "nfe/services/tdfewebservice.h"

#include <QDateTime>

// The NF-e layer of the call frame: the state reported to the component while a service
// runs, the layout that names it in the services table, the default address look-up, the
// SOAP header (none from layout 4.00 on) and the restoring of the facade's TLS version and
// of the header after every call. Errors: see TDFeWebService.
namespace kd::nfe::services {

class TFisNFe;
class TConfiguracoesNFe;

class TNFeWebService : public TDFeWebService
{
public:
    explicit TNFeWebService(TFisNFe &owner);

    QString className() const override { return QStringLiteral("TNFeWebService"); }

    codes::TStatusFisNFe Status = codes::TStatusFisNFe::stIdle;
    codes::TLayOut Layout = codes::TLayOut::LayNfeStatusServico;

    TFisNFe &FisNFe() const { return m_fisNFe; }
    TConfiguracoesNFe &ConfiguracoesNFe() const;

    void Clear() override;
    void PrepararServico() override;
    void DefinirURL() override;
    QString GerarVersaoDadosSoap() override;
    void EncerrarServico() override;

    // "DD/MM/YYYY hh:nn:ss" of the logs; empty for no date.
    static QString DataHoraLog(const document::DateTime &valor);
    // A moment of the clock as the documents hold it.
    static document::DateTime ParaDataHora(const QDateTime &momento);

    // The model of the key's characters 21 and 22 when they say 55 or 65, else the settings'.
    codes::TnfeModeloDF ModeloPelaChave(const QString &chave) const;

protected:
    // Puts back the facade's TLS version and the header, leaving the state as it is.
    void RestaurarConexao();

private:
    TFisNFe &m_fisNFe;
    ssl::TSSLType m_oldSSLType = ssl::TSSLType::LT_all;
    QString m_oldHeaderElement;
};

} // namespace kd::nfe::services
