/*
 * Gathers what a sale printout needs from the database and picks the path of the printer it goes
 * to. The three loaders share only the connection they are given: one reads the settings row, one
 * the sale with its customer and seller, one the sale's receivables. Sale and receivables keep
 * their whole row as a map, so later steps can reach columns that have no field of their own. The
 * printer path runs no query; its fallback is handed in by the caller.
 */
#include "salesdocs/printing/saleprintdata.h"

#include "platform/db/query.h"
#include "platform/db/rowmap.h"
#include "platform/text/codepage.h"

#include <QFile>

namespace kd::salesdocs {

// Only the first row is read. With no row at all the struct keeps its defaults: a null tipoNota, 0
// for both numbers and an empty porta.
SalePrintSettings loadSalePrintSettings(db::Connection &connection)
{
    SalePrintSettings s;
    QSqlQuery q = db::exec(connection,
                           QStringLiteral("SELECT VENDA_TIPONOTA, VENDA_QTDE_VIAS_NOTA, "
                                          "BOBINA_SUBIRPAPEL, VENDA_PORTA_IMPRESSORA "
                                          "FROM c000001"));
    if (q.next()) {
        s.tipoNota = q.value(0);
        s.vias = q.value(1).toInt();
        s.subirPapel = q.value(2).toInt();
        s.porta = q.value(3).toString();
    }
    return s;
}

SaleRecord loadSaleRecord(db::Connection &connection, const QString &codigo)
{
    SaleRecord s;
    QSqlQuery q = db::exec(
        connection,
        QStringLiteral("SELECT v.*, c.NOME AS CLIENTE, f.NOME AS VENDEDOR FROM c000048 v "
                       "JOIN c000007 c ON c.CODIGO = v.CODCLIENTE "
                       "LEFT JOIN c000008 f ON f.CODIGO = v.CODVENDEDOR WHERE v.CODIGO = ?"),
        {codigo});
    if (!q.next())
        return s;
    // Set only once a row has been read, so a caller must test it before relying on the other
    // fields.
    s.found = true;
    s.colunas = db::rowMap(q);
    const QVariantMap &m = s.colunas;
    auto money = [&m](const char *name) { return m.value(QLatin1String(name)).toDouble(); };
    s.codigo = m.value(QStringLiteral("CODIGO")).toString();
    s.data = m.value(QStringLiteral("DATA")).toDate();
    s.cliente = m.value(QStringLiteral("CLIENTE")).toString();
    s.vendedor = m.value(QStringLiteral("VENDEDOR")).toString();
    s.subtotal = money("SUBTOTAL");
    s.desconto = money("DESCONTO");
    s.acrescimo = money("ACRESCIMO");
    s.total = money("TOTAL");
    s.meio_dinheiro = money("MEIO_DINHEIRO");
    s.meio_chequeav = money("MEIO_CHEQUEAV");
    s.meio_chequeap = money("MEIO_CHEQUEAP");
    s.meio_cartaocred = money("MEIO_CARTAOCRED");
    s.meio_cartaodeb = money("MEIO_CARTAODEB");
    s.meio_crediario = money("MEIO_CREDIARIO");
    return s;
}

QList<SaleReceivable> loadSaleReceivables(db::Connection &connection, const QString &codigo)
{
    QList<SaleReceivable> out;
    QSqlQuery q = db::exec(
        connection,
        QStringLiteral("SELECT r.*, c.NOME AS CLIENTE FROM c000049 r "
                       "LEFT JOIN c000007 c ON c.CODIGO = r.CODCLIENTE WHERE r.CODVENDA = ? "
                       "ORDER BY r.DATA_VENCIMENTO, r.CODIGO"),
        {codigo});
    while (q.next())
        out.append({db::rowMap(q)});
    return out;
}

QString salePrinterPath(const QString &workstationSettingsPath, const QString &configured)
{
    QFile file(workstationSettingsPath);
    QString own;
    if (file.open(QIODevice::ReadOnly)) {
        const QString content = text::fromWindows1252(file.readAll());
        for (const QString &line : content.split(u'\n')) {
            // The key has seven characters and mid(8) also skips the separator after it; trimmed()
            // drops the carriage return of a Windows line end, so "imp-ven=LPT1\r" gives "LPT1".
            // The last matching line wins, even when it is blank.
            if (line.startsWith(QLatin1String("imp-ven")))
                own = line.mid(8).trimmed();
        }
    }
    // An unopened file, a missing key and a blank value all leave own empty and so end at the
    // configured path.
    return own.isEmpty() ? configured.trimmed() : own;
}

} // namespace kd::salesdocs
