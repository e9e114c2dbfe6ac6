/*
 * Lays out a sale order as text lines with printer font codes for continuous paper. For each copy,
 * formularioContinuo writes the heading, the items in blocks of sixteen, the totals, the payment
 * line and the signature. There is no page-feed call: forms line up only because each has a fixed
 * number of lines, with blank ones filling the gaps. paymentKindsText serves the payment line and
 * is also open to other callers.
 */
#include "salesdocs/printing/continuousorder.h"

#include "salesdocs/printing/textreceipts.h"

#include "platform/textprint/controlcodes.h"

namespace kd::salesdocs {

using namespace kd::textprint;

namespace {

// The form length rests on this: 8 heading lines, 16 items, 2 closing lines and 7 blanks make 33.
// The last form also comes to 33 when no extra instalment line is needed. Changing a line count
// means adjusting the blanks.
constexpr int kItemsPerForm = 16;
constexpr int kInstalmentsOnTheLine = 6;

// Writes exactly eight lines, which the form length counts on. Lines mixing several fonts are
// assembled as bytes and sent with rawLine, since line takes one font for the whole text.
void heading(TextDocument &d, const SalePrintContext &v, bool firstForm)
{
    const SaleRecord &s = v.venda;
    QByteArray title = escp::kPicaBold.toByteArray();
    title += printerBytes(leftAligned(v.emitente.fantasia, 12));
    title += escp::kPicaCondensed;
    title += printerBytes(u' ' + leftAligned(v.emitente.telefone, 13));
    title += escp::kPicaPlain;
    title += printerBytes(QStringLiteral(" ORCAMENTO: "));
    title += escp::kPicaBold;
    title += printerBytes(zeroFilled(s.codigo, 6));
    title += escp::kPicaCondensed;
    title += printerBytes(QStringLiteral("   DATA: ")
                          + rightAligned(s.data.toString(QStringLiteral("dd/MM/yyyy")), 10) + u' '
                          + printTime(v) + QStringLiteral(" VD: ") + leftAligned(s.vendedor, 16));
    d.rawLine(title);
    d.line(escp::kPicaPlain, dashes(80));

    const SaleCustomer &c = v.cliente;
    // For the walk-in customer the first form bears the name of who collected the goods;
    // continuation forms take the name from the customer data.
    const QString nome = firstForm ? v.nomeRecibo() : c.nome;
    QByteArray cliente = escp::kPicaCondensed.toByteArray();
    cliente += printerBytes(QStringLiteral("Cliente...: "));
    cliente += escp::kPicaBold;
    cliente += printerBytes(zeroFilled(c.codigo, 6) + u' ' + leftAligned(nome, 32));
    d.rawLine(cliente);
    d.line(escp::kPicaCondensed,
           QStringLiteral("Endereco..: ") + leftAligned(c.endereco + u' ' + c.bairro, 35)
               + QStringLiteral("  ")
               + leftAligned(c.cidade + u'/' + c.uf + QStringLiteral(" CEP: ") + c.cep, 33));
    d.line(escp::kPicaCondensed, QStringLiteral("Telefones.: ") + leftAligned(c.telefones(), 15)
                                     + QStringLiteral(" CPF: ") + leftAligned(c.cpf, 21)
                                     + QStringLiteral("RG: ") + leftAligned(c.rg, 18));
    d.line(escp::kPicaPlain, dashes(80));
    d.line(
        escp::kPicaPlain,
        QStringLiteral(
            "CODIGO PRODUTO                               QTDE UN  X   UNITARIO =    TOTAL-R$"));
    d.line(escp::kPicaPlain, dashes(80));
}

QString instalmentEntry(const SalePrintContext &v, const SaleInstalment &p)
{
    return p.vencimento.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" -> ")
           + money(v, p.valor) + QStringLiteral(" | ");
}

} // namespace

