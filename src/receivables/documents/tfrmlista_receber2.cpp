/*
 * Prints the receivables reports: lists of instalments in several groupings, a summary by customer
 * and the receipts. FormShow() resets the filters and reads the lists and the interest settings
 * each time the window is shown. For a run, prepareRun() lets instalmentConditions() turn the
 * filters into SQL, parameters and header lines, and then calls the loader that suits the chosen
 * report. Each loader fills its own row set, which the window owns and the run points to.
 */
#include "receivables/documents/tfrmlista_receber2.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"
#include "platform/text/text.h"
#include "treasury/cash/currentregister.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace kd::receivables {

// Named, not anonymous: the folder's files are built as one in the CI build.
namespace receivablesreports {

const QString kFscontas = QStringLiteral("fscontas_receber");

// One report: its caption in the list, its template and its printed title. The texts are UTF-8 and
// must be read with fromUtf8, or the accents would break.
struct ReportSpec
{
    const char *name;
    const char *templateName;
    const char *title;
};

// The constructor fills the report list in this order, and prepareRun() uses the list position
// both as an index here and in its switch. An entry added or moved here needs the same change in
// the variant constants.
const ReportSpec kReceivableReports[] = {
    {"RELAÇÃO SINTÉTICA", "rel\\f000058.fr3", "RELATÓRIO DE CONTAS A RECEBER"},
    {"RELAÇÃO AGRUPADA POR CLIENTE SINTÉTICA", "rel\\f000059.fr3",
     "RELATÓRIO DE CONTAS A RECEBER"},
    {"RELAÇÃO AGRUPADA POR CLIENTE SINTÉTICA - COM ENDEREÇO", "rel\\f000059_2.fr3",
     "RELATÓRIO DE CONTAS A RECEBER"},
    {"RELAÇÃO AGRUPADA POR FORMA DE PAGAMENTO", "rel\\f000062.fr3",
     "RELATÓRIO DE CONTAS A RECEBER POR FORMA DE RECEBTO."},
    {"RESUMO POR CLIENTE", "rel\\f000060.fr3",
     "RELATÓRIO DE CONTAS A RECEBER - RESUMIDO POR CLIENTE"},
    {"RELAÇÃO AGRUPADA POR CEDENTE", "rel\\f000070.fr3",
     "RELATÓRIO DE CONTAS A RECEBER POR CEDENTE"},
    {"RELAÇÃO DE RECEBIMENTOS", "rel\\f000058_1.fr3", "RELATÓRIO DE RECEBIMENTOS"},
};

// The date columns and texts of combo_periodo, from this fixed list only.
const char *const kPeriodColumns[] = {"CR.DATA_VENCIMENTO", "CR.DATA_EMISSAO",
                                      "CR.DATA_PAGAMENTO"};
// Runs parallel to kPeriodColumns and to the entries of combo_periodo: one index picks the column
// that is compared and the words that are printed.
const char *const kPeriodTitles[] = {
    "PERÍODO DE VENCIMENTO: ", "PERÍODO DA COMPRA: ", "PERÍODO DE PAGAMENTO: "};

// True when the list does not narrow anything: it is empty or stands on one of its placeholder
// words. The test goes by text and not by index.
bool isAll(const QComboBox *combo)
{
    const QString text = combo->currentText();
    return text.isEmpty() || text == QLatin1String("TODOS") || text == QLatin1String("TODAS")
           || text == QLatin1String("SELECIONAR");
}

} // namespace receivablesreports

using namespace receivablesreports;

