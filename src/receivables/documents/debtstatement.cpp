/*
 * Lays out a customer's debt as printer text, adding lines to a TextDocument from top to bottom in
 * print order, each under the bold normal style or the condensed one. Nothing is queried or sent
 * here. The fixed field widths of a condensed line add up to at most 48 columns, so widths within
 * one line have to be changed together.
 */
#include "receivables/documents/debtstatement.h"

#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/textprint/controlcodes.h"

namespace kd::receivables::documents {

textprint::TextDocument debtStatementDocument(const DebtStatement &s)
{
    using namespace textprint;
    const QByteArrayView normal = escp::kNormalBold;
    const QByteArrayView condensed = escp::kCondensedPlain;
    const QString mask = QStringLiteral("###,###,##0.00");
    const QString date = QStringLiteral("dd/MM/yyyy");
    TextDocument d;
    // Centred in 25 columns, not 48, because the normal style prints wider characters than the
    // condensed one.
    d.line(normal, centred(s.fantasia, 25));
    d.line(condensed, centred(s.endereco, 48));
    d.line(condensed, centred(s.cidade + QStringLiteral(" - CEP ") + s.cep, 48));
    d.line(condensed, centred(QStringLiteral("Telefone: ") + s.telefone, 48));
    d.line(condensed, dashes(48));
    // Two styles share this line, so its bytes are joined by hand: the bold title, then the switch
    // to condensed for the date.
    d.rawLine(normal.toByteArray() + printerBytes(QStringLiteral("EXTRATO DE DEBITO"))
              + condensed.toByteArray() + printerBytes(QStringLiteral("   Emissao: "))
              + printerBytes(rightAligned(s.emissao.toString(date), 10)));
    d.line(condensed, dashes(48));
    d.line(condensed, QStringLiteral("Cliente...: ") + zeroFilled(s.codigo, 6) + QLatin1Char(' ')
                          + leftAligned(s.nome, 28));
    d.line(condensed, QStringLiteral("CPF/CNPJ..: ") + leftAligned(s.cpf, 35));
    d.line(condensed, QStringLiteral("RG/IE.....: ") + leftAligned(s.rg, 35));
    d.line(condensed, dashes(48));
    d.line(condensed, QStringLiteral("DT.COMPRA     VENCIMENTO      DIAS    VALOR - R$"));
    d.line(condensed, dashes(48));
    double total = 0;
    for (const DebtStatementLine &l : s.lines) {
        // The widths are 10 + 5 + 10 + 4 + 5 + 14 = 48.
        d.line(condensed,
               rightAligned(l.emissao.toString(date), 10) + QString(5, QLatin1Char(' '))
                   + rightAligned(l.vencimento.toString(date), 10) + QString(4, QLatin1Char(' '))
                   + rightAligned(QString::number(l.dias), 5)
                   + amountField(text::formatFloat(mask, text::roundToCents(l.restante)), 14));
        // Rounded before adding so that the total agrees with the printed rows: two balances of
        // 10.004 print as 10.00 each and add up to 20.00, where the raw 20.008 would print as
        // 20.01.
        total += text::roundToCents(l.restante);
    }
    d.line(condensed, dashes(48));
    d.line(condensed, QStringLiteral("TOTAL DO CLIENTE...................:")
                          + amountField(text::formatFloat(mask, text::roundToCents(total)), 12));
    d.line(condensed, dashes(48));
    // Zero or a negative count feeds nothing.
    for (int i = 0; i < s.feedLines; ++i)
        d.line(condensed, QString());
    return d;
}

} // namespace kd::receivables::documents
