/*
 * Fills an NF-e document in memory from constants and the item count alone, so equal counts give
 * equal field values and timings stay comparable. The header, issuer and recipient come first,
 * then a loop appends the items, and one payment closes the note. No totals are computed here.
 */
#pragma once

#include <string>

#include "nfe/model/codes/itemcodes.h"
#include "nfe/model/codes/paymentcodes.h"
#include "nfe/model/document/tnfe.h"

// The note the NF-e benchmarks write and read: an issuer, a recipient and `itens` items
// with their taxes.
namespace kd::nfe::bancada {

using namespace kd::nfe::codes;
using kd::nfe::document::DateTime;
using kd::nfe::document::Decimal4;

inline document::TNFe notaDeBancada(int itens)
{
    document::TNFe nfe;
    nfe.infNFe.setVersao(4.00);
    nfe.Ide.cUF = 35;
    nfe.Ide.cNF = 10293847;
    nfe.Ide.natOp = "VENDA";
    nfe.Ide.modelo = 55;
    nfe.Ide.serie = 1;
    nfe.Ide.nNF = 123;
    nfe.Ide.dEmi = DateTime::fromDateTime(2019, 5, 1, 10, 0, 0);
    nfe.Ide.cMunFG = 3550308;
    nfe.Ide.verProc = "Kardomir";
    nfe.Emit.CNPJCPF = "11222333000181";
    nfe.Emit.xNome = "LOJA EXEMPLO LTDA";
    nfe.Emit.IE = "111111111119";
    nfe.Emit.EnderEmit.xLgr = "RUA DAS FLORES";
    nfe.Emit.EnderEmit.nro = "100";
    nfe.Emit.EnderEmit.xBairro = "CENTRO";
    nfe.Emit.EnderEmit.cMun = 3550308;
    nfe.Emit.EnderEmit.xMun = "SAO PAULO";
    nfe.Emit.EnderEmit.UF = "SP";
    nfe.Emit.EnderEmit.CEP = 1001000;
    nfe.Dest.CNPJCPF = "12345678000195";
    nfe.Dest.xNome = "CLIENTE EXEMPLO SA";
    nfe.Dest.EnderDest.xLgr = "AVENIDA BRASIL";
    nfe.Dest.EnderDest.nro = "2000";
    nfe.Dest.EnderDest.xBairro = "JARDIM";
    nfe.Dest.EnderDest.cMun = 3550308;
    nfe.Dest.EnderDest.xMun = "SAO PAULO";
    nfe.Dest.EnderDest.UF = "SP";
    for (int i = 1; i <= itens; ++i) {
        // New() returns the item held in the note's own list, so det must stay a reference; a copy
        // would be filled and lost. A count of zero or less adds no items.
        auto &det = nfe.Det.New();
        det.Prod.nItem = i;
        det.Prod.cProd = "PRD-" + std::to_string(i);
        // The ampersand must be escaped in XML and º takes two bytes in UTF-8, so every
        // description exercises more than plain ASCII.
        det.Prod.xProd = "Parafuso sextavado 3/8\" & porca nº " + std::to_string(i);
        det.Prod.NCM = "73181500";
        det.Prod.CFOP = "5102";
        det.Prod.uCom = det.Prod.uTrib = "UN";
        det.Prod.qCom = det.Prod.qTrib = Decimal4(i);
        det.Prod.vUnCom = det.Prod.vUnTrib = 2.675;
        det.Prod.vProd = Decimal4(2.675 * i);
        auto &icms = det.Imposto.ICMS;
        icms.CST = TnfeCSTIcms::cst00;
        icms.vBC = det.Prod.vProd;
        icms.pICMS = 18;
        // For i = 2, vProd is 5.35 and this gives 0.963. The rate stands twice, as 18 and 0.18;
        // change both together.
        icms.vICMS = det.Prod.vProd * Decimal4(0.18);
        det.Imposto.IPI.CST = TnfeCstIpi::ipi50;
        det.Imposto.PIS.CST = TnfeCstPis::pis01;
        det.Imposto.COFINS.CST = TnfeCstCofins::cof01;
    }
    nfe.pag.New().vPag = 100;
    return nfe;
}

} // namespace kd::nfe::bancada
