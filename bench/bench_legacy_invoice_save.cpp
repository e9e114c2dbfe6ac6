// The legacy invoice save of a new invoice of 200 items with 12 instalments and a payment
// split, from the split confirmed to the commit: the computed save (apportioned discount,
// bases, totals, receivables) and the one unit of work that writes items, movements through
// the stock ledger, instalments, receivables, the split with its down payment, the header
// and the counter, on the embedded database. Goal: 400 ms.
#include "invoicing/legacy/legacysave.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/catalogue_template.h"
#include "support/rows.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kSaveItems = 200;
constexpr int kSaveInstalments = 12;

std::unique_ptr<kd::testing::TestDatabase> s_saveDatabase;
// Never set back, so codes handed out in one iteration do not come again in the next.
int s_nextCode = 0;

// Ignores its argument: every caller draws from one sequence, 000001, 000002 and so on, whatever
// it asks a code for. The draft and the writer both receive this function, so they never draw the
// same code.
QString nextCode(const QString &)
{
    return QStringLiteral("%1").arg(++s_nextCode, 6, 10, QLatin1Char('0'));
}

// Inserts the rows the draft refers to: company 000001 for CODFILIAL, customer 000001 for
// CODCLIENTE and products 000001 to 000200 for the items. Changing a code here means changing it
// in benchDraft too. NOTAFISCAL starts at 1, which gives the first invoice number.
void fillShop(kd::db::Connection &c)
{
    kd::db::Transaction work(c);
    kd::db::exec(c, QStringLiteral("insert into c000004 (CODIGO, COD_EMP, CAMINHO_BANCO, FILIAL, "
                                   "UF, NOTAFISCAL, CRT) values ('000001', 1, 'local', 'LOJA', "
                                   "'SP', '1', '3')"));
    kd::db::exec(c, QStringLiteral("insert into c000007 (CODIGO, NOME, UF, SITUACAO) values "
                                   "('000001', 'CLIENTE', 'SP', 1)"));
    for (int i = 1; i <= kSaveItems; ++i)
        kd::testing::product(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                             QStringLiteral("PRODUTO %1").arg(i))
            .insert(c);
    work.commit();
}

kd::invoicing::LegacyInvoiceDraft benchDraft()
{
    kd::invoicing::LegacyInvoiceDraft d = kd::invoicing::LegacyInvoiceDraft::fresh(nextCode);
    for (const auto &[column, value] :
         {std::pair{"CODCLIENTE", "000001"}, std::pair{"CFOP", "5102"},
          std::pair{"MODELO_NF", "55"}, std::pair{"CODFILIAL", "000001"},
          std::pair{"BAIXA_ESTOQUE", "S"}})
        d.setText(QString::fromLatin1(column), QString::fromLatin1(value));
    d.header.insert(QStringLiteral("DATA"), QDate(2027, 1, 10));
    d.header.insert(QStringLiteral("INDPRES"), 0);
    for (int i = 1; i <= kSaveItems; ++i) {
        kd::invoicing::InvoiceItem item;
        item.codproduto = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        item.produto = QStringLiteral("PRODUTO %1").arg(i);
        item.cfop = QStringLiteral("5102");
        item.qtde = 2;
        item.unitario = 5.5;
        // The item's figures agree with each other: 2 x 5.5 = 11, and 18 % of 11 = 1.98. The 200
        // items come to 2,200 before the discount.
        item.subtotal = item.total = 11;
        item.icms = 18;
        item.baseCalculo = 11;
        item.valorIcms = 1.98;
        d.putItem(item, -1);
    }
    d.setNumber(QStringLiteral("DESCONTO"), 20);
    // Runs after the items and the discount are in, because the benchmark derives the instalments
    // and the payment from totalNota().
    d.recomputeTotal();
    return d;
}

void BM_LegacySaveOf200ItemsAnd12Instalments(benchmark::State &state)
{
    kd::db::Connection &c = s_saveDatabase->connection();
    for (auto _ : state) {
        state.PauseTiming();
        kd::invoicing::LegacyInvoiceDraft d = benchDraft();
        // Read anew in each iteration, as the save moves the counter on. The value is trimmed and
        // filled with zeros on the left, so 1 becomes 000001.
        const QString numero = kd::db::scalar(c, QStringLiteral("select NOTAFISCAL from c000004 "
                                                                "where CODIGO = '000001'"))
                                   .toString()
                                   .trimmed()
                                   .rightJustified(6, QLatin1Char('0'));
        d.setText(QStringLiteral("NUMERO"), numero);
        d.instalments = kd::invoicing::equalInstalments(d.totalNota(), kSaveInstalments,
                                                        QDate(2027, 1, 10), numero);
        kd::invoicing::LegacyPayment payment;
        payment.dinheiro = 100.0;
        // Credit takes whatever the 100 in cash leaves, so the two parts add up to the total.
        payment.crediario = d.totalNota() - 100;
        payment.total = d.totalNota();
        // Drafting, reading the number and splitting the payment stay off the clock; the
        // computation and the write are timed.
        state.ResumeTiming();

        kd::invoicing::LegacySaveResult save = kd::invoicing::computeLegacySave(d, {});
        // The save is computed from the draft, which does not hold the payment, so the split is
        // added before the writer gets it.
        save.payment = payment;
        kd::invoicing::LegacyInvoiceWriter writer(c, nextCode);
        benchmark::DoNotOptimize(writer.write(save, numero));
    }
}
BENCHMARK(BM_LegacySaveOf200ItemsAnd12Instalments)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    s_saveDatabase = std::make_unique<kd::testing::TestDatabase>(kd::testing::catalogueDatabase());
    fillShop(s_saveDatabase->connection());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_saveDatabase.reset();
    return 0;
}
