/*
 * Turns a sale's open instalments into trade bills in two ways: as text placed by line and column
 * for a pre-printed form, and as rows for a report template. Both ways start from
 * billedInstalments and number the bills with their own counter, so the suffixes run 01, 02, 03
 * whatever the instalments' own numbers are. The dot-matrix builder only returns the document,
 * while printLaserTradeBills also finds, loads and prepares the template before handing it to the
 * caller's `show`. Nothing is kept between calls.
 */
#include "sales/closing/tradebills.h"

#include "platform/dialogs/dialogs.h"
#include "platform/report/report.h"
#include "platform/report/templatefinder.h"
#include "platform/text/extenso.h"
#include "platform/text/numberformat.h"
#include "platform/textprint/controlcodes.h"

namespace kd::sales {

namespace {

using textprint::amountField;
using textprint::leftAligned;
using textprint::escp::kCondensedPlain;

// The command still lacks its spacing byte, and the CR takes that place with its value of 13. It
// therefore has to stay alone on its line: any text after it would be read as the spacing.
constexpr QByteArrayView kLineSpacing("\x1B\x33");    // ESC "3", completed by the CR
constexpr QByteArrayView kNormal("\x12\x1B\x48\x14"); // DC2 ESC "H" DC4

// An amount in its 10 columns after `lead` blanks. A wider one takes the blanks before it, so
// that it prints whole and what follows keeps its place; one wider still is filled with "*".
QString billAmount(int lead, double value)
{
    // With a lead of 2, a 12-character amount such as 1,234,567.89 uses both blanks and still ends
    // in column 12; a 13-character one goes to amountField.
    const QString formatted = text::formatFloat(QStringLiteral("###,###,###,##0.00"), value);
    if (formatted.size() > 10 && formatted.size() <= lead + 10)
        return QString(lead + 10 - formatted.size(), u' ') + formatted;
    return QString(lead, u' ') + amountField(formatted, 10);
}

void blank(textprint::TextDocument &doc, int lines)
{
    for (int i = 0; i < lines; ++i)
        doc.bare();
}

QString spaces(int n)
{
    return QString(n, u' ');
}

QString amountInWords(double value)
{
    // Rounding first keeps the words equal to the printed figure. A leading " E" is a conjunction
    // with nothing before it, so a text like " E DEZ CENTAVOS" becomes "DEZ CENTAVOS".
    QString words = text::extenso(text::Arredondar(2, value)).toUpper();
    if (words.startsWith(QLatin1String(" E")))
        words.remove(0, 2);
    return words.trimmed();
}

// Number "4521" and n = 3 give "4521/03". The padding is a minimum, so n = 100 gives "/100", and
// an empty number leaves just "/03".
QString billNumber(const QString &numeroNf, int n)
{
    return numeroNf + u'/' + QString::number(n).rightJustified(2, u'0');
}

} // namespace

QList<salesdocs::SaleInstalment> billedInstalments(const salesdocs::SalePrintContext &sale)
{
    QList<salesdocs::SaleInstalment> rows;
    // Row 0 is the down payment; the other rows keep their order in the grid, which decides the
    // bill numbers.
    for (const salesdocs::SaleInstalment &row : sale.prestacoes) {
        if (row.prestacao > 0)
            rows << row;
    }
    return rows;
}

textprint::TextDocument dotMatrixTradeBills(const TradeBillData &data)
{
    textprint::TextDocument doc;
    const salesdocs::SalePrintContext &sale = data.sale;
    // A date that does not parse prints as empty text and leaves just the blanks between day,
    // month and year.
    const QDate date = QDate::fromString(sale.vendaData, QStringLiteral("dd/MM/yyyy"));
    const salesdocs::SaleCustomer &customer = sale.cliente;
    int n = 0;
    for (const salesdocs::SaleInstalment &row : billedInstalments(sale)) {
        ++n;
        doc.line(kLineSpacing, {});
        // The previous bill ended in the condensed mode set for its words, so each bill has to
        // return to normal pitch before its columns are laid out.
        doc.line(kNormal, {});
        // The blank counts from here on place the text on the form, and with the two set-up lines
        // they add up to kTradeBillLines (91). A line added in one place must be taken from
        // another, or every later bill drifts down the paper.
        blank(doc, 15);
        doc.line({}, spaces(67) + date.toString(QStringLiteral("dd")) + spaces(2)
                         + date.toString(QStringLiteral("MM")) + spaces(2)
                         + date.toString(QStringLiteral("yyyy")));
        blank(doc, 8);
        doc.line({}, billAmount(2, data.totalVenda) + spaces(7) + leftAligned(data.numeroNf, 10)
                         + billAmount(3, row.valor) + spaces(3)
                         + leftAligned(billNumber(data.numeroNf, n), 10) + spaces(1)
                         + leftAligned(row.vencimento.toString(QStringLiteral("dd/MM/yyyy")), 10));
        blank(doc, 10);
        doc.line({}, spaces(29) + customer.nome);
        doc.bare();
        doc.line({}, spaces(29) + customer.endereco);
        blank(doc, 2);
        QString place = customer.cidade;
        // Pads until city and state fill 36 columns together, which right-aligns the state and
        // fixes the start of the postal code. "Santos" and "SP" get 28 blanks; a longer city is
        // not cut and pushes the rest to the right.
        while ((place + customer.uf).size() <= 35)
            place += u' ';
        doc.line({}, spaces(29) + place + customer.uf + spaces(4) + customer.cep);
        doc.bare();
        doc.line({}, spaces(31) + sale.emitente.cidade);
        doc.bare();
        doc.line({}, spaces(31) + customer.cpf);
        blank(doc, 12);
        const QString words = amountInWords(row.valor);
        // The indent goes out before the condensed code, so its 26 blanks keep the normal width
        // and only the words are narrowed.
        doc.rawLine(textprint::printerBytes(spaces(26)) + kCondensedPlain.toByteArray()
                    + textprint::printerBytes(words));
        blank(doc, 31);
    }
    return doc;
}

report::RowSet laserTradeBillRows(const TradeBillData &data)
{
    const salesdocs::SalePrintContext &sale = data.sale;
    const salesdocs::SaleIssuer &shop = sale.emitente;
    const salesdocs::SaleCustomer &customer = sale.cliente;
    report::RowSet rows(
        {QStringLiteral("emitente_fantasia"), QStringLiteral("emitente_razao"),
         QStringLiteral("emitente_slogan"),   QStringLiteral("emitente_telefone"),
         QStringLiteral("emitente_endereco"), QStringLiteral("emitente_cnpj"),
         QStringLiteral("emitente_ie"),       QStringLiteral("data_emissao"),
         QStringLiteral("fatura_numero"),     QStringLiteral("fatura_valor"),
         QStringLiteral("duplicata_numero"),  QStringLiteral("duplicata_valor"),
         QStringLiteral("data_vencimento"),   QStringLiteral("desconto"),
         QStringLiteral("desconto_ate"),      QStringLiteral("condicoes_especiais"),
         QStringLiteral("sacado_nome"),       QStringLiteral("sacado_endereco"),
         QStringLiteral("sacado_municipio"),  QStringLiteral("sacado_uf"),
         QStringLiteral("sacado_cep"),        QStringLiteral("sacado_praca"),
         QStringLiteral("sacado_cnpj"),       QStringLiteral("sacado_ie"),
         QStringLiteral("notas_ficais"),      QStringLiteral("extenso")});
    const QDate date = QDate::fromString(sale.vendaData, QStringLiteral("dd/MM/yyyy"));
    // Without a coupon number the bill is numbered after the sale.
    const QString fatura = data.numeroNf.isEmpty() ? sale.vendaCodigo : data.numeroNf;
    int n = 0;
    for (const salesdocs::SaleInstalment &row : billedInstalments(sale)) {
        ++n;
        // Values match the columns above by position alone, so both lists must change together.
        // The shop's city serves as place of payment, and the coupon number column stays empty
        // when there is none, even though the bill number falls back to the sale code.
        rows.appendRow({shop.fantasia,
                        shop.nome,
                        QString(),
                        shop.telefone,
                        shop.endereco,
                        shop.cnpj,
                        shop.ie,
                        date.toString(QStringLiteral("dd/MM/yyyy")),
                        fatura,
                        text::Arredondar(2, data.totalVenda),
                        billNumber(fatura, n),
                        text::Arredondar(2, row.valor),
                        row.vencimento,
                        0.0,
                        QString(),
                        QString(),
                        customer.nome,
                        (customer.endereco + u' ' + customer.bairro).trimmed(),
                        customer.cidade,
                        customer.uf,
                        customer.cep,
                        shop.cidade,
                        customer.cpf,
                        customer.rg,
                        data.numeroNf,
                        amountInWords(row.valor)});
    }
    return rows;
}

bool printLaserTradeBills(const TradeBillData &data, const QString &programFolder,
                          const std::function<void(report::Report &)> &show)
{
    const QString name = QStringLiteral("rel\\f000150.fr3");
    report::RowSet rows = laserTradeBillRows(data);
    // A sale with nothing to bill ends here without a message, before the template is even looked
    // for.
    if (rows.rowCount() == 0)
        return false;
    const QString path = report::findTemplate(programFolder, name);
    if (path.isEmpty()) {
        dialogs::error(QStringLiteral("Erro!"), report::missingTemplateMessage(name));
        return false;
    }
    report::Report bills;
    // The comma expression attaches the rows only after a successful load and before prepare,
    // which reads them. Either failure leads to the same message.
    if (!bills.load(path)
        || (bills.setDataset(QStringLiteral("fsduplicata"), &rows), !bills.prepare())) {
        dialogs::error(QStringLiteral("Erro!"), bills.errorString());
        return false;
    }
    // The report and its rows are locals of this function, so `show` must be finished with them
    // when it returns.
    show(bills);
    return true;
}

} // namespace kd::sales
