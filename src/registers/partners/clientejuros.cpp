/*
 * Prices one instalment as of a given day from plain values, without reading or storing anything.
 * The status is settled first, and instalments that are not open or have nothing due return early.
 * The others get a day count, a fine and interest, which are charged together once the grace has
 * passed.
 */
#include "registers/partners/clientejuros.h"

#include "platform/text/numberformat.h"

namespace kd::partners {

ClienteParcelaFiguras calculaParcelaCliente(const ClienteParcela &parcela,
                                            const ClienteJurosConfig &config, const QDate &hoje)
{
    ClienteParcelaFiguras result;
    const double v = parcela.valorAtual;
    if (parcela.situacao == 2) {
        result.situacao2 = 2;
    } else if (parcela.situacao == 1) {
        if (hoje == parcela.vencimento)
            result.situacao2 = 4;
        else if (hoje > parcela.vencimento)
            result.situacao2 = 3;
        else
            result.situacao2 = 1;
    }
    if (parcela.situacao != 1) {
        result.restante = v;
        result.juros = 0.0;
        return result;
    }
    if (v <= 0) {
        result.restante = v;
        result.juros = 0.0;
        result.situacao2 = 5;
        return result;
    }

    const bool partPaid = parcela.pagamento.isValid();
    QDate base = parcela.vencimento;
    if (partPaid && parcela.pagamento > parcela.vencimento)
        base = parcela.pagamento;
    const int days = base.isValid() ? int(base.daysTo(hoje)) : 0;
    const double fine = (!partPaid && config.multa > 0) ? v * config.multa / 100.0 : 0.0;
    const bool pastGrace = days - config.carencia > 0;
    double interest = 0;
    // The grace decides only whether to charge. With 200.00 due ten days ago, grace 3, rate 0.1,
    // fine 2 and nothing paid, interest is 200 * 0.001 * 10 = 2.00 and the fine 4.00, so juros is
    // 6.00 and restante 206.00.
    if (config.taxaJuros != 0 && pastGrace)
        interest = v * (config.taxaJuros / 100.0) * days;
    result.dias = days;
    if (pastGrace) {
        // Rounded once, so that what is shown as interest is what the total adds.
        const double juros = text::Arredondar(2, interest + fine);
        result.juros = juros;
        // The fine is owed past the grace whatever the daily rate, so it is collected too.
        result.restante = text::Arredondar(2, v + juros);
    } else {
        result.restante = v;
    }
    return result;
}

} // namespace kd::partners
