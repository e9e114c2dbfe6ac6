/*
 * Builds the quote for continuous forms by filling in the pre-sale's printout, letting that code
 * lay it out, and then splicing the remark and payment lines in before its last three lines. The
 * splicing works on finished bytes: new lines are converted to the printer's code page here, while
 * the layout's own lines are copied without a second conversion.
 */
#include "quotes/printing/quotecarta.h"

#include "platform/text/codepage.h"
#include "platform/text/numberformat.h"
#include "presale/presaleprintout.h"
#include "quotes/printing/quoteroll.h"

namespace kd::quotes::printing {

namespace {

// Only the text is converted; the prefix holds printer control codes, which must arrive byte for
// byte.
QByteArray lineBytes(QByteArrayView prefix, const QString &text, int codePage)
{
    return prefix.toByteArray() + text::toPrinterCodePage(text, codePage);
}

} // namespace

textprint::TextDocument quoteCarta(const QuotePrintData &d)
{
    presale::TextPrintout p = presale::TextPrintout::carta();
    const QuoteDraft &q = d.quote;
    p.fantasia = d.issuer.fantasia;
    p.telefone = d.issuer.telefone;
    p.codigo = q.codigo;
    p.data = printDate(q.data);
    p.vendedor = d.vendedor;
    const QuoteCustomerBlock &c = d.customer;
    p.customer = {c.codigo, c.nome, c.endereco, c.bairro, c.cidade,
                  c.uf,     c.cep,  c.telefone, c.cpf,    c.rg};
    for (const QuoteItem &i : q.items)
        p.items << presale::PrintoutItem{i.codproduto, i.produto,  i.unidade,
                                         i.qtde,       i.unitario, i.total};
    p.subtotal = q.subtotal;
    p.desconto = q.desconto;
    p.acrescimo = q.acrescimo;
    p.total = q.total;
    p.mascaraValor = d.mascaraValor;
    p.mascaraQtde = d.mascaraQtde;
    p.codePage = d.codePage;
    const textprint::TextDocument layout = presale::textPrintout(p);

    // The quote's lines go between the totals' closing rule and the signature: the layout
    // ends with the empty line, the signature and the form feed.
    QList<QByteArray> extra;
    using presale::printoutcodes::kNormalMode;
    extra << lineBytes(kNormalMode,
                       QStringLiteral("Observacoes: ") + textprint::leftAligned(q.obs[0], 60),
                       d.codePage);
    // The 13 blanks are the width of "Observacoes: ", so remarks two to four start under the
    // first. The quote must hold four remarks, empty ones included.
    for (int i = 1; i < 4; ++i)
        extra << lineBytes(kNormalMode, QString(13, u' ') + textprint::leftAligned(q.obs[i], 60),
                           d.codePage);
    // The label takes 25 + 2 = 27 columns, the same 27 blanks that indent the second payment line;
    // change both together.
    QString first = textprint::leftAligned(QStringLiteral("COND. DE PAGAMENTO: "), 25)
                    + QStringLiteral("  ");
    QString more;
    // With eight instalments, indexes 0 to 5 go on the first line and 6 and 7 on the second.
    // Without instalments the label is still printed alone.
    for (qsizetype i = 0; i < q.instalments.size(); ++i) {
        const QuoteInstalment &inst = q.instalments.at(i);
        const QString entry = printDate(inst.vencimento) + QStringLiteral(" -> ")
                              + text::formatFloat(d.mascaraValor, inst.valor)
                              + QStringLiteral(" | ");
        (i < 6 ? first : more) += entry;
    }
    extra << lineBytes(rollcodes::kCondensed, first, d.codePage);
    if (!more.isEmpty())
        extra << lineBytes(rollcodes::kCondensed, QString(27, u' ') + more, d.codePage);

    const QList<QByteArray> &lines = layout.lines();
    // Must equal the number of closing lines in the pre-sale layout. Of 60 lines, 0 to 56 are
    // copied first, then the extra lines, then 57 to 59.
    const qsizetype tail = 3;
    textprint::TextDocument out;
    // Finished lines lose their last two bytes before going through rawLine again, whereas the
    // extra lines, built without an ending, go in whole. chopped needs at least two bytes in the
    // line.
    auto copy = [&out](const QByteArray &line) { out.rawLine(line.chopped(2)); };
    for (qsizetype i = 0; i < lines.size() - tail; ++i)
        copy(lines.at(i));
    for (const QByteArray &line : std::as_const(extra))
        out.rawLine(line);
    for (qsizetype i = lines.size() - tail; i < lines.size(); ++i)
        copy(lines.at(i));
    return out;
}

textprint::TextDocument quoteCartaCopies(const QuotePrintData &data, int copies)
{
    // The layout is built once and repeated, so the copies are identical; a count of zero or less
    // gives an empty document.
    const textprint::TextDocument one = quoteCarta(data);
    textprint::TextDocument all;
    for (int i = 0; i < copies; ++i)
        all.append(one);
    return all;
}

} // namespace kd::quotes::printing
