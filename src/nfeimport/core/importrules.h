#pragma once

// The fixed rules of an NF-e import, shared by both import screens and the on-line path:
// entry CFOP, CST text and tax situation, the one cost rule, the one margin (markup on cost),
// barcodes, and the edits of an item's fraction, margin, price and cost.

#include "nfe/model/codes/itemcodes.h"
#include "purchasing/note/purchasenote.h"

#include <QPair>
#include <QString>

#include <string>

namespace kd::nfeimport {

// The supplier's outgoing CFOP as this shop's entry CFOP (exact text comparison).
QString entryCfop(const QString &outgoing);
// The ICMS situation as the three-character CST the shop stores: the origin digit and the
// CST, or for a CSOSN the CST of its situation (201, 202, 203, 500 as 60; 300 as 40; 400 as
// 41; 101, 102, 103, 900 as 00); empty for the others.
QString cstText(nfe::codes::TnfeOrigemMercadoria origin, nfe::codes::TnfeCSTIcms situation,
                nfe::codes::TnfeCSOSNIcms csosn);
// SITUACAO_TRIBUTARIA and CSOSN of a product registered from an item of this CST (its origin
// digit aside).
QPair<QString, QString> taxSituation(const QString &cst);
// The effective credit rate after a base reduction, to two decimals; 0 without a reduction.
double effectiveIcmsRate(double pICMS, double pRedBC);

// Cost per sale unit: (TOTAL + FRETE + SEGURO + OUTRAS + IPI_VALOR + SUB_VALOR) / (QTDE x
// FRACAO); 0 when the quantity is 0.
double costPerSaleUnit(const purchasing::ColumnRow &item);
// price = cost x (100 + m) / 100.
double priceFromMargin(double cost, double margin);
// m = price x 100 / cost - 100; 0 when the cost is 0.
double marginFromPrice(double price, double cost);

// "99.999.999/9999-99" from the digits of a CNPJ (other lengths as they are).
QString formatCnpj(const QString &cnpj);
// A CNPJ as formatCnpj, a CPF (11 digits) as "999.999.999-99", anything else as it is.
QString formatCpfCnpj(const QString &document);
// What names a party of a note: its CPF or CNPJ masked, or for a foreigner the document of
// its country (idEstrangeiro, as written).
QString partyDocument(const std::string &cnpjCpf, const std::string &idEstrangeiro);
// A CEP as its eight digits ("01311000"); empty when there is none.
QString cepText(int cep);
// Whether the text (ignoring "./-") is a GTIN-8, -12, -13 or -14 with its check digit.
bool isGtin(const QString &text);
// "978100" + the item code zero-filled to 6 + the EAN-13 check digit.
QString generatedBarcode(const QString &itemCode);

// Grid edits of an item (c000088 columns). A fraction of 0 or less becomes 1; the cost
// follows the cost rule and the price the margin kept, unless the item's product is in the
// catalogue with a sale price (catalogPrice above 0): that price stays, and the margin
// follows. A margin sets the price; a price or a cost sets the margin.
void editFraction(purchasing::ColumnRow &item, double fracao, double catalogPrice = 0);
void editMargin(purchasing::ColumnRow &item, double margin);
void editPrice(purchasing::ColumnRow &item, double price);
void editCost(purchasing::ColumnRow &item, double cost);

} // namespace kd::nfeimport
