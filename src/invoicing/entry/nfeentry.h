#pragma once

// An outgoing NF-e as the entry form holds it until it is saved: the header fields, the
// items and the notes a return refers to, with the rules that change them (totals, the
// invoice discount and the surcharge spread over the items, the purpose's CFOP). No widget
// and no database here; NfeEntryWriter writes it and loadNfeEntry reads it back.

#include "invoicing/tables/invoicerecords.h"

#include <QDate>
#include <QList>
#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::invoicing {

// The branch row (c000004) as the entry form and its item editor read it.
struct BranchInfo
{
    bool found = false;
    QString codigo, nome, uf, notafiscal, serie; // serie: the company's "Série NF"
    bool simples = false;                        // OPTANTE_SIMPLES not "N"
    bool simplesS = false;   // OPTANTE_SIMPLES "S": the notes of the simplified regime
    bool substitute = false; // SUBSTITUTO_TRIBUTARIO "S"
    double pis = 0, cofins = 0;
};
BranchInfo readBranch(db::Connection &connection, const QString &codigo);

struct NfeEntryHeader
{
    QString codigo; // empty for a new invoice until it is saved
    QString filial, cliente, clienteUf, filialUf;
    QString cfop, natureza;
    QString movimento = QStringLiteral("S");
    QDate emissao, saida;
    QString hora;
    QString numero, proposedNumero;
    QString modelo = QStringLiteral("55"), serie;
    int operacao = 0;   // 0 "Vista", 1 "Prazo", 2 "Bonificação"
    int finalidade = 0; // index of the purpose list; 3 is a return
    int presenca = 0;   // index of the presence list; the last (6) is code 9
    bool baixaEstoque = true;
    bool precoCusto = false;
    QString transportador;
    int freteConta = 9;
    QString placa, placaUf;
    double volQtde = 0;
    QString volEspecie, volMarca, volNumero;
    double frete = 0, seguro = 0;
    QString observacoes; // OBS1
    QString informacoes; // INF5
};

class NfeEntry
{
public:
    NfeEntryHeader header;
    QList<InvoiceItem> items;
    QList<ReferencedNote> references;

    bool isNew() const { return header.codigo.isEmpty(); }
    bool isReturn() const { return header.finalidade == 3; }
    InvoiceTotals totals() const;

    // Spreads an invoice discount over the items: an equal share each; items whose subtotal
    // does not exceed the share keep their discount and the others share it, the remainder
    // on the last. False (nothing changed) when no item can take it.
    bool spreadDiscount(double value);
    // Every item's other costs become its share of the surcharge, the remainder on the last.
    void spreadSurcharge(double value);

    // Renumbers the items from 1 (after a deletion).
    void renumber();

    // The CFOP a purpose proposes for the states of branch and customer ("5102" / "6102",
    // a return "5202" / "6202"); empty for the purposes that keep the field.
    QString purposeCfop() const;
    void setCfopOnItems(const QString &cfop);

    // The header columns of c000061 the entry form writes.
    QVariantMap headerColumns(const BranchInfo &branch) const;
};

// The presence code of a list index (the last entry is 9) and back.
int presenceCode(int index);
int presenceIndex(int code);

// The invoice of codigo as the entry form shows it; header.codigo empty when it is missing.
NfeEntry loadNfeEntry(db::Connection &connection, const QString &codigo);

} // namespace kd::invoicing
