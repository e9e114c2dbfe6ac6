#pragma once

#include "fiscalfiles/sintegra/screens/bookselection.h"
#include "platform/text/decimal4.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace kd::db {
class Connection;
class Dataset;
} // namespace kd::db

namespace kd::fiscalfiles::sintegra::screens {

// One column of a grid: the field and its title.
struct BookColumn
{
    QString field;
    QString title;
    int widthChars = 0;
};

// The fiscal book as the generation window shows it: the statements of its grids over this
// workstation's rows of the work tables (and the period's freight documents), the filters,
// the totals and the TURBO mark. Orders come only from the grid's own column list, values
// are always bound.
class SintegraBook
{
public:
    SintegraBook(QString terminal, QDate first, QDate last);

    void setPeriod(QDate first, QDate last);
    const QString &terminal() const { return m_terminal; }

    static QList<BookColumn> columns(BookGrid grid);
    // The field of a grid's column shown at `index`; empty when there is none.
    static QString sortField(BookGrid grid, int index);

    // The rows of a grid. `filterText` empty: every row of the grid; otherwise the rows of
    // that CFOP or note number, of either TIPO on "50 - Saída". `order` must be one of the
    // grid's own columns (anything else gives the grid's own order).
    BookSelection selection(BookGrid grid, const QString &filterText = {},
                            BookFilter filter = BookFilter::Cfop, const QString &order = {}) const;
    // The text a filter compares: a note number filled with leading zeros to 6.
    static QString filterValue(const QString &text, BookFilter filter);

    // The sum of VALOR_CONTABIL (TOTAL_NOTA on "70 - Entrada") over every row of the dataset,
    // exact; nothing when a value cannot be read (the caller shows the error, never a part).
    static std::optional<text::Decimal4> total(const db::Dataset &dataset, BookGrid grid,
                                               QString *error = nullptr);
    // ",0.00;(,0.00)".
    static QString formatTotal(text::Decimal4 total);

    // Gives the dataset the selection and opens it; work-table rows are written back by the
    // keys of a row (the tables keep one row per document, CFOP and rate).
    static void open(db::Dataset &dataset, BookGrid grid, const BookSelection &selection);
    // The double click: TURBO 1 becomes 0, anything else 1; the row is posted at once.
    static void flipTurbo(db::Dataset &dataset);

private:
    QString m_terminal;
    QDate m_first;
    QDate m_last;
};

} // namespace kd::fiscalfiles::sintegra::screens
