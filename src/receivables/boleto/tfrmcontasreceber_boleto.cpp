/*
 * Turns the total of a selection of receivables into a new series of dated instalments and hands
 * it to renegotiateIntoSlips to be saved and printed. Discount and surcharge feed the net total,
 * gerarParcelas builds m_plan from it, and the grid shows that plan. A typed cell travels through
 * cellEdited into m_plan, and showPlan then redraws the grid from the plan, with m_showing marking
 * the redraw so that it is not taken for typing. The payment kind is the exception: its text lives
 * in the grid alone. gravar gathers the header fields and the plan, and closes the dialog once the
 * save has gone through.
 */
#include "receivables/boleto/tfrmcontasreceber_boleto.h"

#include "frame/datamodule.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/dates.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/ui/choicedelegate.h"
#include "platform/ui/datebox.h"
#include "platform/ui/numberboxes.h"
#include "receivables/boleto/billingaccount.h"
#include "receivables/boleto/cedentechoice.h"
#include "receivables/boleto/preprinted.h"
#include "receivables/boleto/renegotiationslips.h"
#include "receivables/instalmentplan.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace kd::receivables::boleto {

namespace {

// The range must be set before a value is: a QDoubleSpinBox starts with 0 to 99.99 and would clamp
// a larger total to that. Negative amounts are within the range. The box is returned without a
// parent, and the layout it is added to gives it one.
QDoubleSpinBox *moneyBox(const QString &name)
{
    auto *b = new QDoubleSpinBox;
    b->setObjectName(name);
    b->setRange(-99999999, 99999999);
    b->setDecimals(2);
    return b;
}

// These are the grid's column indexes. Their order has to match the header labels in the
// constructor and the list of cell texts in showPlan, which is written by position.
enum RequestColumn { RcPrestacao, RcVencimento, RcTipo, RcDocumento, RcValor };

} // namespace

