/*
 * Drives the employee payment windows: entry with receipt, a filtered list, inactivation and two
 * printed reports. The entry window opens the list, and the list opens the inactivation dialog and
 * the report window. Writes go through a short-lived EmployeeVouchers built on the data module,
 * whereas the list, receipt and reports query C000135 directly. The employee look-up answers
 * through two fields of the shared data module, so these are cleared before it runs and read
 * straight after. Modal windows run through a replaceable runner, which the entry window hands on
 * to the list.
 */
#include "treasury/vouchers/tfrmvale.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/report/templatefinder.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "registers/lookups/tfrmxloc_funcionario.h"
#include "treasury/bank/bankwidgets.h"
#include "treasury/vouchers/employeevouchers.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::vouchers {

using namespace bank::detail;

namespace {

// The read-only employee name with its look-up button; the choice comes back through
// loc_retorno1 (code) and loc_retorno2 (name).
QLineEdit *employeeRow(QFormLayout *form, QWidget *parent, std::function<void()> choose)
{
    auto *row = new QHBoxLayout;
    QLineEdit *name = readOnlyEdit(QStringLiteral("efuncionario"), parent);
    QPushButton *look = button(QStringLiteral("bfuncionario"), QStringLiteral("..."), parent);
    row->addWidget(name, 1);
    row->addWidget(look);
    form->addRow(QStringLiteral("Funcionário:"), row);
    // The window is the connection's context object, so the callback, which captures that window,
    // is dropped when the window is destroyed.
    QObject::connect(look, &QPushButton::clicked, parent, std::move(choose));
    return name;
}

// Both return fields live on the shared data module and may still hold an earlier choice. Clearing
// them first is what makes an empty code afterwards mean that nothing was chosen; code and name
// are then left untouched and the result is false.
bool lookUpEmployee(frame::Tfrmmodulo &modulo, const DialogRunner &run, QWidget *owner,
                    QString *code, QString *name)
{
    modulo.loc_retorno1.clear();
    modulo.loc_retorno2.clear();
    lookups::Tfrmxloc_Funcionario look(modulo, owner);
    run(look);
    if (modulo.loc_retorno1.isEmpty())
        return false;
    *code = modulo.loc_retorno1;
    *name = modulo.loc_retorno2;
    return true;
}

// The default runner blocks in exec and returns the dialog's result code, which inativar compares
// with Accepted. A replacement given to setDialogRunner has to return the same codes.
DialogRunner modalRunner()
{
    return [](QDialog &d) { return d.exec(); };
}

// Built anew for each operation. It keeps references to modulo and its connection, so it must not
// outlive modulo; the callers here use it within a single expression. When record asks for counter
// "000135", the lambda passes the request to codifica.
EmployeeVouchers service(frame::Tfrmmodulo &modulo)
{
    return EmployeeVouchers(modulo.Conexao,
                            [&modulo](const QString &t) { return modulo.codifica(t); });
}

} // namespace

