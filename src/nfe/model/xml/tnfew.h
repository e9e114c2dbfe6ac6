/*
 * Declares the writer that walks a document tree and hands its fields to Gerador, which gathers
 * both the text and the alerts. GerarXml is the entry point, and the private group methods split
 * the work by section of the document. They share the tree through NFe, and the switches in Opcoes
 * must be set before the writing starts. The tree is held by reference and some helpers take parts
 * of it as modifiable, so a run may change the caller's document.
 */
#pragma once

#include <cstddef>
#include <string>

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/codes/itemcodes.h"
#include "nfe/model/document/tnfe.h"
#include "nfe/model/xml/tgerador.h"

// Writes one document tree as the XML of an NF-e or NFC-e. Problems of content never stop the
// writing: they become the field writer's alert lines and the document is written whole.
namespace kd::nfe::xml {

// The NF-e writer's own options, apart from the field writer's.
class TNFeWOpcoes
{
public:
    bool GerarTagIPIparaNaoTributado = true;
    bool GerarTXTSimultaneamente = false;
    bool NormatizarMunicipios = false;
    codes::TnfeTagAssinatura GerarTagAssinatura = codes::TnfeTagAssinatura::taSomenteSeAssinada;
    std::string PathArquivoMunicipios;
    bool ValidarInscricoes = false;
    bool ValidarListaServicos = false;
    bool CamposFatObrigatorios = true;
    codes::TForcarGeracaoTag ForcarGerarTagRejeicao938 = codes::TForcarGeracaoTag::fgtNunca;
};

class TNFeW
{
public:
    // Takes a modifiable reference, so a temporary or a const document cannot be passed.
    explicit TNFeW(document::TNFe &nfe);

    // Not owned: the document must outlive this object. A reference member also leaves the class
    // without a default copy assignment.
    document::TNFe &NFe;
    TGerador Gerador;
    TNFeWOpcoes Opcoes;
    bool Usar_tcDe4 = false;
    std::string Versao;
    std::string ChaveNFe;
    int IdCSRT = 0;
    // Only its hash is ever written.
    std::string CSRT;

    // True when no alert was recorded.
    bool GerarXml();
    std::string ObterNomeArquivo() const;
    // A medicine's registration code: 13 digits, or "ISENTO" for an exempt product.
    static bool CodigoANVISAValido(const std::string &codigo);

private:
    // Read from the tree at each call, so it follows a change there. The text member Versao, with
    // a capital, is a separate value.
    double versao() const { return NFe.infNFe.Versao(); }
    // Model 65 is the NFC-e; any other value, even one left unset, is handled as an NF-e.
    bool nfce() const { return NFe.Ide.modelo == 65; }
    bool homologacao() const;
    std::string dataHoraComFuso(DateTime momento) const;

    void GerarGrupoInfNFe();
    void GerarGrupoIde();
    void GerarGrupoNFref();
    void GerarGrupoEmit();
    void GerarGrupoEnderEmit();
    void GerarGrupoAvulsa();
    void GerarGrupoDest();
    // Hands text back, unlike GerarGrupoEnderEmit, so whatever depends on that text has to come
    // after this call.
    std::string GerarGrupoEnderDest();
    void GerarGrupoLocal(const document::TLocal &local, const std::string &tag, char letra,
                         bool normalizar);
    void GerarGrupoAutXML();
    void GerarGrupoDet();
    void GerarGrupoProd(std::size_t i);
    void GerarGrupoDI(std::size_t i);
    void GerarGrupoAdi(std::size_t i, std::size_t d);
    void GerarGrupoDetExport(std::size_t i);
    void GerarGrupoRastro(std::size_t i);
    void GerarGrupoVeicProd(std::size_t i);
    void GerarGrupoMed(std::size_t i);
    void GerarGrupoArma(std::size_t i);
    void GerarGrupoComb(std::size_t i);
    void GerarGrupoCIDE(const document::TCIDE &cide);
    void wDrawback(const std::string &ID, const std::string &nDraw);
    void wUFCons(const std::string &uf);
    void wUFAnoMes(const std::string &IDUF, const std::string &IDAnoMes, int cUF,
                   const std::string &AAMM);
    void GerarGrupoImposto(std::size_t i);
    void GerarGrupoICMS(const document::TICMS &icms);
    int ForcarTagRejeicao938() const;
    std::string SufixoGrupoICMS(codes::TnfeCSTIcms cst) const;
    // Takes its group as modifiable, unlike the other tax groups, so values in the document can
    // differ after the call.
    void GerarGrupoIPI(document::TIPI &ipi);
    void GerarGrupoII(const document::TII &ii, const std::string &cfop);
    void GerarGrupoPIS(const document::TPIS &pis);
    void GerarGrupoPISST(const document::TPISST &st);
    void GerarGrupoCOFINS(const document::TCOFINS &cofins);
    void GerarGrupoCOFINSST(const document::TCOFINSST &st);
    void GerarGrupoISSQN(const document::TISSQN &iss);
    void GerarGrupoICMSUFDest(const document::TICMSUFDest &d);
    struct Contribuicao;
    // A declared struct is enough for a parameter taken by reference; its full definition must
    // precede the code that reads its members.
    void GerarGrupoContribuicao(const Contribuicao &c, int cst, const std::string &codigo,
                                Decimal4 vBC, Decimal4 aliquota, Decimal4 valor, Decimal4 qBCProd,
                                Decimal4 vAliqProd);
    // Holds the texts that vary between contributions, while the amounts travel as arguments. The
    // pointers own nothing, so they must point to text that outlives the call, such as string
    // literals.
    struct ContribuicaoST
    {
        const char *grupo;
        char letra;
        const char *descGrupo;
        const char *aliquota;
        const char *descAliquota;
        const char *valor;
        const char *descValor;
        const char *indSoma;
        const char *descIndSoma;
        const char *alerta;
    };
    // Here valor comes after qBCProd and vAliqProd, while GerarGrupoContribuicao takes it right
    // after aliquota. All are Decimal4, so the compiler accepts a call with the order mixed up.
    void GerarGrupoContribuicaoST(const ContribuicaoST &c, Decimal4 vBC, Decimal4 aliquota,
                                  Decimal4 qBCProd, Decimal4 vAliqProd, Decimal4 valor,
                                  const std::string &indSoma);
    void GerarGrupoTotal();
    void GerarGrupoTransp();
    void GerarGrupoCobr();
    void GerarGrupoPag();
    void GerarGrupoInfIntermed();
    void GerarGrupoInfAdic();
    void GerarGrupoExporta();
    void GerarGrupoCompra();
    void GerarGrupoCana();
    void GerarGrupoInfRespTec();
    void GerarGrupoSupl();
    void GerarGrupoAssinatura();
    void GerarGrupoProtNFe();

    // Rates: four decimals from 3.10 on, two before.
    void wPercentual(const std::string &ID, const std::string &TAG, int ocorrencias,
                     Decimal4 valor, const std::string &Descricao);
    // The first three arguments are modifiable references: the call can replace code, name and
    // state in the caller's variables. Pass copies where the originals must stay.
    void wMunicipio(int &cMun, std::string &xMun, std::string &UF, int cPais);
};

} // namespace kd::nfe::xml
