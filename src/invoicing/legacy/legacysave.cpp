/*
 * Turns an edited draft into a stored invoice in two stages. computeLegacySave takes no
 * connection: it checks the header, then works out discounts, totals, texts and receivable rows on
 * a copy of the draft. LegacyInvoiceWriter::write puts that result in the database in one
 * transaction, settling the number first because movements, instalments and receivables carry it,
 * and writing the header last. The instalment builders produce the c000117 rows a draft carries.
 * Receivable codes tie the parts together: suffix "/00" is the down payment's and the others are
 * instalments, so each can be replaced without touching the other.
 */
#include "invoicing/legacy/legacysave.h"

#include "invoicing/tables/invoicenumbering.h"
#include "invoicing/tables/invoicestock.h"
#include "invoicing/tables/invoicestore.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/numberformat.h"
#include "receivables/instalments.h"
#include "stock/ledger/ledger.h"

#include <QSqlQuery>

#include <algorithm>

namespace kd::invoicing {

namespace legacysave {

using text::Money;
using text::roundToCents;

// A code of six zeros counts as not filled in, the same as an empty one.
bool emptyCode(const QString &s)
{
    return s.isEmpty() || s == QLatin1String("000000");
}

// Brazilian two decimals, whatever the locale.
QString brl(double v)
{
    // QString::number writes a dot and no thousands separator, so swapping that dot is enough:
    // 1234.5 becomes "1234,50".
    return QString::number(roundToCents(v), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QVariantMap instalmentRow(int n, const QDate &due, double valor, const QString &numero)
{
    // NUMERO is padded to two digits but the suffix of DOCUMENTO is not: instalment 3 of invoice
    // "000123" gets "03" and "000123/3". Code that matches instalments converts NUMERO to an
    // integer first.
    return {{QStringLiteral("NUMERO"), QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("VENCIMENTO"), due},
            {QStringLiteral("VALOR"), valor},
            {QStringLiteral("DOCUMENTO"), numero + QLatin1Char('/') + QString::number(n)},
            {QStringLiteral("TIPO"), QStringLiteral("DUPLICATA")}};
}

// Shares of `amount` by `weights`: Money's, so none is negative and they sum to the amount.
QList<double> shares(double amount, const QList<double> &weights)
{
    QList<double> out;
    for (Money share :
         Money::shareByWeight(Money::fromDouble(amount), weights, Money::Rest::Spread))
        out << share.toDouble();
    return out;
}

} // namespace legacysave

using namespace legacysave;

SerialGone::SerialGone(const QString &serial)
    : kd::Error(QStringLiteral("O serial %1 não está mais disponível!").arg(serial))
{
}

QString legacyReceivableCode(const QString &invoiceCode, int numero)
{
    // Number 0 gives the "/00" code kept for the down payment, so instalments have to start at 1.
    // write() reads the number back from the part after the last slash.
    return receivableSaleCode(invoiceCode) + QLatin1Char('/')
           + QStringLiteral("%1").arg(numero, 2, 10, QLatin1Char('0'));
}

// Stops at the first missing field, so the user gets one message at a time together with the name
// of the field it belongs to. Nothing is returned when the header can be saved.
std::optional<LegacySaveCheck> checkLegacyHeader(const LegacyInvoiceDraft &d)
{
    const auto fail = [](const char *message, const char *field) {
        return LegacySaveCheck{QString::fromUtf8(message), QString::fromLatin1(field)};
    };
    if (emptyCode(d.text(QStringLiteral("CODCLIENTE"))))
        return fail("Favor informar o cliente!", "ecliente");
    if (d.text(QStringLiteral("CFOP")).isEmpty())
        return fail("Favor informar o CFOP!", "ecfop");
    if (emptyCode(d.text(QStringLiteral("NUMERO"))))
        return fail("Favor informar o numero!", "ENUMERO");
    if (d.text(QStringLiteral("MODELO_NF")).isEmpty())
        return fail("Favor informar o modelo!", "ecodmodelo");
    if (!d.header.value(QStringLiteral("DATA")).toDate().isValid())
        return fail("Favor informar a data de Emissão!", "edata_cadastro");
    if (emptyCode(d.text(QStringLiteral("CODFILIAL"))))
        return fail("Favor informar a filial!", "efilial");
    return std::nullopt;
}

// Settles on one discount for the invoice and returns it. With SIT "S" a header discount is spread
// over the items, replacing their own, and without one the items' discounts stand. Otherwise the
// items' own discounts win and the header's is spread only when they have none. Spreading 10 over
// subtotals of 30 and 70 gives 3 and 7, and an item of 2 x 15 then totals 27.
double apportionDiscount(LegacyInvoiceDraft &d)
{
    const bool porItem = d.text(QStringLiteral("SIT")) == QLatin1String("S");
    const double header = d.number(QStringLiteral("DESCONTO"));
    const double h = header > 0 ? header : d.number(QStringLiteral("DESCONTO_ITEM"));
    const double v = d.number(QStringLiteral("VALOR_PRODUTOS"));
    double own = 0;
    QList<double> weights;
    for (const InvoiceItem &i : d.items) {
        own += i.desconto;
        weights << i.subtotal;
    }
    const auto apportion = [&] {
        // The guard is the header's VALOR_PRODUTOS, not the sum of the weights. When it is not
        // above zero each item gets a zero discount and the result is 0.
        const QList<double> s = v > 0 ? shares(h, weights) : QList<double>(weights.size(), 0.0);
        double sum = 0;
        for (int k = 0; k < d.items.size(); ++k) {
            InvoiceItem &i = d.items[k];
            i.desconto = s[k];
            i.total = roundToCents(i.qtde * i.unitario - s[k]);
            sum += s[k];
        }
        return roundToCents(sum);
    };
    double dsc = 0;
    if (porItem)
        dsc = header + d.number(QStringLiteral("DESCONTO_ITEM")) > 0 ? apportion()
                                                                     : roundToCents(own);
    else
        dsc = own > 0 ? roundToCents(own) : apportion();
    // The discount lands in one column and the other is cleared, so it can't be counted twice.
    d.setNumber(porItem ? QStringLiteral("DESCONTO_ITEM") : QStringLiteral("DESCONTO"), dsc);
    d.setNumber(porItem ? QStringLiteral("DESCONTO") : QStringLiteral("DESCONTO_ITEM"), 0);
    return dsc;
}

// Works on a copy, so the caller's draft stays as edited even when the save fails later. When the
// check fails, the result carries the failure and an empty draft.
LegacySaveResult computeLegacySave(const LegacyInvoiceDraft &draft,
                                   const LegacySaveSettings &settings)
{
    LegacySaveResult r;
    r.failure = checkLegacyHeader(draft);
    if (r.failure)
        return r;
    LegacyInvoiceDraft &d = r.draft;
    d = draft;
    const QString codigo = d.codigo();
    d.header.insert(QStringLiteral("FAT_TIPO"),
                    d.text(QStringLiteral("OPERACAO")) == QLatin1String("P") ? 0 : 1);
    // Clears what an earlier save stored here, so apportionDiscount doesn't spread it again. Say a
    // first save with SIT "S" turned a header discount of 10 into 3 and 7 on the items: on the
    // next save both header columns are 0 and the items' own 10 is kept.
    d.setNumber(QStringLiteral("DESCONTO_ITEM"), 0);
    // Orders by the number itself, not its text, so that the position in the list picks the
    // billing column below.
    std::stable_sort(d.instalments.begin(), d.instalments.end(),
                     [](const QVariantMap &a, const QVariantMap &b) {
                         return a.value(QStringLiteral("NUMERO")).toString().toInt()
                                < b.value(QStringLiteral("NUMERO")).toString().toInt();
                     });
    // The header has room for four instalments; further ones are kept in c000117 alone. Unused
    // places are cleared, otherwise an instalment removed since the last save would stay in the
    // header.
    for (int k = 1; k <= 4; ++k) {
        const QString n = QString::number(k);
        const bool has = k <= d.instalments.size();
        const QVariantMap p = has ? d.instalments[k - 1] : QVariantMap{};
        d.setNumber(QStringLiteral("FATURAMENTO_VALOR") + n,
                    has ? p.value(QStringLiteral("VALOR")).toDouble() : 0);
        d.setText(QStringLiteral("FATURAMENTO_NUMERO") + n,
                  has ? p.value(QStringLiteral("DOCUMENTO")).toString() : QString());
        d.header.insert(QStringLiteral("FATURAMENTO_DATA") + n,
                        has ? p.value(QStringLiteral("VENCIMENTO")) : QVariant());
    }
    r.lancar = settings.lancarReceber;
    if (settings.lancarReceber) {
        for (const QVariantMap &p : d.instalments) {
            const int n = p.value(QStringLiteral("NUMERO")).toString().toInt();
            const double valor = roundToCents(p.value(QStringLiteral("VALOR")).toDouble());
            // The code ends in the instalment's number, which write() uses to find the instalment
            // again. DOCUMENTO is provisional here, since the invoice number may still change;
            // write() replaces it.
            r.receivables << QVariantMap{
                {QStringLiteral("CODIGO"), legacyReceivableCode(codigo, n)},
                {QStringLiteral("CODVENDA"), receivableSaleCode(codigo)},
                {QStringLiteral("CODCLIENTE"), d.text(QStringLiteral("CODCLIENTE"))},
                {QStringLiteral("CODREGIAO"), QStringLiteral("000000")},
                {QStringLiteral("CODVENDEDOR"), d.text(QStringLiteral("CODVENDEDOR"))},
                {QStringLiteral("CODCAIXA"), QStringLiteral("000099")},
                {QStringLiteral("DATA_EMISSAO"), d.header.value(QStringLiteral("DATA"))},
                {QStringLiteral("DATA_VENCIMENTO"), p.value(QStringLiteral("VENCIMENTO"))},
                {QStringLiteral("VALOR_ORIGINAL"), valor},
                {QStringLiteral("VALOR_ATUAL"), valor},
                {QStringLiteral("DOCUMENTO"), p.value(QStringLiteral("DOCUMENTO"))},
                {QStringLiteral("TIPO"), p.value(QStringLiteral("TIPO"))},
                {QStringLiteral("SITUACAO"), 1},
                {QStringLiteral("FILTRO"), 0}};
        }
    }
    const bool ticked = d.movesGrid();
    // 99 marks an invoice that doesn't move the grid, and write() then inserts plain ledger rows
    // instead of calling stock.move. Otherwise it is 1 for an entry and 2 for anything else.
    r.movimento = !ticked ? 99
                          : (d.text(QStringLiteral("MOVIMENTO")) == QLatin1String("E") ? 1 : 2);
    // A nature in the settings replaces the draft's; the draft's own survives only when the
    // settings bring none.
    if (d.header.value(QStringLiteral("NATUREZA")).toString().isEmpty()
        || !settings.natureza.isEmpty())
        d.setText(QStringLiteral("NATUREZA"), settings.natureza);
    // Without items the totals and texts stay as the draft has them. Returning here also keeps the
    // division by the item count below from meeting zero.
    if (d.items.isEmpty())
        return r;

    if (d.text(QStringLiteral("NFE_SITUACAO")).isEmpty())
        d.header.insert(QStringLiteral("NFE_SITUACAO"), 3);
    const double seen = [&d] {
        double s = 0;
        for (const InvoiceItem &i : d.items)
            s += i.subtotal;
        return s;
    }();
    const double dsc = apportionDiscount(d);

    // When no item has a weight, the weights already in the header are left alone instead of being
    // overwritten with zero.
    const bool weighed = std::any_of(d.items.cbegin(), d.items.cend(), [](const InvoiceItem &i) {
        return i.pesoBruto + i.pesoLiquido > 0;
    });
    const int n = int(d.items.size());
    // Freight, insurance and other costs are shared equally by item count, not by value. With 30
    // of costs over three items each share is 10, so an item with base 100 at 18% adds 110 to the
    // base and 19.80 to the ICMS. An item without a base adds nothing to BASE_CALCULO, and its
    // share is not passed on to the others.
    const double s = (d.number(QStringLiteral("FRETE")) + d.number(QStringLiteral("SEGURO"))
                      + d.number(QStringLiteral("OUTRAS_DESPESAS")))
                     / n;
    double pb = 0, pl = 0, isento = 0, base = 0, icms = 0, baseSub = 0, icmsSub = 0, ipi = 0,
           ipiDev = 0, p = 0;
    int simples = 0;
    for (const InvoiceItem &i : d.items) {
        pb += i.qtde * i.pesoBruto;
        pl += i.qtde * i.pesoLiquido;
        isento += i.isento;
        if (i.baseCalculo > 0)
            base += i.baseCalculo + s;
        if (i.valorIcms > 0)
            icms += i.icms * (i.baseCalculo + s) / 100;
        // CSOSN 101 on any item outranks 201, whatever their order: 201 then 101 goes from 1 to 2,
        // and 101 then 201 stays at 2. The result chooses the INF texts below.
        if (i.csosn == QLatin1String("101"))
            simples = 2;
        else if (i.csosn == QLatin1String("201") && simples == 0)
            simples = 1;
        baseSub += i.baseSub;
        icmsSub += i.icmsSub;
        ipi += i.valorIpi;
        ipiDev += i.ipiDevVlr;
        p += i.subtotal;
    }
    r.simples = simples;
    if (weighed) {
        d.setNumber(QStringLiteral("PESO_BRUTO"), pb);
        d.setNumber(QStringLiteral("PESO_LIQUIDO"), pl);
    }
    d.setNumber(QStringLiteral("VALOR_ISENTO_ICMS"), isento);
    // For a substituto the invoice's own base and ICMS are stored as zero, while the ST sums below
    // are still written.
    d.setNumber(QStringLiteral("BASE_CALCULO"), settings.substituto ? 0 : base);
    d.setNumber(QStringLiteral("VALOR_ICMS"), settings.substituto ? 0 : icms);
    d.setNumber(QStringLiteral("BASE_SUB"), baseSub);
    d.setNumber(QStringLiteral("ICMS_SUB"), icmsSub);
    d.setNumber(QStringLiteral("VALOR_TOTAL_IPI"), ipi);
    d.setNumber(QStringLiteral("VALOR_TOTAL_IPI_DEV"), ipiDev);
    // One TOTAL_NOTA for the form: with "Desconto Por Item" the products already carry the
    // discount and the header's is 0.
    if (d.text(QStringLiteral("SIT")) == QLatin1String("S"))
        d.setNumber(QStringLiteral("VALOR_PRODUTOS"), seen - dsc);
    else
        d.setNumber(QStringLiteral("VALOR_PRODUTOS"), p);
    // Has to follow the columns set above, because the total is built from them. With subtotals of
    // 100 and a discount of 10, SIT "S" gives products 90 and discount 0, otherwise 100 and 10;
    // both lead to 90 before the other charges.
    d.recomputeTotal();
    d.header.insert(QStringLiteral("ITENS"), n);

    if (d.text(QStringLiteral("TRANSPORTADOR")) == QLatin1String("DESTINATARIO"))
        d.header.insert(QStringLiteral("FRETE_CONTA"), 2);
    // The INF texts are replaced only under this setting; otherwise the draft's own remain.
    if (settings.optanteSimples) {
        d.setText(QStringLiteral("INF1"),
                  QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL"));
        if (simples == 0) {
            d.setText(
                QStringLiteral("INF2"),
                QStringLiteral("NÃO GERA DIREITO A CRÉDITO FISCAL DE ICMS, DE ISS E DE IPI"));
        } else {
            d.setText(QStringLiteral("INF2"),
                      QStringLiteral("NÃO GERA DIREITO A CRÉDITO FISCAL DE ISS E DE IPI"));
            if (simples == 1) {
                d.setText(QStringLiteral("INF3"),
                          QStringLiteral("PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS,NOS TERMOS "
                                         "DO ART.23 DA LC 123/2006"));
            } else {
                // Needs the total recomputed above. The setting named iss serves here as the
                // percentage of the ICMS credit: 3% of a total of 1000 less 100 of ST gives
                // "27,00".
                const double credit = settings.iss
                                      * (d.number(QStringLiteral("TOTAL_NOTA"))
                                         - d.number(QStringLiteral("ICMS_SUB")))
                                      / 100;
                d.setText(QStringLiteral("INF3"),
                          QStringLiteral("PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS NO VALOR DE "
                                         "R$ ")
                              + brl(credit));
                d.setText(QStringLiteral("INF4"),
                          QStringLiteral("CORRESPONDENTE A ") + brl(settings.iss)
                              + QStringLiteral(" %, NOS TERMOS DO ART. 23 DA LC 123/2006"));
            }
        }
    }
    return r;
}

QList<QVariantMap> equalInstalments(double total, int n, const QDate &from, const QString &numero)
{
    QList<QVariantMap> rows;
    if (n <= 0)
        return rows;
    const QList<Money> parts = Money::split(Money::fromDouble(total), n);
    // Each due date is counted from the start date, not from the previous one. QDate shortens a
    // day the month lacks, so from 31 January the dates are the last of February and then 31
    // March, without drifting to the 28th.
    for (int i = 1; i <= n; ++i)
        rows << instalmentRow(i, from.addMonths(i), parts[i - 1].toDouble(), numero);
    return rows;
}

QList<QVariantMap> conditionInstalments(double total, const QList<receivables::ConditionRow> &rows,
                                        const QDate &from, const QString &numero)
{
    QList<QVariantMap> out;
    if (rows.isEmpty())
        return out;
    // The percentages serve both as weights and as the part of the total that is split. With a
    // total of 200 and rows of 50% and 40%, 180 is split into 100 and 80, and the missing 20 is
    // left for instalmentDifference to show.
    QList<double> weights;
    double percent = 0;
    for (const receivables::ConditionRow &row : rows) {
        weights << row.percentual;
        percent += row.percentual;
    }
    // A condition whose parts miss 100% shows the gap as "DIFERENÇA:", as before.
    const QList<Money> parts = Money::split(Money::fromDouble(total * percent / 100), weights);
    for (int r = 0; r < rows.size(); ++r) {
        Money v = parts[r];
        // Interest is added after the split, to its own instalment alone, so the instalments may
        // add up to more than the total: 5% on a part of 100 makes 105.
        if (rows[r].juros > 0)
            v += v * (rows[r].juros / 100);
        out << instalmentRow(r + 1, from.addDays(rows[r].dias), v.toDouble(), numero);
    }
    return out;
}

double instalmentDifference(double total, const QList<QVariantMap> &instalments)
{
    double b = 0;
    for (const QVariantMap &p : instalments)
        b += p.value(QStringLiteral("VALOR")).toDouble();
    // No instalments, or instalments that sum to zero, count as no difference rather than as the
    // whole total missing.
    if (b == 0)
        return 0;
    const double diff = roundToCents(total - b);
    // Less than ten cents either way is ignored: 99.95 against 100 gives 0, while 99.80 gives
    // 0.20. A negative result means the instalments exceed the total.
    return diff > -0.1 && diff < 0.1 ? 0 : diff;
}

// Replaces the payment split and its down payment inside the caller's transaction; nothing is
// committed here. With semPagamento the old rows are removed and none are added.
void LegacyInvoiceWriter::writePayment(db::Transaction &tx, const LegacyInvoiceDraft &d,
                                       const LegacyPayment &p)
{
    const QString codigo = d.codigo();
    const QString entrada = legacyReceivableCode(codigo, 0);
    // Read before the delete below, so a repeated save reuses the row's code and the counter is
    // asked only for an invoice that had none.
    const QVariant kept = db::scalar(
        m_connection,
        db::Dialect(m_connection)
            .firstRows(QStringLiteral("select CODIGO from c000061_1 where CODNOTA = ?"), 1),
        {codigo});
    db::exec(m_connection, QStringLiteral("delete from c000061_1 where CODNOTA = ?"), {codigo});
    // A second confirmation replaces the down payment of the first.
    receivables::InstalmentRepository instalments(m_connection);
    instalments.removeInvoiceDownPayment(tx, entrada);
    if (p.semPagamento)
        return;
    const QString code = kept.toString().trimmed().isEmpty()
                             ? m_codes(InvoiceStore::kPaymentCounter)
                             : kept.toString().trimmed();
    db::exec(
        m_connection,
        QStringLiteral("insert into c000061_1 (CODIGO, CODNOTA, FORMA_DINHEIRO, FORMA_CHEQUE, "
                       "FORMA_CARTAO_CRED, FORMA_CARTAO_DEB, FORMA_CREDIARIO, FORMA_CONVENIO, "
                       "FORMA_OUTROS, FORMA_BOLETO, TOTAL, TROCO, DESCONTO, ACRESCIMO) values "
                       "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {code, codigo, p.dinheiro.toDouble(), p.cheque.toDouble(), p.cartaoCred.toDouble(),
         p.cartaoDeb.toDouble(), p.crediario.toDouble(), p.convenio.toDouble(),
         p.outros.toDouble(), p.boleto.toDouble(), p.total.toDouble(), p.troco.toDouble(),
         p.desconto.toDouble(), p.acrescimo.toDouble()});
    const double down = p.entrada().toDouble();
    // The down payment becomes a receivable only when part of the invoice is on crediario or
    // convenio; a split without either leaves no "/00" row.
    if ((!p.crediario.isZero() || !p.convenio.isZero()) && down > 0) {
        const QString customer = d.text(QStringLiteral("CODCLIENTE"));
        const QVariant regiao = db::scalar(
            m_connection, QStringLiteral("select CODREGIAO from c000007 where CODIGO = ?"),
            {customer});
        receivables::InvoiceDownPayment row;
        row.codigo = entrada;
        row.codvenda = receivableSaleCode(codigo);
        row.codcliente = customer;
        row.codregiao = regiao.toString().trimmed();
        row.date = d.header.value(QStringLiteral("DATA"));
        row.amount = down;
        row.tipo = d.text(QStringLiteral("MODELO_NF"));
        row.numeroCupom = codigo;
        instalments.insertInvoiceDownPayment(tx, row);
    }
}

LegacyInvoiceWriter::LegacyInvoiceWriter(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

// Stores the computed save and returns the number the invoice got. The save is changed in place
// with the number and the codes of movements and instalments, even if a later step throws. The
// commit comes last, so an exception such as SerialGone leaves before anything is made final.
QString LegacyInvoiceWriter::write(LegacySaveResult &save, const QString &proposedNumber)
{
    LegacyInvoiceDraft &d = save.draft;
    const QString codigo = d.codigo();
    const auto step = [this](const char *name) {
        if (hook)
            hook(name);
    };
    db::Transaction tx(m_connection);
    InvoiceStore store(m_connection, m_codes);
    // Read before anything changes, because giving stock back depends on how the invoice was
    // stored, not on how it has been edited since.
    const QVariantMap stored = d.isNew ? QVariantMap{} : store.header(codigo);

    InvoiceNumbering numbering(m_connection);
    const QString numero = numbering.take({d.text(QStringLiteral("CODFILIAL")), proposedNumber,
                                           d.text(QStringLiteral("NUMERO")),
                                           d.text(QStringLiteral("MODELO_NF")),
                                           d.text(QStringLiteral("SERIE_NF")), codigo, d.isNew});
    d.setText(QStringLiteral("NUMERO"), numero);
    if (d.isNew)
        d.header.insert(QStringLiteral("SITUACAO"), 1);

    // Stock: what the stored invoice moved is given back, then the items move anew.
    const auto stockHeader = [&d, &codigo, &numero](const QVariantMap &h) {
        InvoiceStockHeader s;
        s.codigo = codigo;
        s.numero = numero;
        s.customer = d.text(QStringLiteral("CODCLIENTE"));
        s.data = d.header.value(QStringLiteral("DATA")).toDate();
        // Direction and grid flag come from the header passed in, the rest from the draft. That
        // lets the stored invoice be undone by its old flags and the new one moved by its current
        // flags.
        s.outgoing = h.value(QStringLiteral("MOVIMENTO")).toString().trimmed()
                     != QLatin1String("E");
        s.movesGrid = h.value(QStringLiteral("BAIXA_ESTOQUE")).toString().trimmed()
                      == QLatin1String("S");
        s.model = d.text(QStringLiteral("MODELO_NF"));
        return s;
    };
    InvoiceStock stock(m_connection, m_codes);
    if (!d.isNew) {
        // Items marked "XXXXXX" are left out of both the giving back here and the moving below.
        // This step has to precede the serial check, which reads SITUACAO as it stands after the
        // old items were given back.
        QList<InvoiceItem> before = store.items(codigo);
        before.erase(std::remove_if(before.begin(), before.end(),
                                    [](const InvoiceItem &i) {
                                        return i.codlancamento == QLatin1String("XXXXXX");
                                    }),
                     before.end());
        stock.giveBack(stockHeader(stored), before);
    }
    InvoiceStockHeader now = stockHeader(d.header);
    QList<InvoiceItem> moving;
    QList<int> at;
    for (int k = 0; k < d.items.size(); ++k) {
        if (d.items[k].codlancamento == QLatin1String("XXXXXX"))
            continue;
        const InvoiceItem &i = d.items[k];
        // Repeats the availability check at save time, since a serial may have been taken while
        // the form was open. The serial must exist for that product with SITUACAO 1. Entries skip
        // the check.
        if (!i.serial.isEmpty() && now.outgoing) {
            QSqlQuery q = db::exec(m_connection,
                                   QStringLiteral("select SITUACAO from c000022 where SERIAL = ? "
                                                  "and CODPRODUTO = ?"),
                                   {i.serial, i.codproduto});
            if (!q.next() || q.value(0).toInt() != 1)
                throw SerialGone(i.serial);
        }
        moving << i;
        at << k;
    }
    step("movements");
    if (save.movimento == 99) {
        stock::Ledger ledger(m_connection, m_codes);
        // By reference, because the code of each new ledger row is kept on the item and copied to
        // the draft afterwards.
        for (InvoiceItem &i : moving) {
            stock::MovementRow row;
            row.codnota = codigo;
            row.numeronota = numero;
            row.codproduto = i.codproduto;
            row.produto = i.produto;
            row.unidade = i.unidade;
            row.qtde = i.qtde;
            row.unitario = i.unitario;
            row.total = i.total;
            row.desconto = i.desconto;
            row.movimento = 99;
            row.data = now.data.startOfDay();
            row.codcliente = now.customer;
            row.codgrade = i.codgrade;
            row.serial = i.serial;
            row.codbarra = i.codbarra.left(13);
            row.cfop = i.cfop;
            row.aliquota = i.icms;
            row.cupomModelo = now.model;
            i.codlancamento = ledger.insert(row);
        }
    } else {
        stock.move(now, moving);
    }
    // The positions in at lead back to the draft's items. With three items and the second one
    // marked "XXXXXX", at holds 0 and 2, so the second moved item updates the third item of the
    // draft. Marked items keep their mark.
    for (int k = 0; k < at.size(); ++k) {
        d.items[at[k]].codlancamento = moving[k].codlancamento;
        if (!d.numeroCupom.isEmpty())
            stock::Ledger(m_connection, {})
                .setCouponNumber(moving[k].codlancamento, d.numeroCupom);
    }
    // Comes after the movement codes are copied back, so that the stored items carry the codes of
    // their new movements.
    store.replaceItems(codigo, d.items);

    // Instalments of the billing page and, when asked, their receivables.
    db::exec(m_connection, QStringLiteral("delete from c000117 where COD_NOTA = ?"), {codigo});
    for (QVariantMap &p : d.instalments) {
        // The rows are deleted and inserted again, but an instalment that already has a code keeps
        // it; the counter serves new ones.
        if (p.value(QStringLiteral("CODIGO")).toString().trimmed().isEmpty())
            p.insert(QStringLiteral("CODIGO"), m_codes(QStringLiteral("000062")));
        p.insert(QStringLiteral("COD_NOTA"), codigo);
        // Rebuilt from the number just taken, as the draft's text may carry an earlier one.
        p.insert(QStringLiteral("DOCUMENTO"),
                 numero + QLatin1Char('/')
                     + QString::number(p.value(QStringLiteral("NUMERO")).toString().toInt()));
        db::exec(m_connection,
                 QStringLiteral("insert into c000117 (CODIGO, COD_NOTA, NUMERO, VENCIMENTO, "
                                "VALOR, DOCUMENTO, TIPO) values (?, ?, ?, ?, ?, ?, ?)"),
                 {p.value(QStringLiteral("CODIGO")), codigo, p.value(QStringLiteral("NUMERO")),
                  p.value(QStringLiteral("VENCIMENTO")), p.value(QStringLiteral("VALOR")),
                  p.value(QStringLiteral("DOCUMENTO")), p.value(QStringLiteral("TIPO"))});
    }
    step("receivables");
    const QString sale = receivableSaleCode(codigo);
    if (save.lancar) {
        QSqlQuery paid = db::exec(m_connection,
                                  QStringLiteral("select count(*) from c000049 where CODVENDA = ? "
                                                 "and VALOR_PAGO > 0 and CODIGO <> ?"),
                                  {sale, legacyReceivableCode(codigo, 0)});
        // The down payment is paid by nature; it is the split's, not an instalment.
        save.receivablesPaid = paid.next() && paid.value(0).toInt() > 0;
    }
    // Once an instalment has been paid the receivables are left as they are, even if the
    // instalments above changed; receivablesPaid tells the caller so.
    if (save.lancar && !save.receivablesPaid) {
        // The down payment ("/00") belongs to the payment split.
        receivables::InstalmentRepository instalments(m_connection);
        instalments.removeInvoiceInstalments(tx, sale, legacyReceivableCode(codigo, 0));
        for (QVariantMap row : save.receivables) {
            // A code ending in "/03" gives 3, which finds the instalment whose DOCUMENTO now holds
            // the final number. The row is a copy, so the computed receivables stay unchanged.
            const int n = row.value(QStringLiteral("CODIGO")).toString().section(u'/', -1).toInt();
            for (const QVariantMap &p : d.instalments)
                if (p.value(QStringLiteral("NUMERO")).toString().toInt() == n)
                    row.insert(QStringLiteral("DOCUMENTO"), p.value(QStringLiteral("DOCUMENTO")));
            instalments.insertInvoiceRow(tx, row);
        }
    }

    if (save.payment)
        writePayment(tx, d, *save.payment);
    if (!save.cheques.isEmpty()) {
        step("cheques");
        bank::ChequePortfolio portfolio(m_connection, m_codes);
        for (const bank::Cheque &cheque : save.cheques)
            portfolio.save(tx, cheque);
    }
    if (save.delivery)
        salesdocs::recordDeliveries(m_connection, tx, *save.delivery, save.deliveries);

    // By now the header holds the final number and, for a new invoice, its SITUACAO.
    step("header");
    if (d.isNew)
        store.insertHeader(d.header);
    else
        store.updateHeader(codigo, d.header);
    tx.commit();
    // Set only after the commit, so a failed new invoice is still new and a retry inserts its
    // header instead of updating one that isn't there.
    d.isNew = false;
    return numero;
}

} // namespace kd::invoicing
