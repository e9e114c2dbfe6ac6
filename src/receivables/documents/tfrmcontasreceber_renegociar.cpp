/*
 * Turns a selection of receivables into a new instalment plan and saves it. The constructor shows
 * the selected value, its interest and the net total; surcharge and discount change that total
 * through recalcular. gerar computes a plan from the net total and showPlan writes it into the
 * grid, where the cells can be edited. The grid is then the only place that holds the plan: gravar
 * reads it back through plan, saves it with m_renegotiation, logs it and closes the dialog.
 */
#include "receivables/documents/tfrmcontasreceber_renegociar.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/dates.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/numberboxes.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kd::receivables::documents {

namespace {

const QString kPlanMoney = QStringLiteral("###,###,##0.00");
// showPlan writes the due dates with this pattern and plan parses them with it, so both have to
// keep using the same one.
const QString kPlanDate = QStringLiteral("dd/MM/yyyy");

// The lower limit of 0 also affects computed values: a spin box clamps what setValue gives it, so
// a negative result is shown and read back as 0. Read-only fields refuse typing but still accept
// setValue, and without focus they are skipped when Enter or Tab moves on.
QDoubleSpinBox *moneyField(QWidget *owner, const QString &name, bool readOnly)
{
    auto *f = new QDoubleSpinBox(owner);
    f->setObjectName(name);
    f->setDecimals(2);
    f->setRange(0, 999999999);
    f->setButtonSymbols(QAbstractSpinBox::NoButtons);
    f->setReadOnly(readOnly);
    if (readOnly)
        f->setFocusPolicy(Qt::NoFocus);
    else
        ui::selectOnEntry(f);
    return f;
}

// The range is set before the start value because a spin box clamps to the range in force at that
// moment; a default range of 0 to 99 would cut a larger start value.
QSpinBox *wholeField(QWidget *owner, const QString &name, int low, int high, int start)
{
    auto *f = new QSpinBox(owner);
    f->setObjectName(name);
    f->setRange(low, high);
    f->setValue(start);
    f->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return f;
}

} // namespace

