/*
 * Builds one filtered query over the payables and hands its rows to the report. The constructor
 * sets up the lists and dates, and FormShow resets them each time the window is shown. From them
 * prepareRun assembles the SQL text, the bound values and the header lines side by side, so that
 * the printed header names the filters applied. The rows land in m_rows, whose address goes into
 * the Run and which must therefore live as long as the window.
 */
#include "treasury/payables/tfrmlista_pagar2.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/text/text.h"
#include "treasury/cash/reportperiod.h"

#include <QComboBox>
#include <QDateEdit>
#include <QSqlQuery>

namespace kd::payables {

Tfrmlista_pagar2::Tfrmlista_pagar2(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                                   QWidget *owner)
    : ReportWindow(modulo, services, owner)
    , m_rows(std::make_unique<report::RowSet>())
{
    setObjectName(QStringLiteral("Tfrmlista_pagar2"));
    setWindowTitle(QStringLiteral("CONTAS A PAGAR | Relatórios"));
    combo_relatorio()->addItem(QStringLiteral("RELAÇÃO SINTÉTICA"));
    m_fornecedor = addFilterList(QStringLiteral("combo_fornecedor"), QStringLiteral("Fornecedor:"),
                                 {QStringLiteral("Tfrmxloc_fornecedor"), nullptr, {}});
    m_conta = addFilterList(QStringLiteral("combo_conta"), QStringLiteral("Conta:"),
                            {QStringLiteral("Tfrmxloc_CONTA"), nullptr, {}});
    m_situacao = addList(
        QStringLiteral("combo_situacao"), QStringLiteral("Situação:"),
        {QStringLiteral("A PAGAR"), QStringLiteral("PAGAS"), QStringLiteral("TODAS")});
    m_periodo = addList(QStringLiteral("combo_periodo"), QStringLiteral("Período:"),
                        {QStringLiteral("DATA DE VENCIMENTO"), QStringLiteral("DATA DA COMPRA"),
                         QStringLiteral("DATA DO PAGAMENTO")});
    const cash::PeriodBoxes period = cash::addPeriodRow(*this);
    m_datai = period.start;
    m_dataf = period.end;
}

Tfrmlista_pagar2::~Tfrmlista_pagar2() = default;

void Tfrmlista_pagar2::showEvent(QShowEvent *event)
{
    // Resetting happens on each show event, before the base class handles it, so choices made
    // earlier do not survive hiding the window.
    FormShow();
    ReportWindow::showEvent(event);
}

void Tfrmlista_pagar2::FormShow()
{
    for (QComboBox *c : {combo_relatorio(), m_fornecedor, m_conta, m_situacao, m_periodo})
        c->setCurrentIndex(0);
    cash::proposeGeneralCashDay(modulo().Conexao, {m_datai, m_dataf});
}

lookups::ReportWindow::Run Tfrmlista_pagar2::prepareRun()
{
    // The date column and texts come from the fixed list, never from input.
    static const char *const columns[] = {"P.DATA_VENCIMENTO", "P.DATA_EMISSAO",
                                          "P.DATA_PAGAMENTO"};
    static const char *const titles[] = {
        "PERÍODO DE VENCIMENTO: ", "PERÍODO DA COMPRA: ", "PERÍODO DE PAGAMENTO: "};
    // A list without a selection gives -1, which is raised to 0, the due date; this keeps the
    // index inside both three-entry arrays. The upper bound of the query is exclusive: for 01/03
    // to 31/03 it is midnight of 01/04, so a row stamped 31/03 18:00 still counts. Rows where the
    // chosen date is null match neither comparison and drop out, which matters when searching by
    // payment date.
    const int period = qBound(0, m_periodo->currentIndex(), 2);
    QString sql = QStringLiteral("SELECT P.*, F.NOME AS FORNECEDOR FROM C000046 P JOIN C000009 F "
                                 "ON F.CODIGO = P.CODFORNECEDOR WHERE %1 >= ? AND %1 < ?")
                      .arg(QLatin1String(columns[period]));
    // The last day counts to its end.
    QVariantList params = {m_datai->date().startOfDay(), m_dataf->date().addDays(1).startOfDay()};
    header().setLine(2, QString::fromUtf8(titles[period]) + m_datai->text() + QStringLiteral(" A ")
                            + m_dataf->text());
    // Placeholders are bound by position, so each condition and its value must be appended
    // together. With both filters active the values are start, end, supplier, account.
    if (isActive(m_fornecedor)) {
        sql += QStringLiteral(" AND P.CODFORNECEDOR = ?");
        params << filterCode(m_fornecedor);
        header().setLine(3, QStringLiteral("FORNECEDOR: ") + m_fornecedor->currentText());
    }
    if (isActive(m_conta)) {
        sql += QStringLiteral(" AND P.CODCONTA = ?");
        params << filterCode(m_conta);
        header().setLine(4, QStringLiteral("CONTA: ") + m_conta->currentText());
    }
    // List positions map to stored codes: 0, "A PAGAR", selects SITUACAO 1; 1, "PAGAS", selects 2;
    // 2, "TODAS", adds neither a condition nor a header line.
    const int situation = m_situacao->currentIndex();
    if (situation == 0)
        sql += QStringLiteral(" AND P.SITUACAO = 1");
    else if (situation == 1)
        sql += QStringLiteral(" AND P.SITUACAO = 2");
    if (situation != 2)
        header().setLine(6, QStringLiteral("SITUAÇÃO: ") + m_situacao->currentText());
    // Sorts by the same column that the period filters on; CODIGO settles the order of rows that
    // share a date.
    sql += QStringLiteral(" ORDER BY %1, P.CODIGO").arg(QLatin1String(columns[period]));
    // The new rows are assigned into the existing RowSet rather than a new one, so its address
    // stays the same from run to run.
    QSqlQuery q = db::exec(modulo().Conexao, sql, params);
    *m_rows = report::RowSet::fromQuery(q);

    Run run;
    run.title = QStringLiteral("RELATÓRIO DE CONTAS A PAGAR");
    run.templateName = QStringLiteral("rel\\f000063.fr3");
    run.userLog = QStringLiteral("Abriu Relatorio Contas a Pagar - ")
                  + text::RemoveAcentos(combo_relatorio()->currentText());
    run.datasets.append({QStringLiteral("fspagar"), m_rows.get()});
    return run;
}

} // namespace kd::payables