Tfrmlista_receber2::Tfrmlista_receber2(frame::Tfrmmodulo &modulo,
                                       lookups::ReportServices &services, QWidget *owner)
    : ReportWindow(modulo, services, owner)
    , m_contas(std::make_unique<report::RowSet>())
    , m_resumo(std::make_unique<report::RowSet>())
    , m_recebimentos(std::make_unique<report::RowSet>())
{
    setObjectName(QStringLiteral("Tfrmlista_receber2"));
    setWindowTitle(QStringLiteral("CONTAS A RECEBER | Relatórios"));
    for (const ReportSpec &r : kReceivableReports)
        combo_relatorio()->addItem(QString::fromUtf8(r.name));
    m_cliente = addFilterList(QStringLiteral("combo_cliente"), QStringLiteral("Cliente:"),
                              {QStringLiteral("Tfrmxloc_cliente"), nullptr, {}});
    m_vendedor = addFilterList(QStringLiteral("combo_vendedor"), QStringLiteral("Vendedor:"),
                               {QStringLiteral("Tfrmxloc_Funcionario"), nullptr, {}});
    // The operator look-up of this program hands its choice back like the search windows.
    m_caixa = addFilterList(QStringLiteral("combo_caixa"), QStringLiteral("Caixa:"),
                            {QStringLiteral("Tfrmloc_caixa"), nullptr, {}});
    // The order matters: instalmentConditions() turns index 0 and 1 into the stored situations 1
    // and 2, and sets no condition for index 2.
    m_situacao = addList(
        QStringLiteral("combo_situacao"), QStringLiteral("Situação:"),
        {QStringLiteral("A RECEBER"), QStringLiteral("RECEBIDAS"), QStringLiteral("TODAS")});
    m_forma = addList(QStringLiteral("combo_forma"), QStringLiteral("Forma Recebto:"),
                      {QStringLiteral("TODAS")});
    m_cedente = addList(QStringLiteral("COMBOCONTA"), QStringLiteral("Cedente:"), {});
    {
        // The cedente list shows its bank, branch and account beside the name.
        auto *view = new QTableView(m_cedente);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->verticalHeader()->hide();
        view->horizontalHeader()->setStretchLastSection(true);
        view->setMinimumWidth(520);
        // The combo box shows column 0 when closed, so its current text is the cedente's name. The
        // code sits in the same cell as user data.
        auto *model = new QStandardItemModel(0, 4, m_cedente);
        model->setHorizontalHeaderLabels({QStringLiteral("CEDENTE"), QStringLiteral("BANCO"),
                                          QStringLiteral("AGÊNCIA"), QStringLiteral("CONTA")});
        m_cedente->setModel(model);
        m_cedente->setView(view);
    }
    // Created last of the lists. variantChanged() takes a set m_periodo as the sign that the other
    // lists exist, so a list added after this one would break that test.
    m_periodo = addList(QStringLiteral("combo_periodo"), QStringLiteral("Período:"),
                        {QStringLiteral("DATA DE VENCIMENTO"), QStringLiteral("DATA DA COMPRA"),
                         QStringLiteral("DATA DO RECEBIMENTO")});
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Início:"), this));
    m_datai = new QDateEdit(this);
    m_datai->setObjectName(QStringLiteral("DateEdit1"));
    dates->addWidget(m_datai);
    dates->addWidget(new QLabel(QStringLiteral("Fim:"), this));
    m_dataf = new QDateEdit(this);
    m_dataf->setObjectName(QStringLiteral("DateEdit2"));
    dates->addWidget(m_dataf);
    for (QDateEdit *d : {m_datai, m_dataf}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->installEventFilter(this);
    }
    dates->addStretch(1);
    // Puts the dates as the second row of the base window's layout.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertLayout(1, dates);
}

Tfrmlista_receber2::~Tfrmlista_receber2() = default;

// The filters are reset before the base class handles the event, so choices from an earlier
// showing do not carry over.
void Tfrmlista_receber2::showEvent(QShowEvent *event)
{
    FormShow();
    ReportWindow::showEvent(event);
}

// Enter goes from the first date to the last date and then to the print button. Returning true
// keeps the key from the date field and from the window's own handling.
bool Tfrmlista_receber2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_datai) {
                m_dataf->setFocus();
                return true;
            }
            if (watched == m_dataf) {
                bimprimir()->setFocus();
                return true;
            }
        }
    }
    return ReportWindow::eventFilter(watched, event);
}

