/*
 * Builds the rows of the trade bill report and runs its template over them. Two entry points
 * gather the instalments: one reads those stored under a renegotiated sale and shares a single
 * invoice among them, the other takes rows marked in a list and derives an invoice for each. Both
 * pass through appendTradeBill, which adds the customer and the issuer's data, and both sort the
 * result by bill number. The finished set goes to previewTradeBills, which answers a message
 * instead of printing when something is missing.
 */
#include "receivables/documents/tradebills.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/report/templatefinder.h"
#include "platform/text/extenso.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/textprint/textdocument.h"
#include "receivables/interest.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace kd::receivables::documents {

namespace {

const QString kBillMoney = QStringLiteral("###,###,##0.00");

// An invalid date gives an empty string, so a missing date prints as a blank field.
QString billDate(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// No sales leave the three texts empty. A single sale fills number and value only; the list of
// sales is built from two upwards.
TradeBillInvoice tradeBillInvoice(const QList<RenegotiatedSale> &sales)
{
    TradeBillInvoice invoice;
    if (sales.isEmpty())
        return invoice;
    if (sales.size() == 1) {
        invoice.numero = sales.first().produto;
        invoice.valor = text::formatFloat(kBillMoney, sales.first().total);
        return invoice;
    }
    invoice.numero = QStringLiteral("VARIAS");
    // Grouped by number and total, as the sales were listed.
    QMap<std::pair<QString, qint64>, double> groups;
    for (const RenegotiatedSale &s : sales) {
        // The total enters the key as whole cents, so equal amounts compare equal despite the
        // binary fractions of a double. Two entries of sale 123 at 50.00 share the key (123, 5000)
        // and become one line of 100.00, while 123 at 70.00 stays a line of its own.
        const auto key = std::pair{s.produto, qint64(text::Money(s.total).cents())};
        groups[key] = text::roundToCents(groups.value(key) + s.total);
    }
    double all = 0;
    // QMap iterates in key order, so the lines come out by number as text and then by total, not
    // in the order of the list.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        QString number = it.key().first.left(6);
        number += QString(6 - number.size(), QLatin1Char('0'));
        invoice.notas += number + QLatin1Char(' ')
                         + textprint::rightAligned(text::formatFloat(kBillMoney, it.value()), 9)
                         + QLatin1Char(' ');
        all += it.value();
    }
    invoice.valor = text::formatFloat(kBillMoney, text::roundToCents(all));
    return invoice;
}

// appendTradeBill fills these 26 columns by position, so a column added, removed or moved here
// needs the same change there.
report::RowSet tradeBillRowSet()
{
    return report::RowSet(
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
}

RenegotiatedSale saleOfInstalment(db::Connection &connection, const QString &codvenda,
                                  double restante)
{
    QSqlQuery sale = db::exec(
        connection,
        QStringLiteral("SELECT NUMERO_CUPOM_FISCAL, TOTAL FROM C000048 WHERE CODIGO = ?"),
        {codvenda});
    // The fallback depends on the row, not on the coupon number: a sale that exists with a blank
    // number is returned with that blank.
    if (sale.next())
        return {sale.value(0).toString().trimmed(), text::roundToCents(sale.value(1).toDouble())};
    return {codvenda, text::roundToCents(restante)};
}

void appendTradeBill(report::RowSet &bills, const frame::Tfrmmodulo &m, db::Connection &connection,
                     const Instalment &row, double restante, const TradeBillInvoice &invoice)
{
    QSqlQuery c = db::exec(
        connection,
        QStringLiteral("SELECT NOME, ENDERECO, BAIRRO, CIDADE, UF, CEP, CPF, RG "
                       "FROM C000007 WHERE CODIGO = ?"),
        {row.codcliente});
    // Eight empty texts stand ready in the order of the SELECT, so a customer that is not found
    // still gives a bill, with those fields blank.
    QStringList customer(8);
    if (c.next())
        for (int i = 0; i < 8; ++i)
            customer[i] = c.value(i).toString().trimmed();
    auto cut = [](const QString &text, int size) { return text.left(size); };
    // Rounded once, so the figure and the amount in words come from the same value.
    const double amount = text::roundToCents(restante);
    // The values follow the column order of tradeBillRowSet, each text cut to a fixed length. The
    // slogan, the two discount fields and the special conditions are left empty but must keep
    // their places. The sacado_praca column takes the issuer's city, not the customer's.
    bills.appendRow({cut(m.emitente_fantasia, 80), cut(m.emitente_nome, 80), QString(),
                     // The shared template writes "Fone: " itself.
                     cut(m.emitente_telefone, 40),
                     cut(m.emitente_endereco + QStringLiteral(" - ") + m.emitente_cidade
                             + QStringLiteral(" - ") + m.emitente_cep,
                         100),
                     cut(m.emitente_cnpj, 25), cut(m.emitente_ie, 25),
                     cut(billDate(row.dataEmissao), 15), cut(invoice.numero, 30),
                     cut(invoice.valor, 30), cut(row.codigo, 30),
                     cut(text::formatFloat(kBillMoney, amount), 30),
                     cut(billDate(row.dataVencimento), 30), QString(), QString(), QString(),
                     cut(customer[0], 80), cut(customer[1] + QLatin1Char(' ') + customer[2], 100),
                     cut(customer[3], 40), cut(customer[4], 2), cut(customer[5], 15),
                     cut(m.emitente_cidade, 100), cut(customer[6], 25), cut(customer[7], 25),
                     cut(invoice.notas, 240), cut(text::extenso(amount).toUpper(), 240)});
}

report::RowSet renegotiatedTradeBills(frame::Tfrmmodulo &modulo, const QString &saleCode,
                                      const TradeBillInvoice &invoice)
{
    report::RowSet bills = tradeBillRowSet();
    QSqlQuery q = db::exec(modulo.Conexao,
                           QStringLiteral("SELECT * FROM C000049 WHERE CODVENDA = ? "
                                          "ORDER BY DATA_VENCIMENTO, CODIGO"),
                           {saleCode});
    // Read once before the loop, so all the bills of the renegotiation use the same interest
    // settings.
    const InterestSettings settings = readInterestSettings(modulo.Conexao);
    while (q.next()) {
        const Instalment row = instalmentFromRecord(q.record());
        appendTradeBill(bills, modulo, modulo.Conexao, row,
                        instalmentFigures(row, settings, QDate::currentDate()).restante, invoice);
    }
    // This sort decides the final order; the ORDER BY of the query only sets the order in which
    // the rows are appended.
    bills.sort(QStringLiteral("duplicata_numero"));
    return bills;
}

// Uses the balance the listed row already carries instead of calculating it again. The invoice is
// made from a list of one sale, so its notas stay empty.
report::RowSet individualTradeBills(frame::Tfrmmodulo &modulo, const QList<ListedRow> &marked)
{
    report::RowSet bills = tradeBillRowSet();
    for (const ListedRow &r : marked) {
        const TradeBillInvoice invoice = tradeBillInvoice(
            {saleOfInstalment(modulo.Conexao, r.row.codvenda, r.restante)});
        appendTradeBill(bills, modulo, modulo.Conexao, r.row, r.restante, invoice);
    }
    bills.sort(QStringLiteral("duplicata_numero"));
    return bills;
}

QString previewTradeBills(report::RowSet &bills, const QString &programFolder,
                          const PreviewRunner &runner, QWidget *owner)
{
    const QString name = QStringLiteral("rel\\f000150.fr3");
    // Tested before the template is loaded, so an empty set gives this message even if the
    // template is missing.
    if (bills.rowCount() == 0)
        return QStringLiteral("Nenhuma duplicata para imprimir!");
    report::Report r;
    // The report's own error wins; the missing template message serves when it gives none.
    if (!r.loadByName(programFolder, name))
        return r.errorString().isEmpty() ? report::missingTemplateMessage(name) : r.errorString();
    r.setDataset(QStringLiteral("fsduplicata"), &bills);
    if (!r.prepare())
        return r.errorString();
    // The report is local to this function and was given the address of the caller's rows, so a
    // runner must finish with it before returning and must not keep the reference.
    if (runner)
        runner(r);
    else
        r.showPreview(owner);
    return {};
}

} // namespace kd::receivables::documents
