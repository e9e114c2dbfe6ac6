/*
 * Builds the item and document work rows of one period and company, and replaces one terminal's
 * rows in four SINTEGRA tables with them. Issued invoices give the exit rows and purchases the
 * entry rows; on both sides headers are read first, then items, and the items are grouped into
 * documents. The rows are collected in m_rows, and writing starts only after a build answers
 * Written. Doubtful customers or suppliers are put to the user during the build, and a wish to
 * correct one ends it with Restart, before the tables are touched.
 */
#include "fiscalfiles/sintegra/sintegraworktables.h"

#include "fiscalfiles/sintegra/library/sintegralibrary.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "validators/tfisvalidador.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <map>
#include <vector>

namespace kd::fiscalfiles::sintegra {

namespace {

// The position in this list is the enumerator's value, because columnName indexes it directly. The
// order must follow ItemColumn exactly.
const char *const kItemColumnNames[] = {
    "TIPO",
    "DATA_EMISSAO",
    "NUM_ITEM",
    "CD_PRODUTO",
    "PRODUTO",
    "APR_UND",
    "QUANTIDADE",
    "SUBTOTAL",
    "NOTAFISCAL",
    "COD_PEDIDOS",
    "VALOR_VENDA_BRUTA",
    "VALOR_TOTAL_GERAL",
    "DATAHORA_RECEBIMENTO",
    "DATAHORA",
    "MODELO_NF",
    "MODELO_DOC",
    "CFOP",
    "CL_FIS",
    "S_TRIB",
    "MOVIMENTO",
    "CODNOTA",
    "BASE_ICMS_SUBST",
    "REDUCAO_BASE_ICMS",
    "ISENTAS_ICMS",
    "OUTRAS_ICMS",
    "VALOR_DESCONTO",
    "ALIQUOTA_ICMS",
    "VALOR_ICMS",
    "BASE_ICMS",
    "ALIQUOTA_IPI",
    "BASE_IPI",
    "VALOR_IPI",
    "ISENTAS_IPI",
    "OUTRAS_IPI",
    "FRETE",
    "SEGURO",
    "OUTRAS_DESPESAS",
    "TOTAL",
};
// This catches a name missing or added, but not two names swapped; a swap would compile and send
// amounts to the wrong column.
static_assert(std::size(kItemColumnNames) == std::size_t(ItemColumn::Count));

// Indexed by DocumentColumn in the same way, so a new enumerator needs its name at the same
// position here.
const char *const kDocumentColumnNames[] = {
    "TIPO",
    "CODIGO",
    "CODIGO_EMPRESA",
    "CNPJ",
    "INSC_ESTADUAL",
    "UF",
    "CODIGO_CLIENTE",
    "CNPJ_CLIENTE",
    "CPF_CLIENTE",
    "IE_CLIENTE",
    "UF_IE_CLIENTE",
    "NOTAFISCAL",
    "MODELO_NF",
    "SERIE",
    "SUBSERIE",
    "ESPECIE",
    "TIPO_FRETE",
    "NOTA_CANCELADA",
    "DATA",
    "DATA_ESCRITURACAO",
    "CFOP",
    "ALIQUOTA_ICMS",
    "VALOR_MERCADORIAS",
    "BASE_ICMS",
    "BASE_SUBSTITUICAO",
    "VALOR_SUBSTITUICAO",
    "VALOR_ICMS_ISENTAS",
    "ALIQUOTA_IPI",
    "BASE_IPI",
    "VALOR_IPI_CREDITADO",
    "VALOR_IPI_CREDITADO50",
    "VALOR_IPI_ISENTAS",
    "VALOR_IPI_OUTRAS",
    "VALOR_CONTABIL",
    "DESCONTO",
    "VALOR_ICMS_CREDITADO",
    "VALOR_ICMS_OUTRAS",
    "VALOR_FRETE",
    "VALOR_SEGURO",
    "VALOR_DESPESAS",
};
static_assert(std::size(kDocumentColumnNames) == std::size_t(DocumentColumn::Count));

} // namespace

QLatin1StringView columnName(ItemColumn column)
{
    return QLatin1StringView(kItemColumnNames[std::size_t(column)]);
}

QLatin1StringView columnName(DocumentColumn column)
{
    return QLatin1StringView(kDocumentColumnNames[std::size_t(column)]);
}

namespace worktables_detail {

using I = ItemColumn;
using D = DocumentColumn;

// Drops punctuation, spaces and letters: "12.345-6" becomes "123456", and a text without digits
// becomes empty.
QString digitsOf(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.isDigit())
            out += c;
    }
    return out;
}

QString textOf(const QSqlQuery &q, int i)
{
    const QVariant v = q.value(i);
    return v.isNull() ? QString() : v.toString();
}

double numberOf(const QSqlQuery &q, int i)
{
    return q.value(i).toDouble(); // null counts as 0
}

QString restartText()
{
    return QStringLiteral("Reinicie o procedimento! Clique em Gerar...");
}

// Ignores case and outer blanks, so " Isento " matches. An empty text does not match, which is why
// callers test for it separately.
bool isIsento(const QString &text)
{
    return text.trimmed().toUpper() == QLatin1String("ISENTO");
}

// Document rows of one fill: item rows grouped by document, CFOP and ICMS rate, in the
// order the documents' dates give (the items' order within a date).
struct Group
{
    // The code, the CFOP and the rate together identify a group, so one invoice with two CFOPs
    // gives two document rows.
    QString codnota;
    QString cfop;
    double rate = 0;
    // Taken from the group's first item. An invalid date sorts before the valid ones.
    QDate date;
    struct Sums
    {
        // One slot for each item column, starting at 0. Slots outside the summed list stay 0, so
        // reading one gives no error, just a zero.
        std::array<double, ItemRow::kColumns> values{};
        double &operator[](I c) { return values[std::size_t(c)]; }
        double operator[](I c) const { return values[std::size_t(c)]; }
    } sums;
};

// Makes one pass over the items: the first item of a key opens a group, later ones add their
// amounts to it. Items need not be sorted, since the key finds the group wherever it stands in the
// list.
QList<Group> groupItems(const QList<ItemRow> &items, const std::array<I, 16> &summed)
{
    QList<Group> groups;
    // Holds positions rather than pointers, because appending to the list may move the groups in
    // memory.
    std::map<std::tuple<QString, QString, qint64>, qsizetype> index;
    for (const ItemRow &row : items) {
        const QString codnota = row.value(I::CODNOTA).toString();
        const QString cfop = row.value(I::CFOP).toString();
        const double rate = row.value(I::ALIQUOTA_ICMS).toDouble();
        // The rate enters the key in hundredths, 17.5 as 1750, so tiny differences between two
        // doubles do not split a group. An item without a rate counts as rate 0.
        const auto key = std::make_tuple(codnota, cfop, qRound64(rate * 100));
        auto it = index.find(key);
        if (it == index.end()) {
            Group g;
            g.codnota = codnota;
            g.cfop = cfop;
            g.rate = rate;
            g.date = row.value(I::DATAHORA).toDate();
            it = index.emplace(key, groups.size()).first;
            groups.append(g);
        }
        Group &g = groups[it->second];
        for (const I c : summed)
            g.sums[c] += row.value(c).toDouble();
    }
    // Sorting moves the groups, so the positions in the index are no longer valid from here on.
    // The sort must be stable to keep the items' order among equal dates.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group &a, const Group &b) { return a.date < b.date; });
    return groups;
}

