/*
 * Adds its own filters to the shared report window and turns them into one FinanceFilter when the
 * report is run. The constructor creates the lists and the period; prepareRun() reads them back,
 * writes the filters in force into the report header, copies the entries found into m_rows and
 * returns a Run that points at that row set. List positions carry meaning here, so the order in
 * which items are added and the tests on currentIndex() have to change together.
 */
#include "receivables/tfrmlista_financeira.h"

#include "frame/datamodule.h"
#include "receivables/financeentries.h"
#include "treasury/cash/currentregister.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace kd::receivables {

namespace {

// A filter list's entry chosen through "SELECIONAR": the first two items are "all" and
// "SELECIONAR".
bool chosen(const QComboBox *combo)
{
    // An empty list gives -1, which fails the test just as the two fixed items do.
    return combo->currentIndex() >= 2;
}

} // namespace

Tfrmlista_financeira::Tfrmlista_financeira(frame::Tfrmmodulo &modulo,
                                           lookups::ReportServices &services, QWidget *owner)
    : ReportWindow(modulo, services, owner)
{
    setObjectName(QStringLiteral("Tfrmlista_financeira"));
    setWindowTitle(QStringLiteral("FINANCEIRA | Relatórios"));
    combo_relatorio()->addItem(QStringLiteral("RELAÇÃO"));
    m_cliente = addFilterList(QStringLiteral("combo_cliente"), QStringLiteral("Cliente:"),
                              {QStringLiteral("Tfrmxloc_cliente"), nullptr, {}});
    m_financeira = addFilterList(QStringLiteral("combo_financeira"), QStringLiteral("Financeira:"),
                                 {QStringLiteral("Tfrmxloc_financeira"), nullptr, {}});
    // Only the wording of the "all" item changes; chosen() goes by position and is not affected.
    m_financeira->setItemText(0, QStringLiteral("TODAS"));
    // prepareRun() passes the position on as the state filter: 0 for both states, 1 for ABERTO, 2
    // for BAIXADO.
    m_situacao = addList(
        QStringLiteral("combo_situacao"), QStringLiteral("Situação:"),
        {QStringLiteral("TODOS"), QStringLiteral("ABERTO"), QStringLiteral("BAIXADO")});
    m_periodo = addList(QStringLiteral("combo_periodo"), QStringLiteral("Período:"),
                        {QStringLiteral("PAGAMENTO"), QStringLiteral("VENDA")});
    auto *period = new QGroupBox(this);
    auto *periodLayout = new QHBoxLayout(period);
    m_inicio = new QDateEdit(period);
    m_inicio->setObjectName(QStringLiteral("edata1"));
    m_fim = new QDateEdit(period);
    m_fim->setObjectName(QStringLiteral("edata2"));
    for (QDateEdit *d : {m_inicio, m_fim})
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    periodLayout->addWidget(new QLabel(QStringLiteral("Início:"), period));
    periodLayout->addWidget(m_inicio);
    periodLayout->addWidget(new QLabel(QStringLiteral("Fim:"), period));
    periodLayout->addWidget(m_fim);
    // The layout belongs to ReportWindow. If it is not a box layout the cast gives null and the
    // period group is not inserted.
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertWidget(1, period);
    connect(m_fim, &QDateEdit::editingFinished, bimprimir(), [this] { bimprimir()->setFocus(); });

    // Both dates start at the general cash's business date.
    const cash::RegisterRow general = cash::readRegister(modulo.Conexao, cash::kGeneralCash);
    // A register that is not found, or has no valid date, gives way to today, so both boxes start
    // with a usable date.
    const QDate day = general.found && general.date.isValid() ? general.date
                                                              : QDate::currentDate();
    m_inicio->setDate(day);
    m_fim->setDate(day);
}

lookups::ReportWindow::Run Tfrmlista_financeira::prepareRun()
{
    lookups::ReportHeader &h = header();
    // The lines below are set only for filters in force; without this, a customer line from an
    // earlier run would still be printed.
    h.clear();
    FinanceFilter f;
    if (chosen(m_cliente)) {
        h.setLine(3, QStringLiteral("CLIENTE: ") + m_cliente->currentText());
        f.codcliente = filterCode(m_cliente);
    }
    if (chosen(m_financeira)) {
        h.setLine(4, QStringLiteral("BANCO: ") + m_financeira->currentText());
        f.codbanco = filterCode(m_financeira);
    }
    f.situacao = m_situacao->currentIndex();
    if (f.situacao != 0)
        h.setLine(6, QStringLiteral("SITUAÇÃO: ") + m_situacao->currentText());
    // Position 0 is PAGAMENTO. The same flag picks the caption of the period line, so the header
    // names the date that was filtered by.
    f.byPayment = m_periodo->currentIndex() == 0;
    f.orderByPeriod = true;
    f.from = m_inicio->date();
    f.to = m_fim->date();
    h.setLine(2, (f.byPayment ? QStringLiteral("PERÍODO DO PAGAMENTO: ")
                              : QStringLiteral("PERÍODO DA VENDA: "))
                     + f.from.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" A ")
                     + f.to.toString(QStringLiteral("dd/MM/yyyy")));

    // Values are appended by position, so each row below has to list its fields in the order of
    // these names. Building the set anew also drops the rows of an earlier run.
    m_rows = report::RowSet(
        {QStringLiteral("CODIGO"), QStringLiteral("CODBANCO"), QStringLiteral("BANCO"),
         QStringLiteral("DATA"), QStringLiteral("CODCLIENTE"), QStringLiteral("NOME"),
         QStringLiteral("VALOR"), QStringLiteral("SITUACAO"), QStringLiteral("SIT"),
         QStringLiteral("DATA_PGTO"), QStringLiteral("VALOR_PAGO"), QStringLiteral("BORDERO"),
         QStringLiteral("PROPOSTA"), QStringLiteral("OBS"), QStringLiteral("CODVENDA")});
    for (const FinanceEntry &e : FinanceEntries(modulo()).list(f))
        m_rows.appendRow(
            {e.codigo, e.codbanco, e.banco, e.data, e.codcliente, e.nome, e.valor, e.situacao,
             e.situacao == FinanceReceived ? QStringLiteral("BAIXADO") : QStringLiteral("ABERTO"),
             e.dataPgto, e.valorPago, e.bordero, e.proposta, e.obs, e.codvenda});
    Run run;
    run.title = QStringLiteral("MOVIMENTO DE FINANCEIRA");
    run.templateName = QStringLiteral("rel\\f000182.fr3");
    run.userLog = QStringLiteral("Abriu Relatorio Movimento de Financeira");
    // The run holds the address of m_rows, not a copy, so the rows have to be a member that
    // outlives this method.
    run.datasets.append({QStringLiteral("fsfinanceira"), &m_rows});
    return run;
}

} // namespace kd::receivables
