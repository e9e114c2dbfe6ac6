/*
 * Lays a pre-sale out as printer bytes, page by page, and sends the finished document to a print
 * job. textPrintout prints the header block, one line per item, empty lines up to the page's row
 * count, then totals, signature and the ending the layout asks for. The text helpers fix the
 * column widths before encoding, and nearly every line opens with its own print mode. Nothing
 * touches the device until printCopies, so a layout can be built without a printer.
 */
#include "presale/presaleprintout.h"

#include "platform/text/codepage.h"
#include "platform/text/numberformat.h"
#include "platform/textprint/printjob.h"

namespace kd::presale {

namespace {

using namespace printoutcodes;

// Columns are cut and padded before encoding: every page gives one byte a character.
QByteArray left(const QString &text, int width, int page)
{
    // The true argument cuts text longer than the column. Without it a long product name would
    // push the amounts after it to the right.
    return text::toPrinterCodePage(text.leftJustified(width, u' ', true), page);
}

QByteArray right(const QString &text, int width, int page)
{
    return text::toPrinterCodePage(text.rightJustified(width, u' ', true), page);
}

QByteArray bytes(const QString &text)
{
    return textprint::printerBytes(text);
}

// Amounts are padded to their column but never cut.
QByteArray amount(const QString &mask, double value, int width)
{
    return bytes(text::formatFloat(mask, value).rightJustified(width, QLatin1Char(' ')));
}

// 96 dashes match an item line: 6+1+45+2+11+1+2+4+10+4+10 = 96 characters. A change to a column
// width there needs the same change here and in the heading.
QByteArray rule()
{
    return kNormalMode.toByteArray() + QByteArray(96, '-');
}

void header(textprint::TextDocument &doc, const TextPrintout &p)
{
    const PrintoutCustomer &c = p.customer;
    // Double width ends with the line, but condensed and double-strike stay on in the printer, so
    // normal mode is set again after each stretch in head or bold mode. The time is cut to five
    // characters: "14:35:20" prints as "14:35".
    doc.rawLine(
        kHeadMode.toByteArray() + left(p.fantasia, 15, p.codePage) + kNormalMode.toByteArray()
        + ' ' + left(p.telefone, 13, p.codePage) + kNormalMode.toByteArray()
        + " ORCAMENTO: " + kBoldMode.toByteArray() + bytes(textprint::zeroFilled(p.codigo, 6))
        + kNormalMode.toByteArray() + "  DATA: " + right(p.data.left(10), 10, p.codePage) + ' '
        + right(p.hora.left(5), 5, p.codePage) + " VD: " + left(p.vendedor, 16, p.codePage));
    doc.rawLine(rule());
    doc.rawLine(kNormalMode.toByteArray() + "Cliente...: " + kHeadMode.toByteArray()
                + bytes(textprint::zeroFilled(c.codigo, 6)) + ' ' + left(c.nome, 32, p.codePage));
    doc.rawLine(kNormalMode.toByteArray() + "Endereco..: "
                + left(c.endereco + QLatin1Char(' ') + c.bairro, 39, p.codePage) + "  "
                + left(c.cidade + QLatin1Char('/') + c.uf + QStringLiteral("  CEP: ") + c.cep, 39,
                       p.codePage));
    doc.rawLine(kNormalMode.toByteArray() + "Telefones.: " + left(c.telefones, 20, p.codePage)
                + " CPF/CNPJ: " + left(c.cpf, 25, p.codePage)
                + "RG/IE: " + left(c.rg, 20, p.codePage));
    doc.rawLine(rule());
    doc.rawLine(kNormalMode.toByteArray()
                + "CODIGO PRODUTO                                               QTDE UN  X   "
                  "UNITARIO =    TOTAL-R$");
    doc.rawLine(rule());
}

} // namespace

// Only code and name are set; the other fields stay empty and print as blank columns. kWalkIn has
// six characters, the width the header gives the code.
PrintoutCustomer walkInCustomer()
{
    PrintoutCustomer c;
    c.codigo = kWalkIn;
    c.nome = QStringLiteral("CLIENTE ESPECIAL");
    return c;
}

textprint::TextDocument textPrintout(const TextPrintout &p)
{
    textprint::TextDocument doc;
    header(doc, p);
    int rows = 0;
    for (const PrintoutItem &item : p.items) {
        doc.rawLine(kNormalMode.toByteArray() + bytes(textprint::zeroFilled(item.codproduto, 6))
                    + ' ' + left(item.produto, 45, p.codePage) + "  "
                    + amount(p.mascaraQtde, item.qtde, 11) + ' '
                    + left(item.unidade, 2, p.codePage) + "  X "
                    + amount(p.mascaraValor, item.unitario, 10) + " =  "
                    + amount(p.mascaraValor, item.total, 10));
        // A full page is closed with a rule and the continuation notice, then the header is
        // printed again and the count restarts. With 20 items and 16 rows a page, the first page
        // takes 16 and the second 4.
        if (++rows == p.rowsPerPage) {
            doc.rawLine(rule());
            doc.rawLine(kNormalMode.toByteArray() + QByteArray(60, ' ')
                        + "**** Continua na proxima pagina ****");
            for (int i = 0; i < 7; ++i)
                doc.bare();
            header(doc, p);
            rows = 0;
        }
    }
    // Empty lines stand in for the missing rows, so that totals and signature land at the same
    // height whatever the number of items: 4 items on a 16-row page are followed by 12 empty
    // lines.
    for (; rows < p.rowsPerPage; ++rows)
        doc.bare();
    doc.rawLine(rule());
    doc.rawLine(kNormalMode.toByteArray() + "SUBTOTAL: " + amount(p.mascaraValor, p.subtotal, 10)
                + "      DESCONTO: " + amount(p.mascaraValor, p.desconto, 10)
                + "     ACRESCIMO: " + amount(p.mascaraValor, p.acrescimo, 10)
                + "      TOTAL: " + amount(p.mascaraValor, p.total, 10));
    doc.rawLine(rule());
    doc.bare();
    doc.rawLine(kNormalMode.toByteArray() + QByteArray(63, ' ')
                + "----------- Assinatura ----------");
    if (p.ending == TextPrintout::Ending::FormFeed) {
        doc.rawLine(QByteArray(1, '\x0C'));
    } else {
        for (int i = 0; i < 3; ++i)
            doc.bare();
    }
    return doc;
}

// The layout is built once and the same document written for each copy, all between one open and
// one close. A negative count acts like 0.
void printCopies(textprint::PrintJob &job, const textprint::TextDocument &copy, int copies)
{
    job.open();
    for (int i = 0; i < copies; ++i)
        job.write(copy);
    job.close();
}

} // namespace kd::presale
