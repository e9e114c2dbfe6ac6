/*
 * Runs the SQL that surrounds a customer row: duplicate and usage checks, pictures, authorised
 * buyers, purchase sums and receipts. The methods share one borrowed connection, which must
 * outlive the object, and keep no results between calls. Reads go straight to the connection,
 * while each write opens a db::Transaction and takes effect through its commit. Codes for new
 * pictures come from the function given to the constructor.
 */
#include "registers/partners/clientecadastro.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/numberformat.h"
#include "platform/text/text.h"

#include <QSqlQuery>
#include <QVariant>

namespace kd::partners {

namespace {

// Written to and filtered on in the tabela column of c000140, together with codref. Without it, a
// row of another table with the same codref would be taken for a customer's picture; changing it
// would hide the pictures already stored.
const QString kTabelaCliente = QStringLiteral("000007");

} // namespace

ClienteCadastro::ClienteCadastro(db::Connection &conexao, CodeSource codes)
    : m_conexao(conexao)
    , m_codes(std::move(codes))
{
}

QString ClienteCadastro::codigoPorCpf(const QString &cpf) const
{
    // The number is compared as text, so punctuation counts: 12345678909 does not find
    // 123.456.789-09. With duplicates, the ordering makes the answer the first code.
    QSqlQuery q = db::exec(m_conexao,
                           QStringLiteral("select codigo from c000007 where cpf = ? "
                                          "order by codigo"),
                           {cpf});
    return q.next() ? q.value(0).toString() : QString();
}

std::optional<ClienteHomonimo> ClienteCadastro::homonimo(const QString &nome,
                                                         const QString &own) const
{
    // Both sides are upper-cased, so "Ana Lima" finds "ANA LIMA"; spaces are not trimmed.
    // Excluding own keeps a customer being edited from matching itself.
    QSqlQuery q = db::exec(m_conexao,
                           QStringLiteral("select codigo, nome, endereco from c000007 "
                                          "where upper(nome) = ? and codigo <> ? "
                                          "order by codigo"),
                           {nome.toUpper(), own});
    if (!q.next())
        return std::nullopt;
    return ClienteHomonimo{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

bool ClienteCadastro::temParcelas(const QString &codigo) const
{
    // count(*) gives a row even when nothing matches, so zero means that no instalment names the
    // customer.
    return db::scalar(m_conexao,
                      QStringLiteral("select count(*) from c000049 where codcliente = ?"),
                      {codigo})
               .toInt()
           > 0;
}

bool ClienteCadastro::temVendas(const QString &codigo) const
{
    return db::scalar(m_conexao,
                      QStringLiteral("select count(*) from c000048 where codcliente = ?"),
                      {codigo})
               .toInt()
           > 0;
}

QStringList ClienteCadastro::fotos(const QString &codigo) const
{
    // Only the codes are read here; the image bytes are fetched one picture at a time through
    // foto().
    QSqlQuery q = db::exec(m_conexao,
                           QStringLiteral("select codigo from c000140 where codref = ? and "
                                          "tabela = ? order by codigo"),
                           {codigo, kTabelaCliente});
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

QByteArray ClienteCadastro::foto(const QString &codigoFoto) const
{
    return db::scalar(m_conexao, QStringLiteral("select img from c000140 where codigo = ?"),
                      {codigoFoto})
        .toByteArray();
}

QString ClienteCadastro::adicionarFoto(const QString &codigo, const QByteArray &imagem)
{
    // The code is drawn before this method opens its unit of work, so the transaction below covers
    // the insert alone.
    const QString code = m_codes(QStringLiteral("000140"));
    db::Transaction work(m_conexao);
    db::exec(m_conexao,
             QStringLiteral("insert into c000140 (codigo, codref, img, tabela) "
                            "values (?, ?, ?, ?)"),
             {code, codigo, imagem, kTabelaCliente});
    work.commit();
    return code;
}

void ClienteCadastro::removerFoto(const QString &codigoFoto)
{
    // The row is chosen by the picture's own code, with no check of the customer, so pass a code
    // that came from fotos(). A code that matches nothing deletes nothing.
    db::Transaction work(m_conexao);
    db::exec(m_conexao, QStringLiteral("delete from c000140 where codigo = ?"), {codigoFoto});
    work.commit();
}

void ClienteCadastro::removerAnexos(const QString &codigo)
{
    // An empty code would match rows stored with an empty codref or codcliente, so nothing is
    // deleted for it.
    if (codigo.isEmpty())
        return;
    // Pictures and buyers go in one unit of work; if the second delete throws, the commit is not
    // reached.
    db::Transaction work(m_conexao);
    db::exec(m_conexao,
             QStringLiteral("delete from c000140 where codref = ? and tabela = ?"),
             {codigo, kTabelaCliente});
    db::exec(m_conexao, QStringLiteral("delete from c000070 where codcliente = ?"), {codigo});
    work.commit();
}

int ClienteCadastro::autorizados(const QString &codigo) const
{
    return db::scalar(m_conexao,
                      QStringLiteral("select count(*) from c000070 where codcliente = ?"),
                      {codigo})
        .toInt();
}

double ClienteCadastro::totalCompras(const QString &codigo) const
{
    return db::scalar(m_conexao,
                      QStringLiteral("select sum(total) from c000048 where codcliente = ?"),
                      {codigo})
        .toDouble();
}

QList<QDate> ClienteCadastro::mesesCompras(const QDate &hoje)
{
    // Counting back from the first of the month keeps short months from shifting the day. For 31
    // March 2024 the list runs from 1 April 2023 to 1 March 2024.
    const QDate current(hoje.year(), hoje.month(), 1);
    QList<QDate> months;
    for (int k = 11; k >= 0; --k)
        months << current.addMonths(-k);
    return months;
}

QList<double> ClienteCadastro::comprasMensais(const QString &codigo, const QDate &hoje) const
{
    // One statement with a sum per month; every boundary is a parameter.
    const QList<QDate> months = mesesCompras(hoje);
    QStringList sums;
    QVariantList params;
    for (int i = 0; i < months.size(); ++i) {
        // Each month includes its first midnight and excludes the next month's, so a sale on 31
        // March at 23:59 counts in March and one at 00:00 on 1 April does not. No sale falls into
        // two months.
        sums << QStringLiteral("sum(case when data >= ? and data < ? then total else 0 end) "
                               "as m%1")
                    .arg(i);
        params << QDateTime(months.at(i), QTime(0, 0))
               << QDateTime(months.at(i).addMonths(1), QTime(0, 0));
    }
    // Placeholders are bound by position: 24 month boundaries first, in the order of the sums,
    // then the customer code for the where clause.
    params << codigo;
    QSqlQuery q = db::exec(m_conexao,
                           QStringLiteral("select ") + sums.join(QStringLiteral(", "))
                               + QStringLiteral(" from c000048 where codcliente = ?"),
                           params);
    QList<double> result;
    const bool row = q.next();
    // Always yields twelve values, matching mesesCompras() index by index; a customer without
    // sales gets NULL sums, read as 0.
    for (int i = 0; i < months.size(); ++i)
        result << (row ? q.value(i).toDouble() : 0.0);
    return result;
}

QStringList ClienteCadastro::pagamentos(const QString &codigoConta,
                                        const QString &codigoCliente) const
{
    QSqlQuery q = db::exec(m_conexao,
                           QStringLiteral("select data, valor_pago from c000050 where "
                                          "codconta = ? and codcliente = ? order by data"),
                           {codigoConta, codigoCliente});
    QStringList lines;
    while (q.next()) {
        const QString amount = text::formatFloat(QStringLiteral("###,###,##0.00"),
                                                 q.value(1).toDouble());
        // A receipt of 5 March 2024 starts with "05/03/2024 -->", followed by the amount justified
        // to a width of 12. A null date leaves the part before the arrow empty.
        lines << q.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy"))
                     + QStringLiteral(" -->")
                     + text::texto_justifica(amount, 12, QStringLiteral("E"), QLatin1Char(' '));
    }
    return lines;
}

} // namespace kd::partners
