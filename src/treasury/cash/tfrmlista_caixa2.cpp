/*
 * Turns the choices in the window into one report run. The index of the report list drives
 * everything: prepareRun() uses it to pick the extra totals, the condition of the movement listing
 * and the template, so the order of the entries is part of the logic. filter() reads the widgets,
 * the totals go into the in-memory header, and two datasets owned by the window feed the template
 * through their sources. FormShow() puts the choices back to their defaults at construction and at
 * each show.
 */
#include "treasury/cash/tfrmlista_caixa2.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/text/text.h"
#include "treasury/cash/currentregister.h"
#include "treasury/cash/openingdialogs.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kd::cash {

namespace {

// Movement kinds of the two summaries' listings; fixed lists, never input.
const char *const kExitKinds = "2, 17, 25, 26, 27";
// Both strings are placed between the parentheses of an SQL IN, so they must stay comma-separated
// integers and must not be empty.
const char *const kReceiptKinds = "3, 5, 8, 9, 10, 11, 15, 16";

double number(const QVariant &value)
{
    return value.toDouble();
}

} // namespace

Tfrmlista_caixa2::Tfrmlista_caixa2(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                                   QWidget *owner)
    : ReportWindow(modulo, services, owner)
    , m_fscaixa(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_fssangria(std::make_unique<db::Dataset>(modulo.Conexao))
{
    setObjectName(QStringLiteral("frmlista_caixa2"));
    setWindowTitle(QStringLiteral("CAIXA | Relatórios"));
    // The positions count, not the captions: prepareRun() compares indexes 0 to 5 and kSeparator
    // is 3. Moving an entry means changing those tests and the template table too.
    combo_relatorio()->addItems({QStringLiteral("FOLHA DE CAIXA"),
                                 QStringLiteral("RESUMO DE SAÍDAS"),
                                 QStringLiteral("RESUMO DE RECEBIMENTOS"), QStringLiteral("---"),
                                 QStringLiteral("RESUMO DA FOLHA DO CAIXA"),
                                 QStringLiteral("RESUMO GERAL DE VENDAS DOS PDVS")});
    m_combo_caixa = addFilterList(QStringLiteral("combo_caixa"), QStringLiteral("Caixa:"),
                                  {QStringLiteral("Tfrmloc_caixa"), nullptr, {}});
    m_combo_conta = addFilterList(QStringLiteral("combo_conta"), QStringLiteral("Conta:"),
                                  {QStringLiteral("Tfrmloc_conta"),
                                   &modulo.dataset(QStringLiteral("qrplano")),
                                   QStringLiteral("CONTA")});
    // Only the caption of item 0 changes, to agree with "Conta"; filter() goes by the index, so
    // the wording has no effect on the query.
    m_combo_conta->setItemText(0, QStringLiteral("TODAS"));

    auto *period = new QGroupBox(QStringLiteral("Período:"), this);
    auto *periodLayout = new QHBoxLayout(period);
    m_edata1 = makeDateEdit(period);
    m_edata1->setObjectName(QStringLiteral("edata1"));
    m_edata2 = makeDateEdit(period);
    m_edata2->setObjectName(QStringLiteral("edata2"));
    periodLayout->addWidget(new QLabel(QStringLiteral("Início:"), period));
    periodLayout->addWidget(m_edata1);
    periodLayout->addWidget(new QLabel(QStringLiteral("Fim:"), period));
    periodLayout->addWidget(m_edata2);
    auto *include = new QGroupBox(QStringLiteral("Incluir no relatório"), this);
    auto *includeLayout = new QHBoxLayout(include);
    // Ticked includes what the caption names; both start ticked.
    m_cbpagar = new QCheckBox(QStringLiteral("Contas a Pagar"), include);
    m_cbpagar->setObjectName(QStringLiteral("cbpagar"));
    m_cbreceber = new QCheckBox(QStringLiteral("Contas a Receber"), include);
    m_cbreceber->setObjectName(QStringLiteral("cbreceber"));
    includeLayout->addWidget(m_cbpagar);
    includeLayout->addWidget(m_cbreceber);
    // Positions 1 and 2 put the two groups right after the first item of the inherited layout, in
    // this order.
    if (auto *box = qobject_cast<QBoxLayout *>(layout())) {
        box->insertWidget(1, period);
        box->insertWidget(2, include);
    }
    if (QPushButton *editar = findChild<QPushButton *>(QStringLiteral("bitbtn1")))
        editar->hide();
    // The separator entry produces nothing, so "Visualizar" is this window's own.
    disconnect(bimprimir(), &QPushButton::clicked, nullptr, nullptr);
    // The earlier connections of this button are dropped first, so one click does not also run an
    // inherited handler that would bypass the separator test.
    connect(bimprimir(), &QPushButton::clicked, this, [this] { visualizarCaixa(); });

    // The name of the movement is worked out for each row from its MOVIMENTO code and cut to 40
    // characters, so the template can print it like a column.
    m_fscaixa->addCalculatedField(QStringLiteral("descricao_movimento"));
    m_fscaixa->setOnCalcFields([](db::Dataset &ds) {
        ds.field(QStringLiteral("descricao_movimento"))
            .setValue(CashReportTotals::movementName(ds.field(QStringLiteral("MOVIMENTO")).asInt())
                          .left(40));
    });
    // The sources refer to the datasets without owning them. In the class they are declared after
    // the datasets and so destroyed before them; keep that order.
    m_caixaSource = std::make_unique<report::DatasetSource>(*m_fscaixa);
    m_sangriaSource = std::make_unique<report::DatasetSource>(*m_fssangria);
    FormShow();
}

Tfrmlista_caixa2::~Tfrmlista_caixa2() = default;

void Tfrmlista_caixa2::showEvent(QShowEvent *event)
{
    // Choices left from an earlier showing are replaced before the base class handles the event.
    FormShow();
    ReportWindow::showEvent(event);
}

void Tfrmlista_caixa2::FormShow()
{
    // The general cash's date is used only when its row was found and the date is valid; otherwise
    // both ends of the period become today.
    const RegisterRow general = readRegister(modulo().Conexao, kGeneralCash);
    const QDate day = general.found && general.date.isValid() ? general.date
                                                              : QDate::currentDate();
    m_edata1->setDate(day);
    m_edata2->setDate(day);
    combo_relatorio()->setCurrentIndex(0);
    m_combo_caixa->setCurrentIndex(0);
    m_combo_conta->setCurrentIndex(0);
    m_cbpagar->setChecked(true);
    m_cbreceber->setChecked(true);
}

QString Tfrmlista_caixa2::reportName() const
{
    return combo_relatorio()->currentText();
}

// An empty code means no restriction, so with index 0 or 1 the report covers every register or
// account. From index 2 on, the code of the chosen item is taken.
CashReportFilter Tfrmlista_caixa2::filter() const
{
    CashReportFilter f;
    f.start = m_edata1->date();
    f.end = m_edata2->date();
    // Items 0 and 1 are "TODOS"/"TODAS" and "SELECIONAR".
    if (m_combo_caixa->currentIndex() > 1)
        f.registerCode = filterCode(m_combo_caixa);
    if (m_combo_conta->currentIndex() > 1)
        f.account = filterCode(m_combo_conta);
    f.receivables = m_cbreceber->isChecked();
    f.payables = m_cbpagar->isChecked();
    return f;
}

// The separator is caught here, before any query runs: the log line is written and false returned.
// Every other entry returns the result of visualizar().
bool Tfrmlista_caixa2::visualizarCaixa()
{
    if (combo_relatorio()->currentIndex() == kSeparator) {
        services().writeUserLog(QStringLiteral("Abriu Relatorio Caixa - ") + reportName(), 0);
        return false;
    }
    return visualizar();
}

// The order matters: the filter is completed first, the totals are computed from it, adjusted for
// the variant and copied to the header, and then the two datasets are opened with the same period.
lookups::ReportWindow::Run Tfrmlista_caixa2::prepareRun()
{
    const int variant = combo_relatorio()->currentIndex();
    CashReportFilter f = filter();
    lookups::ReportHeader &h = header();
    h.setLine(2, QStringLiteral("PERÍODO : ") + f.start.toString(QStringLiteral("dd/MM/yyyy"))
                     + QStringLiteral(" A ") + f.end.toString(QStringLiteral("dd/MM/yyyy")));
    QString line3;
    if (!f.registerCode.isEmpty())
        line3 = QStringLiteral("CAIXA: ") + m_combo_caixa->currentText();
    if (!f.account.isEmpty())
        line3 += QStringLiteral("   Conta: ") + m_combo_conta->currentText();
    // Set even when empty, so that a register or account from the previous run does not stay in
    // the header.
    h.setLine(3, line3);

    // Only the points-of-sale summary is limited by time of day. The window must be in the filter
    // before compute() is called, since the totals are taken from it.
    const bool pdvs = variant == 5;
    if (pdvs) {
        QSqlQuery hours = db::exec(modulo().Conexao,
                                   QStringLiteral("SELECT RELATORIO_HORA_MIN, RELATORIO_HORA_MAX "
                                                  "FROM C000001"));
        f.hourWindow = true;
        if (hours.next()) {
            f.hourMin = hours.value(0).toTime();
            f.hourMax = hours.value(1).toTime();
        }
    }
    QHash<QString, QVariant> totals = CashReportTotals::compute(modulo().Conexao, f);
    // The exits summary adds two totals into VALOR1: 100 in VALOR22 and 50 in VALOR25 give 150.
    if (variant == 1) {
        totals.insert(QStringLiteral("VALOR1"),
                      number(totals.value(QStringLiteral("VALOR22")))
                          + number(totals.value(QStringLiteral("VALOR25"))));
    } else if (variant == 2) {
        // Receipts build on a sales sum: 200 + 50 + 30 gives 280 in VALOR10, and with 20 in
        // VALOR18, VALOR22 becomes 300. The insert replaces the VALOR22 that compute() may have
        // returned.
        const double sales = number(totals.value(QStringLiteral("VALOR4")))
                             + number(totals.value(QStringLiteral("VALOR6")))
                             + number(totals.value(QStringLiteral("VALOR9")));
        totals.insert(QStringLiteral("VALOR10"), sales);
        totals.insert(QStringLiteral("VALOR22"),
                      number(totals.value(QStringLiteral("VALOR18"))) + sales);
    }
    // Copied only after the adjustments above; earlier, the header would get the unadjusted
    // totals.
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        h.setValue(it.key(), it.value());

    // The listing: the filters and the period as bound values.
    QString sql = QStringLiteral("SELECT * FROM C000044 WHERE DATA >= :inicio AND DATA < :fim");
    m_fscaixa->close();
    // The conditions vary from run to run, so old parameters are dropped; otherwise a :caixa from
    // the last run could remain for a statement that no longer has it.
    m_fscaixa->clearParams();
    m_fscaixa->setParam(QStringLiteral("inicio"), f.start.startOfDay());
    // The upper bound is the midnight after the last day and is excluded: for an end of 31/03 it
    // is 01/04 00:00, so a movement at 31/03 18:30 is still listed.
    m_fscaixa->setParam(QStringLiteral("fim"), f.end.addDays(1).startOfDay());
    if (!f.registerCode.isEmpty()) {
        sql += QStringLiteral(" AND CODOPERADOR = :caixa");
        m_fscaixa->setParam(QStringLiteral("caixa"), f.registerCode);
    }
    if (!f.account.isEmpty()) {
        sql += QStringLiteral(" AND CODCONTA = :conta");
        m_fscaixa->setParam(QStringLiteral("conta"), f.account);
    }
    // The sheet itself lists all movements and the two summaries only their kinds. For the
    // remaining variants 1 = 0 opens the set without rows, and their figures come from the header
    // totals.
    if (variant == 1)
        sql += QStringLiteral(" AND MOVIMENTO IN (%1)").arg(QLatin1String(kExitKinds));
    else if (variant == 2)
        sql += QStringLiteral(" AND MOVIMENTO IN (%1)").arg(QLatin1String(kReceiptKinds));
    else if (variant != 0)
        sql += QStringLiteral(" AND 1 = 0");
    // ORDER BY is appended last because every condition above adds to the WHERE clause.
    m_fscaixa->setSql(sql + QStringLiteral(" ORDER BY CODIGO"));
    m_fscaixa->open();
    m_fssangria->close();
    m_fssangria->clearParams();
    // This second set follows the period alone, with both end dates included; the register and
    // account choices do not narrow it.
    m_fssangria->setSql(QStringLiteral("SELECT * FROM C000144 WHERE DATA >= :inicio AND DATA <= "
                                       ":fim ORDER BY TIPO"));
    m_fssangria->setParam(QStringLiteral("inicio"), f.start);
    m_fssangria->setParam(QStringLiteral("fim"), f.end);
    m_fssangria->open();

    Run run;
    run.title = variant == 4 ? QStringLiteral("RESUMO DA FOLHA DE CAIXA") : reportName();
    // Indexed by the report list: entry 3 belongs to the separator and is empty, while 4 and 5
    // share one layout. qBound keeps the index inside the table, so -1 would read entry 0.
    static const char *const templates[] = {"rel\\f000071.fr3",   "rel\\f000072.fr3",
                                            "rel\\f000073.fr3",   "",
                                            "rel\\f000071_1.fr3", "rel\\f000071_1.fr3"};
    run.templateName = QString::fromLatin1(templates[qBound(0, variant, 5)]);
    run.userLog = QStringLiteral("Abriu Relatorio Caixa - ") + text::RemoveAcentos(reportName());
    // The run carries plain pointers to sources that this window owns, so the window must live as
    // long as the run is in use.
    run.datasets.append({QStringLiteral("fscaixa"), m_caixaSource.get()});
    run.datasets.append({QStringLiteral("fs_sangria"), m_sangriaSource.get()});
    return run;
}

} // namespace kd::cash
