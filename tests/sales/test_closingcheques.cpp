// The cheques typed in their form during a counter closing go with the sale: written beside
// it, or not at all when the sale fails after them.
#include "closingtest.h"

#include "platform/ui/modalrunner.h"
#include "support/chequeform.h"
#include "support/failure.h"

using kd::dialogs::Button;

namespace kd::testing {
namespace {

class ClosingChequesTest : public ClosingTest
{
protected:
    void SetUp() override
    {
        ClosingTest::SetUp();
        sql(QStringLiteral("update c000001 set VENDA_CADASTRO_CHEQUE = 1"));
        addChequeForm(m_forms, *m_modulo);
    }

    // A sale of 100,00 paid by two cheques typed in their form; whether it was written.
    bool closeWithTwoCheques()
    {
        auto sale = saleWith({{"000031", 4, 25.0}});
        auto closing = closingOf(*sale);
        type(*closing, "rchequeav", QStringLiteral("100,00"));
        ui::ModalRunner cheques;
        cheques.whenShown<bank::Tfrmcheque_avulso>([](bank::Tfrmcheque_avulso &f) {
            typeCheques(f, {{QStringLiteral("60,00"), QStringLiteral("15012027")},
                            {QStringLiteral("40,00"), QStringLiteral("15022027")}});
        });
        const bool written = closing->bgravarClick();
        EXPECT_TRUE(cheques.called());
        return written;
    }

    std::string cheques()
    {
        return rows(QStringLiteral("select CODCLIENTE, CODVENDA, VALOR, cast(VENCIMENTO as date), "
                                   "SITUACAO from c000040 order by VENCIMENTO"));
    }
};

TEST_F(ClosingChequesTest, TheChequesAreWrittenWithTheSale)
{
    ASSERT_TRUE(closeWithTwoCheques());
    EXPECT_EQ(cheques(), "000001|000777|60|2027-01-15|1\n"
                         "000001|000777|40|2027-02-15|1");
    EXPECT_EQ(
        committed(QStringLiteral("select count(*) from c000048 where CODIGO = '000777'")).toInt(),
        1);
}

TEST_F(ClosingChequesTest, ASaleRefusedAfterItsChequesLeavesNoCheque)
{
    failOn(m_modulo->Conexao, QStringLiteral("c000048"), QStringLiteral("venda recusada"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(closeWithTwoCheques());
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("venda recusada")));
    EXPECT_EQ(committed(QStringLiteral("select count(*) from c000040")).toInt(), 0);
    EXPECT_EQ(saleRows(), QStringLiteral("c000044:0 c000049:0 c000048:0 c000123:0 c000124:0 "
                                         "c000032:0 c000115:0"));
}

} // namespace
} // namespace kd::testing
