/*
 * Takes a purchase note through the questions and refusals that stand before a save, then copies
 * its totals into the header. prepareSave() runs the checks in a fixed order and stops at the
 * first one that fails, naming the control to focus. Transport notes leave early, with their typed
 * CONF_ values taken over as the display. For other notes the header totals are compared with the
 * typed ones, and storeTotals() then overwrites both from note.display. That display must be
 * filled before the call, as itemTotals() and storedDisplay() do.
 */
#include "purchasing/note/notesave.h"

#include "frame/codehelpers.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "purchasing/note/purchasenotewriter.h"

namespace kd::purchasing {

namespace {

using dialogs::Button;

bool confirmed(const QString &title, const QString &text)
{
    return dialogs::message(dialogs::Icon::Question, title, text, Button::Yes | Button::No,
                            Button::No)
           == Button::Yes;
}

// Applied to company, supplier and note number alike. The text is trimmed first, so spaces alone
// are blank, and so is a code of exactly six zeros; "0" or "000" passes as filled.
bool blank(const QString &code)
{
    const QString t = code.trimmed();
    return t.isEmpty() || t == QLatin1String("000000");
}

// Differences are compared in cents: 0,10 either way passes.
bool beyondTolerance(double computed, double typed)
{
    // Both amounts become Money before the subtraction, so the binary fractions of the doubles do
    // not tip the limit. With 100.00 computed, 100.10 typed passes and 100.11 asks.
    const text::Money difference = text::Money(computed) - text::Money(typed);
    return difference > text::Money(0.10) || difference < text::Money(-0.10);
}

QString differenceLine(double difference)
{
    return QStringLiteral("Diferença: R$")
           + text::formatFloat(QStringLiteral("###,###,##0.00"), text::roundToCents(difference));
}

// Writes note.display to the CONF_ columns, from which storedDisplay() rebuilds the display later,
// and to plain columns such as TOTAL_NOTA and IPI. BASE_SUB, VALOR_SUB and DESCONTO are not
// written here and keep what itemTotals() put there.
void storeTotals(PurchaseNote &note)
{
    ColumnRow &h = note.header;
    const ComputedDisplay &d = note.display;
    const QString serie = h.text(QStringLiteral("SERIE"));
    QString digits;
    for (const QChar c : serie) {
        // Keeps the first run of digits: other characters before it are skipped, so "A12B3" gives
        // 12, and a series without a digit becomes empty.
        if (c.isDigit())
            digits += c;
        else if (!digits.isEmpty())
            break; // "1-A" is series 1
    }
    h.set(QStringLiteral("SERIE"), digits);
    h.set(QStringLiteral("TOTAL_NOTA"), d.total);
    h.set(QStringLiteral("CONF_TOTALNOTA"), d.total);
    h.set(QStringLiteral("TOTAL_PRODUTOS"), d.produtos);
    h.set(QStringLiteral("CONF_TOTALPRODUTOS"), d.produtos);
    h.set(QStringLiteral("CONF_BASEICMS"), d.bicms);
    h.set(QStringLiteral("CONF_VALORICMS"), d.vicms);
    h.set(QStringLiteral("CONF_BASESUB"), d.bst);
    h.set(QStringLiteral("CONF_VALORSUB"), d.vst);
    h.set(QStringLiteral("CONF_FRETE"), d.frete);
    h.set(QStringLiteral("CONF_SEGURO"), d.seguro);
    h.set(QStringLiteral("CONF_OUTRAS"), d.outras);
    h.set(QStringLiteral("CONF_ITEM_ESPECIAL"), d.especial);
    h.set(QStringLiteral("CONF_IPI"), d.ipi);
    // A transport note is stored with zero ICMS base and value, and its total less IPI goes to
    // ICMS_OUTRAS: 500.00 with IPI 20.00 gives 480.00.
    if (note.isTransport()) {
        h.set(QStringLiteral("BASE_ICMS"), 0.0);
        h.set(QStringLiteral("VALOR_ICMS"), 0.0);
        h.set(QStringLiteral("ICMS_ISENTO"), 0.0);
        h.set(QStringLiteral("ICMS_OUTRAS"), d.total - d.ipi);
    } else {
        h.set(QStringLiteral("BASE_ICMS"), d.bicms);
        h.set(QStringLiteral("VALOR_ICMS"), d.vicms);
        // With neither ICMS nor ST the whole products total counts as exempt. Otherwise
        // ICMS_ISENTO keeps the sum that itemTotals() made of the items.
        if (text::Money(d.vicms).isZero() && text::Money(d.vst).isZero())
            h.set(QStringLiteral("ICMS_ISENTO"), d.produtos);
    }
    h.set(QStringLiteral("SEGURO"), d.seguro);
    h.set(QStringLiteral("OUTRAS"), d.outras);
    h.set(QStringLiteral("FRETE"), d.frete);
    h.set(QStringLiteral("ITEM_ESPECIAL_TOTAL"), d.especial);
    h.set(QStringLiteral("IPI"), d.ipi);
}

} // namespace

QString productsQuestion(double difference)
{
    return QStringList{QStringLiteral("Foi alterado alguma Informação na Nota Fiscal de Entrada"),
                       QStringLiteral("ou há Inconsistência no valor total dos Produtos."),
                       QStringLiteral("Por isso, esta nota precisa ser gravada para sua "
                                      "finalização!"),
                       QStringLiteral("Deseja prosseguir com a finalização?"),
                       differenceLine(difference)}
        .join(QLatin1Char('\n'));
}

QString ipiQuestion(double difference)
{
    return QStringList{QStringLiteral("Houve inconsistência no valor total do IPI!"),
                       differenceLine(difference),
                       QStringLiteral("Deseja prosseguir com a finalização?")}
        .join(QLatin1Char('\n'));
}

// Changes the note as it goes, OBS7 and OBS8 even when a later check stops the save, which is why
// it needs a copy. The caller passes today, so the year questions do not depend on the clock here.
SaveVerdict prepareSave(db::Connection &connection, PurchaseNote &note, const QDate &today)
{
    ColumnRow &h = note.header;
    const auto stop = [](const char *focus) { return SaveVerdict{false, QLatin1String(focus)}; };
    const QDate emissao = h.date(QStringLiteral("DATA_EMISSAO"));
    const QDate lancamento = h.date(QStringLiteral("DATA_LANCAMENTO"));
    const QString atencao = QStringLiteral("Atenção");
    // A blank date skips the year question and is refused further down, so the user is not asked
    // about a year that was not entered.
    if (emissao.isValid() && emissao.year() != today.year()
        && !confirmed(atencao, QStringLiteral("Data de Emissão fora do ano corrente, Continua?")))
        return stop("DATA_EMISSAO");
    if (lancamento.isValid() && lancamento.year() != today.year()
        && !confirmed(atencao, QStringLiteral("Data de Entrada fora do ano corrente, Continua?")))
        return stop("DATA_LANCAMENTO");

    h.set(QStringLiteral("OBS7"), frame::zerarcodigo(h.text(QStringLiteral("OBS7")).trimmed(), 6));
    h.set(QStringLiteral("OBS8"), frame::zerarcodigo(h.text(QStringLiteral("OBS8")).trimmed(), 3));

    if (h.text(QStringLiteral("MODELO")).trimmed().isEmpty()) {
        dialogs::warning(atencao, QStringLiteral("Favor informar um modelo de documento válido!"));
        return stop("MODELO");
    }
    if (!emissao.isValid()) {
        dialogs::warning(atencao,
                         QStringLiteral("Data de Emissão Não pode ser em branco, Verifique..."));
        return stop("DATA_EMISSAO");
    }
    if (!lancamento.isValid()) {
        dialogs::warning(atencao,
                         QStringLiteral("Data de Entrada Não pode ser em branco, Verifique..."));
        return stop("DATA_LANCAMENTO");
    }
    // A changed note is not checked, since its number was accepted when it was new. The writer
    // repeats this check inside its transaction, because another workstation may store the same
    // number between this answer and the write.
    if (note.isNew && PurchaseNoteWriter::duplicateExists(connection, note)) {
        dialogs::warning(atencao, PurchaseNoteWriter::duplicateMessage());
        return stop("NUMERO");
    }
    const QString erro = QStringLiteral("Erro");
    if (blank(h.text(QStringLiteral("CODEMPRESA")))) {
        dialogs::error(erro, QStringLiteral("Favor informar a empresa!"));
        return stop("CODEMPRESA");
    }
    if (blank(note.fornecedor())) {
        dialogs::error(erro, QStringLiteral("Favor informar o fornecedor!"));
        return stop("CODFORNECEDOR");
    }
    if (blank(note.numero())) {
        dialogs::error(erro, QStringLiteral("Favor informar o número da nota!"));
        return stop("NUMERO");
    }

    // The values are positional and follow the member order of ComputedDisplay; reordering that
    // struct would shift amounts between columns without a compile error. The discount alone is
    // carried over from the present display.
    if (note.isTransport()) {
        note.display = ComputedDisplay{h.number(QStringLiteral("CONF_BASEICMS")),
                                       h.number(QStringLiteral("CONF_VALORICMS")),
                                       h.number(QStringLiteral("CONF_BASESUB")),
                                       h.number(QStringLiteral("CONF_VALORSUB")),
                                       h.number(QStringLiteral("CONF_FRETE")),
                                       h.number(QStringLiteral("CONF_SEGURO")),
                                       h.number(QStringLiteral("CONF_OUTRAS")),
                                       h.number(QStringLiteral("CONF_ITEM_ESPECIAL")),
                                       h.number(QStringLiteral("CONF_IPI")),
                                       h.number(QStringLiteral("CONF_TOTALPRODUTOS")),
                                       h.number(QStringLiteral("CONF_TOTALNOTA")),
                                       note.display.desconto};
        // The typed values have just become the display, so there is nothing to compare and the
        // zero and tolerance questions are skipped.
        storeTotals(note);
        return {true, {}};
    }
    const double totalNota = h.number(QStringLiteral("TOTAL_NOTA"));
    const double totalProdutos = h.number(QStringLiteral("TOTAL_PRODUTOS"));
    // One zero total is enough to ask. A yes returns without storeTotals(), so SERIE is left as
    // typed too, and the two tolerance questions are not put.
    if (text::Money(totalNota).isZero() || text::Money(totalProdutos).isZero()) {
        if (dialogs::message(dialogs::Icon::Critical, erro,
                             QStringLiteral("Valor da Nota/Produtos zerado! Deseja prosseguir?"),
                             Button::Yes | Button::No, Button::No)
            != Button::Yes)
            return stop("CONF_TOTALPRODUTOS");
        return {true, {}}; // the header as typed, the items' entries still written
    }
    // Each question shows the difference it is about.
    const double typedProdutos = h.number(QStringLiteral("CONF_TOTALPRODUTOS"));
    // Computed 1000.00 against typed 980.00 shows a difference of 20.00; a negative figure means
    // that more was typed than computed.
    if (beyondTolerance(totalProdutos, typedProdutos)
        && !confirmed(atencao, productsQuestion(totalProdutos - typedProdutos)))
        return stop("CONF_TOTALPRODUTOS");
    const double ipi = h.number(QStringLiteral("IPI"));
    const double typedIpi = h.number(QStringLiteral("CONF_IPI"));
    if (beyondTolerance(ipi, typedIpi) && !confirmed(atencao, ipiQuestion(ipi - typedIpi)))
        return stop("CONF_IPI");
    // From here on the typed CONF_ figures are replaced by those of the display, so a difference
    // the user accepted is settled in favour of the computed totals.
    storeTotals(note);
    return {true, {}};
}

} // namespace kd::purchasing
