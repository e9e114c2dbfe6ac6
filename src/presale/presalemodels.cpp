/*
 * Turns the desk's pre-sale and item records into display text for two flat, read-only table
 * models. Each model holds its own list; setRows swaps it whole inside a model reset, after which
 * a view asks for counts, titles and cell values again. The meaning of a column is spread over the
 * title array, the column count and the switch in data, so these have to change together.
 */
#include "presale/presalemodels.h"

#include "platform/text/numberformat.h"

namespace kd::presale {

namespace {

QString amount(double value)
{
    return text::formatFloat(QStringLiteral("###,###,##0.00"), value);
}

QString dateOf(const QDateTime &moment)
{
    return moment.date().toString(QStringLiteral("dd/MM/yyyy"));
}

// The count travels beside the array because the array arrives as a bare pointer. Any other role,
// a vertical header or a section out of range gets an invalid QVariant, which Qt takes as nothing
// to show.
QVariant titleOf(const char *const *titles, int count, int section, Qt::Orientation o, int role)
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= count)
        return {};
    return QString::fromUtf8(titles[section]);
}

const char *const kListTitles[] = {"Número", "Data", "Cliente", "Total", "Vendedor"};
const char *const kItemTitles[] = {"Data",   "Código", "Produto",  "Un.",   "CST",
                                   "Serial", "Qtde",   "Unitário", "Total", "Aliq."};

} // namespace

// The reset makes a view drop its selection and current index, so whoever refreshes the list must
// find the chosen row again, for instance by CODIGO with PreSaleDesk::rowOf.
void PreSaleListModel::setRows(QVector<PreSaleHeader> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int PreSaleListModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has to report 0 rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PreSaleListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant PreSaleListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const PreSaleHeader &h = m_rows.at(index.row());
    // Total is the one column aligned right. This test must stay ahead of the display role check
    // below, which turns every other role away.
    if (role == Qt::TextAlignmentRole && index.column() == 3)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return h.codigo;
    case 1:
        return dateOf(h.data);
    case 2:
        return h.cliente;
    case 3:
        return amount(h.total);
    case 4:
        return h.vendedor;
    }
    return {};
}

QVariant PreSaleListModel::headerData(int section, Qt::Orientation o, int role) const
{
    return titleOf(kListTitles, 5, section, o, role);
}

void PreSaleItemsModel::setRows(QVector<PreSaleItem> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int PreSaleItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PreSaleItemsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 10;
}

QVariant PreSaleItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole)
        return {};
    const PreSaleItem &i = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        return dateOf(i.data);
    case 1:
        return i.codproduto;
    case 2:
        return i.produto;
    case 3:
        return i.unidade;
    case 4:
        return i.cst;
    case 5:
        return i.serial;
    case 6:
        // Quantity and rate skip the money mask: QString::number gives up to six significant
        // digits without trailing zeros, so 2 shows as "2" and 1.5 as "1.5".
        return QString::number(i.qtde);
    case 7:
        return amount(i.unitario);
    case 8:
        return amount(i.total);
    case 9:
        return QString::number(i.aliquota);
    }
    return {};
}

QVariant PreSaleItemsModel::headerData(int section, Qt::Orientation o, int role) const
{
    return titleOf(kItemTitles, 10, section, o, role);
}

} // namespace kd::presale