// The columns groupItems adds up. A document step that reads another column from the sums would
// get 0, so a newly needed amount has to be listed here and the array size raised with it.
const std::array<I, 16> &summedColumns()
{
    static const std::array<I, 16> columns = {
        I::SUBTOTAL,        I::VALOR_DESCONTO, I::VALOR_TOTAL_GERAL, I::BASE_ICMS,
        I::VALOR_ICMS,      I::ISENTAS_ICMS,   I::OUTRAS_ICMS,       I::BASE_IPI,
        I::VALOR_IPI,       I::ISENTAS_IPI,    I::OUTRAS_IPI,        I::REDUCAO_BASE_ICMS,
        I::BASE_ICMS_SUBST, I::FRETE,          I::OUTRAS_DESPESAS,   I::SEGURO,
    };
    return columns;
}

// One prepared insert of the columns the rows give, executed row by row inside the caller's
// transaction.
template<typename Column>
void writeRows(db::Connection &connection, const QString &table,
               const QList<WorkRow<Column>> &rows, const QString &terminal)
{
    // Runs before the test for empty rows, so a period without movement still clears what the
    // terminal had from an earlier fill. Rows of other terminals stay.
    db::exec(connection, QStringLiteral("DELETE FROM %1 WHERE TERMINAL = ?").arg(table),
             {terminal});
    if (rows.isEmpty())
        return;
    // The union of the columns given by the rows. One statement serves them all, so a column given
    // by a single row is bound for the others too, and a column given by none is left to the
    // table's default.
    typename WorkRow<Column>::Given given;
    for (const WorkRow<Column> &row : rows)
        given |= row.given();
    std::vector<Column> columns;
    QStringList names;
    QStringList marks;
    for (int c = 0; c < WorkRow<Column>::kColumns; ++c) {
        if (given.test(std::size_t(c))) {
            columns.push_back(Column(c));
            names << columnName(Column(c));
            marks << QStringLiteral("?");
        }
    }
    // The extra mark belongs to TERMINAL, which stands last in the column list; its value must
    // therefore be appended last for each row.
    marks << QStringLiteral("?");
    QSqlQuery insert = db::prepare(connection, QStringLiteral("INSERT INTO %1 (%2, TERMINAL) "
                                                              "VALUES (%3)")
                                                   .arg(table, names.join(QStringLiteral(", ")),
                                                        marks.join(QStringLiteral(", "))));
    QVariantList values;
    values.reserve(qsizetype(columns.size()) + 1);
    for (const WorkRow<Column> &row : rows) {
        values.clear();
        for (const Column c : columns)
            values << row.value(c);
        values << terminal;
        db::bindAndExec(insert, values);
    }
}

// The company columns every document row carries.
void companyColumns(DocumentRow &doc, const SintegraCompany &company)
{
    doc[D::CODIGO_EMPRESA] = company.CODIGO.toInt();
    doc[D::CNPJ] = digitsOf(company.CNPJ);
    doc[D::INSC_ESTADUAL] = digitsOf(company.IE);
    doc[D::UF] = company.UF;
}

// Fills the part of a document that exit and entry rows share, from the group alone. The callers
// add the accounting value, the discount and the credited ICMS, which the two sides work out
// differently.
void sumColumns(DocumentRow &doc, const Group &g)
{
    const auto &s = g.sums;
    doc.setAmount(D::VALOR_MERCADORIAS, s[I::SUBTOTAL]);
    doc.setAmount(D::BASE_ICMS, s[I::BASE_ICMS]);
    doc.setAmount(D::BASE_SUBSTITUICAO, s[I::BASE_ICMS_SUBST]);
    // The item column REDUCAO_BASE_ICMS carries the ICMS amount of the tax substitution in both
    // builds, so its sum belongs here in spite of its name.
    doc.setAmount(D::VALOR_SUBSTITUICAO, s[I::REDUCAO_BASE_ICMS]);
    doc.setAmount(D::VALOR_ICMS_ISENTAS, s[I::ISENTAS_ICMS]);
    // Groups are not split by IPI rate, so one document may hold items of several rates; it
    // carries 0 instead of one of them.
    doc[D::ALIQUOTA_IPI] = 0.0;
    doc.setAmount(D::BASE_IPI, s[I::BASE_IPI]);
    doc.setAmount(D::VALOR_IPI_CREDITADO, s[I::VALOR_IPI]);
    doc[D::VALOR_IPI_CREDITADO50] = 0.0;
    doc.setAmount(D::VALOR_IPI_ISENTAS, s[I::ISENTAS_IPI]);
    doc.setAmount(D::VALOR_IPI_OUTRAS, s[I::OUTRAS_IPI]);
    doc[D::ALIQUOTA_ICMS] = g.rate;
    doc[D::CFOP] = g.cfop;
    doc[D::CODIGO] = g.codnota;
}

// Keeps a negative sum from lowering an accounting value: -5 counts as 0.
double positive(double v)
{
    return v > 0 ? v : 0;
}

// Midnight and month text of a day, worked out once a day: the rows of a year share a few
// hundred days, and each local midnight costs a time-zone look-up.
class Days
{
public:
    const QVariant &midnight(const QDate &day) { return of(day).midnight; }
    const QVariant &month(const QDate &day) { return of(day).month; }

private:
    struct Day
    {
        QVariant midnight;
        QVariant month;
    };
    // The reference points into the hash and may become invalid at the next insertion, so callers
    // copy the value at once and do not hold it across another day's look-up.
    const Day &of(const QDate &day)
    {
        auto it = m_days.find(day);
        if (it == m_days.end())
            it = m_days.insert(day, {day.startOfDay(), day.toString(QStringLiteral("MMyyyy"))});
        return *it;
    }
    QHash<QDate, Day> m_days;
};

// What an invoice's header holds for its document rows, with its customer and model.
struct InvoiceHead
{
    QString numero;
    QDate data;
    QString serie;
    QString modelo;
    // -1 stands for a null column, so it cannot be mistaken for one of the codes 1 and 2 tested
    // later.
    int situacao = -1;
    QString freteConta;
    double desconto = 0;
    double frete = 0;
    double seguro = 0;
    double outras = 0;
    double valorProdutos = 0;
    double totalNota = 0;
    QString codcliente;
    // True when the customer and the model were both found. The fields below are filled only then
    // and otherwise keep their defaults.
    bool complete = false;
    QString cpf;
    QString rg;
    QString uf;
    int tipo = 0;
    QString sigla;
};

// An item held back until its whole invoice is read, because the shares of freight, insurance and
// expenses need to know which item is the last.
struct PendingItem
{
    ItemRow row;
    double total = 0;
    // Kept outside the row because closeInvoice may still raise it by the item's shares.
    double baseIcms = 0;
    // Tells an item with an ICMS rate above 0 from one without. Just the former gets a BASE_ICMS
    // column, even when that base is 0.
    bool hasBase = false;
};

} // namespace worktables_detail

using namespace worktables_detail;

SintegraWorkTables::SintegraWorkTables(db::Connection &connection, SintegraLibrary &library,
                                       SintegraCompany company, QDate first, QDate last,
                                       QString terminal, Services services)
    : m_connection(connection)
    , m_library(library)
    , m_company(std::move(company))
    , m_first(first)
    , m_last(last)
    , m_terminal(std::move(terminal))
    , m_services(std::move(services))
{
}

