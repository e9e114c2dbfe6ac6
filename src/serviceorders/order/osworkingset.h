#pragma once

// The service order being worked on, wholly in memory: its c000051 row with the look-up texts
// the windows and printouts show, its services (c000053), its product lines (kind-9 movements
// of c000032) and the lines removed since it was read. Nothing reaches the database until
// OsWriter writes it; the totals are recomputed from the rows after every change.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::serviceorders {

struct OsService
{
    QString codservico;
    QString servico;
    QString complemento;
    QString codtecnico;
    QString tecnico; // the technician's NOME, shown only
    double valor = 0.0;
};

struct OsProductLine
{
    QString movementCode; // CODIGO of its c000032 row; empty until written
    QString codproduto;
    QString produto;
    QString unidade;
    QString cst;
    QString serial;   // c000022.SERIAL, empty without one
    QString codgrade; // the cell of c000021, empty without one
    double qtde = 0.0;
    double unitario = 0.0;
    double total = 0.0;
    double desconto = 0.0;
    double acrescimo = 0.0;
    double aliquota = 0.0;
    bool isWritten() const { return !movementCode.isEmpty(); }
};

// Which totals an order sums: the general order its products, services and trip; the
// workshop's all four, its trip and outside work kept as the record holds them (its form has
// no field for them).
enum class OsKind { General, AutoRepair };

class OsWorkingSet
{
public:
    // The states of an open or closed order as the forms show them.
    static QString aguardando() { return QStringLiteral("ABERTA - Aguardando Confirmação"); }
    static QString executando() { return QStringLiteral("ABERTA - Executando Serviços"); }
    static QString fechada() { return QStringLiteral("FECHADA"); }

    // A new order as the list includes it: code, date, the first open state, CUPOMFISCAL 0,
    // TIPO "INTERNA" and ATENDIMENTO "AVULSO".
    static OsWorkingSet include(const QString &code, const QDate &date);
    // The order of code with its services and product lines; throws kd::db::Error, and
    // kd::Error when there is no such order.
    static OsWorkingSet read(db::Connection &connection, const QString &code,
                             OsKind kind = OsKind::General);

    bool isNew() const { return m_new; }
    QString code() const { return text(QStringLiteral("CODIGO")); }
    QString customer() const { return text(QStringLiteral("CODCLIENTE")); }

    QVariant value(const QString &column) const { return m_row.value(column.toUpper()); }
    QString text(const QString &column) const { return value(column).toString(); }
    double money(const QString &column) const { return value(column).toDouble(); }
    // Sets a column and recomputes the totals.
    void setValue(const QString &column, const QVariant &value);
    const QVariantMap &row() const { return m_row; }

    const QList<OsService> &services() const { return m_services; }
    void addService(const OsService &service);
    void setService(int index, const OsService &service);
    void removeService(int index);

    const QList<OsProductLine> &products() const { return m_products; }
    // The written lines taken out since the order was read: the writer reverses them.
    const QList<OsProductLine> &removedProducts() const { return m_removed; }
    void addProduct(const OsProductLine &line);
    void removeProduct(int index);
    // Whether a line of the set (not yet written) already takes that serial of the product.
    bool holdsSerial(const QString &product, const QString &serial) const;

    // The look-up texts (cliente, atendente, detectado_tecnico, setor, veiculo, terceiro and
    // the customer's cliente_endereco ... cliente_telefone) read again for the codes of the
    // row. Throws kd::db::Error.
    void refreshLookups(db::Connection &connection);
    QString lookup(const QString &name) const { return m_lookups.value(name).toString(); }
    // A look-up text as a window shows it before it is read again.
    void setLookup(const QString &name, const QString &value) { m_lookups.insert(name, value); }

    OsKind kind() const { return m_kind; }
    // Recomputes the totals for that kind.
    void setKind(OsKind kind);

    // After a committed write: the lines carry their movement codes, nothing is pending.
    void markWritten(const QStringList &newMovementCodes);

    // The totals from the rows: services and products summed, net of their discounts; the
    // trip and the outside work summed (general kind); SUBTOTAL the products, services and
    // trip, and the outside work too for the workshop's kind; TOTAL with the closing's
    // addition and discount. Every amount rounded to cents.
    void recompute();

private:
    QVariantMap m_row;
    QVariantMap m_lookups;
    QList<OsService> m_services;
    QList<OsProductLine> m_products;
    QList<OsProductLine> m_removed;
    bool m_new = true;
    OsKind m_kind = OsKind::General;
};

} // namespace kd::serviceorders
