/*
 * Prints a sale through report templates in two steps. Planning picks the sale's receivables for a
 * layout, writes the numbered lines of the header row and names the templates. Running then turns
 * the sale, its items, the planned receivables, the customer and the issuer into row sets, binds
 * them with the header row to each template in turn and hands every prepared report to the
 * caller's preview. The header row is shared between the steps, so planning has to come first and
 * nothing should overwrite the header before the run.
 */
#include "salesdocs/printing/templateprintouts.h"

#include "salesdocs/printing/textreceipts.h"

#include "platform/dialogs/dialogs.h"
#include "platform/report/report.h"
#include "platform/report/rowset.h"
#include "platform/report/templatefinder.h"
#include "platform/text/dates.h"
#include "platform/text/extenso.h"
#include "platform/textprint/textdocument.h"
#include "registers/lookups/reportwindow.h"

#include <algorithm>

namespace kd::salesdocs {

namespace {

// The direction of the due date sort. It decides more than the look of the list: instalmentList
// reverses it, and first() and last() on the result pick an amount for the header.
enum class Order { Earliest, Latest };

// Filters a copy and leaves the sale's own list alone. An empty keep takes everything.
QList<SaleReceivable> select(const QList<SaleReceivable> &all,
                             const std::function<bool(const SaleReceivable &)> &keep, Order order)
{
    QList<SaleReceivable> out;
    for (const SaleReceivable &r : all) {
        if (!keep || keep(r))
            out.append(r);
    }
    // A stable sort keeps receivables with equal due dates in the order they were loaded, in both
    // directions.
    std::stable_sort(out.begin(), out.end(),
                     [order](const SaleReceivable &a, const SaleReceivable &b) {
                         return order == Order::Earliest ? a.vencimento() < b.vencimento()
                                                         : a.vencimento() > b.vencimento();
                     });
    return out;
}

// Each entry goes in front of the text built so far: a list read latest-first comes out
// earliest-first, and the reverse.
QString instalmentList(const SalePrintContext &v, const QList<SaleReceivable> &read,
                       const QString &separator)
{
    QString text;
    for (const SaleReceivable &r : read) {
        // The separator follows each entry, so the text also ends with one. Read as 10/03, 10/02
        // with " | ", the result is the 10/02 entry, " | ", the 10/03 entry, " | ". The amount is
        // the original value, not the current one that the layouts put in the header.
        text.prepend(
            textprint::leftAligned(r.vencimento().toString(QStringLiteral("dd/MM/yyyy")), 10)
            + QStringLiteral(" - R$ ") + textprint::amountField(money(v, r.valorOriginal()), 8)
            + separator);
    }
    return text;
}

// Spells out the sale's total, not the sum of the receivables. The callback is passed on to
// extenso for its message.
QString words(const SalePrintContext &v, const std::function<void(const QString &)> &avisar)
{
    return text::extenso(v.venda.total, avisar).toUpper();
}

// Column names come from keys() and values from iterating the same map. QMap gives both in
// ascending key order, so each value lands under its own name.
report::RowSet oneRow(const QVariantMap &values)
{
    report::RowSet rows(values.keys());
    QVariantList row;
    for (const QVariant &value : values)
        row.append(value);
    rows.appendRow(row);
    return rows;
}

// Values go in by position, so the list in appendRow must keep the order of the column names above
// it; a new column has to be added to both at the same place.
report::RowSet itemRows(const SalePrintContext &v)
{
    report::RowSet rows(
        {QStringLiteral("ITEM"), QStringLiteral("CODPRODUTO"), QStringLiteral("PRODUTO"),
         QStringLiteral("NUMERACAO"), QStringLiteral("SERIAL"), QStringLiteral("QTDE"),
         QStringLiteral("UNITARIO"), QStringLiteral("TOTAL"), QStringLiteral("MIX"),
         QStringLiteral("CODGRADE"), QStringLiteral("CODBARRAS"), QStringLiteral("DESCONTO"),
         QStringLiteral("ACRESCIMO"), QStringLiteral("TIPO")});
    for (const SaleItem &i : v.itens) {
        rows.appendRow({i.item, i.codproduto, i.produto, i.numeracao, i.serial, i.qtde, i.unitario,
                        i.total, i.mix, i.codgrade, i.codbarras, i.desconto, i.acrescimo, i.tipo});
    }
    return rows;
}

// The fixed columns come first and exist even for an empty list, so a template that names them
// finds them when the sale has no receivables. Other columns found in the loaded rows are added
// after them.
report::RowSet receivableRows(const QList<SaleReceivable> &list)
{
    QStringList columns = {QStringLiteral("CODIGO"),         QStringLiteral("CODVENDEDOR"),
                           QStringLiteral("CODCAIXA"),       QStringLiteral("CODCLIENTE"),
                           QStringLiteral("DATA_EMISSAO"),   QStringLiteral("DATA_VENCIMENTO"),
                           QStringLiteral("DATA_PAGAMENTO"), QStringLiteral("VALOR_ORIGINAL"),
                           QStringLiteral("VALOR_PAGO"),     QStringLiteral("VALOR_JUROS"),
                           QStringLiteral("VALOR_ATUAL"),    QStringLiteral("VALOR_DESCONTO"),
                           QStringLiteral("DOCUMENTO"),      QStringLiteral("TIPO"),
                           QStringLiteral("SITUACAO"),       QStringLiteral("FILTRO"),
                           QStringLiteral("CODVENDA"),       QStringLiteral("NOSSONUMERO"),
                           QStringLiteral("CODREGIAO"),      QStringLiteral("CLIENTE")};
    // This pass over all rows must finish before the row set is built, since the set takes its
    // columns in the constructor. A column present in just one row still becomes a column for all.
    for (const SaleReceivable &r : list) {
        for (auto it = r.colunas.cbegin(); it != r.colunas.cend(); ++it) {
            if (!columns.contains(it.key()))
                columns << it.key();
        }
    }
    report::RowSet rows(columns);
    for (const SaleReceivable &r : list) {
        QVariantList row;
        // A row that lacks the column gets an invalid QVariant, which keeps the later values in
        // their places.
        for (const QString &c : columns)
            row.append(r.colunas.value(c));
        rows.appendRow(row);
    }
    return rows;
}

// The named fields are written after the map copied from outros, so they replace entries of the
// same name there, even when the field is empty.
report::RowSet customerRow(const SaleCustomer &c)
{
    QVariantMap m = c.outros;
    const QPair<const char *, QString> fields[] = {{"CODIGO", c.codigo},
                                                   {"NOME", c.nome},
                                                   {"ENDERECO", c.endereco},
                                                   {"BAIRRO", c.bairro},
                                                   {"CIDADE", c.cidade},
                                                   {"UF", c.uf},
                                                   {"CEP", c.cep},
                                                   {"TELEFONE1", c.telefone1},
                                                   {"TELEFONE2", c.telefone2},
                                                   {"CELULAR", c.celular},
                                                   {"COMPLEMENTO", c.complemento},
                                                   {"RG", c.rg},
                                                   {"CPF", c.cpf}};
    for (const auto &f : fields)
        m.insert(QLatin1String(f.first), f.second);
    return oneRow(m);
}

// Unlike customerRow, an empty field here doesn't replace a value that colunas already holds. With
// NOME "Loja" in colunas and an empty nome, "Loja" stays; with no NOME in colunas, the empty one
// is added so that the column exists.
report::RowSet issuerRow(const SaleIssuer &e)
{
    QVariantMap m = e.colunas;
    const QPair<const char *, QString> fields[] = {
        {"NOME", e.nome}, {"FANTASIA", e.fantasia}, {"ENDERECO", e.endereco}, {"CIDADE", e.cidade},
        {"CEP", e.cep},   {"TELEFONE", e.telefone}, {"CNPJ", e.cnpj},         {"IE", e.ie}};
    for (const auto &f : fields) {
        if (!m.contains(QLatin1String(f.first)) || !f.second.isEmpty())
            m.insert(QLatin1String(f.first), f.second);
    }
    return oneRow(m);
}

// Starts from the whole database row, so templates can use columns without a field, then lets the
// record's own fields win over the columns of the same name.
report::RowSet saleRow(const SaleRecord &s)
{
    QVariantMap m = s.colunas;
    m.insert(QStringLiteral("CODIGO"), s.codigo);
    m.insert(QStringLiteral("DATA"), s.data);
    m.insert(QStringLiteral("CLIENTE"), s.cliente);
    m.insert(QStringLiteral("VENDEDOR"), s.vendedor);
    m.insert(QStringLiteral("SUBTOTAL"), s.subtotal);
    m.insert(QStringLiteral("DESCONTO"), s.desconto);
    m.insert(QStringLiteral("ACRESCIMO"), s.acrescimo);
    m.insert(QStringLiteral("TOTAL"), s.total);
    m.insert(QStringLiteral("MEIO_DINHEIRO"), s.meio_dinheiro);
    m.insert(QStringLiteral("MEIO_CHEQUEAV"), s.meio_chequeav);
    m.insert(QStringLiteral("MEIO_CHEQUEAP"), s.meio_chequeap);
    m.insert(QStringLiteral("MEIO_CARTAOCRED"), s.meio_cartaocred);
    m.insert(QStringLiteral("MEIO_CARTAODEB"), s.meio_cartaodeb);
    m.insert(QStringLiteral("MEIO_CREDIARIO"), s.meio_crediario);
    return oneRow(m);
}

} // namespace

// Keep these cases in step with planTemplateLayout: an index accepted here but not handled there
// gets an empty plan, and running that shows nothing.
bool isTemplateLayout(int index)
{
    switch (index) {
    case kLayoutRazao:
    case kLayoutContrato:
    case kLayoutContratoCapa:
    case kLayoutPedidoCarne:
    case kLayoutContratoCarne:
    case kLayoutPedidoBarras:
    case kLayoutPapelRazao:
    case kLayoutRazaoLaser:
        return true;
    default:
        return false;
    }
}

TemplatePlan planTemplateLayout(int index, const SalePrintContext &v, lookups::ReportHeader &h,
                                const std::function<void(const QString &)> &avisar)
{
    TemplatePlan plan;
    const ClosingAmounts &a = v.fechamento;
    const QString itemCount = QString::number(v.itens.size());
    auto m = [&v](double value) { return money(v, value); };

    switch (index) {
    case kLayoutRazao:
        plan.receivables = select(v.contasReceber, {}, Order::Earliest);
        // Emptied first so that a sale with receivables doesn't show text left over in this line;
        // "A VISTA" replaces it only when there are none.
        h.setLine(8, QString(""));
        h.setLine(1, m(a.rdinheiro));
        h.setLine(2, m(a.rchequeav));
        h.setLine(3, m(a.rchequeap));
        h.setLine(4, m(a.rcartaodeb));
        h.setLine(5, m(a.rcartaocred));
        if (plan.receivables.isEmpty()) {
            h.setLine(8, QStringLiteral("A VISTA"));
            h.setLine(7, QStringLiteral("---"));
        } else {
            h.setLine(7, v.observacao);
        }
        plan.templates << QStringLiteral("rel\\f000110.fr3");
        break;

    case kLayoutPedidoCarne:
        // Only receivables with a current value above zero count, so a sale whose receivables are
        // all at zero is treated as paid at once. Latest-first is needed because instalmentList
        // turns the order round; the text then reads earliest-first, while the dataset stays
        // latest-first.
        plan.receivables = select(
            v.contasReceber, [](const SaleReceivable &r) { return r.valorAtual() > 0.0; },
            Order::Latest);
        h.setLine(8, QString(""));
        if (plan.receivables.isEmpty()) {
            h.setLine(8, QStringLiteral("A VISTA"));
        } else {
            h.setLine(7, v.observacao);
            h.setLine(8, instalmentList(v, plan.receivables, QStringLiteral(" | ")));
        }
        h.setLine(1, m(a.rdinheiro));
        h.setLine(2, m(a.rchequeav));
        h.setLine(3, m(a.rchequeap));
        h.setLine(4, m(a.rcartaocred));
        h.setLine(5, m(a.rcartaodeb));
        plan.templates << QStringLiteral("rel\\f000110.fr3");
        // The second template lists the receivables, so it is left out when none were selected.
        if (!plan.receivables.isEmpty())
            plan.templates << QStringLiteral("rel\\f000049.fr3");
        break;

    case kLayoutContrato:
    case kLayoutContratoCapa:
    case kLayoutContratoCarne:
        // No filter here: receivables of any value or state count. Without any, the plan uses
        // another first template and fills just the item count.
        plan.receivables = select(v.contasReceber, {}, Order::Earliest);
        if (plan.receivables.isEmpty()) {
            h.setLine(6, itemCount);
            plan.templates << QStringLiteral("rel\\f000050.fr3");
        } else {
            h.setLine(1, text::placeAndDate(v.emitente.cidade, v.venda.data));
            h.setLine(2, words(v, avisar));
            h.setLine(3, QString::number(plan.receivables.size()));
            // The list is sorted earliest-first, so this is the current value of the instalment
            // due first. first() is valid because this branch has at least one.
            h.setLine(4, m(plan.receivables.first().valorAtual()));
            h.setLine(6, itemCount);
            plan.templates << (index == kLayoutContratoCarne ? QStringLiteral("rel\\f000048_1.fr3")
                                                             : QStringLiteral("rel\\f000048.fr3"))
                           << QStringLiteral("rel\\f000049.fr3");
        }
        // Added after either branch, so this template comes last and is shown with or without
        // receivables.
        if (index == kLayoutContratoCapa)
            plan.templates << QStringLiteral("rel\\f000081.fr3");
        break;

    case kLayoutPedidoBarras:
    // Ledger paper on a laser or ink printer is the laser ledger order: it printed nothing.
    case kLayoutPapelRazao:
    case kLayoutRazaoLaser: {
        const bool barras = index == kLayoutPedidoBarras;
        // Only receivables with situacao 1 are taken. The two directions give opposite texts
        // through instalmentList: the barcode layout's list reads latest-first, the laser ledgers'
        // earliest-first.
        plan.receivables = select(
            v.contasReceber, [](const SaleReceivable &r) { return r.situacao() == 1; },
            barras ? Order::Earliest : Order::Latest);
        const bool any = !plan.receivables.isEmpty();
        if (barras) {
            h.setLine(8, QString(""));
            if (!any)
                h.setLine(8, QStringLiteral("A VISTA"));
        } else {
            h.setValue(QStringLiteral("TEXTO_GRANDE"), QString(""));
        }
        if (any) {
            h.setLine(7, v.observacao);
            const QString list = instalmentList(
                v, plan.receivables, barras ? QStringLiteral(" | ") : QStringLiteral(" "));
            if (barras)
                h.setLine(8, list);
            else
                h.setValue(QStringLiteral("TEXTO_GRANDE"), list);
        }
        h.setLine(1, text::placeAndDate(v.emitente.cidade, v.venda.data));
        h.setLine(2, words(v, avisar));
        h.setLine(3, QString::number(plan.receivables.size()));
        // last() follows the sort chosen above: the latest due instalment for the barcode layout,
        // the earliest for the laser ledgers. Changing a sort order therefore changes this amount.
        // The test on any avoids last() on an empty list, which Qt doesn't allow.
        h.setLine(4, m(any ? plan.receivables.last().valorAtual() : 0.0));
        if (barras) {
            h.setLine(6, itemCount);
            plan.templates << QStringLiteral("rel\\f000154.fr3");
            if (any)
                plan.templates << QStringLiteral("rel\\f000153.fr3");
        } else {
            h.setLine(6, v.itens.size() < 25 ? QStringLiteral("1") : QStringLiteral("2"));
            plan.templates << QStringLiteral("rel\\f000155.fr3");
        }
        break;
    }
    default:
        break;
    }
    return plan;
}

QStringList runTemplateLayout(const TemplatePlan &plan, const SalePrintContext &v,
                              lookups::ReportHeader &header, const QString &programFolder,
                              const std::function<void(report::Report &)> &show)
{
    // The row sets are built once and shared by all templates of the plan. Reports receive their
    // addresses, so a report must not be used after this function returns.
    report::RowSet fsvenda = saleRow(v.venda);
    report::RowSet fsvenda_produto = itemRows(v);
    report::RowSet fscontasreceber = receivableRows(plan.receivables);
    report::RowSet fscliente = customerRow(v.cliente);
    report::RowSet fxemitente = issuerRow(v.emitente);

    QStringList shown;
    for (const QString &name : plan.templates) {
        // A new report for each template, so no dataset or prepared page carries over. It is gone
        // at the end of the pass, which means show must be done with it before returning.
        report::Report fxvenda;
        const QString path = report::findTemplate(programFolder, name);
        if (path.isEmpty()) {
            dialogs::error(QStringLiteral("Erro!"), report::missingTemplateMessage(name));
            continue;
        }
        if (!fxvenda.load(path)) {
            dialogs::error(QStringLiteral("Erro!"), fxvenda.errorString());
            continue;
        }
        // value() gives an empty name for a template without an entry, and planTemplateLayout adds
        // no entries.
        fxvenda.setDocumentName(plan.documentNames.value(name));
        // The previous template may have left the shared row sets on a later row, so each one is
        // put back at its start before the next report reads it.
        for (report::RowSet *rows : {&fsvenda, &fsvenda_produto, &fscontasreceber, &fscliente,
                                     &fxemitente, &header.rows()})
            rows->first();
        fxvenda.setDataset(QStringLiteral("fsvenda"), &fsvenda);
        fxvenda.setDataset(QStringLiteral("fsvenda_produto"), &fsvenda_produto);
        fxvenda.setDataset(QStringLiteral("fscontasreceber"), &fscontasreceber);
        fxvenda.setDataset(QStringLiteral("FSCLIENTE"), &fscliente);
        fxvenda.setDataset(QStringLiteral("fxemitente"), &fxemitente);
        fxvenda.setDataset(QStringLiteral("fxrelatorio"), &header.rows());
        // Preparing needs the datasets, so it comes after all of them are bound. A failure here,
        // as with a missing or unreadable template, is reported and skips only this template; its
        // name stays out of the answer.
        if (!fxvenda.prepare()) {
            dialogs::error(QStringLiteral("Erro!"), fxvenda.errorString());
            continue;
        }
        show(fxvenda);
        shown << name;
    }
    return shown;
}

} // namespace kd::salesdocs
