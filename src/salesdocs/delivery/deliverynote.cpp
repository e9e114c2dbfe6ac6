/*
 * Builds a delivery note in two forms: text with printer control codes, and tables for a report
 * template. textNote picks the text layout; the half and full page share pageNote and differ in
 * item lines per page, while the roll has its own 52-column layout. The text layouts take their
 * goods from printedLines, and DeliveryNoteReport applies the same test as a filter over the
 * complete list. Nothing is printed here: the text functions return a TextDocument, and fillHeader
 * writes into a header the caller owns.
 */
#include "salesdocs/delivery/deliverynote.h"

#include "platform/text/numberformat.h"
#include "platform/textprint/controlcodes.h"
#include "registers/lookups/reportwindow.h"

namespace kd::salesdocs {

namespace {

using textprint::amountField;
using textprint::centred;
using textprint::dashes;
using textprint::leftAligned;
using textprint::printerBytes;
using textprint::rightAligned;
using textprint::TextDocument;
using textprint::zeroFilled;
namespace escp = textprint::escp;

// "‡" is byte 87, the printer's "ç".
const QByteArray kReceivedPage
    = "Reconhe\x87o que recebi a(s) mercadoria(s) acima relacionada(s) em perfeito estado.";
// The words are spaced out so that the text fills the 52 columns of the roll, not counting the
// final blank.
const QByteArray kReceivedRoll1 = "Reconhe\x87o   que   recebi  a(s)  mercadoria(s)  acima ";
const QByteArray kReceivedRoll2 = "relacionada(s) em perfeito estado.";

QString noteDate(const QDateTime &at)
{
    // Case matters in these patterns: MM is the month, while the mm in noteTime is the minute. An
    // invalid date gives an empty text.
    return at.date().toString(QStringLiteral("dd/MM/yyyy"));
}

QString noteTime(const QDateTime &at)
{
    return at.time().toString(QStringLiteral("HH:mm"));
}

// A line delivering 0 is dropped before the layout starts, so it takes no room in the page count.
QList<DeliveryLine> printedLines(const DeliveryNoteContext &note)
{
    QList<DeliveryLine> out;
    for (const DeliveryLine &line : note.lines) {
        if (line.qtdeEntregue > 0.0)
            out << line;
    }
    return out;
}

QString noteQuantity(const DeliveryNoteContext &note, double value, int width)
{
    return amountField(text::formatFloat(note.mascaraQtde, value), width);
}

void pageHeader(TextDocument &doc, const DeliveryNoteContext &note)
{
    // The clock is read for each page header, so the pages of a long note can show different
    // minutes.
    const QDateTime at = note.clock();
    // The line is assembled as bytes because the print mode changes within it, while doc.line
    // applies one mode to a whole line. Variable text goes through printerBytes; the literals are
    // plain ASCII and are appended as they are.
    QByteArray first = escp::kPicaBold.toByteArray();
    first += printerBytes(leftAligned(note.emitente.fantasia, 12));
    first += escp::kPicaCondensed.toByteArray();
    first += printerBytes(QStringLiteral(" ") + leftAligned(note.emitente.telefone, 13));
    first += escp::kPicaPlain.toByteArray();
    if (note.avulsa) {
        // This branch leaves the plain mode on, so the date that follows prints plain; the other
        // branch ends condensed.
        first += " GUIA DE ENTREGA --> AVULSA     DATA: ";
    } else {
        first += " GUIA DE ENTREGA --> VENDA NR.: ";
        first += escp::kPicaBold.toByteArray();
        first += printerBytes(zeroFilled(note.saleCode, 6));
        first += escp::kPicaCondensed.toByteArray();
        first += "   DATA: ";
    }
    first += printerBytes(rightAligned(noteDate(at), 10) + QStringLiteral(" ")
                          + rightAligned(noteTime(at), 5));
    doc.rawLine(first);
    doc.line(escp::kPicaPlain, dashes(80));

    QByteArray customer = escp::kPicaCondensed.toByteArray() + "Cliente...: ";
    customer += escp::kPicaBold.toByteArray();
    customer += printerBytes(zeroFilled(note.customerCode, 6) + QStringLiteral(" ")
                             + leftAligned(note.customerName, 32));
    doc.rawLine(customer);
    const DeliveryNoteCustomer &c = note.cliente;
    doc.line(escp::kPicaCondensed,
             QStringLiteral("Endereco..: ") + leftAligned(c.endereco + u' ' + c.bairro, 35)
                 + QStringLiteral("  ")
                 + leftAligned(c.cidade + u'/' + c.uf + QStringLiteral(" CEP: ") + c.cep, 33));
    doc.line(escp::kPicaCondensed, QStringLiteral("Telefones.: ") + leftAligned(c.telefones(), 15)
                                       + QStringLiteral(" Ponto Referencia: ")
                                       + leftAligned(c.complemento, 40));
    doc.line(escp::kPicaPlain, dashes(80));
    // The 14 characters of the title plus 51 blanks put UN after column 65, where the item lines
    // put the unit: 6 + 1 + 58 = 65. A change to one width has to be made in both places.
    doc.line(escp::kPicaPlain, QStringLiteral("CODIGO PRODUTO") + QString(51, u' ')
                                   + QStringLiteral("UN   QUANTIDADE"));
    doc.line(escp::kPicaPlain, dashes(80));
}

TextDocument pageNote(const DeliveryNoteContext &note, int perPage)
{
    const QList<DeliveryLine> lines = printedLines(note);
    TextDocument doc;
    // Each copy starts with a new header and its own line count; with 0 copies the document stays
    // empty.
    for (int copy = 0; copy < note.copies; ++copy) {
        pageHeader(doc, note);
        int onPage = 0;
        for (const DeliveryLine &line : lines) {
            // The test comes before the line is printed, so exactly perPage lines fit without
            // opening another page. With 18 per page, 19 lines put one line on the second page.
            if (onPage == perPage) {
                doc.line(escp::kPicaPlain, dashes(80));
                doc.line(escp::kPicaPlain,
                         QString(43, u' ')
                             + QStringLiteral("**** Continua na proxima pagina ****"));
                // The dashes, the notice and these five blanks make seven lines, as many as the
                // closing block below, so a continued page is as long as a final one.
                for (int i = 0; i < 5; ++i)
                    doc.bare();
                pageHeader(doc, note);
                onPage = 0;
            }
            doc.line(escp::kPicaPlain, zeroFilled(line.codigo, 6) + u' '
                                           + leftAligned(line.produto, 58)
                                           + leftAligned(line.unidade, 2) + u' '
                                           + noteQuantity(note, line.qtdeEntregue, 11));
            ++onPage;
        }
        // Blank lines fill the rest of the last page to keep the signature block at a fixed
        // height. A note without goods still prints its header, perPage blanks and the signature.
        for (; onPage < perPage; ++onPage)
            doc.bare();
        doc.line(escp::kPicaPlain, dashes(80));
        // The text already holds the printer's own byte for "ç", so it is added raw instead of
        // being converted again.
        doc.rawLine(kReceivedPage);
        doc.bare();
        doc.bare();
        doc.line(escp::kPicaPlain,
                 QStringLiteral("Data:     /     /                    Assinatura: ") + dashes(29));
        doc.bare();
        doc.bare();
    }
    return doc;
}

} // namespace

QString DeliveryNoteCustomer::telefones() const
{
    // The slashes stay when a number is empty: three empty numbers give "//".
    return telefone1 + u'/' + celular + u'/' + telefone2;
}

TextDocument halfPageNote(const DeliveryNoteContext &note)
{
    // With 8 header lines and 7 closing lines, 18 items make 33 lines, half of the full page's 66.
    return pageNote(note, 18);
}

TextDocument fullPageNote(const DeliveryNoteContext &note)
{
    // 8 + 51 + 7 = 66 lines; adding a line to the header or the closing block means lowering both
    // item counts.
    return pageNote(note, 51);
}

TextDocument rollNote(const DeliveryNoteContext &note)
{
    const QList<DeliveryLine> lines = printedLines(note);
    const QByteArrayView body = escp::kCondensedPlain;
    const DeliveryNoteIssuer &e = note.emitente;
    const DeliveryNoteCustomer &c = note.cliente;
    TextDocument doc;
    for (int copy = 0; copy < note.copies; ++copy) {
        // The clock is read once per copy, as the roll has no page breaks and a single header.
        const QDateTime at = note.clock();
        doc.line(escp::kNormalBold, centred(e.fantasia, 30));
        doc.line(body, centred(e.endereco, 52));
        doc.line(body, centred(e.cidade + QStringLiteral(" - CEP ") + e.cep, 52));
        doc.line(body, centred(QStringLiteral("Telefone: ") + e.telefone, 52));
        doc.line(body, dashes(52));
        // A loose note shows the clock's date; a sale's note shows the saleDate text it was given,
        // with the time still taken from the clock.
        if (note.avulsa)
            doc.line(body, QStringLiteral("GUIA DE ENTREGA - AVULSA  Emis: ")
                               + rightAligned(noteDate(at), 10) + u' '
                               + rightAligned(noteTime(at), 5));
        else
            doc.line(body, QStringLiteral("GUIA DE ENTREGA - No. ") + zeroFilled(note.saleCode, 6)
                               + QStringLiteral("  Emis: ") + rightAligned(note.saleDate, 10)
                               + u' ' + rightAligned(noteTime(at), 5));
        doc.line(body, dashes(52));
        doc.line(body, QStringLiteral("Cliente...: ") + zeroFilled(note.customerCode, 6) + u' '
                           + leftAligned(note.customerName, 32));
        doc.line(body,
                 QStringLiteral("Endereco..: ") + leftAligned(c.endereco + u' ' + c.bairro, 39));
        doc.line(body,
                 QStringLiteral("Cid/UF/CEP: ")
                     + leftAligned(c.cidade + u'/' + c.uf + QStringLiteral("  ") + c.cep, 39));
        doc.line(body, QStringLiteral("Telefones.: ") + leftAligned(c.telefones(), 39));
        doc.line(body, QStringLiteral("Ponto. Ref: ") + leftAligned(c.complemento, 39));
        doc.line(body, dashes(52));
        doc.line(body, QStringLiteral("P R O D U T O                          UN QUANTIDADE"));
        doc.line(body, dashes(52));
        // The fields add up to the roll's width: 6 + 1 + 31 + 1 + 2 + 1 + 10 = 52.
        for (const DeliveryLine &line : lines)
            doc.line(body, zeroFilled(line.codigo, 6) + u' ' + leftAligned(line.produto, 31) + u' '
                               + leftAligned(line.unidade, 2) + u' '
                               + noteQuantity(note, line.qtdeEntregue, 10));
        doc.line(body, dashes(52));
        doc.rawLine(kReceivedRoll1);
        doc.rawLine(kReceivedRoll2);
        doc.bare();
        doc.bare();
        doc.line(body, QStringLiteral("Data: -----/-----/----------"));
        doc.line(body, QString());
        doc.line(body, QString());
        doc.line(body, QStringLiteral("         -----------------------------              "));
        doc.line(body, QStringLiteral("                  ASSINATURA"));
        // The extra feed comes from the note's setting; 0 or less adds none, and the two blanks
        // after it are added in either case.
        for (int i = 0; i < note.bobinaSubirPapel; ++i)
            doc.line(body, QString());
        doc.bare();
        doc.bare();
    }
    return doc;
}

TextDocument textNote(const DeliveryNoteContext &note, int layout)
{
    switch (layout) {
    case NoteBobina:
        return rollNote(note);
    case NoteCarta:
        return fullPageNote(note);
    // A layout value other than the two above gets the half page, so an unknown setting still
    // produces a note.
    default:
        return halfPageNote(note);
    }
}

DeliveryNoteReport::DeliveryNoteReport(const DeliveryNoteContext &note)
    : m_note(note)
    , m_items({QStringLiteral("ITEM"), QStringLiteral("Codigo"), QStringLiteral("PRODUTO"),
               QStringLiteral("Unidade"), QStringLiteral("qtde_vendida"),
               QStringLiteral("qtde_entregue"), QStringLiteral("qtde_saldo")})
    , m_cliente({QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("ENDERECO"),
                 QStringLiteral("BAIRRO"), QStringLiteral("CIDADE"), QStringLiteral("UF"),
                 QStringLiteral("CEP"), QStringLiteral("COMPLEMENTO"), QStringLiteral("TELEFONE1"),
                 QStringLiteral("TELEFONE2"), QStringLiteral("CELULAR"), QStringLiteral("RG"),
                 QStringLiteral("CPF")})
{
    // Every line is kept; the template sees only those delivered now.
    for (const DeliveryLine &line : note.lines)
        m_items.appendRow({line.item, line.codigo, line.produto, line.unidade, line.qtdeVendida,
                           line.qtdeEntregue, line.saldo()});
    // Index 5 is qtde_entregue. The column names, the values in appendRow and this index follow
    // one order and must be changed together.
    m_items.setFilter([](const QVariantList &row) { return row.at(5).toDouble() > 0.0; });
    const DeliveryNoteCustomer &c = note.cliente;
    // The values follow the column names given in the constructor, where TELEFONE2 comes before
    // CELULAR.
    m_cliente.appendRow({c.codigo, c.nome, c.endereco, c.bairro, c.cidade, c.uf, c.cep,
                         c.complemento, c.telefone1, c.telefone2, c.celular, c.rg, c.cpf});
}

void DeliveryNoteReport::fillHeader(lookups::ReportHeader &header) const
{
    if (m_note.avulsa) {
        // The goods' sale when it is known, so the customer sees which purchase this is.
        const bool sold = !m_note.saleCode.isEmpty();
        // Without a sale code the header gets "AVULSA", "000099" and "---"; with one it gets the
        // sale's code and caixa, and the seller unless that is empty. The date is the clock's in
        // both cases.
        header.setLine(10, sold ? m_note.saleCode : QStringLiteral("AVULSA"));
        header.setLine(6, noteDate(m_note.clock()));
        header.setLine(9, sold ? m_note.caixa : QStringLiteral("000099"));
        header.setLine(8, sold && !m_note.vendedor.isEmpty() ? m_note.vendedor
                                                             : QStringLiteral("---"));
    } else {
        header.setLine(10, m_note.saleCode);
        // For a sale's note the date is the saleDate text, so a note printed on a later day keeps
        // the day of the sale.
        header.setLine(6, m_note.saleDate);
        header.setLine(9, m_note.caixa);
        header.setLine(8, m_note.vendedor);
    }
}

} // namespace kd::salesdocs
