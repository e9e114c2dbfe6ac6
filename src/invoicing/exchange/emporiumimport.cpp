/*
 * Copies one point-of-sale ticket into the main database as an invoice. The run checks the input,
 * reads the sale, its lines, their products and the customer into memory, and only then opens a
 * transaction on the main connection. Inside it the items are worked out first, since the header
 * takes their sums, and the customer is settled before the header, which needs that customer's
 * code. The transaction body may run again after a conflict, so it builds its working data afresh
 * and only reads what was loaded before.
 */
#include "invoicing/exchange/emporiumimport.h"
#include "catalogue/product/productrepository.h"

#include "invoicing/exchange/rowreader.h"

#include "invoicing/tables/invoicenumbering.h"
#include "invoicing/tables/invoicerecords.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "stock/ledger/retryonconflict.h"

#include <QDateTime>

namespace kd::invoicing {

namespace {

using detail::columnsOf;
using detail::d;
using detail::recordOf;
using detail::s;

// Reads the whole result into memory, so no query stays open while the caller runs others. No
// match gives an empty list, which callers turn into an empty map with value(0). Fields are asked
// for in lower case even where the SQL names them in upper case.
QList<QVariantMap> rows(db::Connection &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery query = db::exec(db, sql, params);
    const QStringList columns = columnsOf(query, false);
    QList<QVariantMap> list;
    while (query.next())
        list << recordOf(query, columns);
    return list;
}

// Brings a name to a form that can be compared. Decomposition splits "ã" into "a" and a combining
// tilde, the loop drops the tilde, and simplified() trims the ends and joins runs of spaces, so "
// São  Paulo" becomes "SAO PAULO".
QString plainUpper(const QString &text)
{
    QString plain;
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            plain.append(c);
    return plain.simplified().toUpper();
}

// Pads a code with zeros on the left: "3242" becomes "003242". A code longer than six characters
// passes whole, because rightJustified() does not cut unless told to.
QString sixDigits(const QString &code)
{
    return code.trimmed().rightJustified(6, QLatin1Char('0'));
}

// A sold line with its product row, paired while the outside database is being read so that the
// transaction never has to query it.
struct TicketLine
{
    QVariantMap line;
    QVariantMap plu; // empty when the point of sale lacks the product
};

// Shared by three cases: a ticket or terminal that is not a number, no matching sale, and a sale
// without usable lines.
const QString kNotFound = QStringLiteral("Nota Fiscal não encontrada.");

} // namespace

// Goes from the strictest match to the loosest and returns at the first hit. The queries order by
// CODIGO, so the lowest code wins when several rows match equally well.
QVariantMap matchCity(db::Connection &main, const QString &city, const QString &state,
                      const QString &defaultCity)
{
    const QString wanted = plainUpper(city);
    // A blank name must skip the searches: every text contains the empty one, so the first city of
    // the state would be taken.
    if (!wanted.isEmpty()) {
        const QList<QVariantMap> inState = rows(
            main,
            QStringLiteral("select CODIGO, CIDADE, UF, IBGE, MUNICIPIO from c000006 where UF = ? "
                           "order by CODIGO"),
            {state.trimmed().toUpper()});
        // The equality pass covers the whole state before the looser one starts. Otherwise
        // "Santana" could end at "Feira de Santana" merely because that row has a lower code.
        for (const QVariantMap &row : inState)
            if (plainUpper(s(row, "cidade")) == wanted)
                return row;
        for (const QVariantMap &row : inState)
            if (plainUpper(s(row, "cidade")).contains(wanted))
                return row;
        // The last search ignores the state, which helps when the state is blank or wrong. Rows
        // are converted one at a time and the loop stops at the first match.
        QSqlQuery all = db::exec(
            main, QStringLiteral("select CODIGO, CIDADE, UF, IBGE, MUNICIPIO from c000006 "
                                 "order by CODIGO"));
        const QStringList columns = columnsOf(all, false);
        while (all.next()) {
            const QVariantMap row = recordOf(all, columns);
            if (plainUpper(s(row, "cidade")).contains(wanted))
                return row;
        }
    }
    // The default is padded first, so the setting "3242" finds the row stored as "003242".
    const QList<QVariantMap> fallback = rows(
        main,
        QStringLiteral("select CODIGO, CIDADE, UF, IBGE, MUNICIPIO from c000006 where CODIGO = ?"),
        {sixDigits(defaultCity)});
    return fallback.isEmpty() ? QVariantMap() : fallback.first();
}

// Both connections are kept by reference and must outlive this object; the code source and the
// settings are its own.
EmporiumImport::EmporiumImport(db::Connection &main, db::Connection &pos,
                               InvoiceStore::CodeSource codes, EmporiumSettings settings)
    : m_main(main)
    , m_pos(pos)
    , m_codes(std::move(codes))
    , m_settings(std::move(settings))
{
}

// Every return sets a message, and imported turns true only at the end. A refusal found before the
// transaction leaves the main database untouched.
EmporiumImport::Result EmporiumImport::run(const Request &r)
{
    Result result;
    const QString ticket = r.ticket.trimmed();
    const QString terminal = r.terminal.trimmed();
    const QString document = r.document.trimmed();
    if (ticket.isEmpty() || terminal.isEmpty() || document.isEmpty() || !r.date.isValid()) {
        result.message = QStringLiteral("Favor preencher todos os campos.");
        return result;
    }
    bool numeric = false;
    const qlonglong ticketNumber = ticket.toLongLong(&numeric);
    // The terminal is parsed only when the ticket was a number. Parsing it regardless would let a
    // good terminal set numeric back to true and hide a bad ticket.
    const qlonglong terminalNumber = numeric ? terminal.toLongLong(&numeric) : 0;
    if (!numeric) {
        result.message = kNotFound;
        return result;
    }
    // A cheap first look that turns a known ticket away before any outside query and before an
    // invoice number is taken.
    const QVariant taken = db::scalar(
        m_main,
        QStringLiteral("select count(*) from c000061 where CODLANCAMENTO = ? and CODFILIAL = ?"),
        {ticket, m_settings.branch});
    if (taken.toInt() > 0) {
        result.message = QStringLiteral("Nota ") + ticket + QStringLiteral(" já cadastrada.");
        return result;
    }

    // Everything the outside database holds for the ticket, before the unit of work starts.
    const QDateTime from = r.date.startOfDay();
    // Built from the next calendar day's own start rather than by adding 24 hours, so a day
    // lengthened or shortened by a clock change is still covered.
    const QDateTime to = r.date.addDays(1).startOfDay();
    QVariantMap sale;
    QList<TicketLine> lines;
    QVariantMap customer;
    // Only queries on m_pos belong in this block: its handler turns errors into a message, while
    // errors of the main database must reach the caller.
    try {
        const QList<QVariantMap> sales = rows(
            m_pos,
            QStringLiteral("select ticket_number, start_time, store_key, POS_NUMBER, customer_id, "
                           "amount_due, discount, increase from sale where ticket_number = ? "
                           "and start_time between ? and ? and store_key = ? and POS_NUMBER = ?"),
            {ticketNumber, from, to, m_settings.store, terminalNumber});
        if (sales.isEmpty()) {
            result.message = kNotFound;
            return result;
        }
        sale = sales.first();
        // Voided lines are left out here, so they reach neither the items nor the catalogue.
        for (const QVariantMap &line :
             rows(m_pos,
                  QStringLiteral("select `sequence`, plu_id, quantity, unit_price, amount, "
                                 "tax_percent, discount, desc_plu, sku_id from sale_item where "
                                 "ticket_number = ? and store_key = ? and voided = 0 and "
                                 "POS_NUMBER = ? and start_time between ? and ? "
                                 "order by `sequence`"),
                  {ticketNumber, m_settings.store, terminalNumber, from, to})) {
            // The join with tax_type is an inner one, so a product whose tax type has no row there
            // also comes back empty. The line is kept either way.
            const QList<QVariantMap> plu = rows(
                m_pos,
                QStringLiteral("select p.id, p.fiscal_class, p.quantity, p.quantity_min, "
                               "t.pos_id, t.percent, t.description from plu p, tax_type t "
                               "where p.tax_type_key = t.tax_type_key and p.id = ?"),
                {line.value(QStringLiteral("plu_id"))});
            lines << TicketLine{line, plu.isEmpty() ? QVariantMap() : plu.first()};
        }
        // The address is joined with a left join, so a customer without one is still found, with
        // the address fields null.
        const QList<QVariantMap> customers = rows(
            m_pos,
            QStringLiteral(
                "select c.customer_name, c.customer_email, c.customer_phone1, c.customer_phone2, "
                "c.customer_city, c.customer_state, k.customer_sku_id, a.custaddr_address, "
                "a.custaddr_number, a.custaddr_comple, a.custaddr_neig, a.custaddr_city, "
                "a.custaddr_state, a.custaddr_zip, a.custaddr_phone_number from customer c "
                "join customer_sku k on k.customer_key = c.customer_key left join "
                "customer_address a on a.customer_key = c.customer_key where "
                "k.customer_sku_id = ? and k.customer_sku_type_key in (1, 2)"),
            {document});
        if (!customers.isEmpty())
            customer = customers.first();
    } catch (const db::Error &e) {
        result.message = e.text();
        return result;
    }
    // Reached when the sale exists but has no line left, for instance because all of them were
    // voided.
    if (lines.isEmpty()) {
        result.message = kNotFound;
        return result;
    }

    // value(0) gives an empty map when the list is empty, where first() would be invalid.
    const QVariantMap local = rows(m_main,
                                   QStringLiteral("select CODIGO from c000007 where CPF = ?"),
                                   {document})
                                  .value(0);
    // One register is enough. A customer known only outside is added to c000007 later, and one
    // known only locally is used as it stands.
    if (customer.isEmpty() && local.isEmpty()) {
        result.message = QStringLiteral("Cliente ") + document
                         + QStringLiteral(" não encontrado.");
        return result;
    }
    // City and state each prefer the address row and fall back to the customer row on their own,
    // so one may come from each.
    const QString city = s(customer, "custaddr_city").isEmpty() ? s(customer, "customer_city")
                                                                : s(customer, "custaddr_city");
    const QString state = s(customer, "custaddr_state").isEmpty() ? s(customer, "customer_state")
                                                                  : s(customer, "custaddr_state");

    // Declared outside the body so that they survive it. Each attempt assigns all three again, and
    // the values of the last one count.
    QString codigo;
    QString numero;
    bool duplicate = false;
    // Item list, sums, header and customer code are all local to this body, so a repeated attempt
    // does not add to what a failed one left. Keep any new running total inside it too.
    stock::retryOnConflict(m_main, [&] {
        db::Transaction tx(m_main);
        const QVariantMap branch
            = rows(m_main,
                   QStringLiteral("select OPTANTE_SIMPLES, CONHECIMENTO from c000004 where "
                                  "CODIGO = ?"),
                   {m_settings.branch})
                  .value(0);
        InvoiceNumbering numbering(m_main);
        // CONHECIMENTO serves as the invoice series, both for the numbering and for SERIE_NF.
        const QString serie = s(branch, "conhecimento");
        codigo = m_codes(QStringLiteral("000061"));
        // The number is taken before the ticket is looked up again, because that second look
        // relies on the branch's lock. Swapping the two would let two workstations both find the
        // ticket free.
        numero = numbering.take(
            {m_settings.branch, {}, {}, QStringLiteral("55"), serie, codigo, true});
        // Asked again under the branch's lock: another workstation may have imported the
        // ticket since the first look.
        duplicate = db::scalar(m_main,
                               QStringLiteral("select count(*) from c000061 where CODLANCAMENTO = "
                                              "? and CODFILIAL = ?"),
                               {ticket, m_settings.branch})
                        .toInt()
                    > 0;
        if (duplicate)
            return; // rolled back
        // The test is needed because calling an empty std::function throws, and the hook is
        // optional.
        const auto hook = [this](Step step) {
            if (m_hook)
                m_hook(step);
        };

        // Items first: the header takes their sums.
        QList<InvoiceItem> items;
        double base = 0;
        double icms = 0;
        for (const TicketLine &l : lines) {
            InvoiceItem item;
            item.item = l.line.value(QStringLiteral("sequence")).toInt();
            item.codproduto = sixDigits(s(l.line, "plu_id"));
            item.qtde = d(l.line, "quantity");
            item.unitario = d(l.line, "unit_price");
            // The total is the ticket's own amount, while the subtotal is quantity times price, so
            // the two may differ. Three units at 3.33 give a subtotal of 9.99 whatever amount the
            // ticket holds.
            item.total = text::Arredondar(2, d(l.line, "amount"));
            item.subtotal = text::Arredondar(2, item.qtde * item.unitario);
            item.desconto = d(l.line, "discount");
            item.icms = d(l.line, "tax_percent");
            // ICMS is worked out and rounded per item: a total of 50.00 at 18 percent gives 9.00.
            item.valorIcms = item.icms != 0 ? text::Arredondar(2, item.total * item.icms / 100)
                                            : 0;
            item.baseCalculo = item.total;
            item.cfop = QStringLiteral("5102");
            item.cst = QStringLiteral("000");
            item.csosn = QStringLiteral("102");
            item.ncm = s(l.plu, "fiscal_class");
            // No stock movement is written for the item: the point of sale moved it.
            item.codlancamento = QStringLiteral("XXXXXX");
            // The sums add figures already rounded per item, so the header agrees with its lines.
            // Three items of 0.33 make 0.99, even if their unrounded values would have come to
            // 1.00.
            base += item.baseCalculo;
            icms += item.valorIcms;
            items << item;
        }

        // The ticket's surcharge (over its lines, which carry their own discounts) goes into
        // the items' other costs in proportion to their totals, so the invoice comes to what
        // the customer paid.
        const text::Money increase = text::Money::fromDouble(d(sale, "increase"));
        // A surcharge of zero or less is not shared out, and outras is then left as it was.
        if (increase > text::Money()) {
            QList<double> weights;
            for (const InvoiceItem &item : items)
                weights << item.total;
            // For a surcharge of 10.00 over items of 30.00 and 70.00 the shares are 3.00 and 7.00.
            // The weights follow the order of the items, so share i belongs to item i.
            const QList<text::Money> shares = text::Money::shareByWeight(
                increase, weights, text::Money::Rest::Spread);
            // Must run before invoiceTotals(), or the header's OUTRAS_DESPESAS and TOTAL_NOTA
            // would miss the surcharge.
            for (int i = 0; i < items.size(); ++i)
                items[i].outras = shares[i].toDouble();
        }

        // The header's amounts are the sums of its items, as every invoice writer keeps
        // them, so the NF-e built from it agrees.
        const InvoiceTotals totals = invoiceTotals(items, 0, 0);
        // Keyed by column name; the notes and CODCLIENTE are added below, before the insert. DATA
        // is the time of the sale, whereas DATA_SAIDA and HORA are the time of the import. Several
        // texts are cut to a fixed length, such as NATUREZA to 20 characters.
        QVariantMap header{
            {QStringLiteral("CODIGO"), codigo},
            {QStringLiteral("CODLANCAMENTO"), QString::number(ticketNumber)},
            {QStringLiteral("NUMERO"), numero},
            {QStringLiteral("CFOP"), QStringLiteral("5102")},
            {QStringLiteral("DATA"), sale.value(QStringLiteral("start_time")).toDateTime()},
            {QStringLiteral("VALOR_PRODUTOS"), totals.produtos.toDouble()},
            {QStringLiteral("TOTAL_NOTA"), totals.totalNota.toDouble()},
            {QStringLiteral("DESCONTO"), totals.desconto.toDouble()},
            {QStringLiteral("OUTRAS_DESPESAS"), totals.outras.toDouble()},
            {QStringLiteral("BASE_CALCULO"), text::Arredondar(2, base)},
            {QStringLiteral("VALOR_ICMS"), text::Arredondar(2, icms)},
            {QStringLiteral("BASE_SUB"), 0},
            {QStringLiteral("ICMS_SUB"), 0},
            {QStringLiteral("VALOR_TOTAL_IPI"), 0},
            {QStringLiteral("PESO_LIQUIDO"), 0},
            {QStringLiteral("PESO_BRUTO"), 0},
            {QStringLiteral("PIS"), 0},
            {QStringLiteral("COFINS"), 0},
            {QStringLiteral("ITENS"), static_cast<int>(items.size())},
            {QStringLiteral("SITUACAO"), 1},
            {QStringLiteral("BAIXA_ESTOQUE"), QStringLiteral("S")},
            {QStringLiteral("CUSTO_VENDA"), QStringLiteral("V")},
            {QStringLiteral("SIT"), QStringLiteral("N")},
            {QStringLiteral("MOVIMENTO"), QStringLiteral("S")},
            {QStringLiteral("CODFILIAL"), m_settings.branch},
            {QStringLiteral("DATA_SAIDA"), QDateTime::currentDateTime()},
            {QStringLiteral("HORA"), QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))},
            {QStringLiteral("CODVENDEDOR"), QStringLiteral("S/VEND")},
            {QStringLiteral("NATUREZA"), m_settings.natureza.left(20)},
            {QStringLiteral("MODELO_NF"), QStringLiteral("55")},
            {QStringLiteral("SERIE_NF"), serie.left(3)},
            {QStringLiteral("FAT_TIPO"), 0},
            {QStringLiteral("OPERACAO"), QStringLiteral("V")},
            {QStringLiteral("INTEGRACAO"), 0},
            {QStringLiteral("NFE_SITUACAO"), 3},
            {QStringLiteral("INDUSTRIALIZACAO"), QStringLiteral("N")},
            {QStringLiteral("PERDA"), QStringLiteral("N")},
            {QStringLiteral("TIPO_FINALIDADE"), 0},
            // A sale at the counter: the buyer was present.
            {QStringLiteral("INDPRES"), 1},
        };
        if (s(branch, "optante_simples") == QLatin1String("S")) {
            header.insert(QStringLiteral("INF1"),
                          QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO "
                                         "SIMPLES NACIONAL"));
            header.insert(QStringLiteral("INF2"),
                          QStringLiteral("NÃO GERA DIREITO A CRÉDITO FISCAL DE ICMS, DE ISS E "
                                         "DE IPI"));
        }