Tfrmcontasreceber_renegociar::Tfrmcontasreceber_renegociar(frame::Tfrmmodulo &modulo,
                                                           RenegotiationInput input,
                                                           RenegotiationServices services,
                                                           QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_input(std::move(input))
    , m_services(std::move(services))
    , m_renegotiation(modulo)
{
    setObjectName(QStringLiteral("Tfrmcontasreceber_renegociar"));
    setWindowTitle(QStringLiteral("CONTAS A RECEBER | Renegociação de Vencimentos/Valores"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *values = new QFormLayout;
    m_valor = moneyField(this, QStringLiteral("rvalor"), true);
    m_juros = moneyField(this, QStringLiteral("rjuros"), true);
    m_atualizado = moneyField(this, QStringLiteral("ratualizado"), true);
    m_acrescimo = moneyField(this, QStringLiteral("racrescimo"), false);
    m_desconto = moneyField(this, QStringLiteral("rdesconto"), false);
    m_liquido = moneyField(this, QStringLiteral("rliquido"), true);
    // rselecao already includes the interest, so the plain value is found by subtraction: a
    // selection of 110.00 with 10.00 interest shows 100.00, 10.00 and 110.00. The net starts equal
    // to the updated value because surcharge and discount start at 0.
    m_valor->setValue(text::roundToCents(m_input.rselecao - m_input.selecaoJuros));
    m_juros->setValue(text::roundToCents(m_input.selecaoJuros));
    m_atualizado->setValue(text::roundToCents(m_input.rselecao));
    m_liquido->setValue(text::roundToCents(m_input.rselecao));
    values->addRow(QStringLiteral("Valor das Prestações:"), m_valor);
    values->addRow(QStringLiteral("Juros s/ vencidas:"), m_juros);
    values->addRow(QStringLiteral("Valor Atualizado:"), m_atualizado);
    values->addRow(QStringLiteral("Acréscimo:"), m_acrescimo);
    values->addRow(QStringLiteral("Desconto:"), m_desconto);
    values->addRow(QStringLiteral("Total Líquido:"), m_liquido);
    top->addLayout(values);
    auto *plan = new QFormLayout;
    m_prestacao = wholeField(this, QStringLiteral("rprestacao"), 1, 60, 1);
    m_intervalo = wholeField(this, QStringLiteral("rintervalo"), 1, 150, 30);
    m_emissao = new ui::DateBox(QStringLiteral("Data da Emissão:"), this);
    m_emissao->setObjectName(QStringLiteral("DateEdit1"));
    m_emissao->setDate(QDate::currentDate());
    plan->addRow(QStringLiteral("Qtde. Prestações:"), m_prestacao);
    plan->addRow(QStringLiteral("Intervalo (dias):"), m_intervalo);
    plan->addRow(QStringLiteral("Data da Emissão:"), m_emissao);
    auto *bgerar = new QPushButton(QStringLiteral("Gerar Parcelas..."), this);
    bgerar->setObjectName(QStringLiteral("BitBtn1"));
    // None of the dialog's buttons is an auto default, so Enter on a button reaches keyPressEvent
    // and is handled there for the whole window.
    bgerar->setAutoDefault(false);
    plan->addRow(bgerar);
    top->addLayout(plan);
    layout->addLayout(top);

    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Nº"), QStringLiteral("VENCIMENTO"),
                                       QStringLiteral("TIPO"), QStringLiteral("DOCUMENTO"),
                                       QStringLiteral("Valor R$")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    auto *bgravar = new QPushButton(QStringLiteral("Gravar"), this);
    bgravar->setObjectName(QStringLiteral("BGRAVAR"));
    bgravar->setAutoDefault(false);
    m_gravar = bgravar;
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    bcancelar->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(bgravar);
    buttons->addWidget(bcancelar);
    layout->addLayout(buttons);
    auto *fechar = new QAction(QStringLiteral("Fechar"), this);
    fechar->setShortcut(Qt::Key_Escape);
    addAction(fechar);
    // Right-clicking the dialog offers its actions as a menu, here the close action that also
    // answers to Escape.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(m_acrescimo, &QDoubleSpinBox::editingFinished, this,
            &Tfrmcontasreceber_renegociar::recalcular);
    connect(m_desconto, &QDoubleSpinBox::editingFinished, this,
            &Tfrmcontasreceber_renegociar::recalcular);
    connect(bgerar, &QPushButton::clicked, this, &Tfrmcontasreceber_renegociar::gerar);
    connect(bgravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(fechar, &QAction::triggered, this, &QDialog::reject);
    ui::installFocusColors(this);
}

void Tfrmcontasreceber_renegociar::recalcular()
{
    // The sum starts from the updated value, not from the net shown before, so repeated calls do
    // not add the surcharge twice. With 110.00, a surcharge of 5.00 and a discount of 15.00 the
    // net is 100.00; a discount of 150.00 would give -35.00, which the field clamps to 0.
    m_liquido->setValue(
        text::roundToCents(m_atualizado->value() + m_acrescimo->value() - m_desconto->value()));
}

double Tfrmcontasreceber_renegociar::liquido() const
{
    return text::roundToCents(m_liquido->value());
}

void Tfrmcontasreceber_renegociar::gerar()
{
    // Repeated here so that the net is current even if editingFinished has not yet fired for the
    // last amount typed.
    recalcular();
    // The field cannot go below 0, so this also catches a discount larger than the amount due.
    if (liquido() <= 0) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("O valor líquido está zerado!"));
        return;
    }
    try {
        // The plan is computed in full before showPlan clears the grid, so a refusal leaves the
        // earlier rows and the user's edits in place.
        showPlan(renegotiationPlan(liquido(), m_prestacao->value(), m_intervalo->value(),
                                   m_emissao->date()));
    } catch (const text::SplitRefused &refused) {
        dialogs::warning(QStringLiteral("Atenção"), refused.text());
        return;
    } catch (const text::DateError &refused) {
        dialogs::warning(QStringLiteral("Atenção"), refused.text());
        m_emissao->setFocus();
        return;
    }
    m_grid->setFocus();
}

void Tfrmcontasreceber_renegociar::showPlan(const QList<PlanRow> &plan)
{
    // Generating again discards the rows with all edits made in them. The table takes ownership of
    // the new items, and emptying it deletes the old ones.
    m_grid->setRowCount(0);
    for (const PlanRow &p : plan) {
        const int r = m_grid->rowCount();
        m_grid->insertRow(r);
        m_grid->setItem(r, 0, new QTableWidgetItem(QString::number(p.prestacao)));
        m_grid->setItem(r, 1, new QTableWidgetItem(p.vencimento.toString(kPlanDate)));
        m_grid->setItem(r, 2, new QTableWidgetItem(p.tipo));
        m_grid->setItem(r, 3, new QTableWidgetItem(p.documento));
        auto *value = new QTableWidgetItem(text::formatFloat(kPlanMoney, p.valor));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(r, 4, value);
    }
}

// Rebuilds the plan from the cell texts, so the user's edits count and not the values first
// generated. A missing or unreadable number becomes 0 and an unreadable date an invalid QDate;
// both are passed on as they are.
QList<PlanRow> Tfrmcontasreceber_renegociar::plan() const
{
    QList<PlanRow> rows;
    auto cell = [this](int r, int c) {
        const QTableWidgetItem *item = m_grid->item(r, c);
        return item ? item->text().trimmed() : QString();
    };
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        PlanRow p;
        p.prestacao = cell(r, 0).toInt();
        p.vencimento = QDate::fromString(cell(r, 1), kPlanDate);
        p.tipo = cell(r, 2);
        p.documento = cell(r, 3);
        p.valor = ui::cellMoney(m_grid->item(r, 4), QStringLiteral("Valor R$"), {},
                                text::NumberRule::signedAmount())
                      .toDouble();
        rows << p;
    }
    // Orders by the instalment number in the cell, which may have been edited. Being stable, the
    // sort keeps rows with equal numbers in grid order: 3, 1, 1 becomes 1, 1, 3 with the two ones
    // unswapped.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PlanRow &a, const PlanRow &b) { return a.prestacao < b.prestacao; });
    return rows;
}