// Fills m_rows without writing to the tables. The entry side is built only after the exit side
// succeeded. With an outcome other than Written, m_rows may hold one half of the period and must
// not be used.
SintegraWorkTables::Outcome SintegraWorkTables::build()
{
    const Outcome o = buildExit();
    return o == Outcome::Written ? buildEntry() : o;
}

// The transaction opens after the build, so no question to the user waits inside it. All four
// tables are replaced in the one transaction.
SintegraWorkTables::Outcome SintegraWorkTables::fill()
{
    const Outcome o = build();
    if (o != Outcome::Written)
        return o;
    db::Transaction t(m_connection);
    write(m_connection, m_rows, m_terminal);
    t.commit();
    return Outcome::Written;
}

// Rebuilds and replaces the exit pair alone; the entry tables and the entry rows in m_rows stay as
// they were.
SintegraWorkTables::Outcome SintegraWorkTables::ExitWorkTables()
{
    const Outcome o = buildExit();
    if (o != Outcome::Written)
        return o;
    db::Transaction t(m_connection);
    writeExit();
    t.commit();
    return o;
}

// The counterpart for purchases: it does not need the exit side to have been built.
SintegraWorkTables::Outcome SintegraWorkTables::EntryWorkTables()
{
    const Outcome o = buildEntry();
    if (o != Outcome::Written)
        return o;
    db::Transaction t(m_connection);
    writeEntry();
    t.commit();
    return o;
}

// Opens no transaction of its own. Each table is emptied and refilled in turn, so the caller has
// to hold one around the call, or a failure halfway could leave a table cleared.
void SintegraWorkTables::write(db::Connection &connection, const SintegraWorkRows &rows,
                               const QString &terminal)
{
    writeItems(connection, rows, terminal);
    writeDocuments(connection, rows, terminal);
}

void SintegraWorkTables::writeDocuments(db::Connection &connection, const SintegraWorkRows &rows,
                                        const QString &terminal)
{
    writeRows(connection, QStringLiteral("SINTEGRA_SAIDA"), rows.exitDocuments, terminal);
    writeRows(connection, QStringLiteral("SINTEGRA_ENTRADA"), rows.entryDocuments, terminal);
}

void SintegraWorkTables::writeItems(db::Connection &connection, const SintegraWorkRows &rows,
                                    const QString &terminal)
{
    writeRows(connection, QStringLiteral("SINTEGRA_SAIDA_ITEM"), rows.exitItems, terminal);
    writeRows(connection, QStringLiteral("SINTEGRA_ENTRADA_ITEM"), rows.entryItems, terminal);
}

void SintegraWorkTables::writeExit()
{
    writeRows(m_connection, QStringLiteral("SINTEGRA_SAIDA_ITEM"), m_rows.exitItems, m_terminal);
    writeRows(m_connection, QStringLiteral("SINTEGRA_SAIDA"), m_rows.exitDocuments, m_terminal);
}

void SintegraWorkTables::writeEntry()
{
    writeRows(m_connection, QStringLiteral("SINTEGRA_ENTRADA_ITEM"), m_rows.entryItems,
              m_terminal);
    writeRows(m_connection, QStringLiteral("SINTEGRA_ENTRADA"), m_rows.entryDocuments, m_terminal);
}

// Answers true when the user wants to correct the record. The caller must then stop with Restart,
// because the headers already in memory predate the correction. On No the build goes on with the
// data as it is. With `warning` set, No is also the default button.
bool SintegraWorkTables::askToOpen(const QString &title, const QString &text,
                                   const QString &className, const QString &code, bool warning)
{
    const dialogs::Button answer = warning ? dialogs::message(dialogs::Icon::Warning, title, text,
                                                              dialogs::Button::Yes
                                                                  | dialogs::Button::No,
                                                              dialogs::Button::No)
                                           : dialogs::question(title, text);
    if (answer != dialogs::Button::Yes)
        return false;
    // Without a register callback no window opens, but the restart notice still appears and the
    // answer is still true.
    if (m_services.openRegister)
        m_services.openRegister(className, code);
    dialogs::information(QStringLiteral("Atenção"), restartText());
    return true;
}

