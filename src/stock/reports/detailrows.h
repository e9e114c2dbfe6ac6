#pragma once

// The rows of a detail band under the current row of its master: the rows are indexed once
// by their key, so that each master row reaches its own rows at once instead of the band
// scanning every row for every master (a group of 50,000 products under 1,500 subgroups).

#include "platform/report/rowset.h"
#include "platform/report/rowsource.h"

#include <QHash>
#include <QPair>
#include <QString>

namespace kd::stock::reports {

class DetailRows final : public report::RowSource
{
public:
    // rows is read once, in its order (its cursor moves); the rows of one key must follow
    // each other.
    DetailRows(report::RowSet &rows, const QString &key, const report::RowSource &master,
               const QString &masterKey);

    void first() override;
    void next() override;
    bool eof() const override;
    int fieldCount() const override { return int(m_columns.size()); }
    int fieldIndex(const QString &name) const override;
    QVariant value(int index) const override;
    using RowSource::value;

private:
    QStringList m_columns;
    QHash<QString, int> m_index;
    QVector<QVariantList> m_rows;
    QHash<QString, QPair<int, int>> m_ranges; // key → [first, end)
    const report::RowSource &m_master;
    QString m_masterKey;
    int m_cursor = 0;
    int m_end = 0;
};

} // namespace kd::stock::reports
