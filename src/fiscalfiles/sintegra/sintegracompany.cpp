/*
 * Reads companies from C000004: one full row by its code as a SintegraCompany, or the code and
 * name of each company as a list. Both run a single query on the connection passed in and hand
 * back copies, so a result does not follow later changes of the table.
 */
#include "fiscalfiles/sintegra/sintegracompany.h"

#include "platform/db/query.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>

namespace kd::fiscalfiles::sintegra {

SintegraCompany SintegraCompany::read(db::Connection &connection, const QString &codigo)
{
    QSqlQuery q = db::exec(connection,
                           QStringLiteral("SELECT CODIGO, CNPJ, IE, FILIAL, CIDADE, UF, FAX, "
                                          "ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CEP, "
                                          "RESPONSAVEL, TELEFONE, ECF, CONTRIBUINTE_IPI, "
                                          "SUBSTITUTO_TRIBUTARIO FROM C000004 WHERE CODIGO = ?"),
                           {codigo});
    // A run cannot go on without its company, so an unknown code throws instead of giving an empty
    // record.
    if (!q.next())
        throw std::runtime_error("no company " + codigo.toStdString());
    auto text = [&q](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString(); };
    SintegraCompany c;
    // The indexes follow the column order of the SELECT, from CODIGO at 0 to SUBSTITUTO_TRIBUTARIO
    // at 16. A column added in the middle shifts those after it.
    c.CODIGO = text(0);
    c.CNPJ = text(1);
    c.IE = text(2);
    c.FILIAL = text(3);
    c.CIDADE = text(4);
    c.UF = text(5);
    c.FAX = text(6);
    c.ENDERECO = text(7);
    c.NUMERO = text(8);
    c.COMPLEMENTO = text(9);
    c.BAIRRO = text(10);
    c.CEP = text(11);
    c.RESPONSAVEL = text(12);
    c.TELEFONE = text(13);
    c.ECF = text(14);
    c.CONTRIBUINTE_IPI = text(15);
    c.SUBSTITUTO_TRIBUTARIO = text(16);
    return c;
}

} // namespace kd::fiscalfiles::sintegra

namespace kd::fiscalfiles::sintegra {

QList<QPair<QString, QString>> sintegraCompanies(db::Connection &connection)
{
    QList<QPair<QString, QString>> companies;
    QSqlQuery q = db::exec(connection,
                           QStringLiteral("SELECT CODIGO, FILIAL FROM C000004 ORDER BY CODIGO"));
    while (q.next())
        companies.append({q.value(0).toString(), q.value(1).toString()});
    return companies;
}

} // namespace kd::fiscalfiles::sintegra
