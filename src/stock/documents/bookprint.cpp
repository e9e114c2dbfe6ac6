/*
 * Builds the printed inventory book in two steps. readBookRows runs three selects over INVENTARIO
 * for one year and month: the detail rows, the totals per type, CST and rate, and the totals per
 * type. prepareBook then loads the template, rewinds those sets together with the issuer and
 * header sets, and binds all five to the report by name before preparing it. The report is given
 * the sets by address, so the caller keeps them in place while it works with the report.
 */
#include "stock/documents/bookprint.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/report/templatefinder.h"

#include <QSqlQuery>

namespace kd::stock {

namespace {

// The two placeholders are bound in order, year then month, so a statement passed in must test ANO
// before MES. The rows are taken into a RowSet before finish() ends the query.
report::RowSet bookQuery(db::Connection &connection, const QString &sql, int ano, int mes)
{
    QSqlQuery query = db::exec(connection, sql, {ano, mes});
    report::RowSet rows = report::RowSet::fromQuery(query);
    query.finish();
    return rows;
}

} // namespace

QString bookRateName(const QString &tipo, const QString &cst, double aliquota)
{
    // QString::number writes a decimal point whatever the locale, so a rate of 7.5 ends the name
    // with "7.50%".
    return tipo + cst + QString::number(aliquota, 'f', 2) + QLatin1Char('%');
}

BookRows readBookRows(db::Connection &connection, int ano, int mes)
{
    BookRows rows;
    rows.fsinventario = bookQuery(
        connection,
        QStringLiteral("select CODPRODUTO, ANO, MES, DATA, DATA_POSTERIOR, TIPO, PRODUTO, UNIDADE,"
                       " CST, ALIQUOTA, ESTOQUE, CUSTO, VENDA, TOTAL from INVENTARIO"
                       " where ANO = ? and MES = ? order by TIPO, CST, ALIQUOTA, PRODUTO"),
        ano, mes);
    // The label is built from the three columns that lead the sort order, so rows of one type, CST
    // and rate stand together under the same text.
    rows.fsinventario.addColumn(QStringLiteral("nome_aliquota"));
    for (int i = 0; i < rows.fsinventario.rowCount(); ++i)
        rows.fsinventario.setValue(
            i, QStringLiteral("nome_aliquota"),
            bookRateName(rows.fsinventario.at(i, QStringLiteral("TIPO")).toString(),
                         rows.fsinventario.at(i, QStringLiteral("CST")).toString(),
                         rows.fsinventario.at(i, QStringLiteral("ALIQUOTA")).toDouble()));
    rows.fstotal = bookQuery(connection,
                             QStringLiteral("select TIPO, CST, ALIQUOTA, sum(TOTAL) as TOTAL"
                                            " from INVENTARIO where ANO = ? and MES = ?"
                                            " group by TIPO, CST, ALIQUOTA"
                                            " order by TIPO, CST, ALIQUOTA"),
                             ano, mes);
    rows.fstotalTipo = bookQuery(connection,
                                 QStringLiteral("select TIPO, sum(TOTAL) as TOTAL from INVENTARIO"
                                                " where ANO = ? and MES = ? group by TIPO"
                                                " order by TIPO"),
                                 ano, mes);
    return rows;
}

QString prepareBook(report::Report &book, const QString &programFolder, BookRows &rows,
                    report::RowSet &emitente, report::RowSet &header)
{
    const QString name = QStringLiteral("rel/f000126");
    const QString path = report::findTemplate(programFolder, name);
    if (path.isEmpty())
        return report::missingTemplateMessage(name);
    if (!book.load(path))
        return book.errorString();
    // A set that was already walked, for example by an earlier print of the same rows, is put back
    // on its first row before prepare() reads it.
    for (report::RowSet *set :
         {&rows.fsinventario, &rows.fstotal, &rows.fstotalTipo, &emitente, &header})
        set->first();
    book.setDataset(QStringLiteral("fsinventario"), &rows.fsinventario);
    book.setDataset(QStringLiteral("fstotal"), &rows.fstotal);
    book.setDataset(QStringLiteral("fstotal_TIPO"), &rows.fstotalTipo);
    book.setDataset(QStringLiteral("fxemitente"), &emitente);
    book.setDataset(QStringLiteral("fxrelatorio"), &header);
    if (!book.prepare())
        return book.errorString();
    return {};
}

} // namespace kd::stock
