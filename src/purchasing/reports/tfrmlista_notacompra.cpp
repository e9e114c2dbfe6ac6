/*
 * Runs the four purchase-note reports on the period, CFOP and order chosen in the base window.
 * prepareRun turns the chosen report into one query, stores its rows in the matching member and
 * returns the title, template and datasets. The datasets are pointers to those members, so the
 * window must stay alive while the run is used. Each run refills its own row set and leaves the
 * other three as they were.
 */
#include "purchasing/reports/tfrmlista_notacompra.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSqlQuery>

namespace kd::purchasing::reports {

// The positions in these lists carry meaning: a report's place is the index prepareRun switches
// on, and an order's place is its index in orderColumns. Reordering one side means changing the
// other.
Tfrmlista_notacompra::Tfrmlista_notacompra(frame::Tfrmmodulo &modulo,
                                           lookups::ReportServices &services, QWidget *owner)
    : NoteListWindow(
        modulo, services,
        {QStringLiteral("NOTA DE ENTRADA | Relatórios"),
         {QStringLiteral("RELAÇÃO DE NOTAS FISCAIS"),
          QStringLiteral("RELAÇÃO DE NOTAS FISCAIS COM ITENS"),
          QStringLiteral("RELAÇÃO DE COMPRA DE PRODUTOS"), QStringLiteral("REGISTRO DE ENTRADA")},
         {QStringLiteral("DATA"), QStringLiteral("NUMERO"), QStringLiteral("CFOP")},
         QStringLiteral("a "),
         300},
        owner)
{
    setObjectName(className());
    finishWindow();
}

Tfrmlista_notacompra::~Tfrmlista_notacompra() = default;

lookups::ReportWindow::Run Tfrmlista_notacompra::prepareRun()
{
    const QString first = firstDay();
    const QString last = lastDay();
    const QString cfop = ecfop()->text().trimmed();
    setCfopAndPeriodLines();

    // One of three fixed columns, never typed text.
    static const QStringList orderColumns = {QStringLiteral("n.DATA_LANCAMENTO"),
                                             QStringLiteral("n.NUMERO"), QStringLiteral("n.CFOP")};
    // With nothing selected the index is -1, and value() then falls back to the entry date.
    const QString order = orderColumns.value(combo_ordem()->currentIndex(), orderColumns.first());
    // From the first day's midnight to the end of the last day: an entry stamped with an
    // hour on the last day belongs to the period as well.
    const QDateTime datai = DateEdit1()->date().startOfDay();
    // The upper limit is exclusive. For 1 to 31 March the range runs from 1 March 00:00 up to, but
    // not including, 1 April 00:00, so 31 March 18:30 is in.
    const QDateTime datafNext = DateEdit2()->date().addDays(1).startOfDay();

    Run run;
    switch (combo_relatorio()->currentIndex()) {
    // One row per note. The left joins keep a note whose supplier or company is missing. This is
    // the one query that uses the CFOP filter and the chosen order.
    case 0: {
        QString sql = QStringLiteral("select n.*, f.NOME as FORNECEDOR, e.FILIAL as EMPRESA"
                                     " from C000087 n"
                                     " left join C000009 f on f.CODIGO = n.CODFORNECEDOR"
                                     " left join C000004 e on e.CODIGO = n.CODEMPRESA"
                                     " where n.DATA_LANCAMENTO >= ? and n.DATA_LANCAMENTO < ?");
        QVariantList params = {datai, datafNext};
        // Text and parameters grow together: the third placeholder needs the third value, in the
        // same order.
        if (!cfop.isEmpty()) {
            sql += QStringLiteral(" and n.CFOP = ?");
            params << cfop;
        }
        // The note's code settles the order between notes that share the same date, number or
        // CFOP.
        sql += QStringLiteral(" order by ") + order + QStringLiteral(", n.CODIGO");
        QSqlQuery q = db::exec(modulo().Conexao, sql, params);
        m_nota = report::RowSet::fromQuery(q);
        run.title = QStringLiteral("RELAÇÃO DE NOTA FISCAL DE COMPRA");
        run.templateName = QStringLiteral("rel\\f000088.fr3");
        break;
    }
    // One row per item. An item without its note or product drops out through the inner joins,
    // while a missing supplier or company only leaves its name empty. CFOP_NOTA keeps the note's
    // CFOP apart from the item's own, which d.* brings in.
    case 1: {
        QSqlQuery q = db::exec(
            modulo().Conexao,
            QStringLiteral("select d.*, p.PRODUTO as PRODUTO_CADASTRO, p.UNIDADE,"
                           " n.NUMERO, n.SERIE, n.ESPECIE, n.MODELO, n.DATA_EMISSAO,"
                           " n.DATA_LANCAMENTO, n.CODEMPRESA, n.CFOP as CFOP_NOTA,"
                           " n.TOTAL_NOTA, f.NOME as FORNECEDOR, e.FILIAL as EMPRESA"
                           " from C000088 d"
                           " join C000087 n on n.CODIGO = d.CODNOTA"
                           " join C000025 p on p.CODIGO = d.CODPRODUTO"
                           " left join C000009 f on f.CODIGO = n.CODFORNECEDOR"
                           " left join C000004 e on e.CODIGO = n.CODEMPRESA"
                           " where n.DATA_LANCAMENTO >= ? and n.DATA_LANCAMENTO < ?"
                           " order by n.DATA_LANCAMENTO, n.NUMERO, d.ITEM"),
            {datai, datafNext});
        m_notaItem = report::RowSet::fromQuery(q);
        run.title = QStringLiteral("RELAÇÃO DE ITENS DA NOTA FISCAL DE COMPRA");
        run.templateName = QStringLiteral("rel\\f000088_3.fr3");
        break;
    }
    // One row per product, with the period tested on the item's DATA and not on the note's entry
    // date. PRECO is the highest unit price: 10 at 2.00 and 5 at 3.00, with item totals of 20.00
    // and 15.00, give QTDE 15, PRECO 3.00 and TOTAL 35.00, so PRECO times QTDE need not equal
    // TOTAL.
    case 2: {
        QSqlQuery q = db::exec(modulo().Conexao,
                               QStringLiteral("select sum(i.QTDE) as QTDE, i.CODPRODUTO,"
                                              " p.PRODUTO, max(i.UNITARIO) as PRECO,"
                                              " sum(i.TOTAL) as TOTAL"
                                              " from C000088 i"
                                              " join C000025 p on i.CODPRODUTO = p.CODIGO"
                                              " where i.DATA >= ? and i.DATA < ?"
                                              " group by i.CODPRODUTO, p.PRODUTO"
                                              " order by p.PRODUTO"),
                               {datai, datafNext});
        m_compraProduto = report::RowSet::fromQuery(q);
        run.title = QStringLiteral("RELAÇÃO DE COMPRAS DE PRODUTOS");
        run.templateName = QStringLiteral("rel\\f000088_5.fr3");
        header().setLine(2, QStringLiteral("Período: ") + first + QStringLiteral(" a ") + last);
        break;
    }
    // Takes the fourth report and also an index of -1. It queries through econexao2, where the
    // other three use Conexao. Items are summed per note, rate, CST and CFOP, so a note with items
    // at 18 and 12 percent gives at least two rows.
    default: {
        QSqlQuery q = db::exec(
            modulo().econexao2,
            QStringLiteral("select n.NUMERO, n.DATA_LANCAMENTO, n.ESPECIE, n.SERIE, f.UF,"
                           " i.ICMS_ALIQUOTA, i.CST, i.CFOP,"
                           " sum(i.TOTAL) as VALOR_TOTAL, sum(i.ICMS_BASE) as BASE_CALCULO,"
                           " sum(i.ICMS_VALOR) as IMPOSTO"
                           " from C000088 i"
                           " join C000087 n on i.CODNOTA = n.CODIGO"
                           " join C000009 f on n.CODFORNECEDOR = f.CODIGO"
                           " where n.DATA_LANCAMENTO >= ? and n.DATA_LANCAMENTO < ?"
                           " group by n.NUMERO, n.DATA_LANCAMENTO, n.ESPECIE, n.SERIE, f.UF,"
                           " i.ICMS_ALIQUOTA, i.CST, i.CFOP"
                           " order by n.NUMERO, n.DATA_LANCAMENTO, i.CFOP, i.CST,"
                           " i.ICMS_ALIQUOTA"),
            {datai, datafNext});
        m_entrada = report::RowSet::fromQuery(q);
        run.title = first + QStringLiteral(" a ") + last;
        run.templateName = QStringLiteral("rel\\f000088_4.fr3");
        break;
    }
    }
    run.datasets = {{QStringLiteral("fsnota"), &m_nota},
                    {QStringLiteral("fsnota_item"), &m_notaItem},
                    {QStringLiteral("fscompra_produto"), &m_compraProduto},
                    {QStringLiteral("fxentrada"), &m_entrada}};
    return run;
}

} // namespace kd::purchasing::reports
