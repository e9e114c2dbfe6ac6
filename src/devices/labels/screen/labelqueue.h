#pragma once

#include "devices/labels/screen/labellayouts.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::devices {

// What the queue shows of a product beside its own columns.
struct LabelProductLookup
{
    QString unidade, localizacao, fornecedor, marca, complemento, autoAplicacao;
    QDate ultimaCompra;
};

// The label queue (cl00005) and the per-label table (CL00007) of one workstation: every
// read, deletion and rebuild is filtered by its terminal number, so two workstations keep
// their queues apart. Each write is a short transaction of its own. Database errors are
// kd::db::Error.
class LabelQueue
{
public:
    LabelQueue(db::Connection &connection, const QString &terminal);

    const QString &terminal() const { return m_terminal; }

    void clear();
    // Appends rows at the end of the queue (in one transaction).
    void append(const QList<LabelQueueRow> &rows);
    // The next free ITEM, which keys a row within the workstation's queue.
    int nextItem() const;
    // The queue in its order, with the products' look-up fields.
    QList<LabelQueueRow> rows() const;
    int count() const;
    // The look-up fields of the products in the queue, and of one product.
    QHash<QString, LabelProductLookup> lookups() const;
    LabelProductLookup lookup(const QString &codproduto) const;

    // Empties the queue and fills it with the products on promotion in the period (promocao)
    // or repriced in it, one label each at the current sale price. Answers the count.
    int importPeriod(bool promocao, const QDate &inicial, const QDate &final);

    // CL00007 of the workstation replaced by the rows, in one transaction.
    void rebuildWorkTable(const QList<LabelWorkRow> &rows);
    int workTableCount() const;

private:
    db::Connection &m_connection;
    QString m_terminal;
};

} // namespace kd::devices