// Each non-zero amount adds its name with a trailing slash, and the last slash is cut at the end:
// only meio_crediario set gives "Crediário". With all amounts at zero the text is empty.
QString paymentKindsText(const SaleRecord &s)
{
    QString kinds;
    if (s.meio_dinheiro != 0.0)
        kinds += QStringLiteral(u"À Vista/");
    if (s.meio_chequeav != 0.0)
        kinds += QStringLiteral(u"Cheque à Vista/");
    if (s.meio_chequeap != 0.0)
        kinds += QStringLiteral(u"Cheque à Prazo/");
    if (s.meio_cartaocred != 0.0)
        kinds += QStringLiteral(u"Cartão Crédito/");
    if (s.meio_cartaodeb != 0.0)
        kinds += QStringLiteral(u"Cartão Débito/");
    if (s.meio_crediario != 0.0)
        kinds += QStringLiteral(u"Crediário/");
    if (kinds.endsWith(u'/'))
        kinds.chop(1);
    return kinds;
}

TextDocument formularioContinuo(const SalePrintContext &v, int vias)
{
    const SaleRecord &s = v.venda;
    TextDocument d;
    for (int copy = 0; copy < vias; ++copy) {
        heading(d, v, true);
        int onForm = 0;
        for (qsizetype i = 0; i < v.itens.size(); ++i) {
            // Tested before an item is written, so 16 items fill one form without opening an empty
            // second one, while the 17th starts a new form.
            if (onForm == kItemsPerForm) {
                d.line(escp::kPicaPlain, dashes(80));
                d.line(escp::kPicaPlain, QStringLiteral("                                         "
                                                        "  **** Continua na proxima pagina ****"));
                for (int b = 0; b < 7; ++b)
                    d.bare();
                heading(d, v, false);
                onForm = 0;
            }
            const SaleItem &item = v.itens[i];
            // The row adds up to 80 columns. Product and serial share 29 characters plus a space,
            // so a serial of 5 leaves 24 for the product name.
            d.line(escp::kPicaPlain,
                   zeroFilled(item.codproduto, 6) + u' '
                       + leftAligned(item.produto, 29 - int(item.serial.size())) + u' '
                       + item.serial + u' ' + amountField(quantity(v, item.qtde), 11) + u' '
                       + leftAligned(item.numeracao, 2) + QStringLiteral("  X ")
                       + amountField(money(v, item.unitario), 10) + QStringLiteral(" =  ")
                       + amountField(money(v, item.total), 10));
            ++onForm;
        }
        // Pads the last form to sixteen rows so the totals fall at the same height; a sale without
        // items gets sixteen blank rows.
        for (; onForm < kItemsPerForm; ++onForm)
            d.bare();

        d.line(escp::kPicaPlain, dashes(80));
        d.line(escp::kPicaPlain,
               QStringLiteral("SUBTOTAL: ") + amountField(money(v, s.subtotal), 9)
                   + QStringLiteral("  DESCONTO: ") + amountField(money(v, s.desconto), 9)
                   + QStringLiteral("  ACRESCIMO: ") + amountField(money(v, s.acrescimo), 8)
                   + QStringLiteral("  TOTAL: ") + amountField(money(v, s.total), 9));
        d.line(escp::kPicaPlain, dashes(80));

        QString first, rest;
        // The plan is printed only if the closing had an amount in rcrediario, while the payment
        // names come from the stored sale row. With 8 instalments, 6 go to first and 2 to rest.
        if (v.fechamento.rcrediario != 0.0) {
            for (qsizetype i = 0; i < v.prestacoes.size(); ++i)
                (i < kInstalmentsOnTheLine ? first : rest) += instalmentEntry(v, v.prestacoes[i]);
        }
        // The 25-column field and two spaces put the instalments at column 27, the same indent the
        // overflow line uses.
        d.line(escp::kPicaCondensed,
               leftAligned(paymentKindsText(s), 25) + QStringLiteral("  ") + first);
        // Instalments after the sixth get a line of their own rather than being lost.
        if (!rest.isEmpty())
            d.line(escp::kPicaCondensed, QString(27, u' ') + rest);

        d.bare();
        d.line(escp::kPicaPlain, QStringLiteral("                                               "
                                                "----------- Assinatura ----------"));
        for (int b = 0; b < 3; ++b)
            d.bare();
    }
    return d;
}

} // namespace kd::salesdocs