// The lists are filled before the indexes are set, because refilling them would change the
// selection again. The interest settings read here are the ones both instalment loaders calculate
// with, so a change to them takes effect the next time the window is shown.
void Tfrmlista_receber2::FormShow()
{
    m_settings = readInterestSettings(modulo().Conexao);
    listForms();
    listCedentes();
    for (QComboBox *c :
         {combo_relatorio(), m_cliente, m_vendedor, m_caixa, m_situacao, m_forma, m_periodo})
        c->setCurrentIndex(0);
    // The cedente list has no "all" entry; having nothing selected means no condition.
    m_cedente->setCurrentIndex(-1);
    // Both dates start on the date of the general cash register, or on the system date if the
    // register has no valid one. The default period is therefore a single day.
    QDate day = cash::readRegister(modulo().Conexao, cash::kGeneralCash).date;
    if (!day.isValid())
        day = QDate::currentDate();
    m_datai->setDate(day);
    m_dataf->setDate(day);
    // Called directly as well, because setting an index that is already 0 sends no change signal.
    variantChanged();
}

// Rebuilds the payment forms from those registered. "TODAS" goes back in first, so that index 0
// keeps meaning no filter.
void Tfrmlista_receber2::listForms()
{
    m_forma->clear();
    m_forma->addItem(QStringLiteral("TODAS"));
    QSqlQuery q = db::exec(modulo().Conexao,
                           QStringLiteral("SELECT DISTINCT FORMAPGTO FROM C000014 WHERE "
                                          "FORMAPGTO IS NOT NULL AND FORMAPGTO <> '' "
                                          "ORDER BY FORMAPGTO"));
    while (q.next())
        m_forma->addItem(q.value(0).toString());
}

// The left join keeps cedentes whose account has no match in C000041; their branch name and number
// then show as empty text.
void Tfrmlista_receber2::listCedentes()
{
    auto *model = static_cast<QStandardItemModel *>(m_cedente->model());
    // Removes the rows alone; clear() would also drop the column headings set in the constructor.
    model->removeRows(0, model->rowCount());
    QSqlQuery q = db::exec(modulo().Conexao,
                           QStringLiteral("SELECT B.CODIGO, B.DESCRICAO, C.NOME_AGENCIA, "
                                          "C.AGENCIA, B.CODCONTA FROM C000064 B LEFT JOIN C000041 "
                                          "C ON C.CONTA = B.CODCONTA ORDER BY B.DESCRICAO"));
    while (q.next()) {
        QList<QStandardItem *> row;
        // Fields 1 to 4 fill the visible columns in order. Field 0, the code, goes into the first
        // cell as user data, where instalmentConditions() looks for it.
        for (int i = 1; i <= 4; ++i)
            row << new QStandardItem(q.value(i).toString());
        row.first()->setData(q.value(0).toString(), Qt::UserRole);
        model->appendRow(row);
    }
}

void Tfrmlista_receber2::variantChanged()
{
    if (!m_periodo) // the reports are listed before the filters exist
        return;
    // The receipts are narrowed by period and customer, so the five other filters are hidden for
    // them and come back for the other reports.
    const bool receipts = combo_relatorio()->currentIndex() == Recebimentos;
    for (QComboBox *c : {m_vendedor, m_caixa, m_situacao, m_forma, m_cedente})
        showList(c, !receipts);
}

