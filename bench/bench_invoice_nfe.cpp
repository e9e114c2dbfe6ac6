// The NF-e built from a stored invoice of 500 items and written to its XML file by
// InvoiceNFeBuilder (header, branch, customer, item rows with their products, the tax tables,
// payment and instalments read from the embedded database). Goal: 250 ms.
#include "invoicing/nfebuild/invoicenfebuilder.h"
#include "invoicing/tables/invoicestore.h"
#include "nfe/services/tfisnfe.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/catalogue_template.h"
#include "support/rows.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// fillInvoice stores one branch, one customer, the tax rates, 500 products and an invoice that
// sells each of them, all in one transaction, before any timing. The benchmark then has a single
// builder make the XML of invoice 000001 over and over. The rows find each other by the codes
// written here, so a code, state or NCM changed in one insert must be changed in the others too.
constexpr int kItems = 500;

// Set by main before the benchmark runs and reset there at the end, so the database is closed
// while the application object still exists.
std::unique_ptr<kd::testing::TestDatabase> s_database;

void fillInvoice(kd::db::Connection &c)
{
    using kd::db::exec;
    kd::db::Transaction work(c);
    exec(c, QStringLiteral(
                "insert into c000004 (CODIGO, COD_EMP, CAMINHO_BANCO, FILIAL, CNPJ, IE, UF, CEP, "
                "COD_MUNICIPIO_IBGE, CIDADE, ENDERECO, NUMERO, BAIRRO, CRT) values ('000001', 1, "
                "'local', 'EMPRESA TESTE LTDA', '11222333000181', '9012345671', 'PR', "
                "'80010000', '4106902', 'CURITIBA', 'RUA XV', '100', 'CENTRO', '3')"));
    exec(c, QStringLiteral("insert into c000007 (CODIGO, NOME, CPF, TIPO, UF, CEP, "
                           "COD_MUNICIPIO_IBGE, CIDADE, ENDERECO, NUMERO, BAIRRO) values "
                           "('000001', 'MARIA DA SILVA', '12345678909', 1, 'BA', '40020000', "
                           "'2927408', 'SALVADOR', 'AV SETE', '50', 'CENTRO')"));
    // The rates are for BA, the customer's state. The branch is in PR, so the sale crosses a state
    // border, which is what the items' CFOP 6102 says as well.
    exec(c, QStringLiteral("insert into ICM_PARTILHA (CODIGO, UF, ALIQ, ALIQIMPORTADO, ALIQST, "
                           "FCP) values ('000005', 'BA', 12, 4, 18, 2)"));
    // Has the same NCM as the items; the products hold it with dots, 8471.30.12.
    exec(c, QStringLiteral("insert into IBPT_ALIQUOTAS (NCM, ALIQNAC, ALIQIMP) values "
                           "('84713012', 10, 13.45)"));
    QList<kd::invoicing::InvoiceItem> items;
    for (int i = 1; i <= kItems; ++i) {
        // Six digits with leading zeros, 000001 to 000500, used both for the product and for the
        // item that sells it.
        const QString code = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        kd::testing::product(code, QStringLiteral("PRODUTO %1").arg(i))
            .set(QStringLiteral("UNIDADE"), QStringLiteral("UN"))
            .set(QStringLiteral("CODBARRA"), QStringLiteral("7891000315507"))
            .set(QStringLiteral("CLASSIFICACAO_FISCAL"), QStringLiteral("8471.30.12"))
            .insert(c);
        kd::invoicing::InvoiceItem item;
        item.item = i;
        item.codproduto = code;
        item.cfop = QStringLiteral("6102");
        item.cst = QStringLiteral("000");
        item.ncm = QStringLiteral("84713012");
        item.qtde = 2;
        item.unitario = 5.5;
        // The amounts agree with each other: 2 x 5.50 is 11.00, and 12% of that is the 1.32 of
        // ICMS below.
        item.subtotal = item.total = 11;
        item.icms = 12;
        item.valorIcms = 1.32;
        items << item;
    }
    int next = 0;
    // Stands in for the program's record codes: it ignores the counter's name and hands out
    // 000001, 000002 and so on. It holds next by reference, so next has to outlive the store.
    kd::invoicing::InvoiceStore store(c, [&next](const QString &) {
        return QStringLiteral("%1").arg(++next, 6, 10, QLatin1Char('0'));
    });
    // The items go in under code 000001, the one the header inserted next gets in CODIGO.
    store.replaceItems(QStringLiteral("000001"), items);
    // The two parameters are 500 x 11 = 5,500 for the products and 5,600 for the whole invoice,
    // which includes the freight of 100.
    exec(c,
         QStringLiteral("insert into c000061 (CODIGO, NUMERO, NATUREZA, MODELO_NF, SERIE_NF, "
                        "DATA, DATA_SAIDA, INDPRES, TIPO_FINALIDADE, MOVIMENTO, FAT_TIPO, "
                        "CODFILIAL, CODCLIENTE, VALOR_PRODUTOS, TOTAL_NOTA, FRETE) values "
                        "('000001', '000123', 'VENDA', '55', '1', '2026-03-10 14:05:00', "
                        "'2026-03-10', 1, 0, 'S', 1, '000001', '000001', ?, ?, 100)"),
         {kItems * 11.0, kItems * 11.0 + 100});
    // One payment row, all in cash: both parameters are 5,600, equal to the invoice's total.
    exec(c,
         QStringLiteral("insert into c000061_1 (CODIGO, CODNOTA, FORMA_DINHEIRO, TOTAL) "
                        "values ('000001', '000001', ?, ?)"),
         {kItems * 11.0 + 100, kItems * 11.0 + 100});
    work.commit();
}

void BM_InvoiceOf500ItemsToXml(benchmark::State &state)
{
    // The XML goes to a folder of this run's own, which is deleted when the function returns.
    QTemporaryDir folder;
    kd::nfe::services::TFisNFe fis;
    fis.Configuracoes().Arquivos().PathNFe = folder.path();
    fis.Configuracoes().Arquivos().Salvar = false;
    // The clock handed to the builder always gives 14:05 on 10 March 2026, the moment stored in
    // the invoice's DATA, whatever the day of the run.
    kd::invoicing::InvoiceNFeBuilder builder(
        s_database->connection(), fis, [] { return QDateTime(QDate(2026, 3, 10), QTime(14, 5)); });
    for (auto _ : state) {
        const QString file = builder.Gerar_NFe(QStringLiteral("000001"));
        // An empty file name counts as a failure, so a run that wrote nothing does not pass for a
        // fast one.
        if (file.isEmpty())
            state.SkipWithError("nothing written");
        benchmark::DoNotOptimize(file);
    }
}
BENCHMARK(BM_InvoiceOf500ItemsToXml)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    s_database = std::make_unique<kd::testing::TestDatabase>(kd::testing::catalogueDatabase());
    fillInvoice(s_database->connection());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_database.reset();
    return 0;
}
