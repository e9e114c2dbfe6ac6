#include "sales/closing/tradebills.h"

#include "platform/text/extenso.h"
#include "platform/text/numberformat.h"
#include "platform/textprint/controlcodes.h"

namespace kd::sales {

namespace {

using textprint::amountField;
using textprint::leftAligned;

constexpr QByteArrayView kLineSpacing("\x1B\x33");     // ESC "3", completed by the CR
constexpr QByteArrayView kNormal("\x12\x1B\x48\x14");  // DC2 ESC "H" DC4
constexpr QByteArrayView kCondensed("\x0F\x1B\x48\x14"); // SI ESC "H" DC4

QString billAmount(double value)
{
    return amountField(text::formatFloat(QStringLiteral("###,###,###,##0.00"), value), 10);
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

} // namespace

QList<salesdocs::SaleInstalment> billedInstalments(const salesdocs::SalePrintContext &sale)
{
    QList<salesdocs::SaleInstalment> rows;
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
    const QDate date = QDate::fromString(sale.vendaData, QStringLiteral("dd/MM/yyyy"));
    const salesdocs::SaleCustomer &customer = sale.cliente;
    int n = 0;
    for (const salesdocs::SaleInstalment &row : billedInstalments(sale)) {
        ++n;
        doc.line(kLineSpacing, {});
        doc.line(kNormal, {});
        blank(doc, 15);
        doc.line({}, spaces(67) + date.toString(QStringLiteral("dd")) + spaces(2)
                         + date.toString(QStringLiteral("MM")) + spaces(2)
                         + date.toString(QStringLiteral("yyyy")));
        blank(doc, 8);
        doc.line({}, spaces(2) + billAmount(data.totalVenda) + spaces(7)
                         + leftAligned(data.numeroNf, 10) + spaces(3) + billAmount(row.valor)
                         + spaces(3)
                         + leftAligned(data.numeroNf + u'/'
                                           + QString::number(n).rightJustified(2, u'0'),
                                       10)
                         + spaces(1)
                         + leftAligned(row.vencimento.toString(QStringLiteral("dd/MM/yyyy")), 10));
        blank(doc, 10);
        doc.line({}, spaces(29) + customer.nome);
        doc.bare();
        doc.line({}, spaces(29) + customer.endereco);
        blank(doc, 2);
        QString place = customer.cidade;
        while ((place + customer.uf).size() <= 35)
            place += u' ';
        doc.line({}, spaces(29) + place + customer.uf + spaces(4) + customer.cep);
        doc.bare();
        doc.line({}, spaces(31) + sale.emitente.cidade);
        doc.bare();
        doc.line({}, spaces(31) + customer.cpf);
        blank(doc, 12);
        QString words = text::extenso(text::Arredondar(2, row.valor)).toUpper();
        if (words.startsWith(QLatin1String(" E")))
            words.remove(0, 2);
        doc.rawLine(textprint::printerBytes(spaces(26)) + kCondensed.toByteArray()
                    + textprint::printerBytes(words));
        blank(doc, 31);
    }
    return doc;
}

} // namespace kd::sales
