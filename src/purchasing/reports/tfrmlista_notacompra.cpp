#include "purchasing/reports/tfrmlista_notacompra.h"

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

namespace kd::purchasing::reports {

namespace {

const QString kDateShown = QStringLiteral("dd/MM/yyyy");

} // namespace

Tfrmlista_notacompra::Tfrmlista_notacompra(frame::Tfrmmodulo &modulo,
                                           lookups::ReportServices &services, QWidget *owner)
    : ReportWindow(modulo, services, owner)
{
    setObjectName(className());
    setWindowTitle(QStringLiteral("NOTA DE ENTRADA | Relatórios"));
    combo_relatorio()->addItems({QStringLiteral("RELAÇÃO DE NOTAS FISCAIS"),
                                 QStringLiteral("RELAÇÃO DE NOTAS FISCAIS COM ITENS"),
                                 QStringLiteral("RELAÇÃO DE COMPRA DE PRODUTOS"),
                                 QStringLiteral("REGISTRO DE ENTRADA")});
    m_combo_ordem = addList(
        QStringLiteral("combo_ordem"), QStringLiteral("Ordem:"),
        {QStringLiteral("DATA"), QStringLiteral("NUMERO"), QStringLiteral("CFOP")});

    auto *period = new QGridLayout;
    period->addWidget(new QLabel(QStringLiteral("Período:"), this), 0, 0);
    m_DateEdit1 = new QDateEdit(this);
    m_DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    m_DateEdit1->setDisplayFormat(kDateShown);
    m_DateEdit1->setCalendarPopup(true);
    period->addWidget(m_DateEdit1, 0, 1);
    period->addWidget(new QLabel(QStringLiteral("a "), this), 0, 2);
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
          static_cast<QWidget *>(m_DateEdit1), static_cast<QWidget *>(m_DateEdit2)})
        w->installEventFilter(this);
    resize(640, 300);
}

Tfrmlista_notacompra::~Tfrmlista_notacompra() = default;

void Tfrmlista_notacompra::FormShow(const QDate &today)
{
    combo_relatorio()->setCurrentIndex(0);
    m_combo_ordem->setCurrentIndex(0);
    const QDate previous = today.addMonths(-1);
    m_DateEdit1->setDate(QDate(previous.year(), previous.month(), 1));
    m_DateEdit2->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    m_shown = true;
}

void Tfrmlista_notacompra::showEvent(QShowEvent *event)
{
    if (!m_shown)
        FormShow();
    ReportWindow::showEvent(event);
}

bool Tfrmlista_notacompra::eventFilter(QObject *watched, QEvent *event)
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

lookups::ReportWindow::Run Tfrmlista_notacompra::prepareRun()
{
    const QString first = m_DateEdit1->date().toString(kDateShown);
    const QString last = m_DateEdit2->date().toString(kDateShown);
    const QString cfop = m_ecfop->text().trimmed();
    header().setLine(6, QStringLiteral("CFOP: ") + cfop);
    header().setLine(7, QStringLiteral("PERIODO: ") + first + QStringLiteral(" A ") + last);

    // One of three fixed columns, never typed text.
    static const QStringList orderColumns = {QStringLiteral("n.DATA_LANCAMENTO"),
                                             QStringLiteral("n.NUMERO"), QStringLiteral("n.CFOP")};
    const QString order = orderColumns.value(m_combo_ordem->currentIndex(), orderColumns.first());
    // From the first day's midnight to the end of the last day: an entry stamped with an
    // hour on the last day belongs to the period as well.
    const QDateTime datai = m_DateEdit1->date().startOfDay();
    const QDateTime datafNext = m_DateEdit2->date().addDays(1).startOfDay();

    Run run;
    switch (combo_relatorio()->currentIndex()) {
    case 0: {
        QString sql = QStringLiteral("select n.*, f.NOME as FORNECEDOR, e.FILIAL as EMPRESA"
                                     " from C000087 n"
                                     " left join C000009 f on f.CODIGO = n.CODFORNECEDOR"
                                     " left join C000004 e on e.CODIGO = n.CODEMPRESA"
                                     " where n.DATA_LANCAMENTO >= ? and n.DATA_LANCAMENTO < ?");
        QVariantList params = {datai, datafNext};
        if (!cfop.isEmpty()) {
            sql += QStringLiteral(" and n.CFOP = ?");
            params << cfop;
        }
        sql += QStringLiteral(" order by ") + order + QStringLiteral(", n.CODIGO");
        QSqlQuery q = db::exec(modulo().Conexao, sql, params);
        m_nota = report::RowSet::fromQuery(q);
        run.title = QStringLiteral("RELAÇÃO DE NOTA FISCAL DE COMPRA");
        run.templateName = QStringLiteral("rel\\f000088.fr3");
        break;
    }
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
