#pragma once

// The fixed choices of the settings window: the print-layout lists whose 0-based position
// the configuration row stores, and the quote checklist kept as items each followed by ";".

#include <QString>
#include <QStringList>

namespace kd::frame {

// "Venda:" by the line of business of the stored row (4: fuel station).
QStringList vendaLayoutItems(int ramoAtividade);
QStringList osLayoutItems();
QStringList orcamentoLayoutItems();
QStringList entregaLayoutItems();
QStringList extratoLayoutItems();
QStringList reciboLayoutItems();
QStringList nfFonteItems();

// The pieces of the stored checklist before its last ";" (the text after it is dropped).
QStringList splitChecklist(const QString &stored);
// Each item followed by ";"; no items give the empty text.
QString joinChecklist(const QStringList &items);

} // namespace kd::frame
