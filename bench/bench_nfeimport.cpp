// The NF-e import: reading and matching a supplier's NF-e of 500 items (half of them known
// by their GTIN, half new), and saving it with its new products, catalogue updates and
// payables in one unit of work, on an embedded database.
#include "frame/codifica.h"
#include "frame/schema/schemaupdate.h"
#include "nfe/model/xml/fisnfeutil.h"
#include "nfeimport/core/importdocument.h"
#include "nfeimport/core/importwriter.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

kd::db::Connection *s_connection = nullptr;
std::optional<kd::db::ConnectionParams> s_params;
QString s_template;
QTemporaryDir *s_folder = nullptr;

QString ean13(int n)
{
    const QString twelve = QStringLiteral("789%1").arg(n, 9, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelve.at(i).digitValue() * (i % 2 ? 3 : 1);
    return twelve + QString::number((10 - sum % 10) % 10);
}

// The fixture's note with 500 items: even ones known by their GTIN, odd ones "SEM GTIN".
QString fiveHundredItems()
{
    QFile in(QStringLiteral(KARDOMIR_SOURCE_DIR
                            "/tests/fixtures/nfeimport/nfeproc-fornecedor-novo.xml"));
    in.open(QIODevice::ReadOnly);
    QString xml = QString::fromUtf8(in.readAll());
    const qsizetype from = xml.indexOf(QStringLiteral("<det nItem=\"1\">"));
    const qsizetype to = xml.lastIndexOf(QStringLiteral("</det>")) + 6;
    const qsizetype firstEnd = xml.indexOf(QStringLiteral("</det>"), from) + 6;
    const QString det = xml.mid(from, firstEnd - from);
    QString items;
    for (int i = 1; i <= 500; ++i) {
        QString d = det;
        d.replace(QStringLiteral("nItem=\"1\""), QStringLiteral("nItem=\"%1\"").arg(i));
        d.replace(QStringLiteral("ABC123"), QStringLiteral("P%1").arg(i));
        if (i % 2 == 0)
            d.replace(QStringLiteral("SEM GTIN"), ean13(i));
        items += d;
    }
    xml.replace(from, to - from, items);
    return xml;
}

// A file of note `n`: its own number and key.
QString fileOf(int n)
{
    QString xml = s_template;
    xml.replace(QStringLiteral("<nNF>123</nNF>"), QStringLiteral("<nNF>%1</nNF>").arg(n));
    // The key holds the number and a check digit that reading checks: state, month, issuer,
    // model and series; the number; the kind of issue and the code.
    const std::string key = "3526129999999999999955001"
                            + QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0')).toStdString()
                            + "1" + "12345678";
    const kd::nfe::xml::DigitoChave dv = kd::nfe::xml::CalcularDigitoChave(key);
    xml.replace(QStringLiteral("35261299999999999999550010000001231123456780"),
                QString::fromStdString(key + std::to_string(dv.digito)));
    const QString path = s_folder->filePath(QStringLiteral("nota%1.xml").arg(n));
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(xml.toUtf8());
    return path;
}

void seed(kd::db::Connection &c)
{
    kd::db::Transaction tx(c);
    QSqlQuery products = kd::db::prepare(
        c, QStringLiteral("insert into C000025 (CODIGO, PRODUTO, UNIDADE, CODBARRA, PRECOVENDA, "
                          "QTDE_EMBALAGEM, INVERTE_PRECO_QTD) values (?, ?, 'UN', ?, 20, 1, 0)"));
    for (int i = 2; i <= 500; i += 2)
        kd::db::bindAndExec(products, {QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                                       QStringLiteral("PRODUTO %1").arg(i), ean13(i)});
    products.finish();
    // The products' counter above the codes seeded by hand.
    kd::db::exec(c, QStringLiteral("delete from C000000 where CODIGO = '000025'"));
    kd::db::exec(c, QStringLiteral("insert into C000000 (CODIGO, TABELA, SEQUENCIA) values "
                                   "('000025', 'C000025', 1000)"));
    kd::db::exec(c, QStringLiteral("update C000001 set PLANO_PAGTO_FORN = '000005'"));
    kd::db::exec(c, QStringLiteral("insert into C000082 (CODIGO, MODELO, SIGLA, SINTEGRA) values "
                                   "('01', 'NF-e', 'NFE', '55')"));
    tx.commit();
}

int s_number = 1000;

// The generated notes carry no signature: the clerk asked imports them anyway.
void answerYes(kd::nfeimport::ImportReader &reader)
{
    reader.setAsk([](const QString &) { return true; });
}

void BM_ReadAndMatch500Items(benchmark::State &state)
{
    kd::frame::Codifica codes(*s_params);
    kd::nfeimport::ImportReader reader(
        *s_connection, [&codes](const QString &counter) { return codes.codifica(counter); });
    answerYes(reader);
    const QString path = fileOf(++s_number);
    for (auto _ : state) {
        const kd::nfeimport::ImportDocument doc = reader.read(path);
        benchmark::DoNotOptimize(doc.note.items.size());
    }
}
BENCHMARK(BM_ReadAndMatch500Items)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Save500ItemsEmbedded(benchmark::State &state)
{
    kd::frame::Codifica codes(*s_params);
    const auto code = [&codes](const QString &counter) { return codes.codifica(counter); };
    kd::nfeimport::ImportReader reader(*s_connection, code);
    answerYes(reader);
    kd::nfeimport::ImportWriter writer(*s_connection, code);
    for (auto _ : state) {
        state.PauseTiming();
        kd::nfeimport::ImportDocument doc = reader.read(fileOf(++s_number));
        state.ResumeTiming();
        writer.save(doc);
    }
}
BENCHMARK(BM_Save500ItemsEmbedded)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto build = [](kd::db::Connection &c) { kd::schema::updateSchema(c); };
    kd::testing::TestDatabase embedded = kd::testing::TestDatabase::fromTemplate(
        QStringLiteral("catalogue"), build);
    s_connection = &embedded.connection();
    s_params = embedded.params();
    seed(embedded.connection());
    QTemporaryDir folder;
    s_folder = &folder;
    s_template = fiveHundredItems();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
