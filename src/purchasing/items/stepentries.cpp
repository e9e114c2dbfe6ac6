/*
 * Holds the entries typed for one purchased item: grid quantities, serials and the yield split.
 * Each class takes its starting rows in the constructor, sums them once, and then adjusts that
 * running sum with every change instead of adding the rows up again. The grid and the serials use
 * the sum to decide whether entry may close, while the refusal and question texts are only
 * supplied here for the caller to show.
 */
#include "purchasing/items/stepentries.h"

#include <cmath>

namespace kd::purchasing::items {

bool Counters::balanced() const
{
    // The tolerance absorbs rounding left by adding and subtracting doubles; an exact comparison
    // could reject matching quantities.
    return std::fabs(difference()) < 0.0005;
}

GridEntry::GridEntry(double total, QList<GridQuantity> cells)
    : m_cells(std::move(cells))
{
    m_counters.total = total;
    for (const GridQuantity &c : m_cells)
        m_counters.typed += c.qtde;
}

void GridEntry::setQuantity(int row, double qtde)
{
    if (row < 0 || row >= m_cells.size())
        return;
    // Only the change is added, and it must be taken before the cell is overwritten: 6 changed to
    // 5 moves typed by -1.
    m_counters.typed += qtde - m_cells[row].qtde;
    m_cells[row].qtde = qtde;
}

bool GridEntry::mayClose() const
{
    // Nothing typed also closes, which is how a user declines the grid, as the refusal text
    // explains.
    return m_counters.balanced() || std::fabs(m_counters.typed) < 0.0005;
}

QString GridEntry::closeRefusal()
{
    return QStringLiteral("Os valores digitados nesta grade não confere com a quantidade deste "
                          "produto! Caso não queira utilizar esta grade, favor zerar todos os "
                          "valores no campo \"QTDE\".");
}

SerialEntries::SerialEntries(double total, QList<SerialEntry> serials)
    : m_serials(std::move(serials))
{
    m_counters.total = total;
    // A serial whose whole stock is 0 still counts as one, so serials no longer in stock keep
    // their place in the total; a stock of 3 counts as 3.
    for (const SerialEntry &s : m_serials)
        m_counters.typed += std::trunc(s.estoque) == 0 ? 1 : std::trunc(s.estoque);
}

bool SerialEntries::add(const QString &serial)
{
    const QString typed = serial.trimmed();
    if (typed.isEmpty())
        return false;
    // Duplicates are compared trimmed but case-sensitively, and only against this item's own list.
    for (const SerialEntry &s : std::as_const(m_serials))
        if (s.serial.trimmed() == typed)
            return false;
    m_serials.append({QString(), typed, 1, 1});
    m_counters.typed += 1;
    return true;
}

bool SerialEntries::edit(int row, const QString &serial)
{
    // Only a row with situacao 1 may change; others are refused with false and stay as they were.
    if (row < 0 || row >= m_serials.size() || m_serials[row].situacao != 1)
        return false;
    m_serials[row].serial = serial.trimmed();
    return true;
}

bool SerialEntries::remove(int row)
{
    if (row < 0 || row >= m_serials.size() || m_serials[row].situacao != 1)
        return false;
    // Only a serial that carries a codigo is remembered as removed; one without it simply
    // disappears from the list. The codigo must be read before removeAt drops the row.
    if (!m_serials[row].codigo.isEmpty())
        m_removed << m_serials[row].codigo;
    m_serials.removeAt(row);
    m_counters.typed -= 1;
    return true;
}

bool SerialEntries::mayClose() const
{
    return m_counters.balanced() || std::fabs(m_counters.typed) < 0.0005;
}

QString SerialEntries::soldEditRefusal()
{
    return QStringLiteral("Este serial já foi vendido! Impossível fazer edição do mesmo!");
}

QString SerialEntries::removeRefusal()
{
    return QStringLiteral("Este serial não está no estoque! Impossível fazer exclusão pela nota "
                          "de entrada!");
}

QString SerialEntries::closeRefusal()
{
    return QStringLiteral("A quantidade de seriais digitados não confere com a quantidade deste "
                          "produto! Favor verificar.");
}

YieldSplit::YieldSplit(double qtde, double unitario, QList<YieldPart> parts)
    : m_total(qtde)
    , m_parts(std::move(parts))
{
    for (YieldPart &p : m_parts) {
        // Quantity and value are recalculated from the percentage, replacing what the part came
        // with: 25% of 200 at a unit price of 3 gives 50 and 150.
        p.quantidade = m_total * p.rendimento / 100.0;
        p.valor = p.quantidade * unitario;
        m_typed += p.quantidade;
    }
}

void YieldSplit::setQuantity(int row, double quantidade)
{
    if (row < 0 || row >= m_parts.size())
        return;
    YieldPart &p = m_parts[row];
    m_typed += quantidade - p.quantidade;
    p.quantidade = quantidade;
    // The percentage follows the typed quantity, so 80 of 200 becomes 40%; a zero total gives 0
    // rather than a division by zero.
    p.rendimento = m_total > 0 ? quantidade * 100.0 / m_total : 0.0;
}

QString YieldSplit::differenceQuestion()
{
    return QStringLiteral("Há diferença no rateio! Deseja continuar?");
}

QString YieldSplit::processQuestion()
{
    return QStringLiteral("Tem certeza que deseja Processar a Rentabilidade?");
}

} // namespace kd::purchasing::items
