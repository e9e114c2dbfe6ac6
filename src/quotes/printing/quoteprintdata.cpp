/*
 * Reads from the database what the quote's text layouts print and packs it into one
 * QuotePrintData. positionCustomer finds the customer of a quote, moves the data module's customer
 * dataset there and returns the block; loadPrintData takes such a block as given and adds quote,
 * seller, issuer, masks and printer settings. It does not compare the block with the quote's
 * customer, so the caller must pass the matching one.
 */
#include "quotes/printing/quoteprintdata.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/text/codepage.h"
#include "quotes/quotestore.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kd::quotes::printing {

QString printDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QuoteCustomerBlock customerBlock(db::Connection &connection, const QString &codcliente)
{
    QuoteCustomerBlock b;
    // The walk-in customer is answered without a query; address, telephone and document fields
    // stay empty.
    if (codcliente == kWalkInCustomer) {
        b.nome = QStringLiteral("CLIENTE ESPECIAL");
        b.codigo = kWalkInCustomer;
        return b;
    }
    QSqlQuery q = db::exec(
        connection,
        QStringLiteral("select CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, UF, CEP, "
                       "TELEFONE1, CELULAR, TELEFONE2, CPF, RG from c000007 "
                       "where CODIGO = ?"),
        {codcliente});
    // A code that is not in the register gives a wholly empty block, its codigo included.
    if (!q.next())
        return b;
    // The indexes follow the column order of the select above, so a column added in the middle
    // shifts the ones after it.
    auto t = [&q](int i) { return q.value(i).toString().trimmed(); };
    b.codigo = t(0);
    b.nome = t(1);
    b.endereco = t(2);
    b.bairro = t(3);
    b.cidade = t(4);
    b.uf = t(5);
    b.cep = t(6);
    // Both slashes are printed even when numbers are missing: "1111", no CELULAR and "2222" give
    // "1111//2222", and no number at all gives "//".
    b.telefone = t(7) + QLatin1Char('/') + t(8) + QLatin1Char('/') + t(9);
    b.cpf = t(10);
    b.rg = t(11);
    return b;
}

QuoteCustomerBlock positionCustomer(frame::Tfrmmodulo &modulo, const QString &quote)
{
    const QString customer = db::scalar(
                                 modulo.Conexao,
                                 QStringLiteral("select CODCLIENTE from c000056 where CODIGO = ?"),
                                 {quote})
                                 .toString()
                                 .trimmed();
    // Opened only when closed, and left open, because the dataset belongs to the data module and
    // is shared with its other users.
    if (!modulo.qrcliente->isOpen())
        modulo.qrcliente->open();
    modulo.qrcliente->locate(QStringLiteral("CODIGO"), customer);
    return customerBlock(modulo.Conexao, customer);
}

QuotePrintData loadPrintData(frame::Tfrmmodulo &modulo, const QString &quote,
                             const QuoteCustomerBlock &customer)
{
    QuotePrintData d;
    d.quote = QuoteStore(modulo.Conexao, {}).load(quote);
    d.vendedor = db::scalar(modulo.Conexao,
                            QStringLiteral("select NOME from c000008 where CODIGO = ?"),
                            {d.quote.codvendedor})
                     .toString()
                     .trimmed();
    d.customer = customer;
    d.issuer = {modulo.emitente_fantasia, modulo.emitente_endereco, modulo.emitente_cidade,
                modulo.emitente_cep, modulo.emitente_telefone};
    // An empty mask on the data module leaves the default of QuotePrintData in force, so the
    // layouts do not format with an empty mask.
    if (!modulo.mascara_valor.isEmpty())
        d.mascaraValor = modulo.mascara_valor;
    if (!modulo.mascara_qtde.isEmpty())
        d.mascaraQtde = modulo.mascara_qtde;
    // A null or non-numeric value becomes 0, which means no extra paper feed at the end of the
    // roll.
    d.subirPapel = db::scalar(
                       modulo.Conexao,
                       db::Dialect(modulo.Conexao)
                           .firstRows(QStringLiteral("select BOBINA_SUBIRPAPEL from c000001"), 1))
                       .toInt();
    d.codePage = text::printerCodePage(
        db::scalar(modulo.Conexao,
                   db::Dialect(modulo.Conexao)
                       .firstRows(QStringLiteral("select VENDA_PAGINA_CODIGO from c000001"), 1))
            .toString());
    // Taken once at loading, so every layout made from this data shows the same time, however late
    // it is printed.
    d.hora = QTime::currentTime();
    return d;
}

} // namespace kd::quotes::printing
