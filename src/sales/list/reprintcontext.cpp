/*
 * Gathers from the database what a reprint of one sale needs. loadReprintContext() reads the sale
 * row first, since its CODCLIENTE decides which customer block and which item rows are read next;
 * the receivables, payment amounts, issuer and print settings follow. A missing sale ends the work
 * at once and leaves the rest of the context at its defaults.
 */
#include "sales/list/reprintcontext.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/db/rowmap.h"
#include "salesdocs/printing/saleprintdata.h"
#include "validators/formatting.h"

#include <QSqlQuery>

namespace kd::sales {

namespace {

// The whole row is kept in colunas beside the named fields, because loadReprintContext() later
// takes CODCLIENTE and OBS from there. The lookups use upper-case names, also for the aliases
// cliente and vendedor. A NULL amount becomes 0 and a NULL name empty text; found is set only once
// a row was read.
salesdocs::SaleRecord readSaleRecord(db::Connection &c, const QString &codigo)
{
    salesdocs::SaleRecord s;
    QSqlQuery q = db::exec(c,
                           QStringLiteral("select v.*, c.nome as cliente, f.nome as vendedor "
                                          "from c000048 v left join c000007 c on c.codigo = "
                                          "v.codcliente left join c000008 f on f.codigo = "
                                          "v.codvendedor where v.codigo = ?"),
                           {codigo});
    if (!q.next())
        return s;
    s.found = true;
    s.colunas = db::rowMap(q);
    auto m = [&s](const char *name) { return s.colunas.value(QLatin1String(name)); };
    s.codigo = m("CODIGO").toString();
    s.data = m("DATA").toDate();
    s.cliente = m("CLIENTE").toString();
    s.vendedor = m("VENDEDOR").toString();
    s.subtotal = m("SUBTOTAL").toDouble();
    s.desconto = m("DESCONTO").toDouble();
    s.acrescimo = m("ACRESCIMO").toDouble();
    s.total = m("TOTAL").toDouble();
    s.meio_dinheiro = m("MEIO_DINHEIRO").toDouble();
    s.meio_chequeav = m("MEIO_CHEQUEAV").toDouble();
    s.meio_chequeap = m("MEIO_CHEQUEAP").toDouble();
    s.meio_cartaocred = m("MEIO_CARTAOCRED").toDouble();
    s.meio_cartaodeb = m("MEIO_CARTAODEB").toDouble();
    s.meio_crediario = m("MEIO_CREDIARIO").toDouble();
    return s;
}

// The code of a sale without customer is answered without a query, with only code and name filled
// in. When the table has no row for a code, the block comes back with its defaults and the code
// asked for is not copied into it.
salesdocs::SaleCustomer readCustomerBlock(db::Connection &c, const QString &code)
{
    salesdocs::SaleCustomer k;
    if (code == QLatin1String(kSemCliente)) {
        k.codigo = code;
        k.nome = QStringLiteral("CLIENTE ESPECIAL");
        return k;
    }
    QSqlQuery q = db::exec(c, QStringLiteral("select * from c000007 where codigo = ?"), {code});
    if (!q.next())
        return k;
    k.outros = db::rowMap(q);
    auto m = [&k](const char *name) { return k.outros.value(QLatin1String(name)).toString(); };
    k.codigo = m("CODIGO");
    k.nome = m("NOME");
    k.endereco = m("ENDERECO");
    k.bairro = m("BAIRRO");
    k.cidade = m("CIDADE");
    k.uf = m("UF");
    k.cep = m("CEP");
    k.telefone1 = m("TELEFONE1");
    k.telefone2 = m("TELEFONE2");
    k.celular = m("CELULAR");
    k.complemento = m("COMPLEMENTO");
    k.rg = m("RG");
    k.cpf = m("CPF");
    return k;
}

// Sale and customer must both match. The coalesce makes a NULL customer compare as empty text;
// compared directly, NULL would drop the row. m.codigo settles the order of rows with the same
// CUPOM_ITEM. Values are read by position, so the select list and the indexes below must change
// together: index 5, for instance, is UNIDADE and lands in numeracao.
QList<salesdocs::SaleItem> readSaleItems(db::Connection &c, const QString &codigo,
                                         const QString &customer)
{
    QList<salesdocs::SaleItem> items;
    QSqlQuery q = db::exec(
        c,
        QStringLiteral("select m.cupom_item, m.codproduto, p.produto, m.serial, m.qtde, "
                       "m.unidade, m.unitario, m.total, m.codgrade, m.codbarra, m.desconto, "
                       "m.acrescimo, m.movimento from c000032 m "
                       "left join c000025 p on p.codigo = m.codproduto "
                       "where m.codnota = ? and coalesce(m.codcliente, '') = ? "
                       "order by m.cupom_item, m.codigo"),
        {codigo, customer});
    while (q.next()) {
        salesdocs::SaleItem i;
        i.item = q.value(0).toString();
        i.codproduto = q.value(1).toString();
        // A name of 50 characters keeps its first 44. The serial's limit of 30 matters to the roll
        // layouts, which take the serial's length off the name's width: 44 - 30 leaves 14
        // characters, 38 - 30 leaves 8.
        i.produto = q.value(2).toString().left(44);
        i.serial = q.value(3).toString().left(30);
        i.qtde = q.value(4).toDouble();
        i.numeracao = q.value(5).toString();
        i.unitario = q.value(6).toDouble();
        i.total = q.value(7).toDouble();
        i.codgrade = q.value(8).toString();
        i.codbarras = q.value(9).toString();
        i.desconto = q.value(10).toDouble();
        i.acrescimo = q.value(11).toDouble();
        i.tipo = q.value(12).toString();
        items << i;
    }
    return items;
}

} // namespace

salesdocs::SalePrintContext loadReprintContext(frame::Tfrmmodulo &modulo, const QString &codigo,
                                               const QTime &horaImpressao)
{
    db::Connection &c = modulo.Conexao;
    salesdocs::SalePrintContext v;
    v.venda = readSaleRecord(c, codigo);
    if (!v.venda.found)
        return v;
    // Trimmed because padding around the code would make the comparison with kSemCliente fail.
    const QString customer
        = v.venda.colunas.value(QStringLiteral("CODCLIENTE")).toString().trimmed();
    v.cliente = readCustomerBlock(c, customer);
    v.vendaCodigo = v.venda.codigo;
    v.vendaData = v.venda.data.toString(QStringLiteral("dd/MM/yyyy"));
    v.vendedorNome = v.venda.vendedor;
    v.clienteCodigo = v.cliente.codigo;
    v.clienteNome = v.cliente.nome;
    // A reprint names the customer itself, the walk-in customer included.
    v.retirado = v.cliente.nome;
    v.itens = readSaleItems(c, codigo, customer);
    v.contasReceber = salesdocs::loadSaleReceivables(c, codigo);
    // The continuous form lists the receivables as they stand now.
    for (const salesdocs::SaleReceivable &r : std::as_const(v.contasReceber)) {
        salesdocs::SaleInstalment p;
        p.vencimento = r.vencimento();
        // The rolls print valorOriginal() from contasReceber instead, so the two documents can
        // show different amounts for the same instalment.
        p.valor = r.valorAtual();
        p.documento = r.colunas.value(QStringLiteral("DOCUMENTO")).toString();
        p.tipo = r.colunas.value(QStringLiteral("TIPO")).toString();
        v.prestacoes << p;
    }
    // The amounts are those stored in the sale row; they are not added up again from the items or
    // the receivables.
    salesdocs::ClosingAmounts &a = v.fechamento;
    a.rdinheiro = v.venda.meio_dinheiro;
    a.rchequeav = v.venda.meio_chequeav;
    a.rchequeap = v.venda.meio_chequeap;
    a.rcartaocred = v.venda.meio_cartaocred;
    a.rcartaodeb = v.venda.meio_cartaodeb;
    a.rcrediario = v.venda.meio_crediario;
    a.rdesconto2 = v.venda.desconto;
    a.racrescimo2 = v.venda.acrescimo;
    a.rtotal = v.venda.total;
    v.itensTotal = v.venda.subtotal;

    salesdocs::SaleIssuer &e = v.emitente;
    e.nome = modulo.emitente_nome;
    e.fantasia = modulo.emitente_fantasia;
    e.endereco = modulo.emitente_endereco;
    e.cidade = modulo.emitente_cidade;
    e.cep = modulo.emitente_cep;
    e.telefone = modulo.emitente_telefone;
    // The settings keep the digits; the documents show the punctuated number.
    e.cnpj = QString::fromStdString(
        validators::FormatarCNPJouCPF(modulo.emitente_cnpj.toStdString()));
    e.ie = modulo.emitente_ie;
    // An empty mask in the settings must not replace the mask the context starts with, hence the
    // test here and for the quantities.
    if (!modulo.mascara_valor.isEmpty())
        v.mascaraValor = modulo.mascara_valor;
    if (!modulo.mascara_qtde.isEmpty())
        v.mascaraQtde = modulo.mascara_qtde;
    // The rolls end with this many blank lines after the signature.
    v.bobinaSubirPapel = salesdocs::loadSalePrintSettings(c).subirPapel;
    v.horaImpressao = horaImpressao;
    v.observacao = v.venda.colunas.value(QStringLiteral("OBS")).toString();
    return v;
}

} // namespace kd::sales
