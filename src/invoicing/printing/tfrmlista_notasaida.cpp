/*
 * Offers the filters of the outgoing invoice list and turns them into one of two reports, the
 * invoices or their items. prepareRun() writes the chosen filters to the report header, builds one
 * condition with its bound values, and queries the invoices and, for the second report, the items
 * as well. The rows are kept in members because the returned run only points to them, so they must
 * stay unchanged while the report uses them.
 */
#include "invoicing/printing/tfrmlista_notasaida.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSqlQuery>

namespace kd::invoicing::printing {

// Positions in these lists carry meaning: prepareRun() takes report 0 as the invoices and the
// other as the items, and picks the sort order by the index of the third list. A new entry needs
// its counterpart there.
Tfrmlista_notasaida::Tfrmlista_notasaida(frame::Tfrmmodulo &modulo,
                                         lookups::ReportServices &services, QWidget *owner)
    : NoteListWindow(
        modulo, services,
        {QStringLiteral("EMISSÃO DE NOTAS FISCAIS | Relatórios"),
         {QStringLiteral("NOTA FISCAL DE SAÍDA"), QStringLiteral("ITENS DA NOTA FISCAL DE SAÍDA")},
         {QStringLiteral("DATA EMISSÃO"), QStringLiteral("DATA SAÍDA"), QStringLiteral("NUMERO"),
          QStringLiteral("CFOP")},
         QStringLiteral("a"),
         360},
        owner)
{
    setObjectName(className());
    // The index is also the value stored in SITUACAO: 1 for ATIVAS, 2 for CANCELADAS. Reordering
    // the entries would change what is selected.
    m_combo_situacao = addList(
        QStringLiteral("combo_situacao"), QStringLiteral("Situação:"),
        {QStringLiteral("TODAS"), QStringLiteral("ATIVAS"), QStringLiteral("CANCELADAS")});
    m_combo_movimento = addList(
        QStringLiteral("combo_movimento"), QStringLiteral("Movimento:"),
        {QStringLiteral("TODAS"), QStringLiteral("SAIDAS"), QStringLiteral("ENTRADAS")});
    m_combo_cliente = addFilterList(QStringLiteral("combo_cliente"), QStringLiteral("Cliente:"),
                                    {QStringLiteral("Tfrmxloc_cliente"), nullptr, {}});

    finishWindow();
    moveOnEnter({m_combo_situacao, m_combo_movimento, m_combo_cliente, ecfop()});
}

Tfrmlista_notasaida::~Tfrmlista_notasaida() = default;

lookups::ReportWindow::Run Tfrmlista_notasaida::prepareRun()
{
    const QString cfop = ecfop()->text().trimmed();
    header().setLine(3, QStringLiteral("MOVIMENTO: ") + m_combo_movimento->currentText());
    header().setLine(5, QStringLiteral("SITUACAO: ") + m_combo_situacao->currentText());
    setCfopAndPeriodLines();

    // Fixed texts only; every value below is a bound parameter.
    static const QStringList orders = {QStringLiteral("n.DATA, n.NUMERO"),
                                       QStringLiteral("n.DATA_SAIDA, n.NUMERO"),
                                       QStringLiteral("n.NUMERO"), QStringLiteral("n.CFOP")};
    // A column to sort by cannot be a bound parameter, so the index picks one of the fixed texts;
    // an index outside the list, such as -1 with nothing selected, falls back to the first.
    const QString order = orders.value(combo_ordem()->currentIndex(), orders.first());
    // The whole last day: a date stored with an hour still belongs to the period.
    QString where = QStringLiteral(" where n.DATA >= ? and n.DATA < ?");
    // For 1 to 31 March the bounds are 1 March 0:00 and 1 April 0:00, the latter excluded, so 31
    // March 18:30 is in. The issue date decides even when the list is sorted by DATA_SAIDA. Values
    // must be added in the order of their question marks.
    QVariantList params = {DateEdit1()->date().startOfDay(),
                           DateEdit2()->date().addDays(1).startOfDay()};
    // TODAS at index 0 adds no condition, and neither does an empty selection.
    if (m_combo_situacao->currentIndex() == 1 || m_combo_situacao->currentIndex() == 2) {
        where += QStringLiteral(" and n.SITUACAO = ?");
        params << m_combo_situacao->currentIndex();
    }
    if (m_combo_movimento->currentIndex() == 1 || m_combo_movimento->currentIndex() == 2) {
        where += QStringLiteral(" and n.MOVIMENTO = ?");
        params << (m_combo_movimento->currentIndex() == 1 ? QStringLiteral("S")
                                                          : QStringLiteral("E"));
    }
    if (!cfop.isEmpty()) {
        where += QStringLiteral(" and n.CFOP = ?");
        params << cfop;
    }
    const bool invoices = combo_relatorio()->currentIndex() == 0;
    // The customer filter goes into copies, because the items query further down uses `where` and
    // `params` without it.
    QString noteWhere = where;
    QVariantList noteParams = params;
    if (invoices && isActive(m_combo_cliente)) {
        noteWhere += QStringLiteral(" and n.CODCLIENTE = ?");
        noteParams << filterCode(m_combo_cliente);
    }
    // The left joins keep invoices whose customer or carrier has no register entry; those names
    // are then null.
    QSqlQuery notes = db::exec(modulo().Conexao,
                               QStringLiteral("select n.*, c.NOME as NOME, t.NOME as TRANSPORTADOR"
                                              " from C000061 n"
                                              " left join C000007 c on c.CODIGO = n.CODCLIENTE"
                                              " left join C000010 t on t.CODIGO = "
                                              "n.CODTRANSPORTADOR")
                                   + noteWhere + QStringLiteral(" order by ") + order,
                               noteParams);
    m_nota = report::RowSet::fromQuery(notes);
    // Drops the rows of an earlier items report, so that the invoice list does not carry them
    // along.
    m_notaItem = report::RowSet();
    Run run;
    if (invoices) {
        run.title = QStringLiteral("RELAÇÃO DE NOTA FISCAL DE SAÍDA");
        run.templateName = QStringLiteral("rel\\f000089.fr3");
    } else {
        // The condition and the sort order can be reused because the invoice table has the alias n
        // here too. The inner join ties each item to its invoice, to which the filters apply, and
        // i.ITEM as the last sort key orders the lines within an invoice.
        QSqlQuery items = db::exec(
            modulo().Conexao,
            QStringLiteral("select i.*, p.PRODUTO as PRODUTO, n.NUMERO as NUMERO_NOTA,"
                           " n.DATA as DATA_NOTA, n.MOVIMENTO as MOVIMENTO_NOTA,"
                           " n.CFOP as CFOP_NOTA, c.NOME as NOME"
                           " from C000062 i join C000061 n on n.CODIGO = i.CODNOTA"
                           " left join C000025 p on p.CODIGO = i.CODPRODUTO"
                           " left join C000007 c on c.CODIGO = n.CODCLIENTE")
                + where + QStringLiteral(" order by ") + order + QStringLiteral(", i.ITEM"),
            params);
        m_notaItem = report::RowSet::fromQuery(items);
        run.title = QStringLiteral("RELAÇÃO DE ITENS DA NOTA FISCAL DE SAIDA");
        run.templateName = QStringLiteral("rel\\f000089_2.fr3");
    }
    // Both reports get both datasets; for the invoice list the items one is empty.
    run.datasets = {{QStringLiteral("fsnota"), &m_nota},
                    {QStringLiteral("fsnota_item"), &m_notaItem}};
    return run;
}

} // namespace kd::invoicing::printing