TfrmVale::TfrmVale(frame::Tfrmmodulo &modulo, lookups::ReportServices &services, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(services)
    , m_run(modalRunner())
{
    setObjectName(QStringLiteral("TfrmVale"));
    setWindowTitle(QStringLiteral("Despesas Funcionarios"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("FUNCIONÁRIOS | Despesas"), this);
    title->setObjectName(QStringLiteral("ltitulo"));
    layout->addWidget(title);
    auto *form = new QFormLayout;
    m_data = dateBox(QStringLiteral("edata"), QStringLiteral("Data:"), this);
    form->addRow(QStringLiteral("Data:"), m_data);
    m_funcionario = employeeRow(form, this, [this] { chooseEmployee(); });
    m_descricao = new QPlainTextEdit(this);
    m_descricao->setObjectName(QStringLiteral("mdescricao"));
    form->addRow(QStringLiteral("Descrição:"), m_descricao);
    m_tipo = new QComboBox(this);
    m_tipo->setObjectName(QStringLiteral("combo_tipo"));
    // The items come in VoucherKind order, which finalizar relies on when it casts the index back.
    // Sorting or filtering this list would store payments under the wrong kind.
    m_tipo->addItems(kindItems());
    // No kind is preselected, so the user has to pick one; finalizar stops at index -1.
    m_tipo->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Tipo:"), m_tipo);
    m_valor = lineEdit(QStringLiteral("evalor"), this);
    form->addRow(QStringLiteral("Valor:"), m_valor);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    QPushButton *bfinalizar = button(QStringLiteral("bfinalizar"),
                                     QStringLiteral("F2 | Finalizar"), this);
    QPushButton *brelatorios = button(QStringLiteral("brelatorios"),
                                      QStringLiteral("F7 | Relatórios"), this);
    QPushButton *bfechar = button(QStringLiteral("bfechar"), QStringLiteral("ESC | Fechar"), this);
    buttons->addWidget(bfinalizar);
    buttons->addWidget(brelatorios);
    buttons->addStretch();
    buttons->addWidget(bfechar);
    layout->addLayout(buttons);
    shortcut(this, Qt::Key_F2, bfinalizar);
    shortcut(this, Qt::Key_F7, brelatorios);
    formConventions(this);
    // The lambda discards the bool result, which is there for callers that invoke finalizar
    // directly.
    connect(bfinalizar, &QPushButton::clicked, this, [this] { finalizar(); });
    connect(brelatorios, &QPushButton::clicked, this, &TfrmVale::relatorios);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
}

// The field shows just the name, while the code is what gets stored. Both must change together, or
// a payment would be recorded for someone other than the employee on screen.
void TfrmVale::setEmployee(const QString &code, const QString &name)
{
    m_employeeCode = code;
    m_funcionario->setText(name);
}

// A cancelled look-up keeps the employee chosen before.
void TfrmVale::chooseEmployee()
{
    QString code, name;
    if (lookUpEmployee(m_modulo, m_run, this, &code, &name))
        setEmployee(code, name);
}

// Checks the form, records the payment, previews its receipt and then clears the form. The amount
// is checked first, so with amount and kind both missing the user hears about the amount. A
// missing employee or an unreadable number is left to record, whose refusal is shown below.
bool TfrmVale::finalizar()
{
    if (m_valor->text().trimmed().isEmpty()) {
        dialogs::information(QStringLiteral("Atenção"), QStringLiteral("O valor está zerado!"));
        m_valor->setFocus();
        return false;
    }
    // Stops without a message. The check also guards the cast below, because -1 matches no
    // VoucherKind and would index outside the kind table.
    if (m_tipo->currentIndex() < 0)
        return false;
    if (!ui::checkRequiredDates({m_data}))
        return false;
    VoucherInput input;
    input.date = m_data->date();
    input.employeeCode = m_employeeCode;
    input.kind = VoucherKind(m_tipo->currentIndex());
    input.amount = m_valor->text();
    input.description = m_descricao->toPlainText();
    try {
        // VoucherRefusal derives from kd::Error, so refusals and other errors of that family end
        // in the same message. When record throws, m_saved keeps the previous code and the fields
        // stay as typed, ready to be corrected.
        m_saved = service(m_modulo).record(input);
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return false;
    }
    // The payment stands whatever becomes of its receipt.
    previewReceipt(m_saved, QString::fromUtf8(kindInfo(input.kind).receiptTemplate));
    dialogs::information(QStringLiteral("Informação"), QStringLiteral("Operação Concluída!"));
    // Ready for the next payment; the description is kept.
    setEmployee({}, {});
    m_tipo->setCurrentIndex(-1);
    // With the amount empty, pressing F2 again stops at the first check instead of recording the
    // same payment twice.
    m_valor->clear();
    m_data->setDate(QDate::currentDate());
    return true;
}

// Reads the stored row back by its code and prints from that, not from the form. It runs after the
// commit and returns nothing: a missing template, a report failure or a database error is shown
// here, and finalizar carries on.
void TfrmVale::previewReceipt(const QString &code, const QString &templateName)
{
    try {
        // The left join keeps the voucher row even when no employee matches CODFUNC; name and CPF
        // are then null.
        QSqlQuery q = db::exec(
            m_modulo.Conexao,
            QStringLiteral("SELECT V.CODIGO, F.NOME, F.CPF, V.DATA_EMISSAO, V.VALOR, V.DESCRICAO, "
                           "V.CODFUNC, V.TIPO FROM C000135 V LEFT JOIN C000008 F ON "
                           "F.CODIGO = V.CODFUNC WHERE V.CODIGO = ?"),
            {code});
        report::RowSet rows = report::RowSet::fromQuery(q);
        const QString path = report::findTemplate(m_services.programFolder(), templateName);
        if (path.isEmpty()) {
            dialogs::error(QStringLiteral("Erro"), report::missingTemplateMessage(templateName));
            return;
        }
        db::Dataset &issuer = *m_modulo.qremitente;
        // The issuer dataset belongs to the data module and is shared. It is opened on first need
        // and stays open, so later receipts skip this step.
        if (!issuer.isOpen()) {
            issuer.open();
            issuer.first();
        }
        report::DatasetSource issuerRows(issuer);
        // Declared after rows and issuerRows because it is given their addresses: locals are
        // destroyed in reverse order, so the report goes before its data.
        report::Report receipt;
        receipt.setDataset(QStringLiteral("frxrel"), &rows);
        receipt.setDataset(QStringLiteral("fxemitente"), &issuerRows);
        // prepare runs only when load succeeded, and errorString reports whichever of the two
        // failed.
        if (!receipt.load(path) || !receipt.prepare()) {
            dialogs::error(QStringLiteral("Erro"), receipt.errorString());
            return;
        }
        // A preview runner, when set, takes the prepared report in place of the window on screen.
        // The report is a local, so the runner must not keep the reference.
        if (m_preview)
            m_preview(receipt);
        else
            receipt.showPreview(this);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

void TfrmVale::relatorios()
{
    TFrm_vale_rel list(m_modulo, m_services, this);
    // Passing the runner on lets a replacement also drive the look-up, inactivation and report
    // dialogs opened from the list.
    list.setDialogRunner(m_run);
    m_run(list);
}

// ---------------------------------------------------------------------------------------

TFrm_vale_rel::TFrm_vale_rel(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                             QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(services)
    , m_run(modalRunner())
{
    setObjectName(QStringLiteral("TFrm_vale_rel"));
    setWindowTitle(QStringLiteral("Relatório Simplicado"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("FUNCIONÁRIOS |  Relatório Simples"), this);
    title->setObjectName(QStringLiteral("ltitulo"));
    layout->addWidget(title);
    auto *form = new QFormLayout;
    m_funcionario = employeeRow(form, this, [this] { chooseEmployee(); });
    auto *dates = new QHBoxLayout;
    m_first = dateEdit(QStringLiteral("edata1"), this);
    m_last = dateEdit(QStringLiteral("edata2"), this);
    dates->addWidget(m_first);
    dates->addWidget(new QLabel(QStringLiteral("Até"), this));
    dates->addWidget(m_last);
    QPushButton *bfiltrar = button(QStringLiteral("bfiltrar"), QStringLiteral("Filtrar"), this);
    dates->addWidget(bfiltrar);
    form->addRow(QStringLiteral("Periodo de:"), dates);
    layout->addLayout(form);
    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("CÓDIGO"), QStringLiteral("VALOR"),
                                       QStringLiteral("DATA"), QStringLiteral("DESCRIÇÃO")});
    // The grid is for reading: a row is never edited in place, and a wrong one is inactivated
    // through its own dialog.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    QPushButton *binativar = button(QStringLiteral("binativar"), QStringLiteral("F2 | Inativar"),
                                    this);
    QPushButton *brelatorios = button(QStringLiteral("brelatorios"),
                                      QStringLiteral("F7 | Relatórios"), this);
    QPushButton *bfechar = button(QStringLiteral("bfechar"), QStringLiteral("ESC | Fechar"), this);
    buttons->addWidget(binativar);
    buttons->addWidget(brelatorios);
    buttons->addStretch();
    buttons->addWidget(bfechar);
    layout->addLayout(buttons);
    shortcut(this, Qt::Key_F2, binativar);
    shortcut(this, Qt::Key_F7, brelatorios);
    formConventions(this);
    connect(bfiltrar, &QPushButton::clicked, this, &TFrm_vale_rel::filtrar);
    connect(binativar, &QPushButton::clicked, this, &TFrm_vale_rel::inativar);
    connect(brelatorios, &QPushButton::clicked, this, &TFrm_vale_rel::relatorios);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrm_vale_rel::setEmployee(const QString &code, const QString &name)
{
    m_employeeCode = code;
    m_funcionario->setText(name);
}

void TFrm_vale_rel::chooseEmployee()
{
    QString code, name;
    if (lookUpEmployee(m_modulo, m_run, this, &code, &name))
        setEmployee(code, name);
}

// Rebuilds the grid from the database for the chosen employee and period. The upper bound is the
// start of the day after the last date, compared with "<": for 01/03 to 31/03 the range ends
// before 01/04 00:00, so a row dated 31/03 at any hour is included.
void TFrm_vale_rel::filtrar()
{
    // Emptied before the query, so a failed one leaves an empty grid and not rows that belong to
    // an earlier filter.
    m_grid->setRowCount(0);
    try {
        QSqlQuery q = db::exec(
            m_modulo.Conexao,
            QStringLiteral("SELECT CODIGO, VALOR, DATA_EMISSAO, DESCRICAO FROM C000135 "
                           "WHERE ATIVO = 1 AND CODFUNC = ? AND DATA_EMISSAO >= ? "
                           "AND DATA_EMISSAO < ? ORDER BY DATA_EMISSAO, CODIGO"),
            {m_employeeCode, m_first->date().startOfDay(),
             m_last->date().addDays(1).startOfDay()});
        while (q.next()) {
            // The current row count is the index just past the end, so rows are appended in query
            // order: by date, then by code.
            const int row = m_grid->rowCount();
            m_grid->insertRow(row);
            // The order of the cells must match both the SELECT list and the column headings.
            // toDate drops the time of day.
            const QStringList cells{q.value(0).toString(), money(q.value(1).toDouble()),
                                    q.value(2).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                                    q.value(3).toString()};
            for (int column = 0; column < cells.size(); ++column)
                m_grid->setItem(row, column, new QTableWidgetItem(cells.at(column)));
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

// The code is typed in the dialog; the grid's selection is not passed to it. After an accepted
// inactivation the filter runs again, because the list holds rows with ATIVO = 1 and the
// inactivated one has to disappear.
void TFrm_vale_rel::inativar()
{
    Tfrm_vale_inativar dialog(m_modulo, this);
    if (m_run(dialog) == QDialog::Accepted)
        filtrar();
}

void TFrm_vale_rel::relatorios()
{
    TFrm_Vale_Rel_2 reports(m_modulo, m_services, this);
    m_run(reports);
}

// ---------------------------------------------------------------------------------------

Tfrm_vale_inativar::Tfrm_vale_inativar(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("Tfrm_vale_inativar"));
    setWindowTitle(QStringLiteral("Inativar Operação"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("FUNCIONÁRIOS | Inativar"), this);
    title->setObjectName(QStringLiteral("ltitulo"));
    layout->addWidget(title);
    // The shared form builds the fields and receives finalizar as its callback; the bool tells it
    // whether the inactivation went through.
    const InactivationFields fields = inactivationForm(this, layout,
                                                       [this] { return finalizar(); });
    m_autor = fields.autorizador;
    m_codigo = fields.codigo;
    m_motivo = fields.motivo;
    // Codes carry upper-case suffixes, so "000012/vl" turns into "000012/VL" while it is typed.
    // textEdited is not emitted by setText, so the handler does not call itself. setText moves the
    // cursor to the end, hence saving and restoring the position; otherwise typing in the middle
    // of the code would jump.
    connect(m_codigo, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int at = m_codigo->cursorPosition();
        m_codigo->setText(t.toUpper());
        m_codigo->setCursorPosition(at);
    });
    formConventions(this);
}

// A code that matches no voucher arrives as a VoucherRefusal and is shown like any other
// kd::Error. The fields are left as they are, so the user can correct the code and try again.
bool Tfrm_vale_inativar::finalizar()
{
    try {
        service(m_modulo).inactivate(m_codigo->text(), m_motivo->toPlainText(), m_autor->text());
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return false;
    }
    dialogs::information(QStringLiteral("Informação"),
                         QStringLiteral("Inativação Concluida com Sucesso!"));
    return true;
}

// ---------------------------------------------------------------------------------------

TFrm_Vale_Rel_2::TFrm_Vale_Rel_2(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                                 QWidget *owner)
    : ReportWindow(modulo, services, owner)
{
    setObjectName(QStringLiteral("TFrm_Vale_Rel_2"));
    setWindowTitle(QStringLiteral("Relatorios Financeiros - Funcionários"));
    combo_relatorio()->addItems(
        {QStringLiteral("Relatório Sintético"), QStringLiteral("Relatório Analítico")});
    // Starts with no report chosen, which visualizarRelatorio treats as nothing to do.
    combo_relatorio()->setCurrentIndex(-1);
    m_situacao = addList(QStringLiteral("combo_situacao"), QStringLiteral("Situação:"),
                         {QStringLiteral("Ativos"), QStringLiteral("Inativos")});
    m_situacao->setCurrentIndex(-1);
    auto *dates = new QHBoxLayout;
    m_first = dateEdit(QStringLiteral("edata1"), this);
    m_last = dateEdit(QStringLiteral("edata2"), this);
    dates->addWidget(new QLabel(QStringLiteral("Data inicial:"), this));
    dates->addWidget(m_first);
    dates->addWidget(new QLabel(QStringLiteral("Data Final:"), this));
    dates->addWidget(m_last);
    // The base window owns the layout, so the date row is slipped in at position 1, after its
    // first item. The cast yields null for a layout that is not a box, and the row is then not
    // inserted.
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertLayout(1, dates);
    // The button is found by object name because it comes from the base window; if there is none,
    // nothing is hidden.
    if (QPushButton *editar = findChild<QPushButton *>(QStringLiteral("bitbtn1")))
        editar->hide();
    // Without a report chosen "Visualizar" does nothing.
    bimprimir()->setText(QStringLiteral("F7 | Visualizar"));
    // Removes the click connections that have this window as receiver. Without it, a handler
    // connected by the base class would run beside the new one and bypass the check for a chosen
    // report. It must come before the connect below, which it would otherwise undo.
    disconnect(bimprimir(), &QPushButton::clicked, this, nullptr);
    connect(bimprimir(), &QPushButton::clicked, this, [this] { visualizarRelatorio(); });
    shortcut(this, Qt::Key_F7, bimprimir());
}

// prepareRun depends on this check: it tests for index 1 alone, so -1 would pass as the synthetic
// report.
bool TFrm_Vale_Rel_2::visualizarRelatorio()
{
    if (combo_relatorio()->currentIndex() < 0)
        return false;
    return visualizar();
}

// Builds the query, title and template from the two lists and the period. Index 1 is the analytic
// report, with a row per voucher; index 0 is the synthetic one, with a total per name. Vouchers of
// 100 and 50 for one employee give two analytic rows, or a single synthetic row of 150.
lookups::ReportWindow::Run TFrm_Vale_Rel_2::prepareRun()
{
    const bool analytic = combo_relatorio()->currentIndex() == 1;
    // Anything but "Ativos" lists the inactive ones.
    const bool active = m_situacao->currentIndex() == 0;
    header().setLine(
        2, QStringLiteral("Periodo: ") + m_first->date().toString(QStringLiteral("dd/MM/yyyy"))
               + QStringLiteral(" até ") + m_last->date().toString(QStringLiteral("dd/MM/yyyy")));
    // Shared by both reports, so they cover the same vouchers and their totals agree. The three
    // placeholders are filled in this order: state, first day, day after the last.
    const QString where = QStringLiteral(
        " FROM C000135 V LEFT JOIN C000008 F ON F.CODIGO = V.CODFUNC "
        "WHERE V.ATIVO = ? AND V.DATA_EMISSAO >= ? "
        "AND V.DATA_EMISSAO < ?");
    // Both forms name the amount column VALOR, the sum through its alias. Vouchers without a
    // matching employee fall together in one group with a null name.
    const QString statement = analytic
                                  ? QStringLiteral("SELECT F.NOME, V.DATA_EMISSAO, V.VALOR")
                                        + where
                                        + QStringLiteral(" ORDER BY V.DATA_EMISSAO, V.CODIGO")
                                  : QStringLiteral("SELECT F.NOME, SUM(V.VALOR) AS VALOR") + where
                                        + QStringLiteral(" GROUP BY F.NOME ORDER BY F.NOME");
    QSqlQuery q = db::exec(
        modulo().Conexao, statement,
        {active ? 1 : 0, m_first->date().startOfDay(), m_last->date().addDays(1).startOfDay()});
    // Kept in a member because the returned Run holds its address: a local would be gone by the
    // time the report reads it. The next run replaces the rows.
    m_rows = report::RowSet::fromQuery(q);
    Run run;
    if (analytic)
        run.title = active ? QStringLiteral("Relátorio Analítico (Ativos)- Funcionários")
                           : QStringLiteral("Relátorio Analítico (Inativos) - Funcionários");
    else
        run.title = active ? QStringLiteral("Relátorio Sintético (Ativos) - Funcionários")
                           : QStringLiteral("Relátorio Sintético (Inativos)- Funcionários");
    // The template has to match the statement chosen above, since the synthetic rows have no
    // DATA_EMISSAO column.
    run.templateName = analytic ? QStringLiteral("rel\\FVL0003.fr3")
                                : QStringLiteral("rel\\FVL0003_1.fr3");
    run.datasets.append({QStringLiteral("frxrel"), &m_rows});
    return run;
}

} // namespace kd::vouchers