// Turns the filters into one condition text with its parameters and writes the matching header
// lines. The placeholders are bound by position, so each added piece of SQL must add its parameter
// in the same step. The conditions use the alias CR, which both instalment queries give to
// C000049.
Tfrmlista_receber2::Conditions Tfrmlista_receber2::instalmentConditions()
{
    const int period = qBound(0, m_periodo->currentIndex(), 2);
    Conditions w;
    // The last day counts to its end.
    w.sql = QStringLiteral("%1 >= ? AND %1 < ?").arg(QLatin1String(kPeriodColumns[period]));
    // For 01/03 to 31/03 the bounds are 01/03 00:00 and 01/04 00:00, so an instalment stamped
    // 31/03 18:30 is included and one at 01/04 00:00 is not.
    w.params = {m_datai->date().startOfDay(), m_dataf->date().addDays(1).startOfDay()};
    header().setLine(2, QString::fromUtf8(kPeriodTitles[period]) + m_datai->text()
                            + QStringLiteral(" A ") + m_dataf->text());
    if (isActive(m_cliente)) {
        w.sql += QStringLiteral(" AND CR.CODCLIENTE = ?");
        w.params << filterCode(m_cliente);
        header().setLine(3, QStringLiteral("CLIENTE: ") + m_cliente->currentText());
    }
    if (isActive(m_vendedor)) {
        w.sql += QStringLiteral(" AND CR.CODVENDEDOR = ?");
        w.params << filterCode(m_vendedor);
        header().setLine(4, QStringLiteral("VENEDEDOR: ") + m_vendedor->currentText());
    }
    if (isActive(m_caixa)) {
        w.sql += QStringLiteral(" AND CR.CODCAIXA = ?");
        w.params << filterCode(m_caixa);
        // The spaces at the end separate this text from the payment form, which is added to the
        // same header line below.
        header().setLine(5, QStringLiteral("CAIXA ") + m_caixa->currentText()
                                + QStringLiteral("   "));
    }
    // Index 0 gives SITUACAO 1 and index 1 gives 2. "TODAS" adds neither a condition nor a header
    // line.
    const int situation = m_situacao->currentIndex();
    if (situation == 0 || situation == 1) {
        w.sql += QStringLiteral(" AND CR.SITUACAO = ?");
        w.params << situation + 1;
        header().setLine(6, QStringLiteral("SITUAÇÃO: ") + m_situacao->currentText());
    }
    if (!isAll(m_forma)) {
        // "CHEQUE" also finds "CHEQUE A VISTA": a contained text, not a pattern.
        w.sql += QStringLiteral(" AND POSITION(%1 IN CR.TIPO) > 0")
                     .arg(db::Dialect(modulo().Conexao).text("?", 60));
        w.params << m_forma->currentText();
        header().setLine(5, header().line(5) + QStringLiteral("FORMA DE RECEBIMENTO: ")
                                + m_forma->currentText());
    }
    if (m_cedente->currentIndex() >= 0 && !m_cedente->currentText().isEmpty()) {
        w.sql += QStringLiteral(" AND CR.CODCEDENTE = ?");
        // Filters by the code kept in the cell, so two cedentes with the same name are not mixed
        // up.
        w.params << m_cedente->currentData(Qt::UserRole).toString();
        header().setLine(7, QStringLiteral("CENDENTE: ") + m_cedente->currentText()
                                + QStringLiteral("   "));
    }
    return w;
}

// Reads the instalments in the given order and adds the calculated columns. The condition and the
// order go into the statement as text, so they must be built from fixed pieces of this code, with
// the user's values in the parameters. An instalment without a matching customer drops out through
// the inner join; one without a cedente stays.
void Tfrmlista_receber2::loadInstalments(const Conditions &where, const QString &order)
{
    QSqlQuery q = db::exec(
        modulo().Conexao,
        QStringLiteral("SELECT CR.*, CLIENTE.NOME AS CLIENTE, CLIENTE.CPF, CLIENTE.ENDERECO, "
                       "CLIENTE.BAIRRO, CLIENTE.CIDADE, CLIENTE.UF, CLIENTE.CEP, "
                       "CLIENTE.TELEFONE1, CLIENTE.COMPLEMENTO, CED.DESCRICAO AS CEDENTE "
                       "FROM C000049 CR JOIN C000007 CLIENTE ON CR.CODCLIENTE = CLIENTE.CODIGO "
                       "LEFT JOIN C000064 CED ON CED.CODIGO = CR.CODCEDENTE WHERE ")
            + where.sql + QStringLiteral(" ORDER BY ") + order,
        where.params);
    *m_contas = report::RowSet::fromQuery(q);
    report::RowSet &rows = *m_contas;
    // The columns must exist before values are set. SITUACAO2 stays empty except for an open
    // instalment whose value is zero or below: one at -50.00 is marked as the customer's credit.
    for (const char *column : {"DIAS", "JUROS", "RESTANTE", "SITUACAO2"})
        rows.addColumn(QLatin1String(column));
    // A valid m_today takes the place of the system date, for the interest and the days alike.
    const QDate today = m_today.isValid() ? m_today : QDate::currentDate();
    for (int i = 0; i < rows.rowCount(); ++i) {
        Instalment row;
        row.situacao = rows.at(i, QStringLiteral("SITUACAO")).toInt();
        row.dataVencimento = rows.at(i, QStringLiteral("DATA_VENCIMENTO")).toDate();
        row.dataPagamento = rows.at(i, QStringLiteral("DATA_PAGAMENTO")).toDate();
        row.valorAtual = rows.at(i, QStringLiteral("VALOR_ATUAL")).toDouble();
        const InstalmentFigures f = instalmentFigures(row, m_settings, today);
        rows.setValue(i, QStringLiteral("DIAS"), f.dias);
        // Interest is optional: where none is given the cell stays null, which is not the same as
        // an interest of 0.
        rows.setValue(i, QStringLiteral("JUROS"),
                      f.juros ? QVariant(text::Arredondar(2, *f.juros)) : QVariant());
        rows.setValue(i, QStringLiteral("RESTANTE"), text::Arredondar(2, f.restante));
        // Only the customer's credit is shown here.
        if (row.situacao == Aberta && row.valorAtual <= 0)
            rows.setValue(i, QStringLiteral("SITUACAO2"), int(CreditoCliente));
    }
}