void Tfrmcontasreceber_renegociar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter walks through the fields, goes from the grid to the save button and presses
        // whichever button has the focus. Keys other than Enter go to the base class.
        QWidget *focus = focusWidget();
        if (focus == m_grid)
            m_gravar->setFocus();
        else if (auto *button = qobject_cast<QPushButton *>(focus))
            button->click();
        else
            focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Saves the rows as they stand in the grid; changing the count, the interval or the issue date
// does not rebuild them, as only gerar does that.
bool Tfrmcontasreceber_renegociar::gravar()
{
    recalcular();
    RenegotiationRequest request;
    request.input = m_input;
    request.liquido = liquido();
    try {
        // Reading the date and the grid belongs inside the try, so that a kd::Error from either is
        // reported like one from the save itself. In each case the dialog stays open with the rows
        // intact.
        request.issued = m_emissao->date();
        request.plan = plan();
        // If save throws, the assignment does not happen and m_result keeps its former value.
        m_result = m_renegotiation.save(request);
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Atenção"), e.text());
        m_grid->setFocus();
        return false;
    }
    // The log service is optional, and an empty std::function would throw when called. The entry
    // is written only after the save has succeeded, so a refused plan leaves no trace in it.
    if (m_services.logUC)
        m_services.logUC(QStringLiteral("Renegociou Conta Nr: ") + m_input.documento
                             + QStringLiteral(" Cliente: ") + m_input.nomeCliente.left(40),
                         3);
    // Runs before accept, while the dialog is still open, and receives the result of the save just
    // made.
    afterSave(m_result);
    accept();
    return true;
}

} // namespace kd::receivables::documents
