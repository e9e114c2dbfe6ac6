/*
 * Runs the SINTEGRA export against a test database and checks records 50, 51 and 53 column by
 * column. Each test inserts its rows, sets the flags it needs, calls run(), and then reads the
 * outcome back through lines(), at() and the log. Whatever has to happen inside the run, such as a
 * direct call of a builder or a wrapped builder, must be placed in beforeRun before run() is
 * called.
 */
#include "recordsfixture.h"

using namespace kd::fiscalfiles::sintegra;
using namespace kd::fiscalfiles::sintegra::testing;
using kd::testing::Row;
using kd::testsupport::sintegralayout::isSintegraFile;

namespace {

// A row of the outside fiscal book, in the work tables' layout.
Row fiscalBook(const char *codigo, int empresa, const char *modelo)
{
    // NOTAFISCAL carries blanks on both sides, and record 51 has to bring it out as "004321",
    // trimmed and zero-filled to six digits. The IPI of 12.5 becomes 1250 cents, "0000000001250".
    return Row(QStringLiteral("C000086"))
        .set("CODIGO", codigo)
        .set("TIPO", "E")
        .set("CODIGO_EMPRESA", empresa)
        .set("NOTAFISCAL", " 4321 ")
        .set("DATA", QDateTime(QDate(2024, 12, 20), QTime(0, 0)))
        .set("MODELO_NF", modelo)
        .set("SERIE", "1")
        .set("CFOP", "1403")
        .set("CNPJ_CLIENTE", "11222333000181")
        .set("IE_CLIENTE", "ISENTO")
        .set("UF_IE_CLIENTE", "SP")
        .set("NOTA_CANCELADA", "N")
        .set("VALOR_CONTABIL", 250.0)
        .set("VALOR_IPI_CREDITADO", 12.5)
        .set("BASE_SUBSTITUICAO", 300.0)
        .set("VALOR_SUBSTITUICAO", 18.0)
        .set("VALOR_DESPESAS", 1.25);
}

using DocumentRecordsTest = RecordsRunTest;

// Record 50 gets one line per CFOP and rate of an invoice, so the three invoices give 2 + 1 + 1 =
// 4 lines. The fiscal book adds none to it.
TEST_F(DocumentRecordsTest, EachDocumentRowGivesItsLinesWithItsRateSituationAndIssuer)
{
    flags("S", "S");
    // One invoice with two CFOPs and rates, a cancelled one, one of model 04.
    invoice("000100", "S", 300).insert(db.connection());
    invoiceItem("000100", 1, "5102", 100, 17).insert(db.connection());
    invoiceItem("000100", 2, "5405", 200, 7).insert(db.connection());
    // SITUACAO 2 is what turns the situation column to S; the cancelled invoice still gets its
    // line with the full 50.00.
    invoice("000101", "S", 50).set("SITUACAO", 2).insert(db.connection());
    invoiceItem("000101", 1, "5102", 50, 17).insert(db.connection());
    Row(QStringLiteral("C000082"))
        .set("CODIGO", "000002")
        .set("MODELO", "NOTA FISCAL DE PRODUTOR")
        .set("SINTEGRA", "04")
        .insert(db.connection());
    invoice("000102", "S", 40).set("MODELO_NF", "04").insert(db.connection());
    invoiceItem("000102", 1, "5102", 40, 0).insert(db.connection());
    // The fiscal book: a row of this company, one of another company, one of model 65.
    fiscalBook("900001", 1, "55").insert(db.connection());
    fiscalBook("900002", 2, "55").insert(db.connection());
    fiscalBook("900003", 1, "65").insert(db.connection());

    ASSERT_TRUE(run()) << log.join('\n').toStdString();
    EXPECT_TRUE(isSintegraFile(file()));

    const auto r50 = lines("50");
    ASSERT_EQ(r50.size(), 4);
    // CFOP, rate (17 is handed "17,0"), situation, issuer, model.
    QStringList seen;
    for (const QByteArray &l : r50)
        seen << QString::fromLatin1(at(l, 52, 4) + ' ' + at(l, 122, 4) + ' ' + at(l, 126, 1) + ' '
                                    + at(l, 56, 1) + ' ' + at(l, 41, 2) + ' ' + at(l, 57, 13));
    // Sorting keeps the check independent of the order in which the lines are written.
    seen.sort();
    EXPECT_EQ(seen,
              QStringList({"5102 0000 N P 04 0000000004000", "5102 1700 N P 55 0000000010000",
                           "5102 1700 S P 55 0000000005000", "5405 0700 N P 55 0000000020000"}));

    // 51 and 53: the outgoing rows of models 01/55/1A (no 04) and this company's book row,
    // even without any IPI or substitution amount.
    const auto r51 = lines("51");
    // Invoice 000100 gives two lines and 000101 one; the book row is the fourth.
    ASSERT_EQ(r51.size(), 4);
    const auto r53 = lines("53");
    ASSERT_EQ(r53.size(), 4);
    EXPECT_EQ(at(r51.last(), 44, 6), "004321");
    EXPECT_EQ(at(r51.last(), 67, 13), "0000000001250");
    // The book row follows the outgoing rows, so last() finds the issuer T and first() an own
    // document, P.
    EXPECT_EQ(at(r53.last(), 56, 1), "T");
    EXPECT_EQ(at(r53.first(), 56, 1), "P");
    expectCountsMatchTrailer();
}

TEST_F(DocumentRecordsTest, FlagsOtherThanCapitalSWriteNoFiftyOneOrFiftyThree)
{
    // The lower-case "s" pins the comparison as case-sensitive: it counts as off, just like "N"
    // and an empty flag.
    for (const char *flag : {"N", "", "s"}) {
        flags(flag, flag);
        QString err;
        int ok = 0;
        int erro = 0;
        SintegraRunOptions o;
        o.company = company;
        records::Registro51Builder b51;
        records::Registro53Builder b53;
        // The builders test their flag before reading anything.
        beforeRun = [&](SintegraRun &r) {
            EXPECT_TRUE(b51.build(r, err, ok, erro));
            EXPECT_TRUE(b53.build(r, err, ok, erro));
        };
        run();
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(erro, 0);
        EXPECT_TRUE(err.isEmpty());
        EXPECT_TRUE(lines("51").isEmpty());
        EXPECT_TRUE(lines("53").isEmpty());
    }
}

TEST_F(DocumentRecordsTest, AnAmountTooWideIsRefusedWholeWithItsErrorBlock)
{
    // 123456789012.25 needs fourteen digits: once it was cut to "123456789012,", losing digits.
    invoice("000100", "S", 123456789012.25).insert(db.connection());
    // At 17 % the tax is 20987654132.0825, which the block shows as 20987654132.08.
    invoiceItem("000100", 1, "5102", 123456789012.25, 17).insert(db.connection());
    run();
    EXPECT_TRUE(lines("50").isEmpty());
    // The title takes 20 characters and is filled with 58 dashes, to the same width of 78 as the
    // closing rule.
    const QString header = QStringLiteral("-REGISTRO 50 - Saida").leftJustified(78, '-');
    const QString block = QStringLiteral("\r") + header
                          + "\r    Codigo.....: 000100\r    Fornecedor.: JOAO DA SILVA"
                            "\r    Emissao....: 10/12/2024\r    Modelo.....: 55"
                            "\r    Serie......: 1\r    Nota Fiscal: 000100"
                            "\r    CFOP.......: 5102\r    Valor_Total: 123456789012.25"
                            "\r    Base ICMS..: 123456789012.25\r    Valor ICMS.: 20987654132.08"
                            "\r    Isenta.....: 0\r    Outras.....: "
                            "\r    Aliquota...: 1700\r    Situacao...: N\r"
                          + QString(78, '-');
    // Only the end of the log line is compared, because other text may stand before the block.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString &l) {
        return l.endsWith(block);
    })) << log.join('\n').toStdString();
}

TEST_F(DocumentRecordsTest, AbortDuringAPassStopsAfterTheCurrentRow)
{
    for (const char *code : {"000100", "000101", "000102"}) {
        invoice(code, "S", 10).insert(db.connection());
        invoiceItem(code, 1, "5102", 10, 17).insert(db.connection());
    }
    // The abort is already requested when the builder starts: it stops after its first row.
    struct AbortFirst : SintegraRecordBuilder
    {
        records::Registro50Builder inner;
        bool build(SintegraRun &r, QString &e, int &ok, int &erro) override
        {
            r.requestAbort();
            // The caller's counters are passed through, so the one row written still reaches the
            // success message in the log.
            return inner.build(r, e, ok, erro);
        }
    } wrapped;
    // The run gets a plain pointer, so wrapped has to live until run() returns.
    beforeRun = [&](SintegraRun &r) { r.setBuilder(QStringLiteral("50"), &wrapped); };
    EXPECT_FALSE(run());
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString &l) {
        return l == QLatin1String("1 Registro(s) tipo 50 gerado(s) com sucesso.");
    })) << log.join('\n').toStdString();
}

} // namespace
