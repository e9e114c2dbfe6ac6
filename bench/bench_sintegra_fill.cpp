// Both fiscal-book fills of a year on the embedded engine: 12,000 outgoing invoices of five
// items and 2,400 purchases of ten items, read, built, checked and written as one unit of
// work. Target: within 30 s.
#include "fiscalfiles/sintegra/library/sintegralibrary.h"
#include "fiscalfiles/sintegra/sintegracompany.h"
#include "fiscalfiles/sintegra/sintegrafixture.h"
#include "fiscalfiles/sintegra/sintegraworktables.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/catalogue_template.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

using namespace kd::fiscalfiles::sintegra;

// Created in main after the application object and released before it; the benchmark takes its
// connection from here.
std::optional<kd::testing::TestDatabase> s_db;

// Inserts the shop and the parties first, because the invoices and purchases name the branch,
// customer and supplier "000001". The documents then go in as one transaction.
void fillAYear(kd::db::Connection &c)
{
    kd::fiscalfiles::sintegra::testing::insertShop(c);
    kd::fiscalfiles::sintegra::testing::insertParties(c);
    kd::db::Transaction t(c);
    QSqlQuery invoice = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000061 (CODIGO, NUMERO, DATA, CODFILIAL, CODCLIENTE, "
                          "MODELO_NF, SERIE_NF, SITUACAO, MOVIMENTO, INDPRES, TOTAL_NOTA, "
                          "VALOR_PRODUTOS, FRETE) VALUES (?, ?, ?, '000001', '000001', '55', "
                          "'1', 1, 'S', 1, ?, ?, ?)"));
    QSqlQuery item = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000062 (CODIGO, CODNOTA, ITEM, CODPRODUTO, QTDE, "
                          "SUBTOTAL, TOTAL, DESCONTO, CFOP, CST, ICMS, BASE_CALCULO, VALOR_ICMS) "
                          "VALUES (?, ?, ?, ?, 1, ?, ?, 0, ?, '000', 18, ?, ?)"));
    for (int n = 1; n <= 12000; ++n) {
        const QString code = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
        // 2024 is a leap year, so offsets 0 to 365 reach every day of it: invoice 365 falls on 31
        // December and invoice 366 on 1 January. Each day gets 32 or 33 invoices.
        const QDate day = QDate(2024, 1, 1).addDays(n % 366);
        // The amounts agree with the items below: five items of 100 make 500 in products, and 10
        // of freight bring the invoice to 510.
        kd::db::bindAndExec(invoice, {code, code, day, 510.0, 500.0, 10.0});
        for (int i = 1; i <= 5; ++i) {
            // The key is the invoice code with the item digit behind it, so invoice 12, item 3 is
            // "0000123"; it stays unique while an invoice has at most nine items. Products rotate
            // among "000001" to "000003". Odd items carry CFOP 5102 and even ones 6102, so each
            // invoice has both.
            kd::db::bindAndExec(item, {QStringLiteral("%1%2").arg(code).arg(i), code, i,
                                       QStringLiteral("00000%1").arg(1 + i % 3), 100.0, 100.0,
                                       i % 2 ? "5102" : "6102", 100.0, 18.0});
        }
    }
    QSqlQuery purchase = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000087 (CODIGO, NUMERO, CODEMPRESA, CODFORNECEDOR, "
                          "MODELO, SERIE, CFOP, DATA_EMISSAO, DATA_LANCAMENTO, TRANSP_FRETE, "
                          "ITEM_FRETE_VALOR) VALUES (?, ?, '000001', '000001', '55', '1', "
                          "'1102', ?, ?, '1', 25)"));
    // The fixed tax values fit together: 12 percent of a base of 50 is 6.
    QSqlQuery purchaseItem = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000088 (CODIGO, CODNOTA, ITEM, CODPRODUTO, PRODUTO, "
                          "QTDE, SUBTOTAL, TOTAL, DESCONTO, CFOP, CST, ICMS_ALIQUOTA, ICMS_BASE, "
                          "ICMS_VALOR, FRETE) VALUES (?, ?, ?, '000001', 'PRODUTO COMPRADO', 1, "
                          "50, 50, 0, '1102', '000', 12, 50, 6, 1)"));
    for (int n = 1; n <= 2400; ++n) {
        const QString code = QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
        const QDate day = QDate(2024, 1, 1).addDays(n % 366);
        kd::db::bindAndExec(purchase, {code, code, day, day});
        for (int i = 1; i <= 10; ++i) {
            // The key joins the last seven digits of the purchase code to a three-digit item
            // number: purchase 12, item 3 gives "0000012003". That keeps it at ten characters and
            // unique for purchase numbers below ten million.
            kd::db::bindAndExec(
                purchaseItem,
                {code.right(7) + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), code,
                 QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))});
        }
    }
    t.commit();
}

// Reads the company once, then builds new work tables and fills them in each iteration. The second
// iteration therefore fills over a database where the first has already written its result.
void BM_FillsOfAYear(benchmark::State &state)
{
    kd::db::Connection &c = s_db->connection();
    SintegraLibrary library;
    const SintegraCompany company = SintegraCompany::read(c, QStringLiteral("000001"));
    qsizetype rows = 0;
    for (auto _ : state) {
        SintegraWorkTables tables(c, library, company, QDate(2024, 1, 1), QDate(2024, 12, 31),
                                  QStringLiteral("001"), {});
        // Any outcome but Written marks the benchmark as failed, so a refused fill cannot pass for
        // a fast one.
        if (tables.fill() != SintegraWorkTables::Outcome::Written)
            state.SkipWithError("the fill did not write");
        // Adds up items and documents of both books. The value is overwritten each time, so the
        // counter shows the rows of one fill, not the sum of all.
        rows = tables.exitItems().size() + tables.exitDocuments().size()
               + tables.entryItems().size() + tables.entryDocuments().size();
    }
    state.counters["rows"] = benchmark::Counter(double(rows));
}
BENCHMARK(BM_FillsOfAYear)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kd::dialogs::ScopedDialogScript script; // a question would be a fault of the data
    // Schema and data are in place before the benchmarks start, so neither is part of the measured
    // time.
    s_db.emplace(kd::testing::catalogueDatabase());
    fillAYear(s_db->connection());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_db.reset();
    return 0;
}
