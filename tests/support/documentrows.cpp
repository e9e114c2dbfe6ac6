/*
 * Builds the rows of invoices, quotes, service orders and purchase notes for tests and writes them
 * in one go. Each builder's constructor hands DocumentCore a kind, which names the header and item
 * tables, the item column holding the document's code, the item total and the header totals to
 * fill. The chained setters only change rows in memory, and nothing reaches the database until
 * insert(), which also works out the header totals the test left unset.
 */
#include "support/documentrows.h"

#include <QStringList>

#include <cmath>
#include <utility>

namespace kd::testing {

namespace {

// Rounds to two decimals, halves away from zero: 3 x 0.333 = 0.999 becomes 1.00.
double cents(double amount)
{
    return std::round(amount * 100.0) / 100.0;
}

// "001", "002"…: the item numbers kept as text.
QString numbered(qsizetype n)
{
    // Pads but never cuts: 7 gives "007" and 1000 stays "1000".
    return QString::number(n).rightJustified(3, u'0');
}

} // namespace

namespace detail {

// `kind` has been moved from by the time the header row is made, so that row is built from m_kind;
// m_kind must therefore stay declared before m_header in the class.
DocumentCore::DocumentCore(db::Connection &connection, DocumentKind kind, const QString &code)
    : m_connection(connection)
    , m_kind(std::move(kind))
    , m_code(code)
    , m_header(m_kind.header)
{
    m_header.set(QStringLiteral("CODIGO"), code);
}

// The row already carries the document's code but isn't part of the document yet; the item and
// service methods fill it in and pass it to add().
Row DocumentCore::newItem() const
{
    return Row(m_kind.items).set(m_kind.itemKey, m_code);
}

void DocumentCore::insert() const
{
    // Totals go into a copy, so the computed values don't stay in m_header and pass for ones the
    // test has set.
    Row header = m_header;
    // Without items there is nothing to sum, and the header totals stay as the test left them
    // rather than becoming 0.
    if (!m_items.isEmpty()) {
        double sum = 0;
        for (const Row &item : m_items)
            sum += item.value(m_kind.itemTotal).toDouble();
        // A total the test has set wins over the sum. An invoice with items of 10.00 and 5.50 and
        // total(20) keeps TOTAL_NOTA at 20, while VALOR_PRODUTOS becomes 15.50.
        for (const QString &column : m_kind.headerTotals)
            if (!header.value(column).isValid())
                header.set(column, cents(sum));
    }
    // The header goes in first, so the rows that refer to its code follow it.
    header.insert(m_connection);
    for (const Row &item : m_items)
        item.insert(m_connection);
    for (const Row &other : m_others)
        other.insert(m_connection);
}

} // namespace detail

InvoiceRows::InvoiceRows(db::Connection &connection, const QString &code)
    : CustomerDocumentRows(connection,
                           {QStringLiteral("C000061"),
                            QStringLiteral("C000062"),
                            QStringLiteral("CODNOTA"),
                            QStringLiteral("TOTAL"),
                            {QStringLiteral("VALOR_PRODUTOS"), QStringLiteral("TOTAL_NOTA")}},
                           code)
{
    // The number starts out equal to the code; a test that needs them to differ calls number()
    // afterwards.
    number(code)
        .set(QStringLiteral("SITUACAO"), 1)
        .set(QStringLiteral("MOVIMENTO"), QStringLiteral("S"));
}

InvoiceRows &InvoiceRows::number(const QString &numero)
{
    return set(QStringLiteral("NUMERO"), numero);
}

// Fixes TOTAL_NOTA only; VALOR_PRODUTOS is still summed from the items.
InvoiceRows &InvoiceRows::total(double amount)
{
    return set(QStringLiteral("TOTAL_NOTA"), amount);
}

InvoiceRows &InvoiceRows::nfeState(int state)
{
    return set(QStringLiteral("NFE_SITUACAO"), state);
}

InvoiceRows &InvoiceRows::item(const QString &product, double qtde, double unitario)
{
    return add(m_core.newItem()
                   .set(QStringLiteral("ITEM"), nextItem())
                   .set(QStringLiteral("CODPRODUTO"), product)
                   .set(QStringLiteral("QTDE"), qtde)
                   .set(QStringLiteral("UNITARIO"), unitario)
                   .set(QStringLiteral("TOTAL"), cents(qtde * unitario)));
}

// insert() gives SUBTOTAL and TOTAL the same sum, which fits the zero discount and surcharge set
// here. It doesn't apply DESCONTO or ACRESCIMO, so a test that changes them has to set the total
// it expects.
QuoteRows::QuoteRows(db::Connection &connection, const QString &code)
    : CustomerDocumentRows(connection,
                           {QStringLiteral("C000056"),
                            QStringLiteral("C000057"),
                            QStringLiteral("CODORCAMENTO"),
                            QStringLiteral("TOTAL"),
                            {QStringLiteral("SUBTOTAL"), QStringLiteral("TOTAL")}},
                           code)
{
    set(QStringLiteral("DESCONTO"), 0)
        .set(QStringLiteral("ACRESCIMO"), 0)
        .set(QStringLiteral("GERA_NF"), 0);
}

QuoteRows &QuoteRows::seller(const QString &code)
{
    return set(QStringLiteral("CODVENDEDOR"), code);
}

// Sets both columns, so insert() computes neither, whatever the items add up to.
QuoteRows &QuoteRows::total(double amount)
{
    return set(QStringLiteral("SUBTOTAL"), amount).set(QStringLiteral("TOTAL"), amount);
}

// Unlike an invoice item, the row holds the product's name and unit itself, and its item number is
// padded text.
QuoteRows &QuoteRows::item(const QString &product, const QString &name, double qtde,
                           double unitario)
{
    return add(m_core.newItem()
                   .set(QStringLiteral("ITEM"), numbered(nextItem()))
                   .set(QStringLiteral("CODPRODUTO"), product)
                   .set(QStringLiteral("PRODUTO"), name)
                   .set(QStringLiteral("UNIDADE"), QStringLiteral("UN"))
                   .set(QStringLiteral("QTDE"), qtde)
                   .set(QStringLiteral("UNITARIO"), unitario)
                   .set(QStringLiteral("DESCONTO"), 0)
                   .set(QStringLiteral("ACRESCIMO"), 0)
                   .set(QStringLiteral("TOTAL"), cents(qtde * unitario))
                   .set(QStringLiteral("TIPO"), 0));
}

QuoteRows &QuoteRows::payment(double valor, const QString &tipo, const QDate &due)
{
    // Instalments are numbered by the size of m_others, which works as long as only payments are
    // put there. The second payment of quote 000123 gets PRESTACAO 2 and DOCUMENTO "000123/2".
    const qsizetype n = m_core.m_others.size() + 1;
    m_core.m_others.append(Row(QStringLiteral("C000060"))
                               .set(QStringLiteral("CODORCAMENTO"), m_core.m_code)
                               .set(QStringLiteral("PRESTACAO"), n)
                               .set(QStringLiteral("VALOR"), valor)
                               .set(QStringLiteral("DOCUMENTO"),
                                    m_core.m_code + QLatin1Char('/') + QString::number(n))
                               .set(QStringLiteral("TIPO"), tipo)
                               .set(QStringLiteral("VENCIMENTO"), due.startOfDay()));
    return *this;
}

// Services have no quantity, so the item total is VALOR itself, and all four header totals receive
// the same sum unless set: services of 10 and 20 give 30 in each.
ServiceOrderRows::ServiceOrderRows(db::Connection &connection, const QString &code)
    : CustomerDocumentRows(connection,
                           {QStringLiteral("C000051"),
                            QStringLiteral("C000053"),
                            QStringLiteral("CODOS"),
                            QStringLiteral("VALOR"),
                            {QStringLiteral("SERVICO_SUBTOTAL"), QStringLiteral("SERVICO_TOTAL"),
                             QStringLiteral("SUBTOTAL"), QStringLiteral("TOTAL")}},
                           code)
{
}

ServiceOrderRows &ServiceOrderRows::attendant(const QString &code)
{
    return set(QStringLiteral("CODATENDENTE"), code);
}

// The state is held in two columns, one text and one number; the caller must pass a pair that
// belongs together, as nothing here checks it.
ServiceOrderRows &ServiceOrderRows::state(const QString &situacao, int st)
{
    return set(QStringLiteral("SITUACAO"), situacao).set(QStringLiteral("ST"), st);
}

ServiceOrderRows &ServiceOrderRows::service(const QString &code, const QString &name, double valor)
{
    return add(m_core.newItem()
                   .set(QStringLiteral("CODSERVICO"), code)
                   .set(QStringLiteral("SERVICO"), name)
                   .set(QStringLiteral("VALOR"), valor));
}

PurchaseNoteRows::PurchaseNoteRows(db::Connection &connection, const QString &code)
    : DocumentRows(connection,
                   {QStringLiteral("C000087"),
                    QStringLiteral("C000088"),
                    QStringLiteral("CODNOTA"),
                    QStringLiteral("TOTAL"),
                    {QStringLiteral("TOTAL_PRODUTOS"), QStringLiteral("TOTAL_NOTA")}},
                   code)
{
    // Both dates default to today at midnight, taken when the builder is made; entered() replaces
    // the two together.
    const QDateTime today = QDate::currentDate().startOfDay();
    set(QStringLiteral("CODEMPRESA"), QStringLiteral("000001"))
        .set(QStringLiteral("MODELO"), QStringLiteral("55"))
        .set(QStringLiteral("DATA_EMISSAO"), today)
        .set(QStringLiteral("DATA_LANCAMENTO"), today);
}

PurchaseNoteRows &PurchaseNoteRows::supplier(const QString &code)
{
    return set(QStringLiteral("CODFORNECEDOR"), code);
}

PurchaseNoteRows &PurchaseNoteRows::number(const QString &numero)
{
    return set(QStringLiteral("NUMERO"), numero);
}

// Places the issue one day before the entry: entered on 10 March at 14:00 means issued on 9 March
// at 14:00.
PurchaseNoteRows &PurchaseNoteRows::entered(const QDateTime &when)
{
    return set(QStringLiteral("DATA_LANCAMENTO"), when)
        .set(QStringLiteral("DATA_EMISSAO"), when.addDays(-1));
}

// These items have a CODIGO of their own, the note's code followed by the item number: note 000007
// with item 2 gives "000007002".
PurchaseNoteRows &PurchaseNoteRows::item(const QString &product, double qtde, double unitario)
{
    const QString n = numbered(nextItem());
    // Rounded once and used for both columns, so SUBTOTAL and TOTAL can't differ; insert() sums
    // TOTAL for the header.
    const double total = cents(qtde * unitario);
    return add(m_core.newItem()
                   .set(QStringLiteral("CODIGO"), m_core.m_code + n)
                   .set(QStringLiteral("ITEM"), n)
                   .set(QStringLiteral("CODPRODUTO"), product)
                   .set(QStringLiteral("QTDE"), qtde)
                   .set(QStringLiteral("UNITARIO"), unitario)
                   .set(QStringLiteral("SUBTOTAL"), total)
                   .set(QStringLiteral("TOTAL"), total));
}

} // namespace kd::testing
