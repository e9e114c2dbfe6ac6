/*
 * Reads the customers for the stand-alone slip form and joins their fields into the two display
 * lines it shows.
 */
#include "receivables/boleto/payers.h"

#include "platform/db/query.h"

#include <QSqlQuery>

namespace kd::receivables::boleto {

QString Pagador::linhaSacado() const
{
    return nome + QStringLiteral("       CPF/CNPJ: ") + cpf;
}

QString Pagador::linhaEndereco() const
{
    return endereco + QStringLiteral(", ") + bairro + QStringLiteral(" - ") + cidade + u'/' + uf
           + QStringLiteral("   CEP: ") + cep;
}

QList<Pagador> listarPagadores(db::Connection &connection)
{
    QList<Pagador> pagadores;
    QSqlQuery q = db::exec(
        connection, QStringLiteral("SELECT CODIGO, NOME, CPF, ENDERECO, BAIRRO, CIDADE, UF, "
                                   "CEP FROM C000007 ORDER BY NOME"));
    while (q.next()) {
        // A NULL column becomes empty text. The values fill Pagador by position, so the select
        // list and the struct's fields must keep the same order.
        auto s = [&q](int i) { return q.value(i).toString().trimmed(); };
        pagadores.append({s(0), s(1), s(2), s(3), s(4), s(5), s(6), s(7)});
    }
    return pagadores;
}

} // namespace kd::receivables::boleto