// Adds up the instalments by customer in a single pass. A group ends when the code changes, so the
// statement must keep each customer's rows together; sorting by name and then code does that even
// for two customers with the same name. Rows with 100, 50 and 30 for codes 1, 1 and 2 give one
// line of 150 and one of 30. Instalments with a value of zero or null are left out.
void Tfrmlista_receber2::loadSummary(const Conditions &where)
{
    // One statement for both totals, so the total with interest can never take other filters
    // than the total without.
    QSqlQuery q = db::exec(
        modulo().Conexao,
        QStringLiteral("SELECT CLIENTE.CODIGO, CLIENTE.NOME, CR.VALOR_ATUAL, CR.SITUACAO, "
                       "CR.DATA_VENCIMENTO, CR.DATA_PAGAMENTO FROM C000049 CR JOIN C000007 "
                       "CLIENTE ON CR.CODCLIENTE = CLIENTE.CODIGO WHERE CR.VALOR_ATUAL <> 0 AND ")
            + where.sql + QStringLiteral(" ORDER BY CLIENTE.NOME, CLIENTE.CODIGO"),
        where.params);
    *m_resumo = report::RowSet({QStringLiteral("NOME"), QStringLiteral("CODIGO"),
                                QStringLiteral("TOTAL"), QStringLiteral("TOTALGERAL")});
    const QDate today = m_today.isValid() ? m_today : QDate::currentDate();
    QString code, name;
    double total = 0, totalgeral = 0;
    bool any = false;
    // Writes the finished group. Before the first row there is none, so an empty result gives an
    // empty summary and not a blank line.
    auto flush = [&] {
        if (any)
            m_resumo->appendRow(
                {name, code, text::Arredondar(2, total), text::Arredondar(2, totalgeral)});
    };
    while (q.next()) {
        const QString rowCode = q.value(0).toString();
        // The first row is recognised by the flag and not by the code, since an empty code would
        // equal the starting value.
        if (!any || rowCode != code) {
            flush();
            any = true;
            code = rowCode;
            name = q.value(1).toString();
            total = totalgeral = 0;
        }
        Instalment row;
        row.valorAtual = q.value(2).toDouble();
        row.situacao = q.value(3).toInt();
        row.dataVencimento = q.value(4).toDate();
        row.dataPagamento = q.value(5).toDate();
        total += row.valorAtual;
        // Each amount is rounded before it is added, as loadInstalments() rounds each row. Two
        // amounts of 10.004 give 20.00 here; rounding just the sum would give 20.01 and differ
        // from the listed rows.
        totalgeral += text::Arredondar(2, instalmentFigures(row, m_settings, today).restante);
    }
    // No further row follows the last customer to close the group, so it is written here.
    flush();
}

