/*
 * Prepares the cheque report from the filters in the window. The constructor builds the boxes, and
 * showEvent() puts them back to their defaults through FormShow(). prepareRun() turns the boxes
 * into one query, adding each condition together with its parameter, and copies the result into
 * m_rows with a readable state column. The returned Run points at m_rows, so the window must
 * outlive its use.
 */
#include "treasury/bank/tfrmlista_cheque2.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "treasury/bank/chequestates.h"
#include "treasury/cash/reportperiod.h"

#include <QComboBox>
#include <QDateEdit>

namespace kd::bank {

Tfrmlista_cheque2::Tfrmlista_cheque2(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                                     QWidget *owner)
    : ReportWindow(modulo, services, owner)
    , m_rows(std::make_unique<report::RowSet>())
{
    setObjectName(QStringLiteral("Tfrmlista_cheque2"));
    setWindowTitle(QStringLiteral("CHEQUE | Relatórios"));
    combo_relatorio()->addItems(
        {QStringLiteral("RELAÇÃO SINTÉTICA"), QStringLiteral("RELAÇÃO AGRUPADA POR CLIENTE")});
    m_cliente = addFilterList(QStringLiteral("combo_cliente"), QStringLiteral("Cliente:"),
                              {QStringLiteral("Tfrmxloc_cliente"), nullptr, {}});
    m_banco = addFilterList(QStringLiteral("combo_banco"), QStringLiteral("Banco:"),
                            {QStringLiteral("Tfrmloc_banco"),
                             &modulo.dataset(QStringLiteral("qrbanco")), QStringLiteral("BANCO")});
    // prepareRun() works out the SITUACAO code from the position in this list, so entries cannot
    // be moved or inserted without changing it there.
    m_situacao = addList(QStringLiteral("combo_situacao"), QStringLiteral("Situação:"),
                         {QStringLiteral("TODOS"), QStringLiteral("ATIVO"),
                          QStringLiteral("BAIXADO"), QStringLiteral("DEPOSITADO - 1ª VEZ"),
                          QStringLiteral("DEPOSITADO - 2ª VEZ"), QStringLiteral("DESCONTADO"),
                          QStringLiteral("DEVOLVIDO - 1ª VEZ"),
                          QStringLiteral("DEVOLVIDO - 2ª VEZ"), QStringLiteral("REPASSADO"),
                          QStringLiteral("SUSTADO"), QStringLiteral("OUTROS")});
    // The order matches the columns and titles arrays in prepareRun().
    m_periodo = addList(QStringLiteral("combo_periodo"), QStringLiteral("Período:"),
                        {QStringLiteral("DATA DE VENCIMENTO"), QStringLiteral("DATA DA EMISSAO"),
                         QStringLiteral("DATA DA BAIXA")});
    const cash::PeriodBoxes period = cash::addPeriodRow(*this);
    m_datai = period.start;
    m_dataf = period.end;
}

Tfrmlista_cheque2::~Tfrmlista_cheque2() = default;

void Tfrmlista_cheque2::showEvent(QShowEvent *event)
{
    // The defaults are set before the base class handles the event.
    FormShow();
    ReportWindow::showEvent(event);
}

void Tfrmlista_cheque2::FormShow()
{
    for (QComboBox *c : {combo_relatorio(), m_cliente, m_banco, m_situacao, m_periodo})
        c->setCurrentIndex(0);
    cash::proposeGeneralCashDay(modulo().Conexao, {m_datai, m_dataf});
}

lookups::ReportWindow::Run Tfrmlista_cheque2::prepareRun()
{
    // The date column and texts come from the fixed list, never from input.
    static const char *const columns[] = {"CH.VENCIMENTO", "CH.EMISSAO", "CH.DATA_BAIXA"};
    static const char *const titles[] = {
        "PERÍODO DE VENCIMENTO: ", "PERÍODO DA COMPRA: ", "PERÍODO DE PAGAMENTO: "};
    // Keeps the index inside the arrays: with nothing selected currentIndex() is -1, which becomes
    // 0, the due date.
    const int period = qBound(0, m_periodo->currentIndex(), 2);
    // The inner join drops cheques whose client has no row in C000007, while the left join keeps
    // those with an unknown bank and leaves the bank name NULL.
    QString sql = QStringLiteral("SELECT CH.*, CLI.NOME, CLI.TELEFONE1, CLI.TELEFONE2, B.BANCO "
                                 "FROM C000040 CH JOIN C000007 CLI ON CH.CODCLIENTE = CLI.CODIGO "
                                 "LEFT JOIN C000013 B ON B.NUMERO = CH.CODBANCO "
                                 "WHERE %1 >= ? AND %1 < ?")
                      .arg(QLatin1String(columns[period]));
    // The end is the start of the day after the last one, compared with "<". For 1 to 31 March the
    // range runs up to 1 April 00:00, so a cheque stamped 31 March 15:00 is included.
    QVariantList params = {m_datai->date().startOfDay(), m_dataf->date().addDays(1).startOfDay()};
    header().setLine(2, QString::fromUtf8(titles[period]) + m_datai->text() + QStringLiteral(" A ")
                            + m_dataf->text());
    if (isActive(m_cliente)) {
        sql += QStringLiteral(" AND CH.CODCLIENTE = ?");
        // Parameters are bound by position, so each must be appended in the same order as its "?"
        // in the text.
        params << filterCode(m_cliente);
        header().setLine(3, QStringLiteral("CLIENTE: ") + m_cliente->currentText());
    }
    if (isActive(m_banco)) {
        sql += QStringLiteral(" AND CH.CODBANCO = ?");
        // The bank number is the part of the entry before the first space: "001 BANCO X" gives
        // "001".
        params << m_banco->currentText().section(QLatin1Char(' '), 0, 0);
        header().setLine(4, QStringLiteral("BANCO: ") + m_banco->currentText());
    }
    // Index 0 adds no condition, 1 asks for state 1, and 2 takes every state other than 1. From 3
    // on the state is the index less one, so "DEPOSITADO - 1ª VEZ" at 3 gives 2 and "OUTROS" at 10
    // gives 9.
    const int situation = m_situacao->currentIndex();
    if (situation == 1)
        sql += QStringLiteral(" AND CH.SITUACAO = 1");
    else if (situation == 2)
        sql += QStringLiteral(" AND CH.SITUACAO <> 1");
    else if (situation >= 3)
        sql += QStringLiteral(" AND CH.SITUACAO = %1").arg(situation - 1);
    if (situation > 0)
        header().setLine(6, QStringLiteral("SITUAÇÃO: ") + m_situacao->currentText());
    const bool grouped = combo_relatorio()->currentIndex() == 1;
    // The grouped report sorts by client name first, so that a client's cheques come together; the
    // plain one follows the chosen date column.
    sql += grouped ? QStringLiteral(" ORDER BY CLI.NOME, CH.VENCIMENTO")
                   : QStringLiteral(" ORDER BY %1, CH.NUMERO").arg(QLatin1String(columns[period]));
    QSqlQuery q = db::exec(modulo().Conexao, sql, params);
    *m_rows = report::RowSet::fromQuery(q);
    // SIT is not in the query; it is filled row by row with the text for the numeric SITUACAO.
    m_rows->addColumn(QStringLiteral("SIT"));
    for (int row = 0; row < m_rows->rowCount(); ++row)
        m_rows->setValue(row, QStringLiteral("SIT"),
                         chequeStateText(m_rows->at(row, QStringLiteral("SITUACAO")).toInt()));

    Run run;
    run.title = QStringLiteral("RELATÓRIO DE CHEQUES");
    // The template has to agree with the sort order chosen above, so both depend on grouped.
    run.templateName = grouped ? QStringLiteral("rel\\f000082.fr3")
                               : QStringLiteral("rel\\f000083.fr3");
    run.userLog = QStringLiteral("Abriu Relatorio Cheques - ") + combo_relatorio()->currentText();
    run.datasets.append({QStringLiteral("fscheque"), m_rows.get()});
    return run;
}

} // namespace kd::bank
