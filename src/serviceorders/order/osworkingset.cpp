/*
 * Holds one service order in memory, either filled with starting values or read with its services
 * and kind-9 product lines, and keeps its totals in step with its rows. Every change to the
 * columns, services, products or kind ends in recompute, which writes the totals back into the
 * same column map that the writer later stores. Product lines are told apart by their movement
 * code: one without a code is still to be inserted, and one with a code that is taken out is
 * remembered so that its write can be undone. After the commit, markWritten brings both lists in
 * line with the database.
 */
#include "serviceorders/order/osworkingset.h"

#include "platform/db/query.h"
#include "platform/db/rowmap.h"
#include "platform/error/error.h"
#include "platform/text/money.h"

#include <QSqlQuery>

namespace kd::serviceorders {

// The set stays marked as new, its default, until markWritten. The closing recompute also puts the
// total columns into the row, so a fresh order carries zeros there instead of lacking the keys.
OsWorkingSet OsWorkingSet::include(const QString &code, const QDate &date)
{
    OsWorkingSet set;
    set.m_row.insert(QStringLiteral("CODIGO"), code);
    set.m_row.insert(QStringLiteral("DATA"), date.startOfDay());
    set.m_row.insert(QStringLiteral("SITUACAO"), aguardando());
    set.m_row.insert(QStringLiteral("CUPOMFISCAL"), 0);
    set.m_row.insert(QStringLiteral("TIPO"), QStringLiteral("INTERNA"));
    set.m_row.insert(QStringLiteral("ATENDIMENTO"), QStringLiteral("AVULSO"));
    set.recompute();
    return set;
}

OsWorkingSet OsWorkingSet::read(db::Connection &connection, const QString &code, OsKind kind)
{
    OsWorkingSet set;
    // The kind must be set before the recompute at the end, because it decides whether the trip
    // total is calculated again or kept as stored.
    set.m_kind = kind;
    QSqlQuery os = db::exec(connection, QStringLiteral("select * from c000051 where codigo = ?"),
                            {code});
    if (!os.next())
        throw Error(QStringLiteral("A O.S. %1 não foi encontrada!").arg(code));
    set.m_row = db::rowMap(os);
    set.m_new = false;
    QSqlQuery services = db::exec(
        connection,
        QStringLiteral("select s.codservico, s.servico, s.complemento, s.codtecnico, s.valor, "
                       "f.nome from c000053 s left join c000008 f on f.codigo = s.codtecnico "
                       "where s.codos = ?"),
        {code});
    // The left join keeps a service whose technician is empty or unknown, with an empty name.
    // Column 5 is taken before column 4 because the struct has the technician's name ahead of the
    // amount.
    while (services.next())
        set.m_services.append({services.value(0).toString(), services.value(1).toString(),
                               services.value(2).toString(), services.value(3).toString(),
                               services.value(5).toString(), services.value(4).toDouble()});
    QSqlQuery products = db::exec(
        connection,
        QStringLiteral("select codigo, codproduto, produto, unidade, cst, serial, codgrade, qtde, "
                       "unitario, total, desconto, acrescimo, aliquota from c000032 where "
                       "codnota = ? and movimento = 9 order by codigo"),
        {code});
    while (products.next()) {
        OsProductLine line;
        line.movementCode = products.value(0).toString();
        line.codproduto = products.value(1).toString();
        line.produto = products.value(2).toString();
        line.unidade = products.value(3).toString();
        line.cst = products.value(4).toString();
        line.serial = products.value(5).toString();
        // A stored serial of six zeros counts as no serial. Left in place, it would make the
        // writer try to free a serial row when the line is removed.
        if (line.serial == QLatin1String("000000"))
            line.serial.clear();
        line.codgrade = products.value(6).toString();
        line.qtde = products.value(7).toDouble();
        line.unitario = products.value(8).toDouble();
        // The line's total is taken as stored, not worked out from quantity and price; recompute
        // only adds these totals up.
        line.total = products.value(9).toDouble();
        line.desconto = products.value(10).toDouble();
        line.acrescimo = products.value(11).toDouble();
        line.aliquota = products.value(12).toDouble();
        set.m_products.append(line);
    }
    set.recompute();
    return set;
}

// The name is upper-cased because value() looks it up that way and recompute reads upper-case
// keys. A calculated column such as TOTAL can't be set from here: the recompute that follows
// overwrites it.
void OsWorkingSet::setValue(const QString &column, const QVariant &value)
{
    m_row.insert(column.toUpper(), value);
    recompute();
}

void OsWorkingSet::addService(const OsService &service)
{
    m_services.append(service);
    recompute();
}

// An index outside the list, such as -1 for no selected row, changes nothing.
void OsWorkingSet::setService(int index, const OsService &service)
{
    if (index < 0 || index >= m_services.size())
        return;
    m_services[index] = service;
    recompute();
}

void OsWorkingSet::removeService(int index)
{
    if (index < 0 || index >= m_services.size())
        return;
    m_services.removeAt(index);
    recompute();
}

void OsWorkingSet::addProduct(const OsProductLine &line)
{
    m_products.append(line);
    recompute();
}

// A line never written just disappears. A written one moves to the removed list, since its stock
// movement and any serial or grid cell it took still have to be reversed at the next save.
void OsWorkingSet::removeProduct(int index)
{
    if (index < 0 || index >= m_products.size())
        return;
    const OsProductLine line = m_products.takeAt(index);
    if (line.isWritten())
        m_removed.append(line);
    recompute();
}

// Product and serial must both match, so the same serial text under another product does not
// count. Removed lines are not looked at, which lets a serial taken out of the order be picked
// again.
bool OsWorkingSet::holdsSerial(const QString &product, const QString &serial) const
{
    for (const OsProductLine &line : m_products) {
        if (line.codproduto == product && line.serial == serial)
            return true;
    }
    return false;
}

// Call this, or setLookup, after a code changes: setValue leaves the texts alone, and the writer
// stores the "cliente" text with each serial it sells.
void OsWorkingSet::refreshLookups(db::Connection &connection)
{
    // An empty code gives an empty text without a query, which also clears the text left by an
    // earlier code.
    auto name = [&](const char *sql, const QString &column) {
        const QString code = text(column);
        if (code.isEmpty())
            return QString();
        return db::scalar(connection, QString::fromLatin1(sql), {code}).toString();
    };
    m_lookups.insert(QStringLiteral("atendente"), name("select nome from c000008 where codigo = ?",
                                                       QStringLiteral("CODATENDENTE")));
    m_lookups.insert(
        QStringLiteral("detectado_tecnico"),
        name("select nome from c000008 where codigo = ?", QStringLiteral("DETECTADO_CODTECNICO")));
    m_lookups.insert(QStringLiteral("setor"), name("select setor from c000052 where codigo = ?",
                                                   QStringLiteral("CODSETOR")));
    m_lookups.insert(QStringLiteral("veiculo"), name("select nome from c000054 where codigo = ?",
                                                     QStringLiteral("CODVEICULO")));
    m_lookups.insert(QStringLiteral("terceiro"), name("select nome from c000009 where codigo = ?",
                                                      QStringLiteral("CODTERCEIRO")));
    static const char *const customerColumns[][2] = {
        {"cliente", "NOME"},
        {"cliente_endereco", "ENDERECO"},
        {"cliente_bairro", "BAIRRO"},
        {"cliente_cidade", "CIDADE"},
        {"cliente_uf", "UF"},
        {"cliente_cpf", "CPF"},
        {"cliente_rg", "RG"},
        {"cliente_cep", "CEP"},
        {"cliente_telefone", "TELEFONE1"},
    };
    // Stays empty when the order has no customer or the code is not found, so every customer text
    // below is then blanked rather than kept from the previous customer.
    QVariantMap customerRow;
    if (!customer().isEmpty()) {
        QSqlQuery query = db::exec(
            connection, QStringLiteral("select * from c000007 where codigo = ?"), {customer()});
        if (query.next())
            customerRow = db::rowMap(query);
    }
    for (const auto &pair : customerColumns)
        m_lookups.insert(QString::fromLatin1(pair[0]),
                         customerRow.value(QString::fromLatin1(pair[1])).toString());
    // A customer reached on a mobile only is reached there.
    for (const char *phone : {"CELULAR", "TELEFONE2"}) {
        // Stops at the first number that is not blank. With TELEFONE1 blank and CELULAR filled,
        // the first pass stores CELULAR and the second ends the loop before TELEFONE2 is tried.
        if (!m_lookups.value(QStringLiteral("cliente_telefone")).toString().trimmed().isEmpty())
            break;
        m_lookups.insert(QStringLiteral("cliente_telefone"),
                         customerRow.value(QString::fromLatin1(phone)).toString());
    }
}

// Going to the general kind replaces the stored trip and outside-work totals with sums of their
// parts; going to the workshop's kind leaves them as they are at that moment.
void OsWorkingSet::setKind(OsKind kind)
{
    m_kind = kind;
    recompute();
}

// The codes must come in the order of the unwritten lines, as the writer returns them. With lines
// A (written), B and C and codes 7 and 8, B gets 7 and C gets 8. Clearing the removed list keeps
// the next save from reversing the same lines twice.
void OsWorkingSet::markWritten(const QStringList &newMovementCodes)
{
    int next = 0;
    for (OsProductLine &line : m_products) {
        if (!line.isWritten() && next < newMovementCodes.size())
            line.movementCode = newMovementCodes.at(next++);
    }
    m_removed.clear();
    m_new = false;
}

// The order of the steps matters, because each total is read back from the row by the next one.
// With services of 100.00 less 10.00, products of 50.00 and a trip of 20.00, SUBTOTAL is 160.00;
// an addition of 5.00 and a discount of 15.00 then make TOTAL 150.00.
void OsWorkingSet::recompute()
{
    // Each line is rounded to the cent before it is added, so the totals are the sums of the
    // amounts shown.
    text::Money servicos;
    for (const OsService &service : std::as_const(m_services))
        servicos += text::Money::fromDouble(service.valor);
    text::Money produtos;
    for (const OsProductLine &line : std::as_const(m_products))
        produtos += text::Money::fromDouble(line.total);
    auto set = [this](const char *column, text::Money amount) {
        m_row.insert(QString::fromLatin1(column), amount.toDouble());
    };
    // A column that is missing or null reads as zero, so a new order needs no discount or trip
    // columns for the sums to work.
    auto get = [this](const char *column) {
        return text::Money::fromDouble(m_row.value(QString::fromLatin1(column)).toDouble());
    };
    set("SERVICO_SUBTOTAL", servicos);
    set("SERVICO_TOTAL", servicos - get("SERVICO_DESCONTO"));
    set("PRODUTO_SUBTOTAL", produtos);
    set("PRODUTO_TOTAL", produtos - get("PRODUTO_DESCONTO"));
    // For the general kind TERCEIRO_TOTAL is calculated but stays out of SUBTOTAL; only the
    // workshop's kind adds it.
    const bool workshop = m_kind == OsKind::AutoRepair;
    if (!workshop) {
        set("DESLOC_TOTAL",
            get("DESLOC_COMBUSTIVEL") + get("DESLOC_REFEICAO") + get("DESLOC_HOSPEDAGEM"));
        set("TERCEIRO_TOTAL", get("TERCEIRO_VALOR") + get("TERCEIRO_COMISSAO"));
    }
    set("SUBTOTAL", get("PRODUTO_TOTAL") + get("SERVICO_TOTAL") + get("DESLOC_TOTAL")
                        + (workshop ? get("TERCEIRO_TOTAL") : text::Money()));
    set("TOTAL", get("SUBTOTAL") + get("ACRESCIMO") - get("DESCONTO"));
}

} // namespace kd::serviceorders
