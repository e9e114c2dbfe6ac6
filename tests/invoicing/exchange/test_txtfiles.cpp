/*
 * Tests the carrier and product text files from the bottom up: first the functions that format
 * single values, then the CarriersTxt and ProductsTxt writers, then the exports that fill them
 * from the database. A writer is started with a path, takes records up to a fixed capacity and is
 * written by its finishing call. The exports report through one message, which each test answers
 * in advance in m_script, and return whether they succeeded together with the path.
 */
#include "exchangetest.h"

#include "invoicing/exchange/carrierstxt.h"
#include "invoicing/exchange/productstxt.h"
#include "invoicing/exchange/registerforms.h"
#include "invoicing/exchange/txtexports.h"
#include "invoicing/exchange/txtvalues.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/text/codepage.h"
#include "platform/text/linefile.h"

#include <functional>

namespace kd::testing {
namespace {

using invoicing::CarriersTxt;
using invoicing::ProductsTxt;
namespace txt = invoicing::txt;

// Fixes how values look in the file. dec() leaves zero and negatives empty, while decZero() writes
// both; dec() uses a point and numberText() a comma. Removing a pipe shortens the text, whereas CR
// and LF each turn into a blank, so a CR LF leaves two. State codes ignore case, as df gives 53.
TEST(TxtValues, FollowTheRulesOfTheLayout)
{
    struct Case
    {
        const char *name;
        QString got, want;
    };
    // The got values are all computed while this table is built, before the loop sets its first
    // trace.
    const Case cases[] = {
        {"dec 2 of a sum", txt::dec(1234.5, 2), "1234.50"},
        {"dec 2 of zero is empty", txt::dec(0, 2), ""},
        {"dec 2 of a negative is empty", txt::dec(-3, 2), ""},
        {"dec 2 zero writes zero", txt::decZero(0, 2), "0.00"},
        {"dec 2 zero writes a negative", txt::decZero(-1.5, 2), "-1.50"},
        {"dec 4 rounds halves away from zero", txt::dec(0.00005, 4), "0.0001"},
        {"dec 3", txt::dec(10.5, 3), "10.500"},
        {"digits of a CNPJ", txt::digits("11.222.333/0001-81"), "11222333000181"},
        {"digits of nothing", txt::digits(""), ""},
        {"text-60", txt::text60(QString(70, QLatin1Char('A'))), QString(60, QLatin1Char('A'))},
        {"a pipe leaves the value", txt::field("A|B"), "AB"},
        {"a line break becomes a blank", txt::field("A\r\nB"), "A  B"},
        {"state code of SP", txt::stateCode("SP"), "35"},
        {"state code of DF", txt::stateCode("df"), "53"},
        {"state code outside the units", txt::stateCode("BR"), ""},
        {"date", txt::date(QDate(2026, 3, 9)), "2026-03-09"},
        {"number text of a whole number", txt::numberText(2), "2"},
        {"number text of a fraction", txt::numberText(2.5), "2,5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.want);
    }
}

// Adds a helper that stores carriers; the database and the dialog script come from ExchangeTest.
class CarriersFile : public ExchangeTest
{
protected:
    // The cpf argument takes a CPF or a CNPJ, punctuation included, and tipo has to match it: 1
    // for a CPF, 2 for a CNPJ. The state is SP for each carrier.
    void carrier(const QString &code, int tipo, const QString &cpf, const QString &name,
                 const QString &rg, const QString &endereco, const QString &bairro,
                 const QString &cidade)
    {
        Row(QStringLiteral("C000010"))
            .set(QStringLiteral("CODIGO"), code)
            .set(QStringLiteral("TIPO"), tipo)
            .set(QStringLiteral("CPF"), cpf)
            .set(QStringLiteral("NOME"), name)
            .set(QStringLiteral("RG"), rg)
            .set(QStringLiteral("ENDERECO"), endereco)
            .set(QStringLiteral("BAIRRO"), bairro)
            .set(QStringLiteral("CIDADE"), cidade)
            .set(QStringLiteral("UF"), QStringLiteral("SP"))
            .insert(m_modulo->Conexao);
    }
};

// Uses the writer without a database. With no records the finishing call still succeeds and writes
// a file, whose header carries the count 0.
TEST_F(CarriersFile, WithNoCarrierHoldsTheHeaderAlone)
{
    CarriersTxt file;
    ASSERT_TRUE(file.IniciaTransportadoraTXT(out("TRANSPORTADOR.txt")));
    ASSERT_TRUE(file.FinalizaTransportadoraTXT());
    keep(out("TRANSPORTADOR.txt"));
    EXPECT_EQ(bytes(out("TRANSPORTADOR.txt")), QByteArray("TRANSPORTADORA|0|\r\n"));
}

TEST_F(CarriersFile, OfAllCarriersWithADocumentEqualsItsGolden)
{
    carrier("000001", 2, "11.222.333/0001-81", "TRANSPORTES ACME LTDA", "123.456.789.110",
            "RUA DAS FLORES, 10", "CENTRO", QStringLiteral("SÃO PAULO"));
    // Ã and the missing RG make this row differ from the first, as does the CPF in place of a
    // CNPJ.
    carrier("000002", 1, "123.456.789-09", QStringLiteral("JOÃO MOTORISTA"), "", "AV BRASIL 500",
            "JARDIM", "CAMPINAS");
    // A carrier with an empty document, so the golden also fixes what the export does with such a
    // row.
    carrier("000003", 1, "", "SEM DOCUMENTO", "", "", "", "");
    // One answer is enough: this export asks for neither a confirmation nor a file name, and the
    // message check at the end would show any further one.
    m_script.accept();

    const auto result = invoicing::exportAllCarriers(m_modulo->Conexao, m_folder.path());

    ASSERT_TRUE(result.done);
    keep(result.path);
    EXPECT_EQ(bytes(result.path), golden("TRANSPORTADOR.txt"));
    EXPECT_EQ(messages(), QStringList{"Arquivo de TRANSPORTADOR criado com sucesso!"});
}

// Name and address are both given in a form that would break the line: 70 letters against a limit
// of 60, and a pipe inside a value.
TEST_F(CarriersFile, CutsLongNamesAndRemovesPipes)
{
    carrier("000001", 2, "11.222.333/0001-81", QString(70, QLatin1Char('N')), "", "RUA|A", "B",
            "C");
    m_script.accept();

    const auto result = invoicing::exportSelectedCarrier(m_modulo->Conexao, "000001",
                                                         m_folder.path());

    ASSERT_TRUE(result.done);
    keep(result.path);
    const QStringList written = lines(result.path);
    // One carrier makes three lines: the header with the count and two lines of its own, of which
    // the second, at index 2, holds the document and the address.
    ASSERT_EQ(written.size(), 3);
    const QStringList fields = written.at(2).split(QLatin1Char('|'));
    // A pipe left in RUA|A would make this ten.
    ASSERT_EQ(fields.size(), 9); // the tag and eight fields
    EXPECT_EQ(fields.at(2), "11222333000181");
    EXPECT_EQ(fields.at(3), QString(60, QLatin1Char('N')));
    // Street and district share one field: RUA|A loses its pipe to become RUAA, then a blank and B
    // follow.
    EXPECT_EQ(fields.at(5), "RUAA B");
}

// The form gets no code. It exports the row on which the shared qrtransportador dataset stands, so
// the test moves that dataset to the second carrier, and an export of the first row or of all rows
// would fail.
TEST_F(CarriersFile, OfTheCarrierShownInTheRegisterByClassName)
{
    carrier("000001", 2, "11.222.333/0001-81", "PRIMEIRA", "", "", "", "");
    carrier("000002", 1, "123.456.789-09", "SEGUNDA", "", "", "", "");
    db::Dataset &shown = m_modulo->dataset(QStringLiteral("qrtransportador"));
    // Closed before the SQL is replaced and opened again after it, so that the rows inserted above
    // are read.
    shown.close();
    shown.setSql(QStringLiteral("select * from c000010 order by CODIGO"));
    shown.open();
    ASSERT_TRUE(shown.locate(QStringLiteral("CODIGO"), QStringLiteral("000002")));
    // Makes the export form known to m_forms under its class name.
    invoicing::registerExchangeForms(m_forms, *m_modulo);
    m_script.accept();

    ASSERT_TRUE(m_forms.open(QStringLiteral("Tfrmnfe_exporta_transportador"), nullptr));

    const QString path = out(QStringLiteral("TRANSPORTADOR.txt"));
    keep(path);
    const QStringList written = lines(path);
    // Two carriers are stored, yet there are only three lines, and the count in the header is 1.
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written.at(0), "TRANSPORTADORA|1|");
    EXPECT_TRUE(written.at(2).startsWith(QLatin1String("X|CPF|12345678909|SEGUNDA|")));
}

// The writer refuses records before it is started and once kCapacity is reached. The refusal is a
// return value and not an exception, so callers have to look at it.
TEST(CarriersTxtState, RefusesCallsOutOfOrderAndBeyondItsCapacity)
{
    CarriersTxt file;
    EXPECT_FALSE(file.AdicionaTransportadoraTXT("CPF", "1", "A", "", "", "", ""));
    EXPECT_FALSE(file.FinalizaTransportadoraTXT());
    // Nothing is written under this name, because the test never makes the finishing call.
    file.IniciaTransportadoraTXT("unused.txt");
    for (int i = 0; i < CarriersTxt::kCapacity; ++i)
        ASSERT_TRUE(file.AdicionaTransportadoraTXT("CPF", "1", "A", "", "", "", ""));
    // The refused record must not be counted either, as the next line checks.
    EXPECT_FALSE(file.AdicionaTransportadoraTXT("CPF", "1", "A", "", "", "", ""));
    EXPECT_EQ(file.count(), CarriersTxt::kCapacity);
}

// The path is not tried until the finishing call, which throws. The writer then remains pending
// with its record, so a failed write loses nothing that was added.
TEST(CarriersTxtState, KeepsItsRecordsWhenTheFileCannotBeWritten)
{
    CarriersTxt file;
    file.IniciaTransportadoraTXT("/nonexistent-folder/TRANSPORTADOR.txt");
    file.AdicionaTransportadoraTXT("CPF", "1", "A", "", "", "", "");
    EXPECT_THROW(file.FinalizaTransportadoraTXT(), text::LineFileError);
    EXPECT_TRUE(file.pending());
    EXPECT_EQ(file.count(), 1);
}

// Adds nothing to ExchangeTest but a suite name of its own.
class ProductsFile : public ExchangeTest
{};

// A folder that cannot take the file: the failure says why, naming the file, so that the clerk
// can mend it.
TEST_F(ProductsFile, AFileThatCannotBeWrittenIsToldWithWhy)
{
    product(QStringLiteral("000010"), QStringLiteral("ARROZ 5KG"))
        .set(QStringLiteral("CST"), QStringLiteral("000"))
        .insert(m_modulo->Conexao);
    // Only the path is built; the folder is never created, which is what makes the writes fail.
    const QString gone = m_folder.filePath(QStringLiteral("sem_pasta"));
    const struct
    {
        const char *kind;
        // Kept as a function so that the export runs inside the loop, after the answer to its
        // message has been queued.
        std::function<invoicing::TxtExportResult()> run;
    } cases[] = {
        {"TRANSPORTADOR", [&] { return invoicing::exportAllCarriers(m_modulo->Conexao, gone); }},
        {"PRODUTO", [&] { return invoicing::exportProduct(m_modulo->Conexao, "000010", gone); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        m_script.accept();
        const auto result = c.run();
        EXPECT_FALSE(result.done);
        // The script gathers the calls of both cases, so the message of the current one is the
        // last.
        const QStringList told = m_script.calls().last().text.split(QLatin1Char('\r'));
        ASSERT_EQ(told.size(), 2);
        // kind serves both as the trace and as the word that the message puts in for %1.
        EXPECT_EQ(told.at(0),
                  QStringLiteral("Houve falha na criação do arquivo de %1!").arg(c.kind));
        EXPECT_TRUE(told.at(1).contains(result.path)) << told.at(1).toStdString();
        EXPECT_EQ(m_script.calls().last().dialogoTipo, dialogs::tdtErro);
    }
}

// A barcode, a unit other than UN and a rate are all set, so the golden shows these fields filled.
TEST_F(ProductsFile, OfOneProductEqualsItsGolden)
{
    product(QStringLiteral("000010"), QStringLiteral("ARROZ 5KG"))
        .set(QStringLiteral("CODBARRA"), QStringLiteral("7891234567895"))
        .set(QStringLiteral("UNIDADE"), QStringLiteral("PC"))
        .set(QStringLiteral("PRECOVENDA"), 23.5)
        .set(QStringLiteral("CST"), QStringLiteral("000"))
        .set(QStringLiteral("ALIQUOTA"), 18.0)
        .insert(m_modulo->Conexao);
    m_script.accept();

    const auto result = invoicing::exportProduct(m_modulo->Conexao, "000010", m_folder.path());

    ASSERT_TRUE(result.done);
    keep(result.path);
    EXPECT_EQ(bytes(result.path), golden("PRODUTO.txt"));
    EXPECT_EQ(messages(), QStringList{"Arquivo de PRODUTO criado com sucesso!"});
}

// One product over the limit must stop the export before a file exists, with the limit message as
// the only one.
TEST_F(ProductsFile, BeyondFiftyThousandProductsIsRefusedWithTheLimitMessage)
{
    // 50001 active products, numbered from a cross join of a system table with itself.
    sql(QStringLiteral("delete from c000025"));
    // The row number is padded to six digits, so the codes run from 000001 to 050001.
    sql(QStringLiteral(
        "insert into c000025 (CODIGO, PRODUTO, SITUACAO, CST, UNIDADE, PRECOVENDA, "
        "INVERTE_PRECO_QTD) select first 50001 lpad(cast(row_number() over () as "
        "varchar(6)), 6, '0'), 'P', 0, '000', 'UN', 1, 0 from rdb$types a cross join "
        "rdb$types b"));
    // Guards the set-up: the cross join yields the square of the system table's row count, so it
    // needs at least 224 rows (224 x 224 = 50176). With fewer, the limit would not be reached and
    // the test would fail for a misleading reason.
    ASSERT_EQ(value(QStringLiteral("select count(*) from c000025")).toInt(), 50001);
    m_script.accept();

    const auto result = invoicing::exportActiveProducts(m_modulo->Conexao, m_folder.path());

    EXPECT_FALSE(result.done);
    // The path is set even on refusal, which lets the test ask for the file by name.
    EXPECT_FALSE(QFile::exists(result.path));
    EXPECT_EQ(messages(), QStringList{"Limite de registros do arquivo excedido!"});
}

// Adds the same record again and again, which also shows that the writer does not refuse a
// repeated code; only the capacity ends the series.
TEST(ProductsTxtState, AnswersFalseForTheProductPastTheCapacity)
{
    ProductsTxt file;
    EXPECT_FALSE(file.AdicionaProdutoTXT({}));
    file.IniciaProdutoTXT("unused.txt");
    invoicing::ProductTxtRecord record;
    record.code = "000001";
    // Asserted so that an early refusal stops at the first failure instead of reporting thousands.
    for (int i = 0; i < ProductsTxt::kCapacity; ++i)
        ASSERT_TRUE(file.AdicionaProdutoTXT(record));
    EXPECT_FALSE(file.AdicionaProdutoTXT(record));
}

} // namespace
} // namespace kd::testing
