/*
 * Generates one December file with many record types and compares it byte for byte with a stored
 * one. Invoices and purchases go into the database before the run; the other rows are inserted
 * during it by OutsideRows, which takes record 50's place, reloads the run's work rows and hands
 * over to the real record 50 builder. Figures, products and invoice numbers agree across the
 * tables, so a changed value may need its partners and the golden file changed too.
 */
#include "recordsfixture.h"

using namespace kd::fiscalfiles::sintegra;
using namespace kd::fiscalfiles::sintegra::testing;
using kd::dialogs::Button;
using kd::testing::Row;
using kd::testsupport::sintegralayout::isSintegraFile;

namespace {

// The rows the system does not write itself, put in after the run's checks and fills.
struct OutsideRows : SintegraRecordBuilder
{
    // Borrowed, and used without a check, so the test must set it before the run.
    SintegraRecordBuilder *records50 = nullptr;
    // Unlike RowSeed, this hands the error text and counts to the real builder and returns its
    // result, so the file keeps its type 50 lines.
    bool build(SintegraRun &r, QString &e, int &ok, int &erro) override
    {
        r.waitForWorkTables();
        kd::db::Connection &c = r.connection();
        const QDate d10(2024, 12, 10);
        const QDate d11(2024, 12, 11);
        for (const char *serial : {"BEMATECH0001", "BEMATECH0002"}) {
            // Index 11 is the serial's last character. The first printer gets ids 1 and 2 for its
            // two days, the second 3 and 4.
            int id = serial[11] == '1' ? 1 : 3;
            for (const QDate &day : {d10, d11}) {
                // The gross sale is the sum of its parts: bases of 300 and 100, substitution 30,
                // exempt 20, not taxed 10, cancelled 5 and discount 2 make 467. Counters and grand
                // total shift with the id, which tells the four reductions apart: id 3 counts from
                // 103 to 113, with Z counter 23.
                Row(QStringLiteral("SINTEGRA_REG60"))
                    .set("ID", id)
                    .set("COD_SINTEGRA_R60", QString::number(id))
                    .set("DATA_EMISSAO", QDateTime(day, QTime(0, 0)))
                    .set("NRO_SERIE_EQP", serial)
                    .set("NRO_ORDEM_EQP", serial[11] == '1' ? 1 : 2)
                    .set("MODELO_DOC", "2D")
                    .set("NRO_CONTADOR_INICIO", 100 + id)
                    .set("NRO_CONTADOR_FIM", 110 + id)
                    .set("NRO_CONTADOR_Z", 20 + id)
                    .set("CONTADOR_REINICIO", 1)
                    .set("VALOR_VENDA_BRUTA", 467.0)
                    .set("VALOR_TOTAL_GERAL", 150000.0 + id)
                    .set("BRANCOS", "")
                    .set("CANCELAMENTO", 5.0)
                    .set("DESCONTO", 2.0)
                    .set("ISSQN", 0.0)
                    .set("SUBSTITUICAO_TRIBUTARIA", 30.0)
                    .set("ISENTO", 20.0)
                    .set("NAO_INCIDENCIA", 10.0)
                    .set("ALIQUOTA01", 17.0)
                    .set("BASE01", 300.0)
                    .set("ALIQUOTA02", 7.0)
                    .set("BASE02", 100.0)
                    .insert(c);
                // The items repeat the reduction's figures: 30 without a rate, 300 at 17% and 100
                // at 7% equal its substitution amount and its two bases. Change both together.
                int n = 0;
                for (const auto &[product, cst, rate, total] :
                     {std::tuple{"000001", "060", 0.0, 30.0},
                      std::tuple{"000002", "000", 17.0, 300.0},
                      std::tuple{"000003", "000", 7.0, 100.0}}) {
                    // The code joins id, day and item: id 1 on day 10 starts with C1101. The chain
                    // is evaluated left to right, so the increment in CODIGO comes before
                    // CUPOM_ITEM, which prints the same n, 001 for the first item.
                    Row(QStringLiteral("C000032"))
                        .set("CODIGO", QStringLiteral("C%1%2%3").arg(id).arg(day.day()).arg(++n))
                        .set("DATA", QDateTime(day, QTime(11, 0)))
                        .set("ECF_SERIE", serial)
                        .set("ECF_CAIXA", "001")
                        .set("CUPOM_NUMERO", QStringLiteral("%1").arg(500 + id, 6, 10, QChar('0')))
                        .set("CUPOM_ITEM", QStringLiteral("%1").arg(n, 3, 10, QChar('0')))
                        .set("CUPOM_MODELO", "2D")
                        .set("CODPRODUTO", product)
                        .set("QTDE", 2.0)
                        .set("TOTAL", total)
                        .set("BASE_CALCULO", rate > 0 ? total : 0.0)
                        .set("ALIQUOTA", rate)
                        .set("CST", cst)
                        .insert(c);
                }
                ++id;
            }
        }
        // Model-02 documents on two days, with their items.
        int doc = 0;
        // Two documents share 3 December and one stands alone on the 4th, so one day has a range
        // of numbers, 000701 to 000702, and the other just 000703. Totals of 10, 20 and 30 make 30
        // for each day.
        for (const QDate &day : {QDate(2024, 12, 3), QDate(2024, 12, 3), QDate(2024, 12, 4)}) {
            ++doc;
            const QString number = QStringLiteral("%1").arg(700 + doc, 6, 10, QChar('0'));
            Row(QStringLiteral("SINTEGRA_SAIDA"))
                .set("CODIGO", QStringLiteral("D%1").arg(doc))
                .set("TERMINAL", "001")
                .set("TIPO", "S")
                .set("DATA", QDateTime(day, QTime(0, 0)))
                .set("MODELO_NF", "02")
                .set("SERIE", "D")
                .set("NOTAFISCAL", number)
                .set("VALOR_CONTABIL", 10.0 * doc)
                .set("BASE_ICMS", 10.0 * doc)
                .set("VALOR_ICMS_CREDITADO", 1.7 * doc)
                .set("ALIQUOTA_ICMS", 17.0)
                .insert(c);
            // The item carries its document's code, number and total. All three are of one product
            // and month, so together they come to quantity 3 and total 60.
            Row(QStringLiteral("SINTEGRA_SAIDA_ITEM"))
                .set("TERMINAL", "001")
                .set("TIPO", "S")
                .set("CODNOTA", QStringLiteral("D%1").arg(doc))
                .set("NOTAFISCAL", number)
                .set("NUM_ITEM", "001")
                .set("DATAHORA", QDateTime(day, QTime(0, 0)))
                .set("DATA_EMISSAO", "122024")
                .set("MODELO_NF", "02")
                .set("CD_PRODUTO", "000002")
                .set("QUANTIDADE", 1.0)
                .set("TOTAL", 10.0 * doc)
                .set("ALIQUOTA_ICMS", 17.0)
                .set("S_TRIB", "000")
                .insert(c);
        }
        // One freight row names two invoices, 000100 in the plain columns and 000103 in those
        // ending in 2; the test inserts both. The tax of 9.6 is 12% of the base of 80.
        Row(QStringLiteral("C000068"))
            .set("CODIGO", "000001")
            .set("CODFILIAL", "000001")
            .set("NUMERO", "000045")
            .set("DATA", QDateTime(QDate(2024, 12, 15), QTime(0, 0)))
            .set("MODELO", "08")
            .set("SERIE", "U")
            .set("CFOP", "5353")
            .set("TIPO", "PAGO")
            .set("CODDESTINATARIO", "000001")
            .set("FRETE_TOTAL", 80.0)
            .set("FRETE_BASE", 80.0)
            .set("FRETE_ICMS", 9.6)
            .set("DATA_NF", QDateTime(QDate(2024, 12, 10), QTime(0, 0)))
            .set("MODELO_NF", "55")
            .set("SERIE_NF", "1")
            .set("CARGA_NF", "000100")
            .set("VALOR_CONHECIMENTO", 300.0)
            .set("DATA_NF2", QDateTime(QDate(2024, 12, 10), QTime(0, 0)))
            .set("MODELO_NF2", "55")
            .set("SERIE_NF2", "1")
            .set("CARGA_NF2", "000103")
            .set("VALOR_CONHECIMENTO2", 60.0)
            .insert(c);
        // Another company's freight document of the same month stays out of this file.
        Row(QStringLiteral("C000068"))
            .set("CODIGO", "000002")
            .set("CODFILIAL", "000002")
            .set("NUMERO", "000045")
            .set("DATA", QDateTime(QDate(2024, 12, 15), QTime(0, 0)))
            .set("MODELO", "08")
            .set("SERIE", "U")
            .set("CFOP", "5353")
            .set("TIPO", "PAGO")
            .set("CODDESTINATARIO", "000001")
            .set("FRETE_TOTAL", 80.0)
            .set("FRETE_BASE", 80.0)
            .set("FRETE_ICMS", 9.6)
            .set("DATA_NF", QDateTime(QDate(2024, 12, 10), QTime(0, 0)))
            .set("MODELO_NF", "55")
            .set("SERIE_NF", "1")
            .set("CARGA_NF", "000100")
            .set("VALOR_CONHECIMENTO", 300.0)
            .set("DATA_NF2", QDateTime(QDate(2024, 12, 10), QTime(0, 0)))
            .set("MODELO_NF2", "55")
            .set("SERIE_NF2", "1")
            .set("CARGA_NF2", "000103")
            .set("VALOR_CONHECIMENTO2", 60.0)
            .insert(c);
        // The due date is text with the day first, and the reference is month then year, while
        // DATAHORA_GNRE is a real date and time.
        Row(QStringLiteral("SINTEGRA_GNRE"))
            .set("ID", 1)
            .set("COD_SINTEGRA_GNRE", "1")
            .set("CNPJ_SUBST", "11222333000181")
            .set("INSC_SUBST", "ISENTO")
            .set("DATAHORA_GNRE", QDateTime(QDate(2024, 12, 31), QTime(15, 0)))
            .set("UF_SUBST", "SP")
            .set("UF_FAVORECIDA", "RJ")
            .set("BANCO_GNRE", "001")
            .set("AGENCIA_GNRE", "1234")
            .set("NRO_GNRE", "778899")
            .set("VALOR_GNRE", 150.5)
            .set("DATA_VENCIMENTO", "10/01/2025")
            .set("MES_ANO_REFERENCIA", "122024")
            .set("NRO_CONVENIO", "1")
            .insert(c);
        // A stock of 12 at a cost of 3.25 gives the total of 39. Both products also appear in the
        // coupons above.
        for (const char *product : {"000001", "000002"})
            Row(QStringLiteral("INVENTARIO"))
                .set("CODPRODUTO", product)
                .set("DATA", QDateTime(QDate(2024, 12, 31), QTime(0, 0)))
                .set("DATA_POSTERIOR", QDateTime(QDate(2025, 1, 1), QTime(0, 0)))
                .set("ESTOQUE", 12.0)
                .set("CUSTO", 3.25)
                .set("TOTAL", 39.0)
                .set("PRODUTO", QStringLiteral("PRODUTO %1").arg(QLatin1String(product)))
                .insert(c);
        // Brings the model 02 documents and items into the run's lists before any record is built
        // from them; the other tables filled here are not among the four it rereads.
        takeWorkTables(r);
        return records50->build(r, e, ok, erro);
    }
};

using DecemberFileTest = RecordsRunTest;

TEST_F(DecemberFileTest, TheWholeDecemberFileEqualsItsGoldenFile)
{
    // Sets all three company flags before run() copies the company into its options.
    flags("S", "S", "S");
    kd::db::exec(db.connection(), "UPDATE C000007 SET RG = 'ISENTO'");
    Row(QStringLiteral("C000082"))
        .set("CODIGO", "000002")
        .set("MODELO", "NOTA FISCAL DE PRODUTOR")
        .set("SINTEGRA", "04")
        .insert(db.connection());
    // Two items at different rates, 300 at 17 and 100 at 7, add up to the invoice's 400.
    invoice("000100", "S", 400).insert(db.connection());
    invoiceItem("000100", 1, "5102", 300, 17).insert(db.connection());
    invoiceItem("000100", 2, "5405", 100, 7).insert(db.connection());
    invoice("000101", "S", 50).set("SITUACAO", 2).insert(db.connection());
    invoiceItem("000101", 1, "5102", 50, 17).insert(db.connection());
    invoice("000102", "S", 40).set("MODELO_NF", "04").insert(db.connection());
    invoiceItem("000102", 1, "5102", 40, 0).insert(db.connection());
    invoice("000103", "E", 60).insert(db.connection());
    invoiceItem("000103", 1, "1202", 60, 17).insert(db.connection());
    // Goods of 200, freight of 15 and insurance of 5 make the note total of 220.
    purchase("000200")
        .set("ITEM_FRETE_VALOR", 15.0)
        .set("ITEM_SEGURO_VALOR", 5.0)
        .set("TOTAL_NOTA", 220.0)
        .insert(db.connection());
    purchaseItem("000200", "001", "1102", 200).insert(db.connection());
    purchase("000201").set("MODELO", "08").set("TOTAL_NOTA", 35.0).insert(db.connection());

    // Both builders are locals handed over by pointer, so they must live until run() returns.
    records::Registro50Builder r50;
    OutsideRows outside;
    outside.records50 = &r50;
    beforeRun = [&](SintegraRun &r) { r.setBuilder(QStringLiteral("50"), &outside); };
    // Types 51, 53, 55, 61, 61R and 71 are not ticked, yet the loop at the end expects lines of
    // them.
    const bool ok = run({"50", "54", "60M", "60A", "60D", "60I", "60R", "70", "74", "75", "90"});
    ASSERT_TRUE(ok) << log.join('\n').toStdString();

    const QByteArray written = file();
    EXPECT_TRUE(isSintegraFile(written));
    expectCountsMatchTrailer();
    const QString golden = QStringLiteral(KARDOMIR_FIXTURES "/sintegra/december.txt");
    // A difference does not stop the test, so the loop below can still name a record type that is
    // missing altogether.
    EXPECT_EQ(written, readFile(golden))
        << "compare " << output.toStdString() << " with " << golden.toStdString();
    for (const char *type : {"50", "51", "53", "54", "55", "60M", "60A", "60D", "60I", "60R", "61",
                             "61R", "70", "71", "74", "75"})
        EXPECT_FALSE(lines(type).isEmpty()) << type << log.join(QLatin1Char(10)).toStdString();
}

} // namespace