// Signals are connected only after the fields have their first values, so the instructions and the
// net total are filled by direct calls to fillInstructions and recalcular.
Tfrmcontasreceber_boleto::Tfrmcontasreceber_boleto(frame::Tfrmmodulo &modulo,
                                                   documents::RenegotiationInput input,
                                                   QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_input(std::move(input))
{
    setObjectName(QStringLiteral("frmcontasreceber_boleto"));
    setWindowTitle(QStringLiteral("CONTAS A RECEBER | Gerar Boletos"));
    auto *grid = new QGridLayout(this);
    int row = 0;
    // row is captured by reference, so each call takes the next line of the layout, and the
    // widgets placed without this helper must advance it themselves.
    auto add = [grid, &row](const QString &caption, QWidget *w) {
        grid->addWidget(new QLabel(caption), row, 0);
        grid->addWidget(w, row++, 1);
    };
    auto *atualizado = moneyBox(QStringLiteral("ratualizado"));
    atualizado->setValue(m_input.rselecao);
    atualizado->setReadOnly(true);
    add(QStringLiteral("Valor Atualizado:"), atualizado);
    m_desconto = moneyBox(QStringLiteral("rdesconto"));
    add(QStringLiteral("Desconto:"), m_desconto);
    m_acrescimo = moneyBox(QStringLiteral("racrescimo"));
    add(QStringLiteral("Acréscimo:"), m_acrescimo);
    m_liquido = moneyBox(QStringLiteral("rliquido"));
    m_liquido->setReadOnly(true);
    add(QStringLiteral("Total Líquido:"), m_liquido);
    m_prestacoes = new QLineEdit(QStringLiteral("1"));
    m_prestacoes->setObjectName(QStringLiteral("rprestacao"));
    add(QStringLiteral("Qtde. Prestações:"), m_prestacoes);
    ui::makeNumberBox(m_prestacoes, QStringLiteral("Qtde. Prestações:"),
                      text::NumberRule::quantity(-1));
    m_intervalo = new QLineEdit(QStringLiteral("30"));
    m_intervalo->setObjectName(QStringLiteral("rintervalo"));
    add(QStringLiteral("Intervalo (dias):"), m_intervalo);
    ui::makeNumberBox(m_intervalo, QStringLiteral("Intervalo (dias):"),
                      text::NumberRule::quantity(-1));
    m_emissao = new ui::DateBox(QStringLiteral("Data da Emissão:"));
    m_emissao->setObjectName(QStringLiteral("DateEdit1"));
    m_emissao->setDate(QDate::currentDate());
    add(QStringLiteral("Data da Emissão:"), m_emissao);
    auto *gerar = new QPushButton(QStringLiteral("Gerar Parcelas..."));
    gerar->setObjectName(QStringLiteral("BitBtn1"));
    m_gerar = gerar;
    grid->addWidget(gerar, row++, 1);
    // Has to be filled before the delegate below is built, since the list is handed over there.
    for (const QString &forma : paymentFormNames(m_modulo.Conexao))
        m_formas << forma.trimmed();
    m_grid = new QTableWidget(0, 5);
    m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Nº"), QStringLiteral("VENCIMENTO"),
                                       QStringLiteral("TIPO"), QStringLiteral("DOCUMENTO"),
                                       QStringLiteral("VALOR")});
    // The grid's "TIPO" cell chooses among the payment forms; it is not saved.
    ui::ChoiceDelegate::Options listed;
    listed.editable = false;
    listed.editorName = QStringLiteral("cbtipo_parcela");
    // A view does not take ownership of a column delegate, hence m_grid as its last argument.
    m_grid->setItemDelegateForColumn(RcTipo, new ui::ChoiceDelegate(m_formas, listed, m_grid));
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    // itemChanged is emitted for setText calls as well as for typing; without the m_showing test
    // each cell written by showPlan would come back here as an edit.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_showing)
            cellEdited(item->row(), item->column());
    });
    grid->addWidget(m_grid, row++, 0, 1, 2);
    m_cedente = new QComboBox;
    m_cedente->setObjectName(QStringLiteral("cbcedente"));
    fillCedenteChoice(m_cedente, m_modulo.Conexao);
    add(QStringLiteral("Cedente:"), m_cedente);
    for (int i = 0; i < 3; ++i) {
        m_instrucoes[i] = new QLineEdit;
        m_instrucoes[i]->setObjectName(QStringLiteral("einstrucoes%1").arg(i + 1));
        add(i == 0 ? QStringLiteral("Instruções:") : QString(), m_instrucoes[i]);
    }
    // The selected codes, the first line while it stays within 74 characters.
    QString notas[2];
    for (const ListedRow &r : std::as_const(m_input.marked)) {
        // The 2 stands for the separator and is counted for the first code too. With codes of 8
        // characters, seven fill the first line to 68; the eighth would need 68 + 8 + 2 = 78, so
        // it opens the second line. Once that line has text every later code goes there, even a
        // short one that would still fit above, which keeps the codes in order. The second line
        // has no limit here.
        QString &alvo = notas[1].isEmpty() && (notas[0].size() + r.row.codigo.size() + 2) <= 74
                            ? notas[0]
                            : notas[1];
        alvo += (alvo.isEmpty() ? QString() : QStringLiteral(", ")) + r.row.codigo;
    }
    for (int i = 0; i < 2; ++i) {
        m_notas[i] = new QLineEdit(notas[i]);
        m_notas[i]->setObjectName(QStringLiteral("enotas%1").arg(i + 1));
        add(i == 0 ? QStringLiteral("Nº Notas:") : QString(), m_notas[i]);
    }
    auto *bgravar = new QPushButton(QStringLiteral("Gravar"));
    bgravar->setObjectName(QStringLiteral("BGRAVAR"));
    m_gravar = bgravar;
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    grid->addWidget(bgravar, row, 0);
    grid->addWidget(bcancelar, row, 1);
    // Replaces the three lines with those of the chosen account, including anything typed over
    // them. With no account chosen, or one that does not load, the lines stay as they are.
    auto fillInstructions = [this] {
        const QString codigo = chosenCedente(m_cedente);
        if (codigo.isEmpty())
            return;
        if (const auto conta = loadBillingAccount(m_modulo.Conexao, codigo))
            for (int k = 0; k < 3; ++k)
                m_instrucoes[k]->setText(conta->instrucoes[k]);
    };
    fillInstructions();
    connect(m_cedente, &QComboBox::currentIndexChanged, this, fillInstructions);
    // editingFinished comes when the box is left, not at each keystroke, so the net total follows
    // completed amounts only.
    connect(m_desconto, &QDoubleSpinBox::editingFinished, this,
            &Tfrmcontasreceber_boleto::recalcular);
    connect(m_acrescimo, &QDoubleSpinBox::editingFinished, this,
            &Tfrmcontasreceber_boleto::recalcular);
    connect(gerar, &QPushButton::clicked, this, &Tfrmcontasreceber_boleto::gerarParcelas);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcontasreceber_boleto::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Enter moves to the next field, and from the interval, the grid and the last line of
    // notes to their own targets.
    for (QWidget *field : findChildren<QWidget *>()) {
        // This loop has to stay after the last field is added, because findChildren sees only
        // widgets already in the dialog.
        if (qobject_cast<QLineEdit *>(field) || qobject_cast<QAbstractSpinBox *>(field)
            || qobject_cast<QComboBox *>(field) || field == m_grid)
            field->installEventFilter(this);
    }
    recalcular();
}

