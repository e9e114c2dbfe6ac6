#pragma once

#include <QDate>

#include <optional>

namespace kd::partners {

// The three settings of the configuration row that price a late instalment.
struct ClienteJurosConfig
{
    int carencia = 0;     // CONTASRECEBER_CARENCIA: days of grace after the due date
    double taxaJuros = 0; // CONTASRECEBER_TAXAJUROS: interest in percent per day
    double multa = 0;     // CONTASRECEBER_MULTA: fine in percent
};

// The columns of a receivable (c000049) the figures come from.
struct ClienteParcela
{
    int situacao = 0;      // 1 open, 2 paid
    QDate vencimento;      // DATA_VENCIMENTO
    QDate pagamento;       // DATA_PAGAMENTO: last part payment, null when none
    double valorAtual = 0; // VALOR_ATUAL: amount still due
};

// What the customer's financial page shows of an instalment; never stored.
struct ClienteParcelaFiguras
{
    int situacao2 = 0;           // 1 ahead, 2 paid, 3 overdue, 4 due today, 5 credit; 0 none
    int dias = 0;                // days counted for interest (negative before the due date)
    std::optional<double> juros; // interest plus fine; empty inside the grace period
    double restante = 0;         // amount to collect today
};

// Days late, interest, fine and remaining amount of one instalment on `hoje`. Interest
// counts every day since the base date (the due date, or a later part payment) once the
// grace period is passed; the fine applies only when nothing was paid yet, and past the
// grace it is collected even without a daily rate. Amounts are rounded to cents.
ClienteParcelaFiguras calculaParcelaCliente(const ClienteParcela &parcela,
                                            const ClienteJurosConfig &config, const QDate &hoje);

} // namespace kd::partners
