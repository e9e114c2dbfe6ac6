#pragma once

// The rows the pre-sale list shows: the pending pre-sales and the items of one, as table
// models over the desk's records (a poll replaces them whole).

#include "presale/presaledesk.h"

#include <QAbstractTableModel>

namespace kd::presale {

class PreSaleListModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QVector<PreSaleHeader> rows);
    const QVector<PreSaleHeader> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QVector<PreSaleHeader> m_rows;
};

class PreSaleItemsModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QVector<PreSaleItem> rows);
    const QVector<PreSaleItem> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QVector<PreSaleItem> m_rows;
};

} // namespace kd::presale
