/*
 * Builds the text of a sale's reprint for two roll widths from one common routine. shapeOf()
 * supplies the labels and column widths of the width asked for, roll() writes the document from
 * top to bottom, and reprintPaymentBlock() composes the two-sided payment lines in its middle. The
 * data comes complete in the context, so nothing is read or changed here. The field widths of a
 * line are chosen to add up to the roll's width, so a label or width changed alone shifts the
 * columns.
 */
#include "sales/list/reprintlayouts.h"

#include "sales/list/reprintcontext.h"

#include "platform/textprint/controlcodes.h"
#include "salesdocs/printing/textreceipts.h"

namespace kd::sales {

using namespace kd::textprint;
using salesdocs::SalePrintContext;

namespace {

// What differs between the two roll widths.
struct RollShape
{
    RollWidth width;
    int columns;
    // The labels carry their own leading and trailing blanks, which count as part of the line's
    // width.
    QString saleLabel, sellerLabel;
    int sellerWidth, nameWidth, valueWidth;
    QString columnHeading;
    int itemNameWidth;
    QString quantityIndent;
    int quantityWidth;
    QString unitSeparator;
    QString paymentHeading;
    // One label per payment kind, in the order of the amounts array in reprintPaymentBlock(),
    // which pairs them by index; the sixth must stay store credit.
    QStringList labels;
    // Width of the left half when it has no payment to show. On the wide roll a label of 19, an
    // amount of 9 and the blank after it make 29.
    int blankLeft;
    QString instalmentTitle, instalmentHeading;
    int documentWidth, kindWidth;
    QString signatureRule, signatureCaption;
};

// The values are assigned by position, so their order must follow the fields of RollShape; a field
// added in the middle has to be added at the same place in both lists. A width other than
// Columns52 gets the 46-column shape.
RollShape shapeOf(RollWidth width)
{
    if (width == RollWidth::Columns52)
        return {width,
                52,
                QStringLiteral("  Emis: "),
                QStringLiteral("  Vd: "),
                13,
                32,
                39,
                QStringLiteral("P R O D U T O     QTDE.   X   UNITARIO  =  VLR.TOTAL"),
                44,
                QString(9, u' '),
                11,
                QStringLiteral("   X "),
                QStringLiteral("  ** Meios de  Pagamento **  | SUBTOTAL  |"),
                {QStringLiteral("Dinheiro ....... R$"), QStringLiteral("Cheque a Vista . R$"),
                 QStringLiteral("Cheque a Prazo . R$"), QStringLiteral("Cartao Credito . R$"),
                 QStringLiteral("Cartao Debito .. R$"), QStringLiteral("Crediario ...... R$")},
                29,
                QStringLiteral("                   PRESTACOES                       "),
                QStringLiteral("No.  Vencimento   Documento     Tipo        Valor-R$"),
                13,
                9,
                QStringLiteral("         ------------------------------------       "),
                QStringLiteral("                      Assinatura")};
    return {width,
            46,
            QStringLiteral("  Em: "),
            QStringLiteral("  Vd:"),
            9,
            26,
            33,
            QStringLiteral("P R O D U T O  QTDE. X  UNITARIO  =  VLR.TOTAL"),
            38,
            QString(6, u' '),
            10,
            QStringLiteral(" X "),
            QStringLiteral("** Meios de Pagamento**| SUBTOTAL  |"),
            {QStringLiteral("Dinheiro. R$"), QStringLiteral("Ch.Vista . R$"),
             QStringLiteral("Ch.Prazo . R$"), QStringLiteral("C.Credito. R$"),
             QStringLiteral("C.Debito . R$"), QStringLiteral("Crediario. R$")},
            23,
            QStringLiteral("                PRESTACOES                    "),
            QStringLiteral("No.  Vencimento   Documento  Tipo     Valor-R$"),
            10,
            6,
            QStringLiteral("      ------------------------------------    "),
            QStringLiteral("                 Assinatura")};
}

QString dateText(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Writes the sections in printing order: issuer, sale, customer, items, payments, instalments if
// there are any to show, and signature. The two shapes share every step except the first line, so
// a change here reaches both rolls.
TextDocument roll(const SalePrintContext &v, const RollShape &s)
{
    const QByteArrayView body = escp::kCondensedPlain;
    const salesdocs::SaleIssuer &e = v.emitente;
    const salesdocs::SaleCustomer &c = v.cliente;
    const salesdocs::SaleRecord &sale = v.venda;
    auto m = [&v](double value) { return salesdocs::money(v, value); };
    TextDocument d;
    // On the wide roll the trade name goes out with a different control code from the body, and is
    // centred over 30 characters instead of the 52 of the other lines.
    if (s.width == RollWidth::Columns52)
        d.line(escp::kNormalBold, centred(e.fantasia, 30));
    else
        d.line(body, centred(e.fantasia, s.columns));
    d.line(body, centred(e.endereco, s.columns));
    d.line(body, centred(e.cidade + QStringLiteral(" - CEP ") + e.cep, s.columns));
    d.line(body, centred(QStringLiteral("Telefone: ") + e.telefone, s.columns));
    d.line(body, dashes(s.columns));
    d.line(body, QStringLiteral("No. ") + zeroFilled(sale.codigo, 6) + s.saleLabel
                     + rightAligned(dateText(sale.data), 10) + u' ' + salesdocs::printTime(v)
                     + s.sellerLabel + leftAligned(sale.vendedor, s.sellerWidth));
    d.line(body, dashes(s.columns));
    d.line(body, QStringLiteral("Cliente...: ") + zeroFilled(c.codigo, 6) + u' '
                     + leftAligned(c.nome, s.nameWidth));
    // A sale without customer prints empty values after the labels.
    const bool semCliente = c.codigo == QLatin1String(kSemCliente);
    // The strings start empty and the loop below prints all five captions regardless, so the block
    // has the same height with or without a customer.
    QString values[5];
    if (!semCliente) {
        values[0] = c.endereco + u' ' + c.bairro;
        values[1] = c.cidade + u'/' + c.uf + QStringLiteral("  ") + c.cep;
        values[2] = c.telefones();
        values[3] = c.cpf;
        values[4] = c.rg;
    }
    const QString captions[5] = {QStringLiteral("Endereco..: "), QStringLiteral("Cid/UF/CEP: "),
                                 QStringLiteral("Tefones...: "), QStringLiteral("CPF/CNPJ..: "),
                                 QStringLiteral("RG/IE.....: ")};
    for (int i = 0; i < 5; ++i)
        d.line(body, captions[i] + leftAligned(values[i], s.valueWidth));
    d.line(body, dashes(s.columns));
    d.line(body, s.columnHeading);
    d.line(body, dashes(s.columns));
    for (const salesdocs::SaleItem &item : v.itens) {
        // The serial takes its room from the name. On the wide roll a serial of 10 leaves the name
        // 34 characters: 6 for the code, 1, 34, 1 and 10 make 52. The reader limits the serial to
        // 30, which keeps the name's width above zero on both rolls.
        d.line(body, zeroFilled(item.codproduto, 6) + u' '
                         + leftAligned(item.produto, s.itemNameWidth - int(item.serial.size()))
                         + u' ' + item.serial);
        // Wide roll: 9 + 11 + 1 + 2 + 5 + 10 + 4 + 10 = 52. Narrow roll: 6 + 10 + 1 + 2 + 3 + 10 +
        // 4 + 10 = 46.
        d.line(body, s.quantityIndent
                         + amountField(salesdocs::quantity(v, item.qtde), s.quantityWidth) + u' '
                         + leftAligned(item.numeracao, 2) + s.unitSeparator
                         + amountField(m(item.unitario), 10) + QStringLiteral("  = ")
                         + amountField(m(item.total), 10));
    }
    d.line(body, dashes(s.columns));
    // The heading ends in the same right-hand column as the lines of reprintPaymentBlock(), so the
    // subtotal stands above the discount, the surcharge and the total.
    d.line(body, s.paymentHeading + amountField(m(sale.subtotal), 10));
    for (const QString &line : reprintPaymentBlock(v, s.width))
        d.line(body, line);
    // The amount paid by store credit decides, not the list of receivables: when it is zero, the
    // section is left out even if the sale has receivables.
    if (sale.meio_crediario != 0.0) {
        d.line(body, dashes(s.columns));
        d.line(body, s.instalmentTitle);
        d.line(body, dashes(s.columns));
        d.line(body, s.instalmentHeading);
        d.line(body, dashes(s.columns));
        int n = 0;
        for (const salesdocs::SaleReceivable &r : v.contasReceber) {
            // Rows are numbered from 001 in the order of contasReceber, and the amount is the
            // original one. On the wide roll the fields make 3 + 2 + 10 + 3 + 13 + 1 + 9 + 1 + 10
            // = 52.
            d.line(body, zeroFilled(QString::number(++n), 3) + QStringLiteral("  ")
                             + leftAligned(dateText(r.vencimento()), 10) + QStringLiteral("   ")
                             + leftAligned(r.colunas.value(QStringLiteral("DOCUMENTO")).toString(),
                                           s.documentWidth)
                             + u' '
                             + leftAligned(r.colunas.value(QStringLiteral("TIPO")).toString(),
                                           s.kindWidth)
                             + u' ' + amountField(m(r.valorOriginal()), 10));
        }
    }
    d.line(body, dashes(s.columns));
    for (int i = 0; i < 3; ++i)
        d.line(body, QString());
    d.line(body, s.signatureRule);
    d.line(body, s.signatureCaption);
    // Moves the paper on past the signature; zero or a negative setting adds no line.
    for (int i = 0; i < v.bobinaSubirPapel; ++i)
        d.line(body, QString());
    return d;
}

} // namespace

// Collects the payment kinds with a non-zero amount on the left and then joins them line by line
// to the fixed right-hand side. The result has at least four lines, because discount, surcharge,
// rule and total are printed whatever was paid. Cash and debit card, for example, fill the left of
// the first two lines, and the rule and the total stand beside blanks.
QStringList reprintPaymentBlock(const SalePrintContext &v, RollWidth width)
{
    const RollShape s = shapeOf(width);
    const salesdocs::SaleRecord &sale = v.venda;
    const double amounts[6] = {sale.meio_dinheiro,   sale.meio_chequeav,  sale.meio_chequeap,
                               sale.meio_cartaocred, sale.meio_cartaodeb, sale.meio_crediario};
    auto m = [&v](double value) { return amountField(salesdocs::money(v, value), 10); };
    QStringList left;
    for (int k = 0; k < 6; ++k) {
        if (amounts[k] != 0.0)
            left << s.labels[k] + amountField(salesdocs::money(v, amounts[k]), 9);
    }
    // The first output line reads left[0] without a check, so the list must not stay empty.
    if (left.isEmpty()) // the first line always names a kind: store credit, even at zero
        left << s.labels[5] + amountField(salesdocs::money(v, amounts[5]), 9);
    const QString blank(s.blankLeft, u' ');
    // Takes the k-th payment if there is one and blanks of the same width if not, so the
    // right-hand column keeps its place.
    auto part = [&](int k, const QString &rest) {
        return k < left.size() ? left[k] + u' ' + rest : blank + rest;
    };
    QStringList lines;
    lines << left[0] + QStringLiteral(" | DESCONTO  |") + m(sale.desconto);
    lines << part(1, QStringLiteral("| ACRESCIMO |")) + m(sale.acrescimo);
    lines << part(2, QStringLiteral("|----------------------"));
    lines << part(3, QStringLiteral("| T O T A L |")) + m(sale.total);
    // Only a fifth and a sixth kind get here; the right-hand side is used up by then, and the
    // lines just close with the bar.
    for (int k = 4; k < left.size(); ++k)
        lines << left[k] + QStringLiteral(" |");
    return lines;
}

TextDocument reprintBobina(const SalePrintContext &venda)
{
    return roll(venda, shapeOf(RollWidth::Columns52));
}

TextDocument reprintBobinaSemFormatacao(const SalePrintContext &venda)
{
    return roll(venda, shapeOf(RollWidth::Columns46));
}

} // namespace kd::sales
