// What the legacy invoice form reads beside the invoice: each register answers what it stores,
// trimmed, and nothing for a code it does not hold; the configuration a new invoice starts
// from; and the invoices a number was already given to.
#include "legacytest.h"

#include "invoicing/legacy/legacyinvoicereads.h"

#include <gtest/gtest.h>

#include <functional>

namespace kd::testing {
namespace {

using invoicing::LegacyInvoiceReads;

// Adds to the base fixture's database the rows whose stored text is padded with blanks, so that
// the trimming of the reads shows in the tests below. It holds no state of its own; each test
// builds its reader over m_modulo->Conexao.
class LegacyInvoiceReadsTest : public LegacyInvoiceTest
{
protected:
    // The base SetUp must come first: the first statement only updates, so without a row for CFOP
    // 5102 already there it would change nothing and the exit operation would come back without
    // its texts.
    void SetUp() override
    {
        LegacyInvoiceTest::SetUp();
        sql(QStringLiteral("update c000030 set OBS1 = ' TEXTO UM ', OBS4 = 'TEXTO QUATRO' where "
                           "CFOP = '5102'"));
        sql(QStringLiteral("insert into c000011 (CODIGO, SERVICO, VALOR) values ('000012', "
                           "' INSTALACAO ', 35.5)"));
        // "update or insert ... matching" works whether or not situation 060 is already
        // registered, where a plain insert could meet a duplicate.
        sql(QStringLiteral("update or insert into c000083 (CODIGO, SITUACAO) values ('060', "
                           "' COBRADO ANTERIORMENTE ') matching (CODIGO)"));
    }
};

// Each read as one line of text; "-" when the register holds no such code.
TEST_F(LegacyInvoiceReadsTest, EachRegisterAnswersItsRowTrimmedAndNothingForAnUnknownCode)
{
    const LegacyInvoiceReads reads(m_modulo->Conexao);
    const auto customer = [&reads](const char *code) -> QString {
        const auto c = reads.customer(QString::fromLatin1(code));
        return c ? QStringList{c->nome, c->cpf, c->rg, c->uf}.join(QLatin1Char('|'))
                 : QStringLiteral("-");
    };
    // Joins the code, the nature and the texts at indexes 0, 1 and 3. OBS1 and OBS4 were filled
    // and index 1 was not, so 5102 reads "5102|VENDA|TEXTO UM||TEXTO QUATRO", the double bar being
    // the empty text.
    const auto operation = [&reads](const char *cfop, bool exit) -> QString {
        const auto op = reads.operation(QString::fromLatin1(cfop), exit);
        return op ? QStringList{op->cfop, op->natureza, op->obs[0], op->obs[1], op->obs[3]}.join(
                   QLatin1Char('|'))
                  : QStringLiteral("-");
    };
    const auto service = [&reads](const char *code) -> QString {
        const auto s = reads.service(QString::fromLatin1(code));
        return s ? s->servico + QLatin1Char('|') + QString::number(s->valor) : QStringLiteral("-");
    };
    const auto situation = [&reads](const char *code) -> QString {
        return reads.taxSituation(QString::fromLatin1(code)).value_or(QStringLiteral("-"));
    };
    // The reads are kept as functions and run in the loop, under the trace of their own case. They
    // capture the lambdas above by reference, so they must not outlive this test body.
    const struct
    {
        const char *name;
        std::function<QString()> read;
        const char *answer;
    } cases[] = {
        {"customer", [&] { return customer("000002"); }, "MARIA RIO|11144477735|123|RJ"},
        {"unknown customer", [&] { return customer("000009"); }, "-"},
        {"exit operation", [&] { return operation("5102", true); },
         "5102|VENDA|TEXTO UM||TEXTO QUATRO"},
        {"entry CFOP asked as an exit", [&] { return operation("1102", true); }, "-"},
        {"entry operation", [&] { return operation("1102", false); }, "1102|VENDA|||"},
        {"nature whatever the direction", [&] { return reads.nature(QStringLiteral("1102")); },
         "VENDA"},
        {"nature of no CFOP", [&] { return reads.nature(QStringLiteral("9999")); }, ""},
        {"service", [&] { return service("000012"); }, "INSTALACAO|35.5"},
        {"unknown service", [&] { return service("000013"); }, "-"},
        {"tax situation", [&] { return situation("060"); }, "COBRADO ANTERIORMENTE"},
        {"unknown tax situation", [&] { return situation("999"); }, "-"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(), QString::fromLatin1(c.answer));
    }
}

TEST_F(LegacyInvoiceReadsTest, ANewInvoiceStartsFromTheConfigurationAndTheFirstBranch)
{
    const LegacyInvoiceReads reads(m_modulo->Conexao);
    // With a second branch registered, firstBranch() has to choose, and must still answer 000001.
    branch(QStringLiteral("000002"), QStringLiteral("RJ"), QStringLiteral("7"));
    EXPECT_EQ(reads.firstBranch(), "000001");
    // The same reader has to answer true and then false, so the setting must be read at each call;
    // a value kept from the constructor or from the first call would fail the second check.
    sql(QStringLiteral("update c000001 set BAIXAR_ESTOQUE_NOTA_SAIDA = 1"));
    EXPECT_TRUE(reads.stockOnExit());
    sql(QStringLiteral("update c000001 set BAIXAR_ESTOQUE_NOTA_SAIDA = 0"));
    EXPECT_FALSE(reads.stockOnExit());
}

TEST_F(LegacyInvoiceReadsTest, ANumberIsCountedOnEveryBranch)
{
    branch(QStringLiteral("000002"), QStringLiteral("RJ"), QStringLiteral("7"));
    // Two invoices share the number 000123 but differ in code and branch, so a count narrowed to
    // one branch would answer 1 instead of 2.
    for (const auto &[code, filial] :
         {std::pair{"000501", "000001"}, std::pair{"000502", "000002"}})
        Row(QStringLiteral("C000061"))
            .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
            .set(QStringLiteral("NUMERO"), QStringLiteral("000123"))
            .set(QStringLiteral("CODFILIAL"), QString::fromLatin1(filial))
            .set(QStringLiteral("INDPRES"), 0)
            .insert(m_modulo->Conexao);
    const LegacyInvoiceReads reads(m_modulo->Conexao);
    EXPECT_EQ(reads.invoicesNumbered(QStringLiteral("000123")), 2);
    EXPECT_EQ(reads.invoicesNumbered(QStringLiteral("000124")), 0);
}

} // namespace
} // namespace kd::testing
