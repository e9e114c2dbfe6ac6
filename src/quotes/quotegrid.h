#pragma once

// Read-only lists of the quote windows: a grid of texts, a row per record.

#include <QList>
#include <QStringList>

class QTableWidget;
class QWidget;

namespace kd::quotes {

QTableWidget *makeQuoteGrid(QWidget *parent, const char *name, const QStringList &titles);
void fillQuoteGrid(QTableWidget *grid, const QList<QStringList> &rows);
QString quoteMoney(double v);

} // namespace kd::quotes