// Handles the two movements one after the other, each in four steps: read headers, read items,
// share out the invoice's extra amounts, group into documents with checks. The headers are kept in
// a hash because both the item loop and the document loop need them.
SintegraWorkTables::Outcome SintegraWorkTables::buildExit()
{
    m_rows.exitItems.clear();
    m_rows.exitDocuments.clear();
    Days days;
    const QVariant from = m_first.startOfDay();
    // The upper limit is the midnight after the last day and is excluded by the query. For a
    // period ending on 31 January it is 1 February 00:00, so an invoice stamped 31 January 18:00
    // is still taken.
    const QVariant to = m_last.addDays(1).startOfDay();

    // Both movements of issued invoices end up in the exit rows, those of "E" first. The flag
    // `entry` below means this movement, not a purchase.
    for (const QString &movimento : {QStringLiteral("E"), QStringLiteral("S")}) {
        const bool entry = movimento == QLatin1String("E");
        // The headers, with their customer and model (missing ones stay incomplete).
        QHash<QString, InvoiceHead> heads;
        {
            // The outer joins keep an invoice whose customer or model is missing. An inner join
            // would drop it silently, and the check for incomplete headers could not report it.
            QSqlQuery q = db::exec(
                m_connection,
                QStringLiteral(
                    "SELECT n.CODIGO, n.NUMERO, n.DATA, n.SERIE_NF, n.MODELO_NF, n.SITUACAO, "
                    "n.FRETE_CONTA, n.DESCONTO, n.FRETE, n.SEGURO, n.OUTRAS_DESPESAS, "
                    "n.CODCLIENTE, c.CODIGO, c.CPF, c.RG, c.UF, c.TIPO, m.SINTEGRA, m.SIGLA, "
                    "n.VALOR_PRODUTOS, n.TOTAL_NOTA "
                    "FROM C000061 n LEFT JOIN C000007 c ON c.CODIGO = n.CODCLIENTE "
                    "LEFT JOIN C000082 m ON m.SINTEGRA = n.MODELO_NF "
                    "WHERE n.MOVIMENTO = ? AND n.DATA >= ? AND n.DATA < ? AND n.CODFILIAL = ?"),
                {movimento, from, to, m_company.CODIGO});
            while (q.next()) {
                const QString codigo = textOf(q, 0);
                if (heads.contains(codigo))
                    continue; // a model code shared by two models: the first one
                InvoiceHead h;
                h.numero = textOf(q, 1);
                h.data = q.value(2).toDate();
                h.serie = textOf(q, 3);
                h.modelo = textOf(q, 4);
                h.situacao = q.value(5).isNull() ? -1 : q.value(5).toInt();
                h.freteConta = textOf(q, 6);
                h.desconto = numberOf(q, 7);
                h.frete = numberOf(q, 8);
                h.seguro = numberOf(q, 9);
                h.outras = numberOf(q, 10);
                h.codcliente = textOf(q, 11);
                h.valorProdutos = numberOf(q, 19);
                h.totalNota = numberOf(q, 20);
                // Column 12 is the customer's own code and column 17 the model's, both null when
                // the join found nothing. The invoice's codes must be filled in as well.
                h.complete = !q.value(12).isNull() && !q.value(17).isNull()
                             && !h.codcliente.isEmpty() && !h.modelo.isEmpty();
                if (h.complete) {
                    h.cpf = textOf(q, 13);
                    h.rg = textOf(q, 14);
                    h.uf = textOf(q, 15);
                    h.tipo = q.value(16).toInt();
                    h.sigla = textOf(q, 18);
                }
                heads.insert(codigo, h);
            }
        }

        // The period, movement and branch conditions must stay the same as in the header query.
        // Ordering by CODNOTA after number and model keeps the items of two invoices with the same
        // number and model from mixing, which closeInvoice depends on. An item whose product is
        // not in C000025 is not read.
        QSqlQuery q = db::exec(
            m_connection,
            QStringLiteral(
                "SELECT i.CODNOTA, i.CODPRODUTO, i.QTDE, i.SUBTOTAL, i.DESCONTO, i.TOTAL, "
                "i.CFOP, i.CLASSIFICACAO_FISCAL, i.CST, i.ICMS, i.BASE_CALCULO, i.VALOR_ICMS, "
                "i.IPI, i.VALOR_IPI, i.BASE_SUB, i.ICMS_SUB, i.ISENTO, i.OUTRAS, "
                "p.PRODUTO, p.UNIDADE "
                "FROM C000062 i JOIN C000061 n ON n.CODIGO = i.CODNOTA "
                "JOIN C000025 p ON p.CODIGO = i.CODPRODUTO "
                "WHERE n.MOVIMENTO = ? AND n.DATA >= ? AND n.DATA < ? AND n.CODFILIAL = ? "
                "ORDER BY n.NUMERO, n.MODELO_NF, i.CODNOTA, i.ITEM"),
            {movimento, from, to, m_company.CODIGO});

        QList<ItemRow> items;
        QList<PendingItem> invoice; // the items of the invoice being read
        QString previousNumero;
        QString previousCodnota;
        int numItem = 0;
        // Copies of the current invoice's amounts. When closeInvoice runs, the loop has already
        // moved on to the next invoice's row, so it must work from what was kept here.
        double invFrete = 0, invSeguro = 0, invOutras = 0, invTotalNota = 0;
        QString invNumero;

        // Shares of the invoice's freight, insurance and other expenses by the items' totals;
        // the last item takes what rounding left, so the rows add up to the invoice.
        auto closeInvoice = [&]() {
            // Happens at the first item row, where no invoice precedes it, and when the query gave
            // no rows.
            if (invoice.isEmpty())
                return;
            struct Kind
            {
                I column;
                double amount;
            };
            const Kind kinds[] = {
                {I::FRETE, invFrete}, {I::SEGURO, invSeguro}, {I::OUTRAS_DESPESAS, invOutras}};
            // The invoice total without its extra amounts: 1100 with freight 60 and expenses 40
            // leaves a base of 1000.
            double base = invTotalNota - (invFrete + invSeguro + invOutras);
            bool reported = false;
            for (const Kind &k : kinds) {
                text::Money given;
                for (qsizetype n = 0; n < invoice.size(); ++n) {
                    PendingItem &p = invoice[n];
                    double itemBase = base;
                    if (!entry)
                        itemBase -= p.row.value(I::VALOR_IPI).toDouble();
                    text::Money share;
                    // A base of 0 or less cannot be divided by, so the share stays zero and the
                    // amount is not spread.
                    if (k.amount > 0 && itemBase <= 0) {
                        if (!reported && m_services.logError) {
                            m_services.logError(
                                QStringLiteral("Nota fiscal %1: base de rateio de frete, seguro "
                                               "e despesas menor ou igual a zero; rateio zerado.")
                                    .arg(invNumero));
                        }
                        // Set even without a logger; it keeps one invoice from being reported
                        // again for each item and kind.
                        reported = true;
                    } else if (k.amount > 0) {
                        // With freight 30, base 1000 and items of 600 and 400 without IPI, the
                        // first gets 600 * 30 / 1000 = 18 and the last 30 - 18 = 12.
                        share = n + 1 == invoice.size()
                                    ? text::Money(k.amount - given.toDouble())
                                    : text::Money(p.total * k.amount / itemBase);
                        given += share;
                    }
                    // Written for zero shares too, so these three columns are given in each exit
                    // row.
                    p.row.setAmount(k.column, share);
                    // For "S" invoices the share is also subject to ICMS, so it raises the item's
                    // base. An item whose base is 0 stays at 0. The three kinds run in turn and
                    // add up.
                    if (!entry && !share.isZero() && p.baseIcms > 0)
                        p.baseIcms += share.toDouble();
                }
            }
            // Needs a loop of its own after the kinds, since the base and TOTAL depend on all
            // three shares.
            for (PendingItem &p : invoice) {
                ItemRow &r = p.row;
                if (p.hasBase)
                    r.setAmount(I::BASE_ICMS, p.baseIcms);
                // Item total plus its shares, IPI and substitution ICMS. The discount is not taken
                // off here, unlike in the purchase rows.
                r.setAmount(I::TOTAL, p.total + r.value(I::FRETE).toDouble()
                                          + r.value(I::SEGURO).toDouble()
                                          + r.value(I::OUTRAS_DESPESAS).toDouble()
                                          + r.value(I::VALOR_IPI).toDouble()
                                          + r.value(I::REDUCAO_BASE_ICMS).toDouble());
                items.append(std::move(r));
            }
            invoice.clear();
        };

        while (q.next()) {
            const QString codnota = textOf(q, 0);
            // A change of code means the previous invoice is complete. It must be closed before
            // the inv... amounts are overwritten further down.
            if (codnota != previousCodnota)
                closeInvoice();
            // The invoice's own columns come from its header, read once an invoice.
            const InvoiceHead &head = *heads.constFind(codnota);
            // The header is found because both queries filter alike; the look-up has no fallback
            // for a code that is not in the hash.
            const QString &numero = head.numero;
            const QDate data = head.data;
            const double total = numberOf(q, 5);
            const double subtotal = numberOf(q, 3);
            PendingItem p;
            ItemRow &r = p.row;
            p.total = total;

            double desconto = numberOf(q, 4);
            if (entry) {
                const double invDesconto = head.desconto;
                const double produtos = head.valorProdutos;
                // A stored item discount of exactly 0 takes a share of the invoice's discount; a
                // null one does not. With subtotal 200, invoice discount 50 and products of 1000
                // the item gets 200 * 50 / 1000 = 10.
                if (!q.value(4).isNull() && desconto == 0 && invDesconto > 0) {
                    if (produtos > 0) {
                        desconto = subtotal * invDesconto / produtos;
                    } else {
                        desconto = 0;
                        if (m_services.logError) {
                            m_services.logError(
                                QStringLiteral("Nota fiscal %1: valor dos produtos zerado; "
                                               "desconto não rateado.")
                                    .arg(numero));
                        }
                    }
                }
            }
            // "E" items are numbered through as long as the invoice number stays the same, "S"
            // items restart with each invoice code. The null test covers the first row, whose
            // number could be empty and so equal the initial value.
            const bool restart = entry ? numero != previousNumero || previousCodnota.isNull()
                                       : codnota != previousCodnota;
            numItem = restart ? 1 : numItem + 1;
            previousNumero = numero;
            previousCodnota = codnota;

            r[I::TIPO] = movimento;
            r[I::DATA_EMISSAO] = days.month(data);
            // Padded to three digits: 7 becomes "007", while 1000 keeps its four.
            r[I::NUM_ITEM] = QStringLiteral("%1").arg(numItem, 3, 10, QLatin1Char('0'));
            r[I::CD_PRODUTO] = textOf(q, 1);
            r[I::PRODUTO] = textOf(q, 18).left(40);
            r[I::APR_UND] = textOf(q, 19);
            r[I::QUANTIDADE] = numberOf(q, 2);
            // The subtotal for "E" but the item's total for "S". The document's VALOR_MERCADORIAS
            // is the sum of this column and follows the same choice.
            r.setAmount(I::SUBTOTAL, entry ? subtotal : total);
            r[I::NOTAFISCAL] = numero;
            r[I::COD_PEDIDOS] = numero;
            r.setAmount(I::VALOR_VENDA_BRUTA, total);
            r.setAmount(I::VALOR_TOTAL_GERAL, total);
            r[I::DATAHORA_RECEBIMENTO] = days.midnight(data);
            r[I::DATAHORA] = days.midnight(data);
            r[I::MODELO_NF] = head.modelo;
            r[I::MODELO_DOC] = head.modelo;
            r[I::CFOP] = textOf(q, 6);
            r[I::CL_FIS] = textOf(q, 7);
            r[I::S_TRIB] = textOf(q, 8);
            r[I::MOVIMENTO] = 1;
            r[I::CODNOTA] = codnota;
            r.setAmount(I::BASE_ICMS_SUBST, numberOf(q, 14));
            // Column 15 is ICMS_SUB, the substitution amount, which sumColumns later moves to
            // VALOR_SUBSTITUICAO.
            r.setAmount(I::REDUCAO_BASE_ICMS, numberOf(q, 15));
            r.setAmount(I::ISENTAS_ICMS, numberOf(q, 16));
            r.setAmount(I::OUTRAS_ICMS, numberOf(q, 17));
            r.setAmount(I::VALOR_DESCONTO, desconto);

            const double icms = numberOf(q, 9);
            // Without a rate the ICMS columns are not given, and the item falls into its invoice's
            // group of rate 0.
            if (icms > 0) {
                const double base = numberOf(q, 10);
                double valor = numberOf(q, 11);
                // A discounted "S" item has its ICMS worked out again from base and rate: 900 at
                // 18 gives 162. A stored value of 0 is left at 0.
                if (!entry && numberOf(q, 4) > 0 && valor > 0)
                    valor = base * icms / 100;
                r[I::ALIQUOTA_ICMS] = icms;
                r.setAmount(I::VALOR_ICMS, valor);
                p.baseIcms = base;
                p.hasBase = true;
            }
            // Any IPI rate above 0 is taken (a rate of 2 % is still IPI).
            const double ipi = numberOf(q, 12);
            // The base is the item's total, as the query reads no IPI base for issued invoices.
            if (ipi > 0) {
                r[I::ALIQUOTA_IPI] = ipi;
                r.setAmount(I::BASE_IPI, total);
                r.setAmount(I::VALOR_IPI, numberOf(q, 13));
                r[I::ISENTAS_IPI] = 0.0;
                r[I::OUTRAS_IPI] = 0.0;
            }
            invTotalNota = head.totalNota;
            invFrete = head.frete;
            invSeguro = head.seguro;
            invOutras = head.outras;
            invNumero = numero;
            // The row is moved away here, so neither `p` nor `r` may be read after this line.
            invoice.append(std::move(p));
            if (m_services.processEvents)
                m_services.processEvents();
        }
        // No further row announces the end of the last invoice; without this call its items would
        // be missing.
        closeInvoice();

        // Documents.
        QList<DocumentRow> docs;
        for (const Group &g : groupItems(items, summedColumns())) {
            // A copy, because an incomplete header is replaced by an empty one below while the
            // hash stays as read.
            InvoiceHead h = heads.value(g.codnota);
            const auto &s = g.sums;
            // An incomplete header ends the build at once for "E". For "S" the user may open the
            // invoice and restart, or carry on.
            if (!h.complete) {
                if (entry) {
                    dialogs::message(
                        dialogs::Icon::None, QString(),
                        QStringLiteral("Tabelas 61,07,09 ou 82 com algum campo Nulo "
                                       "ou em branco, Informe ao Suporte do Sistema!"));
                    dialogs::message(dialogs::Icon::None, QString(),
                                     QStringLiteral("CÓDIGO : ") + g.codnota
                                         + QStringLiteral(" NA TABELA C000061"));
                    return Outcome::Incomplete;
                }
                if (askToOpen(QStringLiteral("NF Emitida - SAI"),
                              QStringLiteral("A nota fiscal no.: ") + h.numero
                                  + QStringLiteral(" possue dados incorretos! Verifique o modelo, "
                                                   "o código do cliente e o número da nota!")
                                  + QChar(13) + QStringLiteral("Deseja visualizá-la?"),
                              QStringLiteral("Tfrmnotafiscal"), g.codnota, true)) {
                    return Outcome::Restart;
                }
                // Built anyway with what comes from the invoice, customer and model left empty.
                h = InvoiceHead();
            }
            // The sums, CFOP, rate and CODIGO come from the group, so the row has them even when
            // the header was reset to empty.
            DocumentRow d;
            sumColumns(d, g);
            companyColumns(d, m_company);
            d[D::TIPO] = movimento;
            // A blank code gives null rather than 0, which would look like a customer number.
            d[D::CODIGO_CLIENTE] = h.codcliente.isEmpty() ? QVariant()
                                                          : QVariant(h.codcliente.toInt());
            // The customer's CPF column serves for both kinds of document. Its digits go to
            // CNPJ_CLIENTE whatever their length, and CPF_CLIENTE stays empty.
            d[D::CNPJ_CLIENTE] = digitsOf(h.cpf);
            d[D::CPF_CLIENTE] = QString();
            // Only a customer of TIPO 2 with a registration that is neither blank nor ISENTO keeps
            // its digits; the others become "ISENTO" and so skip the registration check below.
            const QString ie = h.tipo != 2 || isIsento(h.rg) || h.rg.trimmed().isEmpty()
                                   ? QStringLiteral("ISENTO")
                                   : digitsOf(h.rg);
            d[D::IE_CLIENTE] = ie;
            d[D::UF_IE_CLIENTE] = h.uf;
            d[D::NOTAFISCAL] = h.numero;
            d[D::SERIE] = h.serie;
            d[D::MODELO_NF] = h.modelo;
            d[D::ESPECIE] = h.sigla;
            d[D::TIPO_FRETE] = h.freteConta;
            // 1 gives "N" and 2 gives "S"; another value, or the -1 of a null column, gives an
            // empty text.
            d[D::NOTA_CANCELADA] = h.situacao == 1   ? QStringLiteral("N")
                                   : h.situacao == 2 ? QStringLiteral("S")
                                                     : QString();
            // An invalid date leaves both date columns ungiven.
            if (h.data.isValid()) {
                d[D::DATA] = days.midnight(h.data);
                d[D::DATA_ESCRITURACAO] = days.midnight(h.data);
            }
            const double totalGeral = s[I::VALOR_TOTAL_GERAL];
            const double accessories = positive(s[I::VALOR_IPI])
                                       + positive(s[I::REDUCAO_BASE_ICMS])
                                       + positive(s[I::OUTRAS_DESPESAS]) + positive(s[I::FRETE])
                                       + positive(s[I::SEGURO]);
            const text::Money base(s[I::BASE_ICMS]);
            if (entry) {
                // With items of 1000, a discount of 50 and IPI of 30 the result is 980. The item
                // discounts are taken off only when the header has a discount of its own.
                double contabil = totalGeral;
                if (h.desconto > 0)
                    contabil -= s[I::VALOR_DESCONTO];
                contabil += accessories;
                // A value that cancels out to zero is replaced by the plain item total.
                if (text::Money(contabil).isZero())
                    contabil = totalGeral;
                d.setAmount(D::VALOR_CONTABIL, contabil);
                d[D::DESCONTO] = h.desconto;
                d.setAmount(D::VALOR_ICMS_CREDITADO, s[I::VALOR_ICMS]);
                d.setAmount(D::VALOR_ICMS_OUTRAS, s[I::OUTRAS_ICMS]);
            } else {
                // The invoice's accessory amounts enter each row by its items' shares.
                d.setAmount(D::VALOR_CONTABIL, totalGeral + accessories);
                d.setAmount(D::DESCONTO, s[I::VALOR_DESCONTO]);
                // Worked out from the summed base, not from the items' ICMS, because closeInvoice
                // raised the bases after the item values were set. A base of 1018 at 18 gives
                // 183.24.
                d.setAmount(D::VALOR_ICMS_CREDITADO, base.toDouble() * g.rate / 100);
                d.setAmount(D::VALOR_FRETE, positive(s[I::FRETE]));
                d.setAmount(D::VALOR_SEGURO, positive(s[I::SEGURO]));
                d.setAmount(D::VALOR_DESPESAS, positive(s[I::OUTRAS_DESPESAS]));
                // For this CFOP the shares also count among the other ICMS amounts. "S" documents
                // with a different CFOP do not give the column.
                if (g.cfop == QLatin1String("6114")) {
                    d.setAmount(D::VALOR_ICMS_OUTRAS, s[I::OUTRAS_ICMS] + s[I::FRETE]
                                                          + s[I::OUTRAS_DESPESAS] + s[I::SEGURO]);
                }
            }

            // Participant checks.
            const QString customer = h.codcliente;
            // Asked for each document row, so an invoice split over two CFOPs can ask twice when
            // the answer is No.
            if (h.cpf.isEmpty()) {
                if (askToOpen(
                        entry ? QStringLiteral("NF EMITIDA - ENT")
                              : QStringLiteral("NF EMITIDA - SAI "),
                        QStringLiteral("Cliente com CNPJ/CPF Incorreto! Deseja visualizá-lo?"),
                        QStringLiteral("Tfrmcliente"), customer)) {
                    return Outcome::Restart;
                }
            }
            if (entry) {
                // The question stands last in the condition, so it appears only after a
                // registration that is not exempt has failed the library's check for its state.
                if (!isIsento(ie) && !m_library.Verifica_InscEst(ie, h.uf)
                    && askToOpen(QStringLiteral("NF EMITIDA - ENT"),
                                 QStringLiteral("Cliente com Inscrição Estadual incorreta! "
                                                "Deseja visualizá-lo?"),
                                 QStringLiteral("Tfrmcliente"), customer)) {
                    return Outcome::Restart;
                }
            } else {
                const std::string document = d.value(D::CNPJ_CLIENTE).toString().toStdString();
                // A non-empty answer counts as a rejection. The customer is questioned only when
                // the number passes neither as CNPJ nor as CPF.
                if (!validators::ValidarCNPJ(document).empty()
                    && !validators::ValidarCPF(document).empty()
                    && askToOpen(
                        QStringLiteral("NF EMITIDA - SAI"),
                        QStringLiteral("Cliente com CNPJ/CPF Incorreto! Deseja visualizá-lo?"),
                        QStringLiteral("Tfrmcliente"), customer)) {
                    return Outcome::Restart;
                }
            }
            docs.append(std::move(d));
            if (m_services.processEvents)
                m_services.processEvents();
        }
        // Added after the whole movement passed. A stop during "S" therefore leaves the "E" rows
        // behind in m_rows.
        m_rows.exitItems += items;
        m_rows.exitDocuments += docs;
    }
    return Outcome::Written;
}