        // The customer: the outside register's data on the local row of that document.
        QString cliente = s(local, "codigo");
        // With no outside data the local row is not written to and only lends its code to the
        // header.
        if (!customer.isEmpty()) {
            const QVariantMap cityRow = matchCity(m_main, city, state, m_settings.defaultCity);
            const QString name = s(customer, "customer_name");
            // These columns serve both the insert and the update below. An update therefore
            // overwrites name, address, phones and city of the local row with the outside data,
            // each cut to its length here.
            QVariantMap columns{
                {QStringLiteral("CPF"), s(customer, "customer_sku_id").left(18)},
                {QStringLiteral("NOME"), name.left(80)},
                {QStringLiteral("APELIDO"), name.left(50)},
                {QStringLiteral("ENDERECO"), s(customer, "custaddr_address").left(80)},
                {QStringLiteral("NUMERO"), s(customer, "custaddr_number").left(10)},
                {QStringLiteral("COMPLEMENTO"), s(customer, "custaddr_comple").left(80)},
                {QStringLiteral("BAIRRO"), s(customer, "custaddr_neig").left(60)},
                {QStringLiteral("CEP"), s(customer, "custaddr_zip").left(10)},
                {QStringLiteral("TELEFONE1"), s(customer, "customer_phone1").left(20)},
                {QStringLiteral("TELEFONE2"), s(customer, "customer_phone2").left(20)},
                {QStringLiteral("TELEFONE3"), s(customer, "custaddr_phone_number").left(20)},
                {QStringLiteral("CIDADE"), s(cityRow, "cidade").left(40)},
                {QStringLiteral("UF"), s(cityRow, "uf").left(2)},
                {QStringLiteral("COD_MUNICIPIO_IBGE"), s(cityRow, "municipio").left(10)},
                {QStringLiteral("IBGE"), s(cityRow, "ibge").left(5)},
            };
            QStringList names;
            QVariantList values;
            // An empty code means no local row has this document, so one is created. CODIGO, TIPO,
            // SITUACAO and DATA_CADASTRO are added only in this branch, so an update keeps those
            // the row already has.
            if (cliente.isEmpty()) {
                cliente = m_codes(QStringLiteral("000007"));
                columns.insert(QStringLiteral("CODIGO"), cliente);
                // Only digits are counted, so punctuation does not matter: a CNPJ has 14 and gives
                // TIPO 2, while a CPF has 11 and, like any other length, gives 1.
                const int length = QString(columns.value(QStringLiteral("CPF")).toString())
                                       .remove(QRegularExpression(QStringLiteral("\\D")))
                                       .size();
                columns.insert(QStringLiteral("TIPO"), length == 14 ? 2 : 1);
                columns.insert(QStringLiteral("SITUACAO"), 1);
                columns.insert(QStringLiteral("DATA_CADASTRO"), QDateTime::currentDateTime());
                QStringList marks;
                // Names, marks and values grow in the same pass, which keeps each bound value in
                // step with its column.
                for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
                    names << it.key();
                    marks << QStringLiteral("?");
                    values << it.value();
                }
                db::exec(m_main,
                         QStringLiteral("insert into c000007 (%1) values (%2)")
                             .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                         values);
            } else {
                for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
                    names << it.key() + QStringLiteral(" = ?");
                    values << it.value();
                }
                // The code goes last because its placeholder, in the where clause, follows those
                // of the columns.
                values << cliente;
                db::exec(m_main,
                         QStringLiteral("update c000007 set %1 where CODIGO = ?")
                             .arg(names.join(QLatin1Char(','))),
                         values);
            }
        }
        // Set only now, since a new customer has no code until the block above has run.
        header.insert(QStringLiteral("CODCLIENTE"), cliente);

        InvoiceStore store(m_main, m_codes);
        // The customer row is already written here, so the header never names a customer who is
        // not yet stored.
        store.insertHeader(header);
        hook(Step::Header);
        store.replaceItems(codigo, items);
        hook(Step::Items);

        // Products the catalogue lacks; those it holds keep their cost, stock and taxes.
        catalogue::ProductRepository products(m_main);
        for (const TicketLine &l : lines) {
            const QString code = sixDigits(s(l.line, "plu_id"));
            // Looked up again for each line, so a product sold on two lines is added by the first
            // and found by the second.
            const QVariant known = db::scalar(
                m_main, QStringLiteral("select count(*) from c000025 where CODIGO = ?"), {code});
            if (known.toInt() > 0)
                continue;
            const QString fiscal = s(l.plu, "fiscal_class").left(20);
            // The values are matched by position, so their order matters. Name and price come from
            // the ticket line; quantities, fiscal class and tax percentage come from the product
            // row.
            products.importFromTicket(
                {code, s(l.line, "sku_id").left(15), QDateTime::currentDateTime(),
                 s(l.line, "desc_plu").left(360), d(l.line, "unit_price"), d(l.plu, "quantity"),
                 d(l.plu, "quantity_min"), fiscal, d(l.plu, "percent")});
        }
        hook(Step::Products);
        // The customer and the invoice number were written further up, before the header, but
        // their steps are reported only here. A throw from either call still comes before the
        // commit and undoes everything.
        hook(Step::Customer);
        hook(Step::Counter);
        tx.commit();
    });
    // The return inside the body left only the lambda, so the refusal has to be turned into a
    // message here.
    if (duplicate) {
        result.message = QStringLiteral("Nota ") + ticket + QStringLiteral(" já cadastrada.");
        return result;
    }
    result.imported = true;
    // Kind 2 marks success alone; every refusal above keeps the default of 1.
    result.kind = 2;
    result.codigo = codigo;
    result.numero = numero;
    result.message = QStringLiteral("Nota Fiscal importada com sucesso!");
    return result;
}

} // namespace kd::invoicing
