#pragma once

// The "Faturamento" page's work on the document: generating the note's instalments and
// changing or deleting one of them. Nothing reaches the database before the note's save.
// Refusals throw NoteRefused with the user's message and leave the document as it was.

#include "purchasing/note/purchasenote.h"

namespace kd::purchasing {

// "Gerar...": count instalments of the computed total shown (display.total) or, when that
// is 0, of the typed note total, due monthly from the issue date, documents NUMERO + "/" + i,
// "DUPLICATA", account OBS5 and history OBS6; the cents left over go on the last one. They
// replace the note's open payables; paid ones stay.
void generatePayables(PurchaseNote &note, int count);

// "Excluir Documento" after the confirmation; a paid payable is refused.
void removePayable(PurchaseNote &note, int index);
// An edit in the grid; a paid payable is refused.
void changePayable(PurchaseNote &note, int index, const payables::Payable &changed);

// Whether the panel with account, history, count and "Gerar..." may be used.
bool billingPanelEnabled(const PurchaseNote &note);

} // namespace kd::purchasing