// Runs before the watched field sees the event. Fields without a target of their own follow the
// tab order, so the order in which the constructor creates them matters.
bool Tfrmcontasreceber_boleto::eventFilter(QObject *watched, QEvent *event)
{
    // An emptied issue date is today again once the box is entered.
    if (watched == m_emissao && event->type() == QEvent::FocusIn && m_emissao->isBlank())
        m_emissao->setDate(QDate::currentDate());
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_intervalo)
                m_gerar->setFocus();
            else if (watched == m_grid)
                m_cedente->setFocus();
            else if (watched == m_notas[1])
                m_gravar->setFocus();
            else
                focusNextChild();
            // The key is consumed here. Passed on, Enter would reach QDialog, which clicks an
            // auto-default button. The spin boxes still report editingFinished, through the loss
            // of focus.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Takes the typed text into the plan row and redraws, so an accepted value reappears in the plan's
// own format. Reached only for changes made outside showPlan.
void Tfrmcontasreceber_boleto::cellEdited(int row, int column)
{
    if (row < 0 || row >= m_plan.size())
        return;
    PlanRow &p = m_plan[row];
    const QString typed = m_grid->item(row, column)->text().trimmed();
    switch (column) {
    case RcPrestacao:
        // Only a whole number from zero up is taken. Text, a negative or a fractional number
        // raises no message: the plan keeps its number and the redraw at the end restores the
        // cell.
        if (const auto n = text::parseFloat(typed); n && *n >= 0 && *n == std::floor(*n))
            p.prestacao = int(*n);
        break;
    case RcVencimento:
    case RcValor:
        // A refused cell names its column and is shown again as the plan holds it.
        try {
            if (column == RcValor) {
                p.valor = text::readMoney(typed, QStringLiteral("VALOR")).toDouble();
            } else {
                const QDate d = text::readDate(typed, QStringLiteral("VENCIMENTO"));
                // A null date is thrown as an error as well, so that it is refused below instead
                // of entering the plan.
                if (d.isNull())
                    throw text::DateError(QStringLiteral("VENCIMENTO"), typed);
                p.vencimento = d;
            }
        } catch (const kd::Error &e) {
            // p is assigned only after the value has been read, so the plan still holds the old
            // one, and the cell is back in place before the message opens.
            showPlan();
            dialogs::warning(QStringLiteral("Atenção"), e.text());
            return;
        }
        break;
    case RcDocumento:
        p.documento = typed;
        break;
    default:
        return; // "TIPO" stays in the grid only
    }
    showPlan();
}

// A selection of 100.00 with a surcharge of 5.50 and a discount of 10.25 gives 95.25. Rounding to
// cents removes the binary residue of the sum, which the comparison with zero in gerarParcelas
// relies on.
void Tfrmcontasreceber_boleto::recalcular()
{
    m_liquido->setValue(
        text::roundToCents(m_input.rselecao + m_acrescimo->value() - m_desconto->value()));
}

