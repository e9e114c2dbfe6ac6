#pragma once

#include <bitset>
#include <string>
#include <string_view>

#include "nfe/model/document/tnfe.h"
#include "nfe/model/xml/tleitor.h"

// Fills one document tree from the XML text of an NF-e or NFC-e: the NFe element alone, the
// authorised nfeProc, or any text that holds one NF-e, layouts 2.00 to 4.00. The reader is
// tolerant: absent groups leave the tree as it was, absent fields read as empty, 0 or no
// date, unknown codes as their table's first value. It raises kd::Error only when infNFe
// lacks its Id ("Não encontrei o atributo: Id") or versao ("Não encontrei o atributo:
// versao"), or when a date, a time, an item number, a retTransp municipality or a forDia day
// cannot be read; what was read before stays in the tree.
namespace kd::nfe::xml {

class TNFeR
{
public:
    explicit TNFeR(document::TNFe &AOwner);

    TLeitor Leitor;
    document::TNFe &NFe;

    // Reads Leitor.Arquivo into NFe; true, or raises.
    bool LerXml();

private:
    // No "<tag>" nor "</tag>" in any text noted, letter case aside: the field reads as
    // from an empty group, without a look-up.
    bool ausente(const char *tag) const;
    TLeitorValor campo(TnfeTipoCampo tipo, const char *tag) const;
    std::string texto(const char *tag) const;
    std::string bruto(const char *tag) const;
    int inteiro(const char *tag) const;
    Decimal4 decimal(const char *tag) const;
    double real(const char *tag) const;
    DateTime data(const char *tag) const;
    DateTime dataHora(const char *tag) const;
    template<typename E>
    E codigo(const char *tag, E (*conversao)(bool &, std::string_view)) const;
    template<typename E>
    E codigoNumerico(int numero, E (*conversao)(bool &, std::string_view)) const;

    void LerIde();
    void LerNFref();
    void LerEmit();
    void LerAvulsa();
    void LerDest();
    void LerLocal(document::TLocal &local, const char *tag);
    void LerAutXML();
    void LerDet();
    void LerProd(document::TDetCollectionItem &det);
    void LerComb(document::TComb &comb);
    void LerImposto(document::TDetCollectionItem &det);
    void LerTotal();
    void LerTransp();
    void LerCobr();
    void LerPag();
    void LerInfAdic();
    void LerFechamento();
    void LerAssinatura();
    void LerProtNFe();

    double versao() const { return NFe.infNFe.Versao(); }

    // Leitor.rExtrai, but a group whose name no text of this reader has held is known absent
    // without a search: most groups of an item are absent, and each search was a pass over the
    // level.
    const std::string &extrai(int nivel, const std::string &TagInicio,
                              const std::string &TagFim = "", int item = 1);
    // Notes the names of the elements of a text the levels are cut from.
    void anotarNomes(std::string_view texto);
    // Hashes of every "<name" and "</name" followed by '>', ' ' or ':' in the texts noted,
    // letter case aside. Never cleared: a level keeps its text from an earlier note while a
    // later one lacks the group.
    std::bitset<4096> m_nomes;

    char m_aspas = '"';
};

// Fills the tree from an XML text through a reader made for the call.
void SetXMLString(document::TNFe &nfe, const std::string &AValue);

} // namespace kd::nfe::xml
