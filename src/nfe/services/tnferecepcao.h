#pragma once

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/codes/nfecodes.h"
#include "nfe/model/document/datetime.h"
#include "nfe/model/document/identification.h"
#include "nfe/services/tnfewebservice.h"

#include <memory>
#include <string>

namespace kd::nfe::notes {
class NotaFiscal;
class TNotasFiscais;
} // namespace kd::nfe::notes

// The lot services: sending a lot of signed notes (TNFeRecepcao), asking for a receipt's result
// until the lot is processed and attaching each protocol to its note (TNFeRetRecepcao), and
// asking once without touching the notes (TNFeRecibo). A refusal is no exception: Executar
// answers false with cStat, xMotivo and Msg filled; TWebServices::Envia raises it.
namespace kd::nfe::services {

class TretEnvNFe;

// The authorised note over its loaded file when that exists, and under its standard name
// when that differs.
void SalvarNotaAutorizada(TFisNFe &fis, notes::NotaFiscal &nota);

class TRetConsSitNFe;
class TRetConsReciDFe;

// The lot's services share the address look-up (from the first note) and the layout version.
class TNFeLoteWebService : public TNFeWebService
{
public:
    explicit TNFeLoteWebService(TFisNFe &owner);

    codes::TnfeTipoAmbiente TpAmb = codes::TnfeTipoAmbiente::taHomologacao;
    int cUF = 0;

    notes::TNotasFiscais &NotasFiscais() const;
    // The first note's infNFe version, else the settings'.
    codes::TnfeVersaoDF VersaoLayout() const;

    void PrepararServico() override;
    void DefinirURL() override;

protected:
    // The layouts of the authorisation and of the older reception.
    virtual codes::TLayOut LayoutAutorizacao() const = 0;
    virtual codes::TLayOut LayoutRecepcao() const = 0;

    // Copies the protocol into the note, makes and saves its nfeProc when processed. Raises
    // "DigestValue do documento <key> não confere." with ValidarDigest and another digest.
    void AnexarProtocolo(notes::NotaFiscal &nota, const document::TProcNFe &protocolo,
                         const std::string &xmlProtocolo);
};

class TNFeRecepcao : public TNFeLoteWebService
{
public:
    explicit TNFeRecepcao(TFisNFe &owner);
    ~TNFeRecepcao() override;

    QString className() const override { return QStringLiteral("TNFeRecepcao"); }

    QString Lote() const { return m_lote.trimmed(); }
    void setLote(const QString &value) { m_lote = value; }
    QString Recibo() const { return m_recibo.trimmed(); }
    bool Sincrono = false;
    bool Zipado = false;

    QString versao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    document::DateTime dhRecbto;
    int TMed = 0;
    QString Protocolo;

    const TRetConsSitNFe &RetornoSincrono() const { return *m_sincrono; }
    const TretEnvNFe &RetornoAssincrono() const { return *m_assincrono; }

    void Clear() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString TextoLog() const override;
    QString TextoErro(const std::exception &e) const override;
    QString PrefixoArquivo() const override;

protected:
    codes::TLayOut LayoutAutorizacao() const override { return codes::TLayOut::LayNfeAutorizacao; }
    codes::TLayOut LayoutRecepcao() const override { return codes::TLayOut::LayNfeRecepcao; }

private:
    bool assincrono() const;

    QString m_lote;
    QString m_recibo;
    std::unique_ptr<TRetConsSitNFe> m_sincrono;
    std::unique_ptr<TretEnvNFe> m_assincrono;
};

// The request, address and reading shared by the two receipt queries.
class TNFeConsultaRecibo : public TNFeLoteWebService
{
public:
    explicit TNFeConsultaRecibo(TFisNFe &owner);
    ~TNFeConsultaRecibo() override;

    QString Recibo() const { return m_recibo.trimmed(); }
    void setRecibo(const QString &value) { m_recibo = value; }

    QString versao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cMsg = 0;
    QString xMsg;

    TRetConsReciDFe &NFeRetorno() const { return *m_retorno; }

    void Clear() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;

protected:
    codes::TLayOut LayoutAutorizacao() const override
    {
        return codes::TLayOut::LayNfeRetAutorizacao;
    }
    codes::TLayOut LayoutRecepcao() const override { return codes::TLayOut::LayNfeRetRecepcao; }
    // The reply has been read; answers the service's result.
    virtual bool Resultado() const = 0;

    QString m_recibo;
    std::unique_ptr<TRetConsReciDFe> m_retorno;
};

class TNFeRetRecepcao : public TNFeConsultaRecibo
{
public:
    explicit TNFeRetRecepcao(TFisNFe &owner);

    QString className() const override { return QStringLiteral("TNFeRetRecepcao"); }

    QString Protocolo;
    QString ChaveNFe;

    void Clear() override;
    // Waits, then asks at most Tentativas + 1 times while the lot is in process; true when
    // the lot was processed and at least one note is authorised.
    bool Executar() override;
    void EncerrarServico() override;
    // Each protocol to its note; "Nota(s) não confirmadas:" in Msg for the others.
    bool AnexarProtocolos();
    QString TextoLog() const override;
    QString TextoErro(const std::exception &e) const override;
    QString PrefixoArquivo() const override;

protected:
    bool Resultado() const override { return cStat == 105; }
};

class TNFeRecibo : public TNFeConsultaRecibo
{
public:
    explicit TNFeRecibo(TFisNFe &owner);

    QString className() const override { return QStringLiteral("TNFeRecibo"); }

    void Clear() override;
    QString TextoLog() const override;
    QString TextoErro(const std::exception &e) const override;

protected:
    bool Resultado() const override { return cStat == 104; }
};

} // namespace kd::nfe::services
