#include "support/documentrows.h"

#include <QStringList>

#include <cmath>

namespace kd::testing {

namespace {

double cents(double amount)
{
    return std::round(amount * 100.0) / 100.0;
}

QString numbered(qsizetype n)
{
    return QString::number(n).rightJustified(3, u'0');
}

} // namespace

namespace detail {

DocumentCore::DocumentCore(db::Connection &connection, const QString &headerTable,
                           const QString &code)
    : m_connection(connection)
    , m_code(code)
    , m_header(headerTable)
{
}

void DocumentCore::insert() const
{
    Row header = m_header;
    if (!m_items.isEmpty()) {
        double sum = 0;
        for (const Row &item : m_items)
            sum += item.value(m_itemTotal).toDouble();
        for (const QString &column : m_headerTotals)
            if (!header.value(column).isValid())
                header.set(column, cents(sum));
    }
    header.insert(m_connection);
    for (const Row &item : m_items)
        item.insert(m_connection);
    for (const Row &payment : m_payments)
        payment.insert(m_connection);
}

} // namespace detail

InvoiceRows::InvoiceRows(db::Connection &connection, const QString &code)
    : DocumentRows(connection, QStringLiteral("C000061"), code)
{
    m_core.m_headerTotals = {QStringLiteral("VALOR_PRODUTOS"), QStringLiteral("TOTAL_NOTA")};
    m_core.m_itemTotal = QStringLiteral("TOTAL");
    m_core.m_header.set(QStringLiteral("CODIGO"), code)
        .set(QStringLiteral("NUMERO"), code)
        .set(QStringLiteral("DATA"), QDate::currentDate().startOfDay())
        .set(QStringLiteral("SITUACAO"), 1)
        .set(QStringLiteral("MOVIMENTO"), QStringLiteral("S"));
}

InvoiceRows &InvoiceRows::customer(const QString &code)
{
    return set(QStringLiteral("CODCLIENTE"), code);
}

InvoiceRows &InvoiceRows::dated(const QDate &day)
{
    return set(QStringLiteral("DATA"), day.startOfDay());
}

InvoiceRows &InvoiceRows::number(const QString &numero)
{
    return set(QStringLiteral("NUMERO"), numero);
}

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
    return add(Row(QStringLiteral("C000062"))
                   .set(QStringLiteral("CODNOTA"), m_core.m_code)
                   .set(QStringLiteral("ITEM"), itemCount() + 1)
                   .set(QStringLiteral("CODPRODUTO"), product)
                   .set(QStringLiteral("QTDE"), qtde)
                   .set(QStringLiteral("UNITARIO"), unitario)
                   .set(QStringLiteral("TOTAL"), cents(qtde * unitario)));
}

QuoteRows::QuoteRows(db::Connection &connection, const QString &code)
    : DocumentRows(connection, QStringLiteral("C000056"), code)
{
    m_core.m_headerTotals = {QStringLiteral("SUBTOTAL"), QStringLiteral("TOTAL")};
    m_core.m_itemTotal = QStringLiteral("TOTAL");
    m_core.m_header.set(QStringLiteral("CODIGO"), code)
        .set(QStringLiteral("DATA"), QDate::currentDate().startOfDay())
        .set(QStringLiteral("DESCONTO"), 0)
        .set(QStringLiteral("ACRESCIMO"), 0)
        .set(QStringLiteral("GERA_NF"), 0);
}

QuoteRows &QuoteRows::customer(const QString &code)
{
    return set(QStringLiteral("CODCLIENTE"), code);
}

QuoteRows &QuoteRows::dated(const QDate &day)
{
    return set(QStringLiteral("DATA"), day.startOfDay());
}

QuoteRows &QuoteRows::seller(const QString &code)
{
    return set(QStringLiteral("CODVENDEDOR"), code);
}

QuoteRows &QuoteRows::total(double amount)
{
    return set(QStringLiteral("SUBTOTAL"), amount).set(QStringLiteral("TOTAL"), amount);
}

