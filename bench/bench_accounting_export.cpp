// The Prosoft set of a year on the embedded engine (the F2 run without its report): 12,000
// exit and 2,400 entry notes, 5,000 participants, 10,000 instalments and 730 Z reductions.
// Target: within 20 s, and not one inconsistency logged (the fixture is a consistent year).
#include "exchange/accounting/accountingexport.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "support/catalogue_template.h"
#include "support/rows.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>

namespace {

// Benchmark functions receive nothing but their State, so the database is reached through this
// variable. It starts empty because it can only be built once main has its application object, and
// main empties it again before that object goes.
std::optional<kd::testing::TestDatabase> s_accountingYear;

// Builds a code as the tables store it, padded on the left with zeros: 42 gives 000042, and with
// width 10 it gives 0000000042. The width is a minimum, so a longer number comes out whole instead
// of being cut.
QString accountingCode(int n, int width = 6)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// Writes the year in dependency order: participants first, then the notes that refer to their
// codes, then the instalments and the Z reductions. The codes are computed from the loop counters,
// so a change to the number of customers or suppliers must be carried into the modulo of the notes
// below.
void insertAccountingYear(kd::db::Connection &c)
{
    // One transaction covers about 30,000 inserts, which spares the engine a commit for each row.
    // The prepared statements below belong to the same connection and so take part in it.
    kd::db::Transaction t(c);
    // Only the code, the name and the registration date vary. The remaining columns are literals
    // filled in for each customer, so that the export has no reason to log an incomplete
    // participant beyond the kinds the benchmark expects.
    QSqlQuery customer = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000007 (CODIGO, NOME, CPF, TIPO, ENDERECO, CEP, BAIRRO, "
                          "CIDADE, UF, NASCIMENTO, TELEFONE1, EMAIL, RG, RG_ORGAO, RG_ESTADO, "
                          "RG_EMISSAO, IBGE, DATA_CADASTRO) "
                          "VALUES (?, ?, '111.444.777-35', 1, 'RUA DA CONCEIÇÃO', '01234567', "
                          "'CENTRO', 'SAO PAULO', 'SP', '21/04/1980', '(11) 91234-5678', "
                          "'a@example.com', '12.345.678-9', 'SSP', 'SP', '10/05/1998', '50308', "
                          "?)"));
    // 2024 is a leap year, so n % 366 covers it exactly: 365 gives 31 December and 366 wraps to 1
    // January. With another year the modulo has to become 365 or some dates fall outside the
    // period.
    for (int n = 1; n <= 4000; ++n)
        kd::db::bindAndExec(customer, {accountingCode(n), QStringLiteral("CLIENTE %1").arg(n),
                                       QDate(2024, 1, 1).addDays(n % 366)});
    QSqlQuery supplier = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000009 (CODIGO, NOME, FANTASIA, CNPJ, IE, ENDERECO, CEP, "
                          "BAIRRO, UF, CIDADE, EMAIL, HOMEPAGE, IBGE, DATA) VALUES (?, ?, "
                          "'FORNECEDOR', '11.222.333/0001-81', '110.042.490.114', 'AVENIDA "
                          "PAULISTA 1000', '01310100', 'BELA VISTA', 'SP', 'SAO PAULO', "
                          "'vendas@example.com', 'www.example.com', '50308', ?)"));
    for (int n = 1; n <= 1000; ++n)
        kd::db::bindAndExec(supplier, {accountingCode(n), QStringLiteral("FORNECEDOR %1").arg(n),
                                       QDate(2024, 1, 1).addDays(n % 366)});
    // The amounts agree with each other, since a base of 500 at 18% gives the 90 of tax. Change
    // one of them and the others must follow, or the fixture is no longer a consistent year.
    QSqlQuery invoice = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000061 (CODIGO, NUMERO, DATA, DATA_SAIDA, CODFILIAL, "
                          "CODCLIENTE, SERIE_NF, INDPRES, TOTAL_NOTA, VALOR_PRODUTOS, "
                          "BASE_CALCULO, VALOR_ICMS, ALIQUOTA_ICMS, CFOP) VALUES (?, ?, ?, ?, "
                          "'000001', ?, '1', 1, 510, 500, 500, 90, 18, '5102')"));
    for (int n = 1; n <= 12000; ++n) {
        const QDate day = QDate(2024, 1, 1).addDays(n % 366);
        // The customer is 1 + n % 4000, which stays within 1 to 4000: note 3999 goes to customer
        // 4000 and note 4000 to customer 1. Each customer ends up with three of the 12,000 notes.
        kd::db::bindAndExec(invoice, {accountingCode(n), accountingCode(n), day, day,
                                      accountingCode(1 + n % 4000)});
    }
    QSqlQuery purchase = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000087 (CODIGO, NUMERO, CODEMPRESA, CODFORNECEDOR, "
                          "MODELO, SERIE, CFOP, DATA_EMISSAO, DATA_LANCAMENTO, TOTAL_PRODUTOS, "
                          "BASE_ICMS, VALOR_ICMS, TOTAL_NOTA) VALUES (?, ?, '000001', ?, '55', "
                          "'1', '1102', ?, ?, 1000, 1000, 120, 1000)"));
    QSqlQuery instalment = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000046 (CODIGO, CODFORNECEDOR, NOTAFISCAL, DOCUMENTO, "
                          "DATA_EMISSAO, DATA_VENCIMENTO, VALOR, VALORPAGO) VALUES (?, ?, ?, ?, "
                          "?, ?, 250, 0)"));
    int instalments = 0;
    for (int n = 1; n <= 2400; ++n) {
        const QDate day = QDate(2024, 1, 1).addDays(n % 366);
        // The six-digit number is what links a purchase to its instalments, through NUMERO and
        // NOTAFISCAL, together with the supplier's code. The purchase's own CODIGO is ten digits
        // wide and plays no part in that link.
        const QString numero = accountingCode(n);
        const QString supplierCode = accountingCode(1 + n % 1000);
        kd::db::bindAndExec(purchase, {accountingCode(n, 10), numero, supplierCode, day, day});
        // four or five instalments a purchase: 10,000 in the year
        const int parts = n <= 400 ? 5 : 4;
        for (int p = 1; p <= parts; ++p) {
            // The counter runs on across purchases because it becomes the instalment's unique
            // CODIGO. The first 400 purchases use 2,000 codes and the other 2,000 use 8,000, which
            // makes the 10,000.
            ++instalments;
            // Purchase 1 gives the documents 000001/1 to 000001/5, due 30, 60, 90, 120 and 150
            // days after issue. For notes issued late in the year the due dates run into 2025,
            // while the issue date remains within 2024.
            kd::db::bindAndExec(instalment,
                                {accountingCode(instalments), supplierCode, numero,
                                 numero + QStringLiteral("/%1").arg(p), day, day.addDays(30 * p)});
        }
    }
    QSqlQuery z = kd::db::prepare(
        c, QStringLiteral("INSERT INTO SINTEGRA_REG60 (ID, CODIGO_EMPRESA, DATA_EMISSAO, "
                          "NRO_SERIE_EQP, NRO_ORDEM_EQP, NRO_CONTADOR_INICIO, NRO_CONTADOR_FIM, "
                          "NRO_CONTADOR_Z, CONTADOR_REINICIO, TOTAL_DIA, ALIQUOTA01, BASE01, "
                          "VALOR_TPARCIAL01) VALUES (?, 1, ?, ?, ?, ?, ?, ?, 1, 1000, 18, 500, "
                          "90)"));
    // The loop covers 365 days of a year that has 366, so the last reduction is dated 30 December.
    // Two printers a day give the 730 rows.
    for (int d = 0; d < 365; ++d) {
        for (int printer = 1; printer <= 2; ++printer) {
            // Interleaves the two printers without a gap: day 0 takes ids 1 and 2, day 1 takes 3
            // and 4, and the last day takes 729 and 730.
            const int id = d * 2 + printer;
            // The receipt counters are derived from the id, ten to a reduction, so the ranges
            // cannot overlap: id 1 covers 10 to 19 and id 2 covers 20 to 29. The id also serves as
            // the Z counter, which therefore rises by two from one day to the next on the same
            // printer.
            kd::db::bindAndExec(z, {id, QDate(2024, 1, 1).addDays(d),
                                    QStringLiteral("ECF%1").arg(printer), printer, id * 10,
                                    id * 10 + 9, id});
        }
    }
    t.commit();
}