// Reads the purchase headers and items, adds a row for each special amount of a header, and groups
// everything into documents. Unlike the exit side, the items bring their own freight, insurance
// and expenses, so nothing is shared out. m_rows gets its entry rows at the very end, so a Restart
// leaves that side empty.
SintegraWorkTables::Outcome SintegraWorkTables::buildEntry()
{
    m_rows.entryItems.clear();
    m_rows.entryDocuments.clear();
    Days days;
    const QVariant from = m_first.startOfDay();
    const QVariant to = m_last.addDays(1).startOfDay();

    // The member order is that of the selected columns, since the header loop fills it by
    // position.
    struct Special
    {
        double valor, aliquota, base, icms;
    };
    struct PurchaseHead
    {
        QString codigo;
        QString numero;
        QDate lancamento;
        QString modelo;
        QString serie;
        QString cfop;
        QString transpFrete;
        QString codfornecedor;
        QVariant baseicmsProdutos;
        // Indexed by kind in the order FRETE, SEGURO, PIS, COMPLEMENTO, SERVICO, OUTRAS. The
        // column list and the item codes further down must keep that same order.
        Special specials[6];
        // Whether the join found a supplier; without one, the document's supplier fields stay
        // blank.
        bool supplier = false;
        QString cnpj;
        QString ie;
        QString uf;
        QString sigla;
    };
    QList<PurchaseHead> heads; // ordered by NUMERO
    // Maps a purchase code to its position in `heads`. The list keeps the query's order for the
    // special rows, and the map gives the quick look-up for items and groups.
    QHash<QString, qsizetype> headIndex;
    {
        QString specialColumns;
        // Adds 24 columns, from n.ITEM_FRETE_VALOR to n.ITEM_OUTRAS_ICMS, after the 14 fixed ones.
        for (const char *kind : {"FRETE", "SEGURO", "PIS", "COMPLEMENTO", "SERVICO", "OUTRAS"}) {
            for (const char *part : {"VALOR", "ALIQUOTA", "BASE", "ICMS"})
                specialColumns += QStringLiteral(", n.ITEM_%1_%2")
                                      .arg(QLatin1String(kind), QLatin1String(part));
        }
        QSqlQuery q = db::exec(
            m_connection,
            QStringLiteral("SELECT n.CODIGO, n.NUMERO, n.DATA_LANCAMENTO, n.MODELO, n.SERIE, "
                           "n.CFOP, n.TRANSP_FRETE, n.CODFORNECEDOR, n.BASEICMS_PRODUTOS, "
                           "f.CODIGO, f.CNPJ, f.IE, f.UF, m.SIGLA%1 "
                           "FROM C000087 n LEFT JOIN C000009 f ON f.CODIGO = n.CODFORNECEDOR "
                           "LEFT JOIN C000082 m ON m.SINTEGRA = n.MODELO "
                           "WHERE n.DATA_LANCAMENTO >= ? AND n.DATA_LANCAMENTO < ? "
                           "AND n.CODEMPRESA = ? ORDER BY n.NUMERO, n.CODIGO")
                .arg(specialColumns),
            {from, to, m_company.CODIGO});
        while (q.next()) {
            const QString codigo = textOf(q, 0);
            // Two models sharing one code return the same purchase twice; the first row is kept,
            // or its special amounts would be counted double.
            if (headIndex.contains(codigo))
                continue;
            PurchaseHead h;
            h.codigo = codigo;
            h.numero = textOf(q, 1);
            h.lancamento = q.value(2).toDate();
            h.modelo = textOf(q, 3);
            h.serie = textOf(q, 4);
            h.cfop = textOf(q, 5);
            h.transpFrete = textOf(q, 6);
            h.codfornecedor = textOf(q, 7);
            h.baseicmsProdutos = q.value(8);
            h.supplier = !q.value(9).isNull();
            h.cnpj = textOf(q, 10);
            h.ie = textOf(q, 11);
            h.uf = textOf(q, 12);
            h.sigla = textOf(q, 13);
            for (int k = 0; k < 6; ++k) {
                // Kind k starts at column 14 + 4 * k, so SEGURO (k = 1) takes columns 18 to 21. A
                // column inserted into the fixed part of the SELECT shifts these numbers.
                h.specials[k] = {numberOf(q, 14 + 4 * k), numberOf(q, 15 + 4 * k),
                                 numberOf(q, 16 + 4 * k), numberOf(q, 17 + 4 * k)};
            }
            headIndex.insert(codigo, heads.size());
            heads.append(h);
        }
    }

    // Used for both ordinary and special rows. As both get the purchase's code and date here, they
    // can fall into the same document group.
    auto common = [&](ItemRow &r, const PurchaseHead &h) {
        r[I::TIPO] = QStringLiteral("E");
        r[I::DATA_EMISSAO] = days.month(h.lancamento);
        r[I::NOTAFISCAL] = h.numero;
        r[I::COD_PEDIDOS] = h.numero;
        r[I::DATAHORA_RECEBIMENTO] = days.midnight(h.lancamento);
        r[I::DATAHORA] = days.midnight(h.lancamento);
        r[I::MODELO_NF] = h.modelo;
        r[I::MODELO_DOC] = h.modelo;
        r[I::MOVIMENTO] = 1;
        r[I::CODNOTA] = h.codigo;
    };

    QList<ItemRow> items;
    {
        QSqlQuery q = db::exec(
            m_connection,
            QStringLiteral(
                "SELECT i.CODNOTA, i.ITEM, i.CODPRODUTO, i.PRODUTO, i.QTDE, i.SUBTOTAL, "
                "i.DESCONTO, i.TOTAL, i.CFOP, i.CLASSIFICACAO_FISCAL, i.CST, i.ICMS_ALIQUOTA, "
                "i.ICMS_BASE, i.ICMS_VALOR, i.IPI_ALIQUOTA, i.IPI_BASE, i.IPI_VALOR, i.SUB_BASE, "
                "i.SUB_VALOR, i.ICMS_ISENTO, i.ICMS_OUTRAS, i.FRETE, i.SEGURO, i.OUTRAS, "
                "p.UNIDADE FROM C000088 i JOIN C000087 n ON n.CODIGO = i.CODNOTA "
                "JOIN C000025 p ON p.CODIGO = i.CODPRODUTO "
                "WHERE n.DATA_LANCAMENTO >= ? AND n.DATA_LANCAMENTO < ? AND n.CODEMPRESA = ? "
                "ORDER BY n.NUMERO, i.CODNOTA, i.ITEM"),
            {from, to, m_company.CODIGO});
        // These count only together with CFOP 1403 or 2403.
        static const QStringList substCst = {QStringLiteral("010"), QStringLiteral("020"),
                                             QStringLiteral("060"), QStringLiteral("070"),
                                             QStringLiteral("110"), QStringLiteral("210")};
        // Purchases under these CFOPs carry no ICMS base or value, whatever their CST.
        static const QStringList zeroCfops = {
            QStringLiteral("1553"), QStringLiteral("1653"), QStringLiteral("1556"),
            QStringLiteral("2352"), QStringLiteral("2556"), QStringLiteral("1407"),
            QStringLiteral("2407"), QStringLiteral("1303"), QStringLiteral("1253"),
            QStringLiteral("1551"), QStringLiteral("2551")};
        while (q.next()) {
            // Relies on both queries having the same filter. An unknown code would give position
            // 0, the first purchase, so the two WHERE clauses must change together.
            const PurchaseHead &h = heads.at(headIndex.value(textOf(q, 0)));
            ItemRow r;
            common(r, h);
            const double total = numberOf(q, 7);
            const double desconto = numberOf(q, 6);
            const QString cfop = textOf(q, 8);
            const QString cst = textOf(q, 10);
            // The stored item number is taken as it is, without the renumbering done for issued
            // invoices.
            r[I::NUM_ITEM] = textOf(q, 1);
            r[I::CD_PRODUTO] = textOf(q, 2);
            r[I::PRODUTO] = textOf(q, 3).left(40);
            r[I::APR_UND] = textOf(q, 24);
            r[I::QUANTIDADE] = numberOf(q, 4);
            r.setAmount(I::SUBTOTAL, numberOf(q, 5));
            r.setAmount(I::VALOR_DESCONTO, desconto);
            r.setAmount(I::VALOR_VENDA_BRUTA, total);
            r.setAmount(I::VALOR_TOTAL_GERAL, total);
            r[I::CFOP] = cfop;
            r[I::CL_FIS] = textOf(q, 9);
            r[I::S_TRIB] = cst;
            double base = numberOf(q, 12);
            double valor = numberOf(q, 13);
            if ((cfop == QLatin1String("1403") || cfop == QLatin1String("2403"))
                && substCst.contains(cst)) {
                base = 0;
                valor = 0;
            }
            // The test reads the stored ICMS value, so it does not depend on the zeroing just
            // above.
            if ((cst == QLatin1String("000") && numberOf(q, 13) == 0)
                || zeroCfops.contains(cfop)) {
                base = 0;
                valor = 0;
            }
            // The rate stays even when base and value were zeroed. An item at 18 with CFOP 1403
            // and CST 060 thus still goes to the group of rate 18, adding nothing to its base.
            r[I::ALIQUOTA_ICMS] = numberOf(q, 11);
            r.setAmount(I::BASE_ICMS, base);
            r.setAmount(I::VALOR_ICMS, valor);
            const double ipiValor = numberOf(q, 16);
            // Here the IPI value decides, not the rate as for issued invoices, and the base comes
            // from the item.
            if (ipiValor > 0) {
                r[I::ALIQUOTA_IPI] = numberOf(q, 14);
                r.setAmount(I::BASE_IPI, numberOf(q, 15));
                r.setAmount(I::VALOR_IPI, ipiValor);
                r[I::ISENTAS_IPI] = 0.0;
                r[I::OUTRAS_IPI] = 0.0;
            }
            const double subValor = numberOf(q, 18);
            r.setAmount(I::BASE_ICMS_SUBST, numberOf(q, 17));
            r.setAmount(I::REDUCAO_BASE_ICMS, subValor);
            r.setAmount(I::ISENTAS_ICMS, numberOf(q, 19));
            r.setAmount(I::OUTRAS_ICMS, numberOf(q, 20));
            const double frete = numberOf(q, 21);
            const double seguro = numberOf(q, 22);
            const double outras = numberOf(q, 23);
            r.setAmount(I::FRETE, frete);
            r.setAmount(I::SEGURO, seguro);
            r.setAmount(I::OUTRAS_DESPESAS, outras);
            // Total 100, freight 10, IPI 5 and discount 3 give 112.
            r.setAmount(I::TOTAL, total + frete + seguro + outras + subValor
                                      + (ipiValor > 0 ? ipiValor : 0) - desconto);
            items.append(std::move(r));
            if (m_services.processEvents)
                m_services.processEvents();
        }
    }

    // Special amounts, kind by kind; freight carries its own amount (not its ICMS) and no
    // ICMS of its own.
    static const char *const codes[6] = {"991", "992", "993", "997", "998", "999"};
    // The kinds form the outer loop, so the freight rows of all purchases come before the first
    // insurance row. This order carries over to new groups of the same date.
    for (int k = 0; k < 6; ++k) {
        for (const PurchaseHead &h : heads) {
            const Special &s = h.specials[k];
            if (s.valor <= 0)
                continue;
            ItemRow r;
            common(r, h);
            const bool freight = k == 0;
            // For k = 3, COMPLEMENTO, the number is "997".
            r[I::NUM_ITEM] = QString::fromLatin1(codes[k]);
            r[I::CD_PRODUTO] = QString();
            r[I::PRODUTO] = QString();
            r[I::APR_UND] = QString();
            r[I::QUANTIDADE] = 0.0;
            r.setAmount(I::SUBTOTAL, s.valor);
            r[I::VALOR_DESCONTO] = 0.0;
            r.setAmount(I::TOTAL, s.valor);
            r.setAmount(I::VALOR_VENDA_BRUTA, s.valor);
            r.setAmount(I::VALOR_TOTAL_GERAL, s.valor);
            // The header's CFOP applies, as there is no item to take one from. The row joins the
            // purchase's items of the same CFOP and rate, or forms a document of its own.
            r[I::CFOP] = h.cfop;
            r[I::CL_FIS] = QString();
            r[I::S_TRIB] = QString();
            r[I::ALIQUOTA_ICMS] = freight ? 0.0 : s.aliquota;
            r.setAmount(I::BASE_ICMS, freight ? 0.0 : s.base);
            r.setAmount(I::VALOR_ICMS, freight ? 0.0 : s.icms);
            r[I::ISENTAS_ICMS] = 0.0;
            r[I::OUTRAS_ICMS] = 0.0;
            // Zero even for the freight kind: the amount is already in SUBTOTAL, and the
            // accounting value adds FRETE to SUBTOTAL, so giving it here too would count it twice.
            r[I::FRETE] = 0.0;
            r[I::SEGURO] = 0.0;
            items.append(std::move(r));
        }
    }

    QList<DocumentRow> docs;
    for (const Group &g : groupItems(items, summedColumns())) {
        // Declared outside the choice below because `h` may refer to it for the rest of the round.
        const PurchaseHead empty{};
        const PurchaseHead &h = headIndex.contains(g.codnota)
                                    ? heads.at(headIndex.value(g.codnota))
                                    : empty;
        const auto &s = g.sums;
        DocumentRow d;
        sumColumns(d, g);
        companyColumns(d, m_company);
        d[D::TIPO] = QStringLiteral("E");
        d[D::CODIGO_CLIENTE] = h.codfornecedor.isEmpty() ? QVariant()
                                                         : QVariant(h.codfornecedor.toInt());
        const QString cnpj = h.supplier ? h.cnpj : QString();
        const QString ieField = h.supplier ? h.ie : QString();
        const QString cnpjCliente = cnpj.isEmpty() ? QString() : digitsOf(cnpj);
        // Blank and ISENTO both become "ISENTO". The supplier's kind plays no part, unlike the
        // customer's TIPO on the exit side.
        const QString ieCliente = ieField.isEmpty() || isIsento(ieField) ? QStringLiteral("ISENTO")
                                                                         : digitsOf(ieField);
        d[D::CNPJ_CLIENTE] = cnpjCliente;
        d[D::CPF_CLIENTE] = QString();
        d[D::IE_CLIENTE] = ieCliente;
        d[D::UF_IE_CLIENTE] = h.supplier ? h.uf : QString();
        d[D::NOTAFISCAL] = h.numero;
        d[D::MODELO_NF] = h.modelo;
        d[D::SERIE] = h.serie;
        d[D::SUBSERIE] = QString();
        d[D::ESPECIE] = h.sigla;
        d[D::TIPO_FRETE] = h.transpFrete.left(1);
        d[D::NOTA_CANCELADA] = QStringLiteral("N");
        if (h.lancamento.isValid()) {
            d[D::DATA] = days.midnight(h.lancamento);
            d[D::DATA_ESCRITURACAO] = days.midnight(h.lancamento);
        }
        const text::Money base(s[I::BASE_ICMS]);
        const double valorIcms = s[I::VALOR_ICMS];
        double credited = valorIcms;
        // Starts from the subtotals, before discount, and takes the discount off at the end: 1000
        // plus IPI 50 plus freight 30 less discount 20 gives 1060.
        double contabil = s[I::SUBTOTAL];
        contabil += positive(s[I::VALOR_IPI]);
        contabil += positive(s[I::REDUCAO_BASE_ICMS]);
        for (const I column : {I::OUTRAS_DESPESAS, I::FRETE}) {
            if (s[column] > 0) {
                contabil += s[column];
                // Freight or other expenses make the credit follow from base and rate instead of
                // the items' sum. A group without ICMS stays at zero, and insurance, added after
                // the loop, does not cause this.
                if (valorIcms > 0)
                    credited = base.toDouble() * g.rate / 100;
            }
        }
        contabil += positive(s[I::SEGURO]);
        contabil -= s[I::VALOR_DESCONTO];
        d.setAmount(D::VALOR_CONTABIL, contabil);
        d.setAmount(D::VALOR_ICMS_CREDITADO, credited);
        d.setAmount(D::DESCONTO, s[I::VALOR_DESCONTO]);
        d.setAmount(D::VALOR_ICMS_OUTRAS, s[I::OUTRAS_ICMS]);

        const std::string document = cnpjCliente.toStdString();
        // Two checks must both reject the number before the user is asked: the validator sees the
        // bare digits, the library the text as stored.
        if (!validators::ValidarCNPJ(document).empty() && !m_library.Verifica_CNPJ(cnpj)
            && askToOpen(QStringLiteral("Atenção"),
                         QStringLiteral("Fornecedor com CNPJ/CPF Incorreto! Deseja visualizá-lo?"),
                         QStringLiteral("Tfrmfornecedor"), h.codfornecedor)) {
            return Outcome::Restart;
        }
        // An exempt or blank registration is skipped; the library gets the supplier's stored text,
        // not the digits written to the row.
        if (!isIsento(ieCliente)
            && !m_library.Verifica_InscEst(ieField, d.value(D::UF_IE_CLIENTE).toString())
            && askToOpen(QStringLiteral("Atenção"),
                         QStringLiteral("Fornecedor com Inscrição Estadual incorreta! Deseja "
                                        "visualizá-lo?"),
                         QStringLiteral("Tfrmfornecedor"), h.codfornecedor)) {
            return Outcome::Restart;
        }
        docs.append(std::move(d));
    }
    // Reached only when no check ended the build, so the entry rows are stored complete or not at
    // all.
    m_rows.entryItems = items;
    m_rows.entryDocuments = docs;
    return Outcome::Written;
}

} // namespace kd::fiscalfiles::sintegra
