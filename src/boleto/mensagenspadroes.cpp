// The standard instruction texts the slip printer puts on each slip.
#include "boleto/tfisboleto.h"

namespace kd::boleto {

namespace {

// The fine of the texts, in cents: the amount itself, or the face value's percentage cut to
// the cent.
std::int64_t multaNosTextos(const TFisTitulo &titulo)
{
    // With MultaValorFixo set, PercentualMulta holds an amount of money, not a percentage.
    if (titulo.MultaValorFixo)
        return arredondarMeioPar(titulo.PercentualMulta, 2);
    // The product needs 128 bits: 1,000,000,000.00 at 100% is 10^13 * 10^6 = 10^19 units, past the
    // 64-bit limit of about 9.2 * 10^18. A title of 1000.00 at 2% gives 10^7 * 20000 = 2 * 10^11,
    // which the two divisions bring to 2000 cents.
    const __int128 produto = static_cast<__int128>(titulo.ValorDocumento().units())
                             * valorDeDouble(titulo.PercentualMulta).units();
    // units * units is value * percent * 10^8; one cent of value * percent / 100 is 10^6.
    return static_cast<std::int64_t>(produto / 1000000 / 100);
}

} // namespace

// Appends to `linhas` and never clears it, so the texts the caller put there stay first. The order
// of the blocks below is the order of the lines on the slip.
void TFisBoleto::AdicionarMensagensPadroes(const TFisTitulo &t, QStringList &linhas) const
{
    if (!ImprimirMensagemPadrao)
        return;
    const QDate &vencimento = t.Vencimento();
    auto reais = [](Valor v) { return formatarReais(centavos(v)); };

    // "Protestar" and "Negativar" share their two texts.
    auto prazo = [&](const QString &verbo, const QDate &data, int dias,
                     TFisTipoDiasIntrucao tipo) {
        // Without a valid date there is no line, whatever the number of days says.
        if (!data.isValid())
            return;
        // Working days print the configured count, raised to at least 1 so that 0 reads "no 1º dia
        // útil". Calendar days ignore that count and are worked out from the two dates.
        if (tipo == TFisTipoDiasIntrucao::diUteis)
            linhas << QStringLiteral("%1 no %2º dia útil após o vencimento")
                          .arg(verbo)
                          .arg(std::max(dias, 1));
        else
            linhas << QStringLiteral("%1 em %2 dias corridos após o vencimento")
                          .arg(verbo)
                          .arg(diasEntre(vencimento, data));
    };
    prazo(QStringLiteral("Protestar"), t.DataProtesto, t.DiasDeProtesto, t.TipoDiasProtesto);
    prazo(QStringLiteral("Negativar"), t.DataNegativacao, t.DiasDeNegativacao,
          t.TipoDiasNegativacao);
    // Ends the interest and fine sentences: a date equal to the due date gives "após o
    // vencimento.", any other gives "a partir de" and the date.
    auto aPartirDe = [&](const QDate &data) {
        return data == vencimento ? QStringLiteral("após o vencimento.")
                                  : QStringLiteral("a partir de ") + dataBarra(data);
    };
    if (!t.ValorAbatimento.isZero()) {
        if (t.DataAbatimento.isValid())
            linhas << QStringLiteral("Conceder abatimento de ") + reais(t.ValorAbatimento)
                          + QStringLiteral(" para pagamento ate ") + dataBarra(t.DataAbatimento);
        else
            linhas << QStringLiteral("Conceder abatimento de ") + reais(t.ValorAbatimento);
    }
    // A discount without a date is worded as an amount per day of early payment. Both discounts of
    // the title go through here, and a zero one leaves no line.
    auto desconto = [&](Valor valor, const QDate &data) {
        if (valor.isZero())
            return;
        if (data.isValid())
            linhas << QStringLiteral("Conceder desconto de ") + reais(valor)
                          + QStringLiteral(" para pagamento até ") + dataBarra(data);
        else
            linhas << QStringLiteral("Conceder desconto de ") + reais(valor)
                          + QStringLiteral(" por dia de antecipaçao");
    };
    desconto(t.ValorDesconto, t.DataDesconto);
    desconto(t.ValorDesconto2, t.DataDesconto2);
    if (!t.ValorMoraJuros.isZero()) {
        // Either the enum or the CodigoMora text can select the monthly wording; otherwise the
        // figure prints as money per day.
        const bool taxa = t.CodigoMoraJuros == TFisCodigoJuros::cjTaxaMensal
                          || t.CodigoMoraJuros == TFisCodigoJuros::cjValorMensal
                          || t.CodigoMora() == u"2" || t.CodigoMora() == u"B";
        const QString juros = taxa ? decimalCurto(t.ValorMoraJuros) + QStringLiteral("% ao mês")
                                   : reais(t.ValorMoraJuros) + QStringLiteral(" por dia");
        if (t.DataMoraJuros.isValid())
            linhas << QStringLiteral("Cobrar juros de ") + juros
                          + QStringLiteral(" de atraso para pagamento ")
                          + aPartirDe(t.DataMoraJuros);
        else
            linhas << QStringLiteral("Cobrar juros de ") + juros + QStringLiteral(" de atraso");
    }
    if (t.PercentualMulta != 0) {
        const QString multa = formatarReais(multaNosTextos(t));
        if (t.DataMulta.isValid())
            linhas << QStringLiteral("Cobrar multa de ") + multa
                          + QStringLiteral(" para pagamento ") + aPartirDe(t.DataMulta);
        else
            linhas << QStringLiteral("Multa de ") + multa + QStringLiteral(" após o vencimento.");
    }
    if (t.DataLimitePagto.isValid()) {
        // The day count is printed only when the limit falls after a valid due date. A limit on or
        // before it, or a title without a due date, gets the fixed sentence.
        if (vencimento.isValid() && t.DataLimitePagto > vencimento)
            linhas << QStringLiteral("Não Receber após %1 dias")
                          .arg(diasEntre(vencimento, t.DataLimitePagto));
        else
            linhas << QStringLiteral("Não Receber após o Vencimento");
    }
}

} // namespace kd::boleto
