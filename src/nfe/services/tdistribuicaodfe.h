#pragma once

#include "nfe/services/tnfewebservice.h"

#include <QStringList>

#include <memory>

// The national environment's distribution of the documents addressed to a CNPJ or CPF: from
// the last NSU received, one NSU, or one access key. Every unpacked document gets its name
// (from its digits only) and, by the settings, is saved in the download folders; events only
// with SalvarEvento. Executar answers true for 137 (nothing new) and 138 (documents found);
// a damaged item, a transport failure or an empty answer raises "WebService Distribuição de
// DFe:" with the cause (TDFeWebService).
namespace kd::nfe::services {

class TRetDistDFeInt;
struct TdocZipCollectionItem;

class TDistribuicaoDFe : public TNFeWebService
{
public:
    explicit TDistribuicaoDFe(TFisNFe &owner);
    ~TDistribuicaoDFe() override;

    QString className() const override { return QStringLiteral("TDistribuicaoDFe"); }

    int cUFAutor = 0;
    QString CNPJCPF;
    QString ultNSU;
    QString NSU;
    QString chNFe;

    QString NomeArq;       // the last document file formed
    QStringList ListaArqs; // names without folder, in answer order
    TRetDistDFeInt &retDistDFeInt() const { return *m_retDistDFeInt; }

    // The folder of one document by its kind; empty for a kind that is never saved.
    QString PastaDistribuicao(const TdocZipCollectionItem &item);
    // The file name by the kind (its digits only, so a reply cannot name a path); empty for
    // other kinds.
    static QString NomeDoDocumento(const TdocZipCollectionItem &item);

    void Clear() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString TextoLog() const override;
    QString TextoErro(const std::exception &e) const override;

private:
    std::unique_ptr<TRetDistDFeInt> m_retDistDFeInt;
};

} // namespace kd::nfe::services
