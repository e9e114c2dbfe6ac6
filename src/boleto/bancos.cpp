/*
 * Resolves a typed bank number to its slip layout: the text is normalised to a three-digit key,
 * then compared with a fixed table in order. Table numbers must keep their leading zeros, or the
 * key would not match them.
 */
#include "boleto/bancos.h"

namespace kd::boleto {

const QList<BancoComLayout> &bancosComLayout()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<BancoComLayout> bancos{
        {QStringLiteral("001"), QStringLiteral("BANCO DO BRASIL"),
         TFisTipoCobranca::cobBancoDoBrasil},
        {QStringLiteral("033"), QStringLiteral("BANCO SANTANDER"), TFisTipoCobranca::cobSantander},
        {QStringLiteral("041"), QStringLiteral("BANRISUL"), TFisTipoCobranca::cobBanrisul},
        {QStringLiteral("104"), QStringLiteral("CAIXA ECONOMICA FEDERAL"),
         TFisTipoCobranca::cobCaixaEconomica},
        {QStringLiteral("237"), QStringLiteral("BRADESCO"), TFisTipoCobranca::cobBradesco},
        {QStringLiteral("341"), QStringLiteral("BANCO ITAU"), TFisTipoCobranca::cobItau},
        // Santander's former Banco Real number, still on older accounts.
        {QStringLiteral("353"), QStringLiteral("BANCO SANTANDER (353)"),
         TFisTipoCobranca::cobSantander},
    };
    return bancos;
}

QString numeroDoBanco(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || t.size() > 3)
        return {};
    // isDigit() also accepts digits of other scripts; the 127 limit leaves only ASCII ones.
    for (const QChar c : t)
        if (!c.isDigit() || c.unicode() > 127)
            return {};
    return t.rightJustified(3, u'0');
}

std::optional<TFisTipoCobranca> cobrancaDoNumero(const QString &numero)
{
    // Refused text comes back empty, equals no row's number and ends in nullopt; "33" becomes
    // "033" and matches.
    const QString n = numeroDoBanco(numero);
    for (const BancoComLayout &b : bancosComLayout())
        if (b.numero == n)
            return b.cobranca;
    return std::nullopt;
}

} // namespace kd::boleto
