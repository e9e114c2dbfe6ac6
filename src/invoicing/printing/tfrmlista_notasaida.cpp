#include "invoicing/printing/tfrmlista_notasaida.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kd::invoicing::printing {

namespace {

const QString kDateShown = QStringLiteral("dd/MM/yyyy");

} // namespace

Tfrmlista_notasaida::Tfrmlista_notasaida(frame::Tfrmmodulo &modulo,
                                         lookups::ReportServices &services, QWidget *owner)
    : ReportWindow(modulo, services, owner)
{
    setObjectName(className());
    setWindowTitle(QStringLiteral("EMISSÃO DE NOTAS FISCAIS | Relatórios"));
    combo_relatorio()->addItems(
        {QStringLiteral("NOTA FISCAL DE SAÍDA"), QStringLiteral("ITENS DA NOTA FISCAL DE SAÍDA")});
    m_combo_ordem = addList(QStringLiteral("combo_ordem"), QStringLiteral("Ordem:"),
                            {QStringLiteral("DATA EMISSÃO"), QStringLiteral("DATA SAÍDA"),
                             QStringLiteral("NUMERO"), QStringLiteral("CFOP")});
    m_combo_situacao = addList(
        QStringLiteral("combo_situacao"), QStringLiteral("Situação:"),
        {QStringLiteral("TODAS"), QStringLiteral("ATIVAS"), QStringLiteral("CANCELADAS")});
    m_combo_movimento = addList(
        QStringLiteral("combo_movimento"), QStringLiteral("Movimento:"),
        {QStringLiteral("TODAS"), QStringLiteral("SAIDAS"), QStringLiteral("ENTRADAS")});
    m_combo_cliente = addFilterList(QStringLiteral("combo_cliente"), QStringLiteral("Cliente:"),
                                    {QStringLiteral("Tfrmxloc_cliente"), nullptr, {}});

    auto *period = new QGridLayout;
    period->addWidget(new QLabel(QStringLiteral("Período:"), this), 0, 0);
    m_DateEdit1 = new QDateEdit(this);
    m_DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    m_DateEdit1->setDisplayFormat(kDateShown);
    m_DateEdit1->setCalendarPopup(true);
    period->addWidget(m_DateEdit1, 0, 1);
    period->addWidget(new QLabel(QStringLiteral("a"), this), 0, 2);
    m_DateEdit2 = new QDateEdit(this);
    m_DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    m_DateEdit2->setDisplayFormat(kDateShown);
    m_DateEdit2->setCalendarPopup(true);
    period->addWidget(m_DateEdit2, 0, 3);
    period->addWidget(new QLabel(QStringLiteral("CFOP:"), this), 1, 0);
    m_ecfop = new QLineEdit(this);
    m_ecfop->setObjectName(QStringLiteral("ecfop"));
    m_ecfop->setMaxLength(5);
    period->addWidget(m_ecfop, 1, 1);
    period->setColumnStretch(4, 1);
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertLayout(1, period);

    for (QWidget *w :
         {static_cast<QWidget *>(combo_relatorio()), static_cast<QWidget *>(m_combo_ordem),
          static_cast<QWidget *>(m_combo_situacao), static_cast<QWidget *>(m_combo_movimento),
          static_cast<QWidget *>(m_combo_cliente), static_cast<QWidget *>(m_ecfop),
          static_cast<QWidget *>(m_DateEdit1), static_cast<QWidget *>(m_DateEdit2)})
        w->installEventFilter(this);
    resize(640, 360);
}

Tfrmlista_notasaida::~Tfrmlista_notasaida() = default;

void Tfrmlista_notasaida::FormShow(const QDate &today)
{
    combo_relatorio()->setCurrentIndex(0);
    m_combo_ordem->setCurrentIndex(0);
    const QDate previous = today.addMonths(-1);
    m_DateEdit1->setDate(QDate(previous.year(), previous.month(), 1));
    m_DateEdit2->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    m_shown = true;
}

void Tfrmlista_notasaida::showEvent(QShowEvent *event)
{
    if (!m_shown)
        FormShow();
    ReportWindow::showEvent(event);
}

bool Tfrmlista_notasaida::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return ReportWindow::eventFilter(watched, event);
}

lookups::ReportWindow::Run Tfrmlista_notasaida::prepareRun()
{
    const QString first = m_DateEdit1->date().toString(kDateShown);
    const QString last = m_DateEdit2->date().toString(kDateShown);
    const QString cfop = m_ecfop->text().trimmed();
    header().setLine(3, QStringLiteral("MOVIMENTO: ") + m_combo_movimento->currentText());
    header().setLine(5, QStringLiteral("SITUACAO: ") + m_combo_situacao->currentText());
    header().setLine(6, QStringLiteral("CFOP: ") + cfop);
    header().setLine(7, QStringLiteral("PERIODO: ") + first + QStringLiteral(" A ") + last);

    // Fixed texts only; every value below is a bound parameter.
    static const QStringList orders = {QStringLiteral("n.DATA, n.NUMERO"),
                                       QStringLiteral("n.DATA_SAIDA, n.NUMERO"),
                                       QStringLiteral("n.NUMERO"), QStringLiteral("n.CFOP")};
    const QString order = orders.value(m_combo_ordem->currentIndex(), orders.first());
    // The whole last day: a date stored with an hour still belongs to the period.
    QString where = QStringLiteral(" where n.DATA >= ? and n.DATA < ?");
    QVariantList params = {m_DateEdit1->date().startOfDay(),
                           m_DateEdit2->date().addDays(1).startOfDay()};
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
    QString noteWhere = where;
    QVariantList noteParams = params;
    if (invoices && isActive(m_combo_cliente)) {
        noteWhere += QStringLiteral(" and n.CODCLIENTE = ?");
        noteParams << filterCode(m_combo_cliente);
    }
    QSqlQuery notes = db::exec(modulo().Conexao,
                               QStringLiteral("select n.*, c.NOME as NOME, t.NOME as TRANSPORTADOR"
                                              " from C000061 n"
                                              " left join C000007 c on c.CODIGO = n.CODCLIENTE"
                                              " left join C000010 t on t.CODIGO = "
                                              "n.CODTRANSPORTADOR")
                                   + noteWhere + QStringLiteral(" order by ") + order,
                               noteParams);
    m_nota = report::RowSet::fromQuery(notes);
    m_notaItem = report::RowSet();
    Run run;
    if (invoices) {
        run.title = QStringLiteral("RELAÇÃO DE NOTA FISCAL DE SAÍDA");
        run.templateName = QStringLiteral("rel\\f000089.fr3");
    } else {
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
    run.datasets = {{QStringLiteral("fsnota"), &m_nota},
                    {QStringLiteral("fsnota_item"), &m_notaItem}};
    return run;
}

} // namespace kd::invoicing::printing
