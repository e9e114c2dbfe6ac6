/*
 * Runs a table of instalments through calculaParcelaCliente and compares the status, day count,
 * interest and remaining amount it returns. Each row gives its dates as offsets from one fixed
 * day, which is also passed in as today, so the results do not depend on the clock. No database or
 * window is involved.
 */
#include "registers/partners/clientejuros.h"

#include <gtest/gtest.h>

namespace {

using kd::partners::calculaParcelaCliente;
using kd::partners::ClienteJurosConfig;
using kd::partners::ClienteParcela;

struct JurosCase
{
    const char *name;
    ClienteJurosConfig config;
    int situacao;
    int vencimentoDias; // due date relative to today (negative: in the past)
    int pagamentoDias;  // part payment relative to today; 99: none
    double valor;
    int situacao2;
    int dias;
    double juros; // -1: empty
    double restante;
};

const QDate kToday(2025, 3, 20);

TEST(ClienteJurosTest, FiguresFollowGraceRateAndFine)
{
    // Grace days, daily rate in percent, fine in percent. Five days late on 100 under g3 gives 5 x
    // 1 + 2 = 7, so 107 remains.
    const ClienteJurosConfig g3{3, 1, 2};
    const ClienteJurosConfig g10{10, 0.33, 2};
    const JurosCase cases[] = {
        {"due today: nothing charged", g3, 1, 0, 99, 100, 4, 0, -1, 100},
        {"five days late past a grace of three", g3, 1, -5, 99, 100, 3, 5, 7, 107},
        {"three days late inside the grace", g3, 1, -3, 99, 100, 3, 3, -1, 100},
        {"part payment after the due date: days from it, no fine", g3, 1, -10, -5, 100, 3, 5, 5,
         105},
        {"inside a grace of ten", g10, 1, -5, 99, 100, 3, 5, -1, 100},
        {"twelve days late: 3.96 interest and 2.00 fine", g10, 1, -12, 99, 100, 3, 12, 5.96,
         105.96},
        {"not yet due", g10, 1, 4, 99, 100, 1, -4, -1, 100},
        {"credit of the customer", g10, 1, -30, 99, -50, 5, 0, 0, -50},
        {"paid instalment", g10, 2, -30, -20, 0, 2, 0, 0, 0},
        {"no daily rate: the fine alone is collected", {3, 0, 2}, 1, -5, 99, 100, 3, 5, 2, 102},
    };
    for (const JurosCase &c : cases) {
        SCOPED_TRACE(c.name);
        ClienteParcela parcela;
        parcela.situacao = c.situacao;
        parcela.vencimento = kToday.addDays(c.vencimentoDias);
        // The payment date stays unset for 99, so days are counted from the due date instead.
        if (c.pagamentoDias != 99)
            parcela.pagamento = kToday.addDays(c.pagamentoDias);
        parcela.valorAtual = c.valor;
        const auto f = calculaParcelaCliente(parcela, c.config, kToday);
        EXPECT_EQ(f.situacao2, c.situacao2);
        EXPECT_EQ(f.dias, c.dias);
        // Empty and zero are different results: an instalment inside the grace has no interest
        // value, while a credit or a paid one has 0.
        if (c.juros < 0) {
            EXPECT_FALSE(f.juros.has_value());
        } else {
            ASSERT_TRUE(f.juros.has_value());
            EXPECT_DOUBLE_EQ(*f.juros, c.juros);
        }
        EXPECT_DOUBLE_EQ(f.restante, c.restante);
    }
}

} // namespace
