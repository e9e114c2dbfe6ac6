/*
 * Copies the items of a chosen quote into the sale's work table. run counts the customer's open
 * quotes, lets the picker leave a code in the data module and passes that code to importQuote.
 * There the stock and service tests run before anything is written, the items are read into
 * memory, and addLine takes them one by one. The data module and the session carry flags that are
 * set while this goes on, and a guard object resets them on each way out, exceptions included.
 */
#include "sales/counter/quoteimport.h"

#include "frame/datamodule.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/formregistry.h"
#include "sales/counter/counterservices.h"
#include "sales/counter/salesession.h"
#include "sales/counter/saleworktable.h"

#include <QDialog>

#include <memory>

namespace kd::sales {

namespace {

// Clears the import flags however the import ends.
struct ImportFlags
{
    frame::Tfrmmodulo &modulo;
    SaleSession &session;
    ~ImportFlags()
    {
        modulo.importando_orcamento = 0;
        session.orcamentoImportado = false;
    }
};

} // namespace

// Keeps references only, so the services, session and table must outlive this object.
QuoteImport::QuoteImport(const CounterServices &services, SaleSession &session,
                         SaleWorkTable &table)
    : m_services(services)
    , m_session(session)
    , m_table(table)
{
}

void QuoteImport::run(QWidget *owner)
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    // Declared before the flags are raised, so each early return below lowers them again.
    // importQuote has a guard of its own because it can also be called directly; clearing twice
    // does no harm.
    ImportFlags flags{modulo, m_session};
    m_session.orcamentoImportado = true;
    // The picker answers through this field. Emptying it first keeps a code from an earlier import
    // from being taken as the new choice.
    modulo.cod_orcamento.clear();
    modulo.importando_orcamento = 1;
    const int quotes = db::scalar(
                           modulo.Conexao,
                           QStringLiteral("select count(*) from c000056 where codcliente = ? "
                                          "and gera_nf = 0"),
                           {m_session.header.clienteCodigo})
                           .toInt();
    if (quotes == 0) {
        dialogs::information(QStringLiteral("Atenção"),
                             QStringLiteral("Não foi encontrado nenhum registro!"));
        return;
    }
    if (!m_services.forms || !m_services.forms->contains(pickerForm()))
        return;
    std::unique_ptr<QDialog> picker(m_services.forms->create(pickerForm(), owner));
    if (!picker)
        return;
    picker->setProperty("Tag", 100);
    picker->setProperty("codcliente", m_session.header.clienteCodigo);
    picker->exec();
    // The result of exec is not used: an empty or blank code is what means that nothing was
    // chosen.
    if (modulo.cod_orcamento.trimmed().isEmpty())
        return;
    importQuote(modulo.cod_orcamento.trimmed());
}

bool QuoteImport::stockAllows(const QString &quote) const
{
    db::Connection &c = m_services.modulo.Conexao;
    // Quantities are summed per product because one product may stand on several lines. With a
    // balance of 5, lines of 3 and 4 would each pass alone, but their sum of 7 is refused.
    QSqlQuery sums = db::exec(c,
                              QStringLiteral("select codproduto, sum(qtde) from c000057 "
                                             "where codorcamento = ? group by codproduto"),
                              {quote});
    while (sums.next()) {
        const QVariant balance = db::scalar(
            c,
            db::Dialect(c).firstRows(
                QStringLiteral("select estoque_atual from c000100 where codproduto = ?"), 1),
            {sums.value(0)});
        // A product with no valid balance does not block the quote. The small tolerance absorbs
        // rounding in the sum: 0.1 + 0.2 comes out slightly above 0.3 and must still pass against
        // a balance of 0.3.
        if (balance.isValid() && sums.value(1).toDouble() > balance.toDouble() + 1e-9)
            return false;
    }
    return true;
}

bool QuoteImport::servicesAllow(const QString &quote) const
{
    // A service is a line whose unit is "OS", whatever its case or surrounding blanks; a single
    // one makes the answer false.
    return db::scalar(m_services.modulo.Conexao,
                      QStringLiteral("select count(*) from c000057 where codorcamento = ? and "
                                     "upper(trim(unidade)) = 'OS'"),
                      {quote})
               .toInt()
           == 0;
}

int QuoteImport::importQuote(const QString &quote)
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    ImportFlags flags{modulo, m_session};
    modulo.importando_orcamento = 1;
    // Both tests are skipped when negative stock is allowed. They come before the first addLine,
    // so a refusal returns 0 with the work table untouched.
    if (!modulo.estoque_negativo && !stockAllows(quote)) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Existe produtos sem estoque disponível neste orçamento,\n"
                                        "E as configurações não permitem vendas sem estoque!!!"));
        return 0;
    }
    if (!modulo.estoque_negativo && !servicesAllow(quote)) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Existe Serviços neste orçamento,\n"
                                        "Favor retirar para prosseguir!!!"));
        return 0;
    }
    // The left join keeps items whose product is no longer registered. Their product columns are
    // null, so they become plain lines with piscofins "N".
    QSqlQuery items = db::exec(
        modulo.Conexao,
        QStringLiteral(
            "select i.codproduto, i.codbarra, i.produto, i.unidade, i.qtde, i.unitario, "
            "i.total, i.desconto, i.serial, i.codgrade, p.usa_serial, p.usa_grade, "
            "p.piscofins from c000057 i left join c000025 p on p.codigo = i.codproduto "
            "where i.codorcamento = ?"),
        {quote});
    // All rows are gathered before the first write, so the select is no longer being stepped
    // through when addLine changes the database.
    QVector<WorkLine> lines;
    while (items.next()) {
        WorkLine line;
        line.codproduto = items.value(0).toString();
        line.codbarras = items.value(1).toString();
        line.produto = items.value(2).toString();
        line.numeracao = items.value(3).toString();
        line.qtde = items.value(4).toDouble();
        line.unitario = items.value(5).toDouble();
        line.total = items.value(6).toDouble();
        line.desconto = items.value(7).toDouble();
        line.piscofins = items.value(12).toString().trimmed() == QLatin1String("S")
                             ? QStringLiteral("S")
                             : QStringLiteral("N");
        // The serial flag is tested first: a product with both flags set to 1 is sold by serial.
        line.tipo = items.value(10).toInt() == 1   ? SerialSale
                    : items.value(11).toInt() == 1 ? GridSale
                                                   : Plain;
        if (line.tipo != Plain) {
            line.serial = items.value(8).toString();
            line.codgrade = items.value(9).toString();
        }
        lines.append(line);
    }
    SerialBuyer buyer;
    buyer.clientName = m_session.header.clienteNome;
    buyer.clientCode = m_session.header.clienteCodigo;
    buyer.saleDate = m_session.header.vendaData;
    buyer.saleCode = m_session.header.vendaCodigo;
    int written = 0;
    for (const WorkLine &line : lines) {
        // The price belongs to the line, while the other buyer fields are the same for the whole
        // sale.
        buyer.price = line.unitario;
        try {
            m_table.addLine(line, buyer);
        } catch (const ReservationLost &lost) {
            // The lines already imported stay; the serial went to another sale.
            dialogs::warning(QStringLiteral("Atenção"), lost.text());
            // Stops at the first lost reservation. If the third of five lines fails, two stay in
            // the table and 2 is returned. Other exceptions are not caught here and go to the
            // caller.
            break;
        }
        ++written;
    }
    return written;
}

} // namespace kd::sales
