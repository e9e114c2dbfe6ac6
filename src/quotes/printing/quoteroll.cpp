/*
 * Lays the quote out for the receipt roll from top to bottom: issuer, quote and customer, items,
 * remarks beside the totals, instalments and signature. It reads nothing but the QuotePrintData
 * passed in, with no database or clock, so the same data gives the same document. Lines are put
 * together from fixed-width fields under a print mode from rollcodes, so a field that is widened
 * must be made up for elsewhere in its line and in the heading above it.
 */
#include "quotes/printing/quoteroll.h"

#include "platform/text/numberformat.h"
#include "platform/text/text.h"

namespace kd::quotes::printing {

namespace {

using textprint::amountField;
using textprint::dashes;
using textprint::leftAligned;
using textprint::rightAligned;
using textprint::zeroFilled;

} // namespace

// Centres over 52 columns, not the 48 of the dashed rules. A text of four characters leaves 48
// blanks to share between its two sides.
QString rollCentred(const QString &text)
{
    return text::texto_justifica(text, 52, QStringLiteral("C"), u' ');
}

textprint::TextDocument quoteRoll(const QuotePrintData &d)
{
    using namespace rollcodes;
    const QuoteDraft &q = d.quote;
    const QuoteCustomerBlock &c = d.customer;
    // The value is formatted with the quote's money mask first and then fitted to the column, so
    // the width must leave room for the mask's separators and decimals.
    auto money = [&d](double v, int width) {
        return amountField(text::formatFloat(d.mascaraValor, v), width);
    };
    textprint::TextDocument doc;
    doc.line(kTitle, rollCentred(d.issuer.fantasia));
    doc.line(kRoll, rollCentred(d.issuer.endereco));
    doc.line(kRoll, rollCentred(d.issuer.cidade + QStringLiteral(" - CEP ") + d.issuer.cep));
    doc.line(kRoll, rollCentred(QStringLiteral("Telefone: ") + d.issuer.telefone));
    doc.line(kRoll, dashes(48));
    // The fields add up to 4 + 6 + 8 + 10 + 1 + 5 + 6 + 11 = 51 columns, within the 52 used for
    // centring but past the 48 of the rules.
    doc.line(kRoll, QStringLiteral("No. ") + zeroFilled(q.codigo, 6) + QStringLiteral("  Emis: ")
                        + rightAligned(printDate(q.data), 10) + QLatin1Char(' ')
                        + rightAligned(d.hora.toString(QStringLiteral("hh:mm")), 5)
                        + QStringLiteral("  Vd: ") + leftAligned(d.vendedor, 11));
    doc.line(kBanner, QStringLiteral("    O R C A M E N T O"));
    doc.line(kRoll, dashes(48));
    // A 12-column label and 39 columns of content make 51 here and in the customer lines below; on
    // this one the 39 are code 6, blank 1 and name 32. The walk-in code "S/CLIE" already has six
    // characters and needs no zeros.
    doc.line(kRoll, QStringLiteral("Cliente...: ") + zeroFilled(c.codigo, 6) + QLatin1Char(' ')
                        + leftAligned(c.nome, 32));
    doc.line(kRoll, QStringLiteral("Endereco..: ")
                        + leftAligned(c.endereco + QLatin1Char(' ') + c.bairro, 39));
    doc.line(
        kRoll,
        QStringLiteral("Cid/UF/CEP: ")
            + leftAligned(c.cidade + QLatin1Char('/') + c.uf + QStringLiteral("  ") + c.cep, 39));
    doc.line(kRoll, QStringLiteral("Tefones...: ") + leftAligned(c.telefone, 39));
    doc.line(kRoll, QStringLiteral("CPF/CNPJ..: ") + leftAligned(c.cpf, 39));
    doc.line(kRoll, QStringLiteral("RG/IE.....: ") + leftAligned(c.rg, 39));
    doc.line(kRoll, dashes(48));
    doc.line(kRoll, QStringLiteral("P R O D U T O   QTDE.  X  UNITARIO  =  VLR.TOTAL"));
    doc.line(kRoll, dashes(48));
    // An item takes two lines of 48 columns: code and name as 6 + 1 + 40 + 1, then the figures as
    // 7 + 10 + 1 + 2 + 5 + 8 + 4 + 11.
    for (const QuoteItem &i : q.items) {
        doc.line(kRoll, zeroFilled(i.codproduto, 6) + QLatin1Char(' ') + leftAligned(i.produto, 40)
                            + QLatin1Char(' '));
        doc.line(kRoll,
                 QString(7, u' ') + amountField(text::formatFloat(d.mascaraQtde, i.qtde), 10)
                     + QLatin1Char(' ') + leftAligned(i.unidade, 2) + QStringLiteral("   X ")
                     + money(i.unitario, 8) + QStringLiteral("  = ") + money(i.total, 11));
    }
    doc.line(kRoll, dashes(48));
    // Remarks and totals share these lines: 24 columns on the left, a 13-column label and an
    // 11-column amount, 48 in all. The first remark starts one line below its heading, which puts
    // the third beside the rule above the grand total.
    doc.line(kRoll,
             QStringLiteral("OBSERVACOES             | SUBTOTAL  |") + money(q.subtotal, 11));
    doc.line(kRoll,
             leftAligned(q.obs[0], 24) + QStringLiteral("| DESCONTO  |") + money(q.desconto, 11));
    doc.line(kRoll,
             leftAligned(q.obs[1], 24) + QStringLiteral("| ACRESCIMO |") + money(q.acrescimo, 11));
    doc.line(kRoll, leftAligned(q.obs[2], 24) + QStringLiteral("|----------------------"));
    doc.line(kRoll,
             leftAligned(q.obs[3], 24) + QStringLiteral("| T O T A L |") + money(q.total, 11));
    doc.line(kRoll, dashes(48));
    doc.line(kRoll, QStringLiteral("                COND. DE PAGAMENTO              "));
    doc.line(kRoll, dashes(48));
    doc.line(kRoll, QStringLiteral("No.  Vencimento          Tipo           Valor-R$"));
    doc.line(kRoll, dashes(48));
    // Instalments are numbered by their place in the list, starting at 001, not by a stored
    // number.
    int n = 0;
    for (const QuoteInstalment &p : q.instalments) {
        // The widths 3 + 2 + 10 + 3 + 6 + 1 + 11 + 1 + 11 make 48, and the type starts at column
        // 25, counted from 0, right under "Tipo" in the heading.
        doc.line(kRoll, zeroFilled(QString::number(++n), 3) + QStringLiteral("  ")
                            + leftAligned(printDate(p.vencimento), 10) + QStringLiteral("   ")
                            + QString(6, u' ') + QLatin1Char(' ') + leftAligned(p.tipo, 11)
                            + QLatin1Char(' ') + money(p.valor, 11));
    }
    doc.line(kRoll, dashes(48));
    for (int i = 0; i < 3; ++i)
        doc.line(kRoll, QString());
    doc.line(kRoll, QStringLiteral("         ------------------------------------   "));
    doc.line(kRoll, QStringLiteral("                      Assinatura"));
    // Feeds the paper on past the signature by the configured number of blank lines; zero or a
    // negative number adds none.
    for (int i = 0; i < d.subirPapel; ++i)
        doc.line(kRoll, QString());
    return doc;
}

} // namespace kd::quotes::printing
