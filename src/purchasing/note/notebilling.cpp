/*
 * Creates, removes and edits the payables held in a purchase note in memory, and sets note.pending
 * after each change. Paid payables are the fixed point: generating keeps them, while removing or
 * editing one is refused. Checks run before the first change to the note, so a thrown NoteRefused
 * leaves nothing half done.
 */
#include "purchasing/note/notebilling.h"

#include "frame/codehelpers.h"

namespace kd::purchasing {

namespace {

// Blanks and exactly six zeros both count as no code; a shorter "0" is returned as a code.
QString emptyOrZero(const QString &code)
{
    const QString t = code.trimmed();
    return (t.isEmpty() || t == QLatin1String("000000")) ? QString() : t;
}

} // namespace

void generatePayables(PurchaseNote &note, int count)
{
    if (emptyOrZero(note.numero()).isEmpty())
        throw NoteRefused(QStringLiteral("Favor informar o número da nota!"),
                          QStringLiteral("Erro"));
    if (emptyOrZero(note.fornecedor()).isEmpty())
        throw NoteRefused(QStringLiteral("Favor informar o fornecedor!"), QStringLiteral("Erro"));
    double amount = note.display.total;
    // Written as a negation so that a NaN, like zero or a negative total, falls through to the
    // typed total and then to the refusal.
    if (!(amount > 0))
        amount = note.header.number(QStringLiteral("CONF_TOTALNOTA"));
    if (!(amount > 0))
        throw NoteRefused(QStringLiteral("Esta nota fiscal não possue valor!"),
                          QStringLiteral("Erro"));
    QList<payables::Instalment> instalments;
    // Translates the refusal into NoteRefused, so callers have one exception type to handle.
    try {
        instalments = payables::generateInstalments(
            note.header.date(QStringLiteral("DATA_EMISSAO")), note.numero(),
            note.header.text(QStringLiteral("OBS6")), amount, count);
    } catch (const payables::PayableRefused &refused) {
        throw NoteRefused(refused.text(), QStringLiteral("Erro"));
    }
    // Paid payables go first in their old order, then the new ones. With one paid, two open and a
    // count of 3, the list ends with four entries.
    QList<payables::Payable> kept;
    for (const payables::Payable &p : std::as_const(note.payables)) {
        if (p.state == payables::Paga)
            kept.append(p);
    }
    for (const payables::Instalment &i : instalments) {
        payables::Payable p;
        p.emission = note.header.date(QStringLiteral("DATA_EMISSAO"));
        p.due = i.due;
        p.supplier = note.fornecedor();
        p.account = note.header.text(QStringLiteral("OBS5"));
        p.invoice = note.numero();
        p.invoiceLink = note.numero();
        p.document = i.document;
        p.kind = QStringLiteral("DUPLICATA");
        p.history = i.history;
        p.value = i.value;
        p.state = payables::Aberta;
        kept.append(p);
    }
    note.payables = kept;
    note.header.set(QStringLiteral("OBS8"), frame::zerarcodigo(QString::number(count), 3));
    note.pending = true;
}

// An index outside the list is ignored without an error. After a removal the later payables move
// down by one index.
void removePayable(PurchaseNote &note, int index)
{
    if (index < 0 || index >= note.payables.size())
        return;
    if (note.payables.at(index).state == payables::Paga)
        throw NoteRefused(
            QStringLiteral("Este documento já foi pago! Impossível prosseguir com a exclusao!"));
    note.payables.removeAt(index);
    note.pending = true;
}

void changePayable(PurchaseNote &note, int index, const payables::Payable &changed)
{
    if (index < 0 || index >= note.payables.size())
        return;
    if (note.payables.at(index).state == payables::Paga)
        throw NoteRefused(
            QStringLiteral("Este documento já foi pago! Impossível prosseguir com a edição!"));
    payables::Payable p = changed;
    // Code and state are not taken from the edit: the payable keeps its identity and cannot become
    // paid this way.
    p.code = note.payables.at(index).code;
    p.state = payables::Aberta;
    note.payables[index] = p;
    note.pending = true;
}

// A new note may generate repeatedly; a stored one only while it has no payables, so generating
// once on it closes the panel.
bool billingPanelEnabled(const PurchaseNote &note)
{
    return note.isNew || note.payables.isEmpty();
}

} // namespace kd::purchasing