// Reads the receipts from C000050 with a condition of its own, since the one from
// instalmentConditions() is written for the columns of C000049.
void Tfrmlista_receber2::loadReceipts()
{
    QString sql = QStringLiteral("SELECT CR.*, CLIENTE.NOME AS CLIENTE FROM C000050 CR JOIN "
                                 "C000007 CLIENTE ON CR.CODCLIENTE = CLIENTE.CODIGO WHERE "
                                 "CR.DATA >= ? AND CR.DATA < ?");
    // The same bounds as for the instalments: from the start of the first day up to, but without,
    // the start of the day after the last.
    QVariantList params = {m_datai->date().startOfDay(), m_dataf->date().addDays(1).startOfDay()};
    if (isActive(m_cliente)) {
        sql += QStringLiteral(" AND CR.CODCLIENTE = ?");
        params << filterCode(m_cliente);
    }
    sql += QStringLiteral(" ORDER BY CR.DATA, CR.CODCONTA");
    QSqlQuery q = db::exec(modulo().Conexao, sql, params);
    *m_recebimentos = report::RowSet::fromQuery(q);
}

// Builds the run for the chosen report: texts, header lines, rows and dataset name. The datasets
// are plain pointers to row sets owned by this window. The loaders replace the contents and keep
// the objects, so the pointers hold as long as the window does, but a new run overwrites the rows
// of an earlier one.
lookups::ReportWindow::Run Tfrmlista_receber2::prepareRun()
{
    // No selection, index -1, counts as the first report. The upper bound relies on Recebimentos
    // being the last entry of the table.
    const int variant = qBound(0, combo_relatorio()->currentIndex(), int(Recebimentos));
    const ReportSpec &spec = kReceivableReports[variant];
    Run run;
    run.title = QString::fromUtf8(spec.title);
    run.templateName = QString::fromUtf8(spec.templateName);
    run.userLog = QStringLiteral("Abriu Relatorio Contas a Receber - ")
                  + text::RemoveAcentos(combo_relatorio()->currentText());

    // Called for the receipts too: their loader does not use the condition, but the header lines
    // for period and customer are written here.
    const Conditions where = instalmentConditions();
    // Bounded as in instalmentConditions(), so the list is sorted by the same date column it was
    // filtered by.
    const int period = qBound(0, m_periodo->currentIndex(), 2);
    const QString byDate = QLatin1String(kPeriodColumns[period]);
    // The grouped reports run by their group first, so that each group prints once.
    switch (variant) {
    case Sintetica:
        // The code decides between instalments of the same date and keeps the order the same from
        // one print to the next.
        loadInstalments(where, byDate + QStringLiteral(", CR.CODIGO"));
        break;
    case PorCliente:
    case PorClienteEndereco:
        // The customer code follows the name, so that two customers called the same do not mix
        // their instalments and split the groups.
        loadInstalments(where, QStringLiteral("CLIENTE.NOME, CR.CODCLIENTE, CR.DATA_VENCIMENTO"));
        break;
    case PorForma:
        loadInstalments(where, QStringLiteral("CR.TIPO, CLIENTE.NOME, CR.DATA_VENCIMENTO"));
        break;
    case PorCedente:
        // As with the customers, the code after the description keeps cedentes with the same
        // description apart.
        loadInstalments(where, QStringLiteral("CED.DESCRICAO, CR.CODCEDENTE, CLIENTE.NOME, "
                                              "CR.DATA_VENCIMENTO"));
        break;
    case ResumoCliente:
        loadSummary(where);
        run.datasets.append({QStringLiteral("fsresumo"), m_resumo.get()});
        return run;
    case Recebimentos:
        // Only the period and the customer narrow the receipts.
        for (int line : {4, 5, 6, 7})
            header().setLine(line, {});
        loadReceipts();
        run.datasets.append({QStringLiteral("fscontasreceber1"), m_recebimentos.get()});
        return run;
    }
    // The reports that left the switch by break share this dataset name; the summary and the
    // receipts have already returned with their own.
    run.datasets.append({kFscontas, m_contas.get()});
    return run;
}

} // namespace kd::receivables
