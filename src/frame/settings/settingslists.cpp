/*
 * Builds the fixed texts of the layout lists and converts the checklist between its stored text
 * and a list of items. Since a layout is stored by position, the order of entries is part of the
 * data: inserting, removing or sorting entries changes what existing rows mean. The number printed
 * in an entry is only text and can differ from its position.
 */
#include "frame/settings/settingslists.h"

namespace kd::frame {

// The same stored position means different layouts in the two lists: position 3 is "Cupom Fiscal /
// CNFV" for 4 and "Formulário Contínuo - Razão" otherwise.
QStringList vendaLayoutItems(int ramoAtividade)
{
    if (ramoAtividade == 4) {
        return {QStringLiteral("01 - Cupom Fiscal"), QStringLiteral("02 - Nota Fiscal"),
                QStringLiteral("03 - Bobina"), QStringLiteral("04 - Cupom Fiscal / CNFV"),
                QStringLiteral("05 - Bobina - Simples")};
    }
    return {QStringLiteral("01 - Cupom Fiscal"),
            QStringLiteral("02 - Nota Fiscal"),
            QStringLiteral("03 - Bobina"),
            QStringLiteral("04 - Formulário Contínuo - Razão"),
            QStringLiteral("05 - Formulário Contínuo - Carta"),
            QStringLiteral("06 - Pré-impresso (Personalizado)"),
            QStringLiteral("07 - Contrato/Guia de Entrega/Carnê"),
            QStringLiteral("08 - Personalizado"),
            QStringLiteral("09 - Papel A4 - Laser / Tinta"),
            QStringLiteral("10 - Papel Razão - Laser / Tinta"),
            QStringLiteral("11 - Formulário Contínuo - Razão 2"),
            QStringLiteral("12 - Contrato/Guia de Entrega/Carnê+Capa"),
            QStringLiteral("13 - Bobina sem formatação"),
            QStringLiteral("14 - Pedido + Carnê"),
            QStringLiteral("15 - Contrato/Carnê"),
            QStringLiteral("16 - Pedido + Carnê com código de barras"),
            QStringLiteral("17 - Razão Laser - 2")};
}

// The dashed entries 05 and 10 hold their places, so that "06" stays at position 5 and "11" at
// position 10.
QStringList osLayoutItems()
{
    return {QStringLiteral("01 - CUPOM FISCAL"),
            QStringLiteral("02 - NOTA FISCAL"),
            QStringLiteral("03 - FORMULÁRIO CONTÍNUO - RAZÃO"),
            QStringLiteral("04 - CONTÍNUO (AUTO-PEÇAS)"),
            QStringLiteral("05 - ------------------------------------------"),
            QStringLiteral("06 - PRÉ-IMPRESSO (PERSONALIZADO)"),
            QStringLiteral("07 - A4"),
            QStringLiteral("08 - RAZÃO (LASER)"),
            QStringLiteral("09 - FORMULÁRIO CONTÍNUO - CARTA"),
            QStringLiteral("10 - -----------------------------------------"),
            QStringLiteral("11 - RAZÃO (AUTO-PEÇAS)"),
            QStringLiteral("12 - FORMULÁRIO CONTÍNUO - CARTA (PERSONALIZADO)"),
            QStringLiteral("13 - CUPOM FISCAL + NOTA FISCAL")};
}

// There is no "02", so the printed number runs ahead of the position from the second entry on:
// "03" is at position 1 and "05" at position 3.
QStringList orcamentoLayoutItems()
{
    return {QStringLiteral("01 - PAPEL A4"), QStringLiteral("03 - FORMULÁRIO CONTÍNUO - RAZÃO"),
            QStringLiteral("04 - FORMULÁRIO CONTÍNUO - CARTA"), QStringLiteral("05 - BOBINA")};
}

// "4" comes before "3" here: position 2 is "CARTA MATRICIAL" and position 3 "RAZÃO LASER/TINTA".
QStringList entregaLayoutItems()
{
    return {QStringLiteral("1 - BOBINA"), QStringLiteral("2 - RAZÃO MATRICIAL"),
            QStringLiteral("4 - CARTA MATRICIAL"), QStringLiteral("3 - RAZÃO LASER/TINTA")};
}

QStringList extratoLayoutItems()
{
    return {QStringLiteral("01 - BOBINA"), QStringLiteral("02 - PAPEL A4 - LASER / TINTA")};
}

// The last entry is blank on purpose of position: 3 selects an empty text.
QStringList reciboLayoutItems()
{
    return {QStringLiteral("01 - ECF"), QStringLiteral("02 - BOBINA"),
            QStringLiteral("03 - PAPEL A4 - LASER / TINTA"), QString()};
}

QStringList nfFonteItems()
{
    return {QStringLiteral("01 - FONTE DO WINDOWS"), QStringLiteral("02 - FONTE DO MS-DOS"),
            QStringLiteral("03 - PERSONALIZADO")};
}

QStringList splitChecklist(const QString &stored)
{
    // "a;b;" splits into "a", "b" and an empty piece, and the last one is dropped. Empty text
    // still gives one piece, so removeLast has something to remove and the result is an empty
    // list.
    QStringList pieces = stored.split(QLatin1Char(';'));
    pieces.removeLast();
    return pieces;
}

QString joinChecklist(const QStringList &items)
{
    // An item must not hold ";" itself, or splitChecklist reads it back as two. The closing ";"
    // after the last item is what keeps that item when the text is split.
    QString stored;
    for (const QString &item : items)
        stored += item + QLatin1Char(';');
    return stored;
}

} // namespace kd::frame