// Replaces the whole plan, cell edits included. The checks come first, so a refused run leaves the
// former series in the grid and in m_plan.
void Tfrmcontasreceber_boleto::gerarParcelas()
{
    // Reads the boxes again, so the total does not depend on editingFinished having come before
    // the click.
    recalcular();
    if (m_liquido->value() == 0) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("O valor líquido está zerado!"));
        return;
    }
    if (m_emissao->isBlank()) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Data de emissão não informada!"));
        m_emissao->setFocus();
        return;
    }
    if (!ui::checkRequiredDates({m_emissao}))
        return;
    double count = 1;
    double interval = 30;
    // Both numbers are cut to integers and then held within limits: a count read as 0 becomes 1
    // and 75 becomes 60, while an interval of 200 days becomes 150.
    try {
        count = ui::boxNumber(m_prestacoes, 1);
        interval = ui::boxNumber(m_intervalo, 30);
    } catch (const kd::Error &e) {
        dialogs::warning(QStringLiteral("Atenção"), e.text());
        return;
    }
    // 30.9 days count as 30; a fractional count is refused when saving.
    m_plan = documents::renegotiationPlan(m_liquido->value(), std::clamp(int(count), 1, 60),
                                          std::clamp(int(interval), 1, 150), m_emissao->date());
    // showPlan prefers the text of an existing kind cell to the plan's, so the old rows must be
    // gone before it runs.
    m_grid->setRowCount(0); // a new series: the kinds chosen before go
    showPlan();
    m_grid->setFocus();
}

void Tfrmcontasreceber_boleto::showPlan()
{
    // Cells are rewritten in place: this also runs inside the grid's own change signal.
    m_showing = true;
    m_grid->setRowCount(int(m_plan.size()));
    for (int i = 0; i < m_plan.size(); ++i) {
        const PlanRow &p = m_plan[i];
        // The kind picked by the user is not in m_plan, so it is read back from its cell; the
        // plan's own kind serves only for a row that has no cell yet.
        QTableWidgetItem *tipo = m_grid->item(i, RcTipo);
        const QStringList cells{QString::number(p.prestacao), dataPreImpresso(p.vencimento),
                                tipo != nullptr ? tipo->text() : p.tipo, p.documento,
                                valorPreImpresso(p.valor)};
        for (int c = 0; c < cells.size(); ++c) {
            QTableWidgetItem *cell = m_grid->item(i, c);
            // An item is created only where none exists. Replacing one would delete it, possibly
            // the very item whose change signal is still running.
            if (cell == nullptr) {
                cell = new QTableWidgetItem;
                m_grid->setItem(i, c, cell);
            }
            cell->setText(cells.at(c));
        }
    }
    m_showing = false;
}

// Any refusal leaves the dialog open with its fields and plan intact, so the user can correct them
// and save again.
void Tfrmcontasreceber_boleto::gravar()
{
    if (!ui::checkRequiredDates({m_emissao}))
        return;
    SlipRenegotiationRequest r;
    // The input and the plan are copied, not moved, because a failed save returns to this dialog
    // and may be repeated.
    r.renegotiation.input = m_input;
    r.renegotiation.liquido = m_liquido->value();
    r.renegotiation.issued = m_emissao->date();
    r.renegotiation.plan = m_plan;
    try {
        // A typed count that is not whole is refused on save, not rounded.
        r.count = ui::boxNumber(m_prestacoes, 1);
    } catch (const kd::Error &e) {
        dialogs::warning(QStringLiteral("Atenção"), e.text());
        return;
    }
    r.accountCode = chosenCedente(m_cedente);
    for (int k = 0; k < 3; ++k)
        r.instrucoes[k] = m_instrucoes[k]->text();
    for (int k = 0; k < 2; ++k)
        r.notas[k] = m_notas[k]->text();
    try {
        const SlipRenegotiationResult result = renegotiateIntoSlips(m_modulo, r,
                                                                    m_modulo.porta_impressora);
        // A print failure comes back in the result, not as an exception, because the renegotiation
        // is already stored. The dialog therefore closes all the same; left open, it would offer
        // the same save twice.
        if (!result.printFailure.isEmpty())
            dialogs::error(QStringLiteral("Atenção"),
                           QStringLiteral("A renegociação foi gravada, mas os boletos não foram "
                                          "impressos:\r\n")
                               + result.printFailure);
    } catch (const kd::Error &e) {
        dialogs::warning(QStringLiteral("Atenção"), e.text());
        return;
    }
    accept();
}

} // namespace kd::receivables::boleto
