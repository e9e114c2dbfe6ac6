#pragma once

#include "nfe/model/document/identification.h"
#include "nfe/model/document/items.h"
#include "nfe/model/document/totals.h"

namespace kd::nfe::document {

// One NF-e (model 55) or NFC-e (model 65) in memory: a tree of plain values whose property
// names are the tag names of the layout, shared by the writer, the reader, the DANFE and the
// web services. Every group and list is owned by the tree and always present; copying (or
// Assign) copies the whole document, so the copy shares nothing with its source. The tree
// checks nothing and computes nothing but Versao, VersaoStr and CombDescricao.
struct TNFe : Assignable<TNFe>
{
    // Puts the issuer's and the recipient's addresses in Brazil.
    TNFe();

    TInfNFe infNFe;
    TIde Ide;
    TEmit Emit;
    TAvulsa Avulsa;
    TDest Dest;
    TRetirada Retirada;
    TEntrega Entrega;
    TautXMLCollection autXML;
    TDetCollection Det;
    TTotal Total;
    TTransp Transp;
    TCobr Cobr;
    TpagCollection pag;
    TinfIntermed infIntermed;
    TInfAdic InfAdic;
    TExporta exporta;
    TCompra compra;
    TCana cana;
    TinfNFeSupl infNFeSupl;
    TSignature signature;
    TProcNFe procNFe;
    TinfRespTec infRespTec;

    bool operator==(const TNFe &) const = default;
};

} // namespace kd::nfe::document
