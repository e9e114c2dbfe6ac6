#pragma once

// F6 of the sale form: an open quote of the customer (c000056 with GERA_NF 0) is chosen in the
// quote picker (TfrmOrcamento_localizar, by class name) and its items become work lines, each
// committed with the reservation of its serial or grid cell. Nothing is written when the
// stock test (balances read on the main connection) or the service test fails while negative
// stock is not allowed. The import flags of the data module are cleared when it ends.

#include <QString>

class QWidget;

namespace kd::sales {

struct CounterServices;
struct SaleSession;
class SaleWorkTable;

class QuoteImport
{
public:
    QuoteImport(const CounterServices &services, SaleSession &session, SaleWorkTable &table);

    // The whole F6: the picker, then importQuote of the chosen quote.
    void run(QWidget *owner);

    // The tests and the lines of one quote; the number of lines written.
    int importQuote(const QString &quote);

    static QString pickerForm() { return QStringLiteral("TfrmOrcamento_localizar"); }

private:
    bool stockAllows(const QString &quote) const;
    bool servicesAllow(const QString &quote) const;

    const CounterServices &m_services;
    SaleSession &m_session;
    SaleWorkTable &m_table;
};

} // namespace kd::sales
