#pragma once

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/codes/itemcodes.h"
#include "nfe/model/danfe/tfisdfereport.h"
#include "nfe/model/document/decimal4.h"
#include "nfe/model/notes/fisnfehost.h"
#include "nfe/model/notes/tfisdfedanfereport.h"

#include <string>
#include <type_traits>
#include <vector>

namespace kd::nfe::document {
struct TNFe;
} // namespace kd::nfe::document

// The base of every DANFE printer: the DANFE options, the link with the NF-e component, the
// print operations a concrete printer implements, and the text rules that turn the note's
// fields into what the product lines and the additional-data block print.
namespace kd::nfe::danfe {

enum class TnfeTributos { trbNenhum, trbNormal, trbSeparadamente };
enum class TinfAdcProd { infNenhum, infDescricao, infSeparadamente };

class TFisDFeDANFeReport : public notes::TFisDFeDANFeReport, public TFisDFeReport
{
    Q_OBJECT

public:
    explicit TFisDFeDANFeReport(QObject *parent = nullptr);
    ~TFisDFeDANFeReport() override;

    // Links a component of any (polymorphic) class: one that is not the NF-e component is
    // refused with EFisNFeException and nothing changes; none unlinks.
    template<typename Componente>
    void LigarFisNFe(Componente *componente)
    {
        notes::FisNFeHost *host = nullptr;
        if constexpr (std::is_convertible_v<Componente *, notes::FisNFeHost *>)
            host = componente;
        else if (componente)
            host = dynamic_cast<notes::FisNFeHost *>(componente);
        if (componente && !host)
            RecusarFisNFe();
        setFisNFe(host);
    }
    using notes::TFisDFeDANFeReport::setFisNFe;

    virtual void setTipoDANFE(codes::TnfeTipoImpressao value) { TipoDANFE = value; }

    bool QuebraLinhaEmDetalhamentos = true;
    bool ImprimeTotalLiquido = true;
    TnfeTributos ImprimeTributos = TnfeTributos::trbNormal;
    bool ExibeICMSDesoneradoComoDesconto = false;
    bool ExibeTotalTributosItem = false;
    TinfAdcProd ExibeInforAdicProduto = TinfAdcProd::infDescricao;
    bool ImprimeCodigoEan = false;
    bool ImprimeInfContr = true;
    bool ImprimeNomeFantasia = false;

    // Not stored: set by the program for one printing.
    QString Protocolo; // number, " - ", date and time
    bool Cancelada = false;
    document::Decimal4 vTribFed;
    document::Decimal4 vTribEst;
    document::Decimal4 vTribMun;
    QString FonteTributos;
    QString ChaveTributos;

    // This base implements none: each raises "<operation> não implementado em: <class>".
    void ImprimirDANFE(const document::TNFe *nfe = nullptr) override;
    // Prints with Cancelada set, cleared again however the printing ends.
    void ImprimirDANFECancelado(const document::TNFe *nfe = nullptr) override;
    void ImprimirDANFEResumido(const document::TNFe *nfe = nullptr) override;
    void ImprimirDANFEPDF(const document::TNFe *nfe = nullptr) override;
    void ImprimirDANFEPDF(QIODevice &stream, const document::TNFe *nfe = nullptr) override;
    void ImprimirDANFEResumidoPDF(const document::TNFe *nfe = nullptr) override;
    void ImprimirDANFEResumidoPDF(QIODevice &stream, const document::TNFe *nfe = nullptr) override;
    void ImprimirEVENTO() override;
    void ImprimirEVENTOPDF() override;
    virtual void ImprimirEVENTOPDF(QIODevice &stream);
    void ImprimirINUTILIZACAO() override;
    void ImprimirINUTILIZACAOPDF() override;
    virtual void ImprimirINUTILIZACAOPDF(QIODevice &stream);
    QString ArquivoPDF() const override { return ArquivoPDFGravado(); }

    // The file settings' folder rule over the PDF folder, by the component's first note.
    QString AplicarSeparadorPathPDF(const QString &aPath) override;

    // Text rules (UTF-8).
    virtual std::string SeparadorDetalhamentos() const;
    virtual std::string ManterCodigo(const std::string &scEAN, const std::string &scProd) const;
    virtual std::string ManterNomeImpresso(const std::string &sXNome,
                                           const std::string &sXFant) const;
    virtual std::string ManterUnidades(const std::string &sUCom, const std::string &sUTrib) const;
    virtual std::string ManterQuantidades(double dQCom, double dQTrib);
    virtual std::string ManterValoresUnitarios(double dVCom, double dVTrib);
    virtual std::string ManterInfAdFisco(const document::TNFe &aNFE) const;
    virtual std::string TrataDocumento(const std::string &sCNPJCPF) const;
    virtual std::string ManterinfAdProd(const document::TNFe &aNFE, int inItem) const;
    virtual std::string ManterInfCompl(const document::TNFe &aNFE) const;
    virtual std::string ManterInfContr(const document::TNFe &aNFE) const;
    virtual std::string ManterObsFisco(const document::TNFe &aNFE) const;
    virtual std::string ManterProcreferenciado(const document::TNFe &aNFE) const;
    virtual std::string ManterVprod(double dVProd, double dvDesc) const;
    virtual std::string ManterCst(codes::TnfeCRT dCRT, codes::TnfeCSOSNIcms dCSOSN,
                                  codes::TnfeCSTIcms dCST) const;
    virtual std::string ManterdvTotTrib(double dvTotTrib) const;
    // The description followed by the item's product details; empty for no such item.
    std::string ManterXProd(const document::TNFe &aNFE, int inItem) const;

protected:
    [[noreturn]] static void RecusarFisNFe();
    // The operation's name, " não implementado em: " and the class's name.
    [[noreturn]] void NaoImplementado(const char *operacao) const;
};

// "a;b" of rules that list entries: each entry, ";" between them, "; " after the last.
std::string ListarComPontoEVirgula(const std::vector<std::string> &entradas);

} // namespace kd::nfe::danfe
