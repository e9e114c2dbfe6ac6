#pragma once

#include "platform/report/rowsource.h"

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::report {

// A database dataset read by a report. It walks the rows with a cursor of its own and
// never moves the dataset: moving would post a row the window keeps in edit and run the
// window's scroll hooks. Until first() it stands on the dataset's current row, edit
// buffer included, so a header row left in edit is read as the window filled it. A row
// still being inserted is seen only there, not among the rows that first() walks.
class DatasetSource final : public RowSource
{
public:
    explicit DatasetSource(const db::Dataset &dataset);

    const db::Dataset &dataset() const { return m_dataset; }
    // Back to the dataset's current row (as before the first first()).
    void followCurrent() { m_row = -1; }

    void first() override;
    void next() override;
    bool eof() const override;
    int fieldCount() const override;
    int fieldIndex(const QString &name) const override;
    QString fieldName(int index) const override;
    QVariant value(int index) const override;
    int bookmark() const override { return m_row; }
    QVariant valueAt(int bookmark, int index) const override;
    using RowSource::value;

private:
    const db::Dataset &m_dataset;
    int m_row = -1; // -1: the dataset's current row
};

} // namespace kd::report
