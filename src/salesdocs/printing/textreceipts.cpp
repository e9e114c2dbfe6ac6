/*
 * Builds three sale receipts as fixed-width text lines for a printer, each line sent with the
 * control codes that set its type style. Each receipt describes its widths and captions in one
 * shape, and the shared steps write from it in order: heading, items, payment summary,
 * instalments, signature. The payment summary is the intricate part, since it fits the payment
 * kinds used into the left column while discount, surcharge and total keep their rows on the
 * right. All columns depend on character counts, so a caption's length can't change without its
 * separators and widths.
 */
#include "salesdocs/printing/textreceipts.h"

#include "platform/text/numberformat.h"
#include "platform/textprint/controlcodes.h"

#include <functional>

namespace kd::salesdocs {

using namespace kd::textprint;

namespace {

// One payment kind with its caption for each pair of rows, because the roll receipt words or
// spaces the same kind differently depending on the row it lands in.
struct Kind
{
    double amount;
    QString caption12; // rows 1 and 2
    QString caption3;  // rows 3 and 4
    QString caption5;  // rows 5 and 6
};

// The text between a payment amount and the value to its right, indexed by row number; the unused
// low indexes stay empty. The strings in empty replace caption, amount and separator together, so
// they carry the blanks that bring the bar to the same column.
struct Separators
{
    QString row[7];   // 1..6; a leading blank dropped after a 17-character caption
    QString empty[5]; // 2..4: the row with no kind
};

QList<Kind> sameCaptionInEveryRow(const ClosingAmounts &a, const QStringList &captions)
{
    // The order matters to paymentRows, which uses positions as kind numbers and falls back on
    // index 5 for store credit. The captions must come in this same order, six of them.
    const double amounts[6] = {a.rdinheiro,   a.rchequeav,  a.rchequeap,
                               a.rcartaocred, a.rcartaodeb, a.rcrediario};
    QList<Kind> out;
    for (int i = 0; i < 6; ++i)
        out.append({amounts[i], captions[i], captions[i], captions[i]});
    return out;
}

QList<Kind> kindsOf(const SalePrintContext &v, ReceiptFamily f)
{
    const ClosingAmounts &a = v.fechamento;
    switch (f) {
    case ReceiptFamily::Bobina:
        // Cash and sight cheque have no captions for later rows because they can't get there: row
        // r looks only at kinds from index r - 1, so cash (0) fits row 1 alone and the sight
        // cheque (1) rows 1 and 2.
        return {
            {a.rdinheiro, QStringLiteral("Dinheiro .... R$"), {}, {}},
            {a.rchequeav, QStringLiteral("Cheque  Vista R$"), {}, {}},
            {a.rchequeap, QStringLiteral("Cheque  Prazo R$"), QStringLiteral("Cheque  Prazo R$"),
             QStringLiteral("Cheque  Prazo R$")},
            {a.rcartaocred, QStringLiteral("Cartao Credito R$"),
             QStringLiteral("Cartao Credito R$"), QStringLiteral("Cartao Credito R$")},
            {a.rcartaodeb, QStringLiteral("Cartao Debito .R$"),
             QStringLiteral("Cartao Debito .R$"), QStringLiteral("Cartao Debito R$")},
            {a.rcrediario, QStringLiteral("Crediario ... R$"), QStringLiteral("Crediario ....R$"),
             QStringLiteral("Crediario ....R$")},
        };
    case ReceiptFamily::Carta:
        return sameCaptionInEveryRow(
            a, {QStringLiteral("Dinheiro ....... R$"), QStringLiteral("Cheque a Vista . R$"),
                QStringLiteral("Cheque a Prazo . R$"), QStringLiteral("Cartao Credito . R$"),
                QStringLiteral("Cartao Debito .. R$"), QStringLiteral("Crediario ...... R$")});
    case ReceiptFamily::BobinaSemFormatacao:
        return sameCaptionInEveryRow(
            a, {QStringLiteral("Dinheiro . R$"), QStringLiteral("Ch.Vista . R$"),
                QStringLiteral("Ch.Prazo . R$"), QStringLiteral("C.Credito. R$"),
                QStringLiteral("C.Debito . R$"), QStringLiteral("Crediario. R$")});
    }
    return {};
}

Separators separatorsOf(ReceiptFamily f)
{
    Separators s;
    s.row[5] = s.row[6] = QStringLiteral(" |");
    s.row[3] = QStringLiteral(" |----------------------");
    switch (f) {
    case ReceiptFamily::Bobina:
        s.row[1] = QStringLiteral(" | DESCONTO  |");
        s.row[2] = QStringLiteral(" | ACRESCIMO |");
        s.row[4] = QStringLiteral(" | T O T A L |");
        s.empty[2] = QStringLiteral("                          | ACRESCIMO |");
        s.empty[3] = QStringLiteral("                          |----------------------");
        s.empty[4] = QStringLiteral("                          | T O T A L |");
        break;
    case ReceiptFamily::Carta:
        s.row[1] = QStringLiteral(" |                            DESCONTO  |");
        s.row[2] = QStringLiteral(" |                            ACRESCIMO |");
        s.row[4] = QStringLiteral(" | T O T A L |");
        s.empty[2] = QStringLiteral(
            "                             |                            ACRESCIMO |");
        s.empty[3] = QStringLiteral(
            "                             |--------------------------------------------------");
        s.empty[4] = QStringLiteral(
            "                             |                            T O T A L |");
        break;
    case ReceiptFamily::BobinaSemFormatacao:
        s.row[1] = QStringLiteral(" | DESCONTO  |");
        s.row[2] = QStringLiteral(" | ACRESCIMO |");
        s.row[4] = QStringLiteral(" | T O T A L |");
        s.empty[2] = QStringLiteral("                       | ACRESCIMO |");
        s.empty[3] = QStringLiteral("                       |----------------------");
        s.empty[4] = QStringLiteral("                       | T O T A L |");
        break;
    }
    return s;
}

// What differs between the three receipts.
struct Shape
{
    ReceiptFamily family;
    // The control codes for ordinary lines. This is a view that owns no bytes, so it must point at
    // data that outlives the shape, as the escp constants do.
    QByteArrayView body;
    int width;
    QString saleLabel;   // "  Emis: "
    QString sellerLabel; // "  Vd: "
    int sellerWidth;
    QString customerLabel;
    int nameWidth;
    QStringList dataCaptions;
    int dataWidth;
    QString columnCaption;
    QString summaryCaption;
};

// Writes the sale, customer and column heading block between dashed rules. It needs five entries
// in dataCaptions.
void heading(TextDocument &d, const SalePrintContext &v, const Shape &s)
{
    d.line(s.body, dashes(s.width));
    d.line(s.body, QStringLiteral("No. ") + zeroFilled(v.vendaCodigo, 6) + s.saleLabel
                       + rightAligned(v.vendaData, 10) + u' ' + printTime(v) + s.sellerLabel
                       + leftAligned(v.vendedorNome, s.sellerWidth));
    d.line(s.body, dashes(s.width));
    d.line(s.body, s.customerLabel + zeroFilled(v.clienteCodigo, 6) + u' '
                       + leftAligned(v.nomeRecibo(), s.nameWidth));
    const SaleCustomer &c = v.cliente;
    // The order must match dataCaptions: address, city, telephones, CPF or CNPJ, RG or IE.
    // Captions and values are paired by index alone.
    const QString values[5] = {c.endereco + u' ' + c.bairro,
                               c.cidade + u'/' + c.uf + QStringLiteral("  ") + c.cep,
                               c.telefones(), c.cpf, c.rg};
    for (int i = 0; i < 5; ++i)
        d.line(s.body, s.dataCaptions[i] + leftAligned(values[i], s.dataWidth));
    d.line(s.body, dashes(s.width));
    d.line(s.body, s.columnCaption);
    d.line(s.body, dashes(s.width));
}

// The items' total sits on the caption line itself, as the subtotal, so the rows from paymentRows
// start with the discount.
void summary(TextDocument &d, const SalePrintContext &v, const Shape &s)
{
    d.line(s.body, dashes(s.width));
    d.line(s.body, s.summaryCaption + amountField(money(v, v.itensTotal), 10));
    for (const QString &row : paymentRows(v, s.family))
        d.line(s.body, row);
}

// The widths add up to the 49 columns of the roll. In the summary caption the bar follows 26
// characters, the label between the bars takes 13 and the amount 10: 26 + 13 + 10 = 49. The
// payment rows keep their bar in that same column.
Shape bobinaShape()
{
    return {ReceiptFamily::Bobina,
            escp::kCondensedPlain,
            49,
            QStringLiteral("  Emis: "),
            QStringLiteral("  Vd: "),
            13,
            QStringLiteral("Cliente: "),
            29,
            {QStringLiteral("Endereco..:"), QStringLiteral("Cid/UF/CEP:"),
             QStringLiteral("Telefones.:"), QStringLiteral("CPF/CNPJ..:"),
             QStringLiteral("RG/IE.....:")},
            36,
            QStringLiteral("PRODUTO        QTDE.   X   UNITARIO  =  VLR.TOTAL"),
            QStringLiteral(" ** Meios de Pagamento ** | SUBTOTAL  |")};
}

// The same five captions as the roll's, one blank wider, for the other two receipts.
const QStringList kWideCaptions = {QStringLiteral("Endereco..: "), QStringLiteral("Cid/UF/CEP: "),
                                   QStringLiteral("Telefones.: "), QStringLiteral("CPF/CNPJ..: "),
                                   QStringLiteral("RG/IE.....: ")};

// Items on two lines each: code, name and serial; then quantity, unit and amounts.
void twoLineItems(TextDocument &d, const SalePrintContext &v, QByteArrayView body, int nameWidth,
                  int indent, int quantityWidth)
{
    for (const SaleItem &item : v.itens) {
        // The serial takes its room from the name, so the line keeps its length: with nameWidth 36
        // and a serial of 10 characters the name gets 26.
        d.line(body, zeroFilled(item.codproduto, 6) + u' '
                         + leftAligned(item.produto, nameWidth - int(item.serial.size())) + u' '
                         + item.serial);
        // Indent and quantity width are chosen so that the line ends at the receipt's edge. The
        // rest takes 1 + 2 + 3 + 10 + 3 + 10 = 29, so 9 + 11 gives 49 on the roll and 7 + 10 gives
        // 46 on the unformatted one.
        d.line(body, QString(indent, u' ') + amountField(quantity(v, item.qtde), quantityWidth)
                         + u' ' + leftAligned(item.numeracao, 2) + QStringLiteral(" X ")
                         + amountField(money(v, item.unitario), 10) + QStringLiteral(" = ")
                         + amountField(money(v, item.total), 10));
    }
}

// The store-credit instalments: the heading lines, then a row per instalment that begins
// with its number and due date.
void instalments(TextDocument &d, const SalePrintContext &v, QByteArrayView body,
                 const QStringList &heading,
                 const std::function<QString(const SaleInstalment &)> &rest)
{
    // The store credit amount decides, not the list: at zero the headings are left out too, even
    // if prestacoes has entries.
    if (v.fechamento.rcrediario == 0.0)
        return;
    for (const QString &line : heading)
        d.line(body, line);
    for (const SaleInstalment &p : v.prestacoes) {
        // These columns take 3 + 2 + 10 + 3 = 18 characters; rest fills what remains. On the roll
        // that is 31, for 49 in all.
        d.line(body, zeroFilled(QString::number(p.prestacao), 3) + QStringLiteral("  ")
                         + leftAligned(p.vencimento.toString(QStringLiteral("dd/MM/yyyy")), 10)
                         + QStringLiteral("   ") + rest(p));
    }
}

// The blank lines leave room to sign above the rule.
void signature(TextDocument &d, QByteArrayView body, int width, const QString &rule,
               const QString &caption)
{
    d.line(body, dashes(width));
    for (int i = 0; i < 3; ++i)
        d.line(body, QString());
    d.line(body, rule);
    d.line(body, caption);
}

} // namespace

// Formats with the mask the context carries, so receipts and template headers show amounts alike.
// It gives no fixed width; amountField does that.
QString money(const SalePrintContext &venda, double value)
{
    return text::formatFloat(venda.mascaraValor, value);
}

QString quantity(const SalePrintContext &venda, double value)
{
    return text::formatFloat(venda.mascaraQtde, value);
}

QString printTime(const SalePrintContext &venda)
{
    return rightAligned(venda.horaImpressao.toString(QStringLiteral("HH:mm:ss")), 5);
}

// Row r takes the first kind from index r - 1 on that has an amount and isn't printed yet. A kind
// with index k is thus picked by row k + 1 at the latest, so none is lost or repeated. With only a
// term cheque (2) and store credit (5), row 1 shows the cheque, row 2 the credit, rows 3 and 4
// have a blank left side, and rows 5 and 6 are dropped. The answer has four to six rows.
QStringList paymentRows(const SalePrintContext &v, ReceiptFamily family)
{
    const QList<Kind> kinds = kindsOf(v, family);
    const Separators sep = separatorsOf(family);
    bool printed[6] = {};
    auto pending = [&](int k) { return kinds[k].amount != 0.0 && !printed[k]; };
    // Indexed by row: discount beside row 1, surcharge beside row 2, total beside row 4. Row 3 is
    // the rule above the total and has no value.
    const QString rightValue[5] = {{},
                                   amountField(money(v, v.fechamento.rdesconto2), 10),
                                   amountField(money(v, v.fechamento.racrescimo2), 10),
                                   {},
                                   amountField(money(v, v.fechamento.rtotal), 10)};

    QStringList rows;
    for (int r = 1; r <= 6; ++r) {
        int kind = -1;
        // The test on kind ends the search at the first match, so a lower index wins.
        for (int k = r - 1; k < 6 && kind < 0; ++k) {
            if (pending(k))
                kind = k;
        }
        // Row 1 has no blank form, yet it must appear because it carries the discount. A sale with
        // no amounts at all therefore shows store credit at zero.
        if (r == 1 && kind < 0)
            kind = 5; // store credit, even at 0,00
        if (kind < 0) {
            // Rows 2 to 4 are kept for the surcharge, the rule and the total on their right. Rows
            // 5 and 6 have nothing there and vanish when no kind is left.
            if (r >= 2 && r <= 4)
                rows << sep.empty[r] + rightValue[r];
            continue;
        }
        printed[kind] = true;
        const Kind &k = kinds[kind];
        const QString caption = r <= 2 ? k.caption12 : (r <= 4 ? k.caption3 : k.caption5);
        QString separator = sep.row[r];
        // Keeps the bar in one column: 16 + 9 for caption and amount plus the blank makes 26, and
        // a 17-character caption reaches 26 without it. Rows 5 and 6 need no such step, as the
        // captions that can reach them have 16 characters.
        if (family == ReceiptFamily::Bobina && caption.size() == 17 && r <= 4)
            separator.remove(0, 1);
        QString row = caption + amountField(money(v, k.amount), 9) + separator;
        if (r == 1 || r == 2 || r == 4)
            row += rightValue[r];
        rows << row;
    }
    return rows;
}

// Writes all copies into one document; vias of zero or less gives an empty one.
TextDocument bobina(const SalePrintContext &v, int vias)
{
    const Shape s = bobinaShape();
    const QByteArrayView body = s.body;
    TextDocument d;
    for (int copy = 0; copy < vias; ++copy) {
        d.line(escp::kNormalBold, centred(v.emitente.fantasia, 30));
        d.line(body, centred(QStringLiteral("Telefone: ") + v.emitente.telefone, 52));
        heading(d, v, s);
        twoLineItems(d, v, body, 36, 9, 11);
        summary(d, v, s);
        instalments(
            d, v, body,
            {dashes(49), QStringLiteral("                 PRESTACOES                      "),
             dashes(49), QStringLiteral("No. Vencimento  Documento    Valor-R$            "),
             dashes(49)},
            [&v](const SaleInstalment &p) {
                return leftAligned(p.documento, 9) + u' ' + amountField(money(v, p.valor), 8)
                       + QStringLiteral("  ___________");
            });
        signature(d, body, 49, QStringLiteral("      ------------------------------------       "),
                  QStringLiteral("                   Assinatura"));
        // The paper feed is inside the copy loop, so it separates the copies as well as ending the
        // last one. The configured count comes first, then three bare line ends; zero or less adds
        // no configured lines.
        for (int i = 0; i < v.bobinaSubirPapel; ++i)
            d.line(body, QString());
        for (int i = 0; i < 3; ++i)
            d.bare();
    }
    return d;
}

// One copy on an 80-column page, with each item on a single line and the page ended by a form
// feed.
TextDocument cartaContinuo(const SalePrintContext &v)
{
    const Shape s{
        ReceiptFamily::Carta,
        escp::kNormalPlain,
        80,
        QStringLiteral("  Emis: "),
        QStringLiteral("  Vendedor: "),
        30,
        QStringLiteral("Cliente...: "),
        32,
        kWideCaptions,
        39,
        QStringLiteral(
            "P R O D U T O                                   QTDE. X  UNITARIO  =  VLR.TOTAL"),
        QStringLiteral("  ** Meios de  Pagamento **  |                            SUBTOTAL  |")};
    const QByteArrayView body = s.body;
    const SaleIssuer &e = v.emitente;
    TextDocument d;
    d.line(escp::kBoldDoubleWidth, centred(e.fantasia, 40));
    d.line(escp::kCondensedPlain,
           centred(e.endereco + QStringLiteral(" - ") + e.cidade + QStringLiteral(" - CEP ")
                       + e.cep + QStringLiteral(" Fone: ") + e.telefone,
                   130));
    heading(d, v, s);
    for (const SaleItem &item : v.itens) {
        // As in twoLineItems, the serial shortens the name, here within 34 characters. The line
        // adds up to 79, one less than the page width.
        d.line(body, zeroFilled(item.codproduto, 6) + u' '
                         + leftAligned(item.produto, 34 - int(item.serial.size())) + u' '
                         + item.serial + amountField(quantity(v, item.qtde), 8) + u' '
                         + leftAligned(item.numeracao, 2) + QStringLiteral(" X")
                         + amountField(money(v, item.unitario), 10) + QStringLiteral("  = ")
                         + amountField(money(v, item.total), 10));
    }
    // Pads the items to 19 lines so that the summary starts at the same height on the form: 5
    // items get 14 blank lines. From 19 items on nothing is added and the summary moves down.
    for (qsizetype i = v.itens.size(); i < 19; ++i)
        d.line(body, QString());
    summary(d, v, s);
    instalments(
        d, v, body,
        {dashes(80), QStringLiteral("                   PRESTACOES                       "),
         dashes(52), QStringLiteral("No.  Vencimento   Documento     Tipo        Valor-R$"),
         dashes(52)},
        [&v](const SaleInstalment &p) {
            return leftAligned(p.documento, 13) + u' ' + leftAligned(p.tipo, 9) + u' '
                   + amountField(money(v, p.valor), 10);
        });
    signature(d, body, 80,
              QStringLiteral("                       ------------------------------------       "),
              QStringLiteral("                                  Assinatura"));
    // Ejects the page, so whatever prints next starts at the top of a new one.
    d.formFeed();
    return d;
}

// One copy, 46 columns wide. The shop's name uses the same control codes as every other line
// instead of a larger style.
TextDocument bobinaSemFormatacao(const SalePrintContext &v)
{
    const Shape s{ReceiptFamily::BobinaSemFormatacao,
                  escp::kCondensedPlain,
                  46,
                  QStringLiteral("  Em: "),
                  QStringLiteral("  Vd:"),
                  9,
                  QStringLiteral("Cliente...: "),
                  26,
                  kWideCaptions,
                  33,
                  QStringLiteral("P R O D U T O  QTDE. X  UNITARIO  =  VLR.TOTAL"),
                  QStringLiteral("** Meios de Pagamento**| SUBTOTAL  |")};
    const QByteArrayView body = s.body;
    const SaleIssuer &e = v.emitente;
    TextDocument d;
    d.line(body, centred(e.fantasia, 46));
    d.line(body, centred(e.endereco, 46));
    d.line(body, centred(e.cidade + QStringLiteral(" - CEP ") + e.cep, 46));
    d.line(body, centred(QStringLiteral("Telefone: ") + e.telefone, 46));
    heading(d, v, s);
    twoLineItems(d, v, body, 38, 7, 10);
    summary(d, v, s);
    instalments(d, v, body,
                {dashes(46), QStringLiteral("                 PRESTACOES                   "),
                 dashes(46), QStringLiteral("No.  Vencimento   Documento  Tipo     Valor-R$"),
                 dashes(46)},
                [&v](const SaleInstalment &p) {
                    // 10 + 1 + 6 + 1 + 10 = 28 characters, which with the 18 already written fill
                    // the 46 columns.
                    return leftAligned(p.documento, 10) + u' ' + leftAligned(p.tipo, 6) + u' '
                           + amountField(money(v, p.valor), 10);
                });
    signature(d, body, 46, QStringLiteral("         ---------------------------------    "),
              QStringLiteral("                   Assinatura"));
    // Only the configured blank lines end this receipt; it adds no bare line ends and no form
    // feed.
    for (int i = 0; i < v.bobinaSubirPapel; ++i)
        d.line(body, QString());
    return d;
}

} // namespace kd::salesdocs