// Runs the whole export, counts the lines written and then inspects its log. All of this sits
// inside the timed loop, so the reading back and the log check are part of the measured time.
void BM_AccountingExportYear(benchmark::State &state)
{
    kd::db::Connection &c = s_accountingYear->connection();
    // The files go where the bench's temporary files go, and with them.
    const QTemporaryDir scratch;
    // The file names are appended directly to the folder, both in the loop below and in what the
    // export receives, hence the closing slash.
    const QString folder = scratch.path() + QLatin1Char('/');
    qint64 lines = 0;
    for (auto _ : state) {
        kd::exchange::accounting::AccountingExport run(c, QStringLiteral("000001"),
                                                       QDate(2024, 1, 1), QDate(2024, 12, 31), {});
        run.prosoftChain(folder);
        // Starting again from zero makes the counter describe one run; otherwise it would grow
        // with the number of iterations.
        lines = 0;
        for (const QString &name : {kd::exchange::accounting::AccountingExport::kTerceiros,
                                    kd::exchange::accounting::AccountingExport::kNotaEntrada,
                                    kd::exchange::accounting::AccountingExport::kNotaSaida,
                                    kd::exchange::accounting::AccountingExport::kFaturas,
                                    kd::exchange::accounting::AccountingExport::kReducaoZ}) {
            QFile f(folder + name);
            // Lines are counted as newline bytes. A file that cannot be opened adds zero and
            // raises no error, so a missing file shows up only as a lower line count.
            lines += f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
        }
        // The year is consistent: beyond what the export logs of every participant whatever
        // its data (no home page and no municipal registration of anyone, no street type of
        // a supplier, no state registration of a person), any inconsistency is a fault of
        // the fixture or of the run.
        static const QStringList kAlways = {
            QStringLiteral("CLIENTES: HOME-PAGE Inválido"),
            QStringLiteral("CLIENTES: INSC. MUNICIPAL Inválido"),
            QStringLiteral("CLIENTES: INSC.ESTADUAL Inválido"),
            QStringLiteral("FORNECEDOR: TIPO LOGRADOURO Inválido"),
            QStringLiteral("FORNECEDOR: INSC. MUNICIPAL Inválido"),
        };
        QMap<QString, int> unexpected;
        int always = 0;
        for (const auto &i : run.rxlog()) {
            // Table and message are joined in exactly the form used by the list above, so the
            // comparison is by the full text. If the export changes a message, its entry in the
            // list must change too.
            const QString kind = i.tabela + QStringLiteral(": ") + i.log;
            if (kAlways.contains(kind))
                ++always;
            else
                ++unexpected[kind];
        }
        int count = 0;
        for (auto it = unexpected.cbegin(); it != unexpected.cend(); ++it) {
            // The map is ordered by key, so the kinds are printed alphabetically, each with its
            // number of occurrences.
            std::fprintf(stderr, "%6d %s\n", it.value(), qPrintable(it.key()));
            count += it.value();
        }
        // The counters are stored before the error test, and the return after SkipWithError leaves
        // the function at once, so the lines counter below is set only for a run with nothing
        // unexpected.
        state.counters["inconsistencies"] = benchmark::Counter(double(count));
        state.counters["always_logged"] = benchmark::Counter(double(always));
        if (count > 0) {
            state.SkipWithError("the export logged inconsistencies");
            return;
        }
    }
    state.counters["lines"] = benchmark::Counter(double(lines));
}
// A single iteration is fixed because one run takes seconds, and wall-clock time is reported so
// that time spent waiting for the disk counts as well.
BENCHMARK(BM_AccountingExportYear)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

// The application object comes first and the year is filled before the benchmarks start, so the
// inserts are not timed.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kd::dialogs::ScopedDialogScript script;
    s_accountingYear.emplace(kd::testing::catalogueDatabase());
    insertAccountingYear(s_accountingYear->connection());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closes the database while the application object still exists. Left to static destruction,
    // it would be closed after main had already destroyed that object.
    s_accountingYear.reset();
    return 0;
}
