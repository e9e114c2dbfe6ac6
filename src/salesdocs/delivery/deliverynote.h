#pragma once

// The delivery note ("GUIA DE ENTREGA") the customer signs: the note of a sale and the
// "AVULSA" note of a later delivery, in the three text layouts (pure functions of their
// data, one copy after the other) and the laser template. Only lines delivered now print.

#include "salesdocs/delivery/deliveries.h"

#include "platform/report/rowset.h"
#include "platform/textprint/textdocument.h"

#include <QDateTime>

#include <functional>

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::lookups {
class ReportHeader;
} // namespace kd::lookups

namespace kd::salesdocs {

struct DeliveryNoteCustomer
{
    QString codigo, nome, endereco, bairro, cidade, uf, cep, complemento;
    QString telefone1, celular, telefone2, cpf, rg;

    // telefone1 + "/" + celular + "/" + telefone2
    QString telefones() const;
};

struct DeliveryNoteIssuer
{
    QString fantasia, telefone, endereco, cidade, cep;
};

struct DeliveryNoteContext
{
    bool avulsa = false;
    // The note of a sale, as the sale window shows them.
    QString saleCode, saleDate, caixa, vendedor;
    // Code and name of the title lines.
    QString customerCode, customerName;
    DeliveryNoteCustomer cliente;
    QList<DeliveryLine> lines; // qtdeEntregue is what this delivery hands over
    int copies = 1;
    DeliveryNoteIssuer emitente;
    QString mascaraQtde = QStringLiteral("0.000");
    int bobinaSubirPapel = 0;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
};

// Positions of "Modelo da Impressão:".
enum DeliveryNoteLayout { NoteBobina = 0, NoteRazao = 1, NoteCarta = 2, NoteLaser = 3 };

textprint::TextDocument halfPageNote(const DeliveryNoteContext &note); // 18 items a page
textprint::TextDocument fullPageNote(const DeliveryNoteContext &note); // 51 items a page
textprint::TextDocument rollNote(const DeliveryNoteContext &note);
// The text layout of a position (0 to 2).
textprint::TextDocument textNote(const DeliveryNoteContext &note, int layout);

// The datasets of rel/F000048_2: "fs_entrega" (lines delivered now), "fscliente" and the
// header lines LINHA10, LINHA6, LINHA9, LINHA8.
class DeliveryNoteReport
{
public:
    explicit DeliveryNoteReport(const DeliveryNoteContext &note);

    void fillHeader(lookups::ReportHeader &header) const;
    report::RowSet &items() { return m_items; }
    report::RowSet &cliente() { return m_cliente; }

private:
    DeliveryNoteContext m_note;
    report::RowSet m_items;
    report::RowSet m_cliente;
};

} // namespace kd::salesdocs
