/*
 * Lays out the return receipt as lines of fixed-width text, each with the control codes it is
 * printed in. Every copy is composed in full into the same document, from the shop's heading down
 * to the signature and the paper feed. Nothing is read or printed here: the caller supplies all
 * the data, the time included, and sends the result.
 */
#include "sales/closing/returnreceipt.h"

#include "platform/text/numberformat.h"
#include "platform/textprint/controlcodes.h"

namespace kd::sales {

namespace {

using textprint::amountField;
using textprint::centred;
using textprint::dashes;
using textprint::leftAligned;
using textprint::rightAligned;
using textprint::zeroFilled;
using textprint::escp::kCondensedPlain;

constexpr QByteArrayView kHeading("\x12\x1B\x47\x14"); // DC2 ESC "G" DC4

// Gives quantities and money the same two decimals and ten-column field, so a quantity of 2.5 is
// also shown with two decimals.
QString receiptAmount(double value)
{
    return amountField(text::formatFloat(QStringLiteral("###,##0.00"), value), 10);
}

} // namespace

textprint::TextDocument returnReceipt(const ReturnReceiptData &data, int copies)
{
    textprint::TextDocument doc;
    const salesdocs::SalePrintContext &sale = data.sale;
    const salesdocs::SaleIssuer &shop = sale.emitente;
    const salesdocs::SaleCustomer &customer = sale.cliente;
    const auto dashLine = [&doc] { doc.line(kCondensedPlain, dashes(52)); };
    // A count of zero or less never enters the loop and returns an empty document.
    for (int copy = 0; copy < copies; ++copy) {
        // Heading lines are laid out on 30 columns, against 52 for the condensed text below.
        doc.line(kHeading, centred(shop.fantasia, 30));
        doc.line(kCondensedPlain, centred(shop.endereco, 52));
        doc.line(kCondensedPlain, centred(shop.cidade + QStringLiteral(" - CEP ") + shop.cep, 52));
        doc.line(kCondensedPlain, centred(QStringLiteral("Telefone: ") + shop.telefone, 52));
        dashLine();
        doc.line(kCondensedPlain,
                 QStringLiteral("No. ") + zeroFilled(sale.vendaCodigo, 6)
                     + QStringLiteral("  Emis: ") + rightAligned(sale.vendaData, 10) + u' '
                     + rightAligned(data.time.toString(QStringLiteral("hh:mm")), 5)
                     + QStringLiteral("  Vd: ") + leftAligned(sale.vendedorNome, 13));
        dashLine();
        doc.line(kCondensedPlain, QStringLiteral("Cliente...: ")
                                      + zeroFilled(sale.clienteCodigo, 6) + u' '
                                      + leftAligned(sale.nomeRecibo(), 32));
        // Street and district are joined first and share one field of 39 columns, so a long street
        // leaves less room for the district.
        doc.line(kCondensedPlain,
                 QStringLiteral("Endereco..: ")
                     + leftAligned(customer.endereco + u' ' + customer.bairro, 39));
        doc.line(kCondensedPlain, QStringLiteral("Cid/UF/CEP: ")
                                      + leftAligned(customer.cidade + u'/' + customer.uf
                                                        + QStringLiteral("  ") + customer.cep,
                                                    39));
        dashLine();
        doc.line(kHeading, QStringLiteral("   DEVOLUCAO DE MERCADORIA"));
        dashLine();
        doc.line(kCondensedPlain,
                 QStringLiteral("CODIGO PRODUTO                  QUANTIDADE     TOTAL"));
        dashLine();
        for (const salesdocs::SaleItem &item : sale.itens) {
            // The widths add up to the 52 columns of the dashed line: 6 + 1 + 21 + 1 + 10 + 1 + 2
            // + 10. A change to one field must be made up in another and in the column titles
            // above.
            doc.line(kCondensedPlain,
                     zeroFilled(item.codproduto, 6) + u' ' + leftAligned(item.produto, 21) + u' '
                         + receiptAmount(item.qtde) + u' ' + leftAligned(item.numeracao, 2)
                         + receiptAmount(item.total));
        }
        dashLine();
        doc.line(kCondensedPlain, QStringLiteral("                             | SUBTOTAL  |")
                                      + receiptAmount(data.total));
        doc.line(kCondensedPlain, QStringLiteral("                             | CREDITO   |")
                                      + receiptAmount(data.credito));
        dashLine();
        // Blank space for the customer to sign above the line.
        for (int i = 0; i < 3; ++i)
            doc.line(kCondensedPlain, {});
        doc.line(kCondensedPlain,
                 QStringLiteral("         ------------------------------------       "));
        doc.line(kCondensedPlain, QStringLiteral("                      Assinatura"));
        // Only the first copy uses the configured feed; later ones use 14 lines. With three copies
        // and a setting of 5, the feeds are 5, 14 and 14. A setting of zero adds no feed after the
        // first copy.
        const int feed = copy == 0 ? data.subirPapel : 14;
        for (int i = 0; i < feed; ++i)
            doc.line(kCondensedPlain, {});
    }
    return doc;
}

} // namespace kd::sales