QuoteRows &QuoteRows::item(const QString &product, const QString &name, double qtde,
                           double unitario)
{
    return add(Row(QStringLiteral("C000057"))
                   .set(QStringLiteral("CODORCAMENTO"), m_core.m_code)
                   .set(QStringLiteral("ITEM"), numbered(itemCount() + 1))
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
    const qsizetype n = m_core.m_payments.size() + 1;
    m_core.m_payments.append(Row(QStringLiteral("C000060"))
                                 .set(QStringLiteral("CODORCAMENTO"), m_core.m_code)
                                 .set(QStringLiteral("PRESTACAO"), n)
                                 .set(QStringLiteral("VALOR"), valor)
                                 .set(QStringLiteral("DOCUMENTO"),
                                      m_core.m_code + QLatin1Char('/') + QString::number(n))
                                 .set(QStringLiteral("TIPO"), tipo)
                                 .set(QStringLiteral("VENCIMENTO"), due.startOfDay()));
    return *this;
}

ServiceOrderRows::ServiceOrderRows(db::Connection &connection, const QString &code)
    : DocumentRows(connection, QStringLiteral("C000051"), code)
{
    m_core.m_headerTotals = {QStringLiteral("SERVICO_SUBTOTAL"), QStringLiteral("SERVICO_TOTAL"),
                             QStringLiteral("SUBTOTAL"), QStringLiteral("TOTAL")};
    m_core.m_itemTotal = QStringLiteral("VALOR");
    m_core.m_header.set(QStringLiteral("CODIGO"), code)
        .set(QStringLiteral("DATA"), QDate::currentDate().startOfDay());
}

ServiceOrderRows &ServiceOrderRows::customer(const QString &code)
{
    return set(QStringLiteral("CODCLIENTE"), code);
}

ServiceOrderRows &ServiceOrderRows::dated(const QDate &day)
{
    return set(QStringLiteral("DATA"), day.startOfDay());
}

ServiceOrderRows &ServiceOrderRows::attendant(const QString &code)
{
    return set(QStringLiteral("CODATENDENTE"), code);
}

ServiceOrderRows &ServiceOrderRows::state(const QString &situacao, int st)
{
    return set(QStringLiteral("SITUACAO"), situacao).set(QStringLiteral("ST"), st);
}

ServiceOrderRows &ServiceOrderRows::service(const QString &code, const QString &name, double valor)
{
    return add(Row(QStringLiteral("C000053"))
                   .set(QStringLiteral("CODOS"), m_core.m_code)
                   .set(QStringLiteral("CODSERVICO"), code)
                   .set(QStringLiteral("SERVICO"), name)
                   .set(QStringLiteral("VALOR"), valor));
}

PurchaseNoteRows::PurchaseNoteRows(db::Connection &connection, const QString &code)
    : DocumentRows(connection, QStringLiteral("C000087"), code)
{
    m_core.m_headerTotals = {QStringLiteral("TOTAL_PRODUTOS"), QStringLiteral("TOTAL_NOTA")};
    m_core.m_itemTotal = QStringLiteral("TOTAL");
    const QDateTime today = QDate::currentDate().startOfDay();
    m_core.m_header.set(QStringLiteral("CODIGO"), code)
        .set(QStringLiteral("CODEMPRESA"), QStringLiteral("000001"))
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

PurchaseNoteRows &PurchaseNoteRows::entered(const QDateTime &when)
{
    return set(QStringLiteral("DATA_LANCAMENTO"), when)
        .set(QStringLiteral("DATA_EMISSAO"), when.addDays(-1));
}

PurchaseNoteRows &PurchaseNoteRows::item(const QString &product, double qtde, double unitario)
{
    const QString n = numbered(itemCount() + 1);
    const double total = cents(qtde * unitario);
    return add(Row(QStringLiteral("C000088"))
                   .set(QStringLiteral("CODIGO"), m_core.m_code + n)
                   .set(QStringLiteral("ITEM"), n)
                   .set(QStringLiteral("CODNOTA"), m_core.m_code)
                   .set(QStringLiteral("CODPRODUTO"), product)
                   .set(QStringLiteral("QTDE"), qtde)
                   .set(QStringLiteral("UNITARIO"), unitario)
                   .set(QStringLiteral("SUBTOTAL"), total)
                   .set(QStringLiteral("TOTAL"), total));
}

} // namespace kd::testing
