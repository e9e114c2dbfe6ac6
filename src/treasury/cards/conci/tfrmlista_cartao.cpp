/*
 * Builds the card receivables report: a window of filter boxes whose choices become one
 * parameterised query over C000124. The constructor adds the filters and the date row to the base
 * report window, showEvent() sets starting values when the window appears, and prepareRun() reads
 * the boxes, builds the SQL and the header lines together and hands back the title, template and
 * rows. The rows are kept in a member because the run refers to them by pointer.
 */
#include "treasury/cards/conci/tfrmlista_cartao.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>

namespace kd::cards {

Tfrmlista_cartao::Tfrmlista_cartao(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                                   QWidget *owner)
    : ReportWindow(modulo, services, owner)
{
    setObjectName(QStringLiteral("Tfrmlista_cartao"));
    setWindowTitle(QStringLiteral("CARTÃO | Relatórios"));
    combo_relatorio()->addItem(QStringLiteral("RELAÇÃO"));
    m_cliente = addFilterList(QStringLiteral("combo_cliente"), QStringLiteral("Cliente:"),
                              {QStringLiteral("Tfrmxloc_cliente"), nullptr, {}});
    m_bandeira = addFilterList(QStringLiteral("combo_bandeira"), QStringLiteral("Bandeira:"),
                               {QStringLiteral("Tfrmxloc_cartao"), nullptr, {}});
    // Just the caption of entry 0 changes; prepareRun() tells the choices of this box apart by
    // index, so the entries must keep their positions.
    m_bandeira->setItemText(0, QStringLiteral("TODAS"));
    m_situacao = addList(
        QStringLiteral("combo_situacao"), QStringLiteral("Situação:"),
        {QStringLiteral("TODOS"), QStringLiteral("ABERTO"), QStringLiteral("BAIXADO")});
    m_periodo = addList(QStringLiteral("combo_periodo"), QStringLiteral("Período:"),
                        {QStringLiteral("RECEBIMENTO"), QStringLiteral("VENDA")});
    auto *dates = new QHBoxLayout;
    // The loop takes the addresses of the two members, so each new edit lands in its own pointer
    // and the address picks the caption.
    for (QDateEdit **edit : {&m_first, &m_last}) {
        *edit = new QDateEdit(QDate::currentDate(), this);
        (*edit)->setCalendarPopup(true);
        (*edit)->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        dates->addWidget(new QLabel(
            edit == &m_first ? QStringLiteral("Início:") : QStringLiteral("Fim:"), this));
        dates->addWidget(*edit);
    }
    m_first->setObjectName(QStringLiteral("edata1"));
    m_last->setObjectName(QStringLiteral("edata2"));
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertLayout(1, dates);
    if (QPushButton *editar = findChild<QPushButton *>(QStringLiteral("bitbtn1")))
        editar->hide();
}

// The values are set before the base class handles the event. Both dates start at today, so an
// unchanged range covers one day.
void Tfrmlista_cartao::showEvent(QShowEvent *event)
{
    combo_relatorio()->setCurrentIndex(0);
    m_cliente->setCurrentIndex(0);
    m_situacao->setCurrentIndex(0);
    m_periodo->setCurrentIndex(0);
    m_first->setDate(QDate::currentDate());
    m_last->setDate(QDate::currentDate());
    ReportWindow::showEvent(event);
}

lookups::ReportWindow::Run Tfrmlista_cartao::prepareRun()
{
    lookups::ReportHeader &h = header();
    h.clear();
    // The left joins keep receivables whose bank or customer has no register row; COALESCE then
    // falls back to the receivable's own BANDEIRA. WHERE 1 = 1 lets a filter append its AND
    // without knowing whether it is the first.
    QString sql = QStringLiteral(
        "SELECT R.CODIGO, R.COD_VENDA, R.BANCO, COALESCE(A.BANCO, R.BANDEIRA) AS BANDEIRA, "
        "R.COD_CLIENTE, C.NOME, R.DATA_VENDA, R.VALOR, R.COMISSAO, R.LIQUIDO, "
        "R.DATA_RECEBIMENTO, R.DATA_BAIXA, R.SITUACAO, R.TIPO, R.PARCELA, R.VALOR_TOTAL "
        "FROM C000124 R LEFT JOIN C000013 A ON A.NUMERO = R.BANCO "
        "LEFT JOIN C000007 C ON C.CODIGO = R.COD_CLIENTE WHERE 1 = 1");
    // Values must be appended in the order their placeholders enter the SQL: customer, card,
    // state, then the two dates.
    QVariantList params;
    if (isActive(m_cliente)) {
        sql += QStringLiteral(" AND R.COD_CLIENTE = ?");
        params << filterCode(m_cliente);
        h.setLine(3, QStringLiteral("CLIENTE: ") + m_cliente->currentText());
    }
    if (m_bandeira->currentIndex() > 1) { // past "TODAS" and "SELECIONAR"
        // The card numbers the register hands out have six digits.
        sql += QStringLiteral(" AND R.BANCO = ?");
        params << filterCode(m_bandeira);
        h.setLine(4, QStringLiteral("BANCO: ") + m_bandeira->currentText());
    }
    if (m_situacao->currentIndex() > 0) {
        sql += QStringLiteral(" AND R.SITUACAO = ?");
        params << m_situacao->currentText();
        h.setLine(6, QStringLiteral("SITUAÇÃO: ") + m_situacao->currentText());
    }
    const bool sale = m_periodo->currentText() == QLatin1String("VENDA");
    const QString column = sale ? QStringLiteral("R.DATA_VENDA")
                                : QStringLiteral("R.DATA_RECEBIMENTO");
    // arg() fills the %1 places with the same column, so the range and the sort follow the chosen
    // date. The upper bound is exclusive and one day later: 01/03 to 31/03 gives >= 01/03 00:00
    // and < 01/04 00:00, which keeps rows with a time on the last day. A last date before the
    // first finds nothing.
    sql += QStringLiteral(" AND %1 >= ? AND %1 < ? ORDER BY R.BANCO, %1, R.CODIGO").arg(column);
    params << m_first->date().startOfDay() << m_last->date().addDays(1).startOfDay();
    const QString span = m_first->date().toString(QStringLiteral("dd/MM/yyyy"))
                         + QStringLiteral(" A ")
                         + m_last->date().toString(QStringLiteral("dd/MM/yyyy"));
    h.setLine(2, (sale ? QStringLiteral("PERÍODO DA VENDA: ")
                       : QStringLiteral("PERÍODO DE RECEBIMENTO: "))
                     + span);
    QSqlQuery q = db::exec(modulo().Conexao, sql, params);
    m_rows = report::RowSet::fromQuery(q);
    Run run;
    run.title = QStringLiteral("MOVIMENTO DE CARTÃO");
    run.templateName = QStringLiteral("rel\\f000192.fr3");
    run.datasets.append({QStringLiteral("fscartao"), &m_rows});
    return run;
}

} // namespace kd::cards
