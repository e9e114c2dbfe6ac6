/*
 * Closes the general cash for the day and, on the way, single registers picked from a grid. The
 * caller passes the day's totals to setSummary, showing the window loads the grid, and each
 * finished edit of the withdrawal recomputes the balance shown. confirmar and fecharIndividual
 * leave the closing itself to CashDay, then log it and offer the cash sheet. The totals live only
 * in the text of the fields, from which recompute reads them back.
 */
#include "treasury/cash/tfrmcaixa_fechamento.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/numberboxes.h"
#include "treasury/cash/cashday.h"
#include "treasury/cash/cashformparts.h"
#include "treasury/cash/openingdialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::cash {

Tfrmcaixa_fechamento::Tfrmcaixa_fechamento(frame::Tfrmmodulo &modulo, CashServices services,
                                           QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("Tfrmcaixa_fechamento"));
    setWindowTitle(QStringLiteral("CAIXA GERAL | Fechamento"));
    setMinimumWidth(520);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QFormLayout;
    m_ldata = new QLabel(this);
    m_ldata->setObjectName(QStringLiteral("ldata"));
    top->addRow(QStringLiteral("Data do Caixa:"), m_ldata);
    layout->addLayout(top);

    auto *registers = new QGroupBox(QStringLiteral("Situação dos Caixas"), this);
    auto *registersLayout = new QVBoxLayout(registers);
    m_grid = new QTableWidget(0, 3, registers);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Caixa"), QStringLiteral("Operador"), QStringLiteral("Situação")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    registersLayout->addWidget(m_grid);
    QPushButton *individual = makeButton(registers, QStringLiteral("bfechar_individual"),
                                         QStringLiteral("Fechar Caixa Individual"));
    registersLayout->addWidget(individual);
    layout->addWidget(registers);

    auto *summary = new QGroupBox(QStringLiteral("Resumo do Movimento"), this);
    auto *summaryLayout = new QFormLayout(summary);
    m_rentradas = makeAmountView(summary, QStringLiteral("rentradas"));
    m_rsaidas = makeAmountView(summary, QStringLiteral("rsaidas"));
    m_rsaldo = makeAmountView(summary, QStringLiteral("rsaldo"));
    summaryLayout->addRow(QStringLiteral("Entradas:"), m_rentradas);
    summaryLayout->addRow(QStringLiteral("Saídas:"), m_rsaidas);
    summaryLayout->addRow(QStringLiteral("Saldo:"), m_rsaldo);
    layout->addWidget(summary);

    auto *withdrawal = new QFormLayout;
    m_rretirada = makeAmountEdit(this, QStringLiteral("rretirada"),
                                 QStringLiteral("Retirada (Sangria):"));
    withdrawal->addRow(QStringLiteral("Retirada (Sangria):"), m_rretirada);
    m_rsaldoAtual = makeAmountView(this, QStringLiteral("rsaldo_atual"));
    withdrawal->addRow(QStringLiteral("Saldo Atual:"), m_rsaldoAtual);
    layout->addLayout(withdrawal);
    QPushButton *confirm = addConfirmButtons(this, layout, [this] { confirmar(); });
    moveOnEnter(m_rretirada, confirm);
    // editingFinished comes when the field is left or Enter is pressed, not on each key, so a
    // half-typed withdrawal does not move the balance.
    connect(m_rretirada, &QLineEdit::editingFinished, this, &Tfrmcaixa_fechamento::recompute);
    connect(individual, &QPushButton::clicked, this, &Tfrmcaixa_fechamento::fecharIndividual);
}

QString Tfrmcaixa_fechamento::stateCaption(int state)
{
    switch (state) {
    case Aberto:
        return QStringLiteral("ABERTO");
    case Fechado:
        return QStringLiteral("FECHADO");
    case SemCaixa:
        return QStringLiteral("SEM CAIXA");
    // An unknown state gives an empty caption, so its register still gets a row in the grid, with
    // the last cell blank and the default colour.
    default:
        return {};
    }
}

Tfrmcaixa_fechamento::~Tfrmcaixa_fechamento()
{
    // Leaving the field while the window goes must not run its handler.
    disconnect(m_rretirada, nullptr, this, nullptr);
}

void Tfrmcaixa_fechamento::setSummary(double entradas, double saidas, double saldo,
                                      const QDate &date)
{
    setAmount(m_rentradas, entradas);
    setAmount(m_rsaidas, saidas);
    setAmount(m_rsaldo, saldo);
    // The current balance starts equal to the day's balance, and recompute lowers it once a
    // withdrawal is entered.
    setAmount(m_rsaldoAtual, saldo);
    m_ldata->setText(date.toString(QStringLiteral("dd/MM/yyyy")));
}

void Tfrmcaixa_fechamento::showEvent(QShowEvent *event)
{
    // Read on showing, before the base handler, so the grid holds the current states when the
    // window appears.
    loadRegisters();
    m_rretirada->setFocus();
    QDialog::showEvent(event);
}

void Tfrmcaixa_fechamento::loadRegisters()
{
    // The LEFT JOIN keeps a register that has no matching employee; its operator cell is then
    // empty. The general cash is left out because confirmar closes it, not the button under the
    // grid.
    QSqlQuery rows = db::exec(m_modulo.Conexao,
                              QStringLiteral("SELECT R.CODIGO, F.NOME, R.SITUACAO FROM C000045 R "
                                             "LEFT JOIN C000008 F ON F.CODIGO = R.CODFUNCIONARIO "
                                             "WHERE R.CODIGO <> ? ORDER BY R.CODIGO"),
                              {kGeneralCash});
    // Emptying the grid first lets the method run again after a closing without doubling the rows.
    m_grid->setRowCount(0);
    while (rows.next()) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        const int state = rows.value(2).toInt();
        const QStringList cells{rows.value(0).toString(), rows.value(1).toString(),
                                stateCaption(state)};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            // The colour is set on every cell, so the whole row shows the state: red for closed,
            // amber for no cash, the default for the others.
            if (state == Fechado)
                item->setForeground(Qt::red);
            else if (state == SemCaixa)
                item->setForeground(QColor(0xFA, 0xCA, 0x5A)); // 5950202 as BGR
            m_grid->setItem(row, column, item);
        }
    }
    // The first row is selected so that the individual closing has a target at once. With no
    // registers nothing is selected, and fecharIndividual stops at its row check.
    if (m_grid->rowCount() > 0)
        m_grid->selectRow(0);
}

void Tfrmcaixa_fechamento::recompute()
{
    // While "abc" stands in the withdrawal the balance shown stays; confirming refuses it.
    try {
        // A balance of 500 with a withdrawal of 120 shows 380. There is no lower limit here: a
        // withdrawal of 600 shows -100.
        setAmount(m_rsaldoAtual, amountOf(m_rsaldo) - amountOf(m_rretirada));
    } catch (const text::NumberError &) {
    }
}

void Tfrmcaixa_fechamento::offerCashSheet()
{
    // Any answer but Yes skips the printout. Both callers get here only after CashDay has returned
    // normally, so an error below is reported but does not undo or fail the closing.
    if (dialogs::question(QStringLiteral("Aviso"),
                          QStringLiteral("Deseja imprimir a folha de caixa?"))
        != dialogs::Button::Yes)
        return;
    // What was committed stays, whatever becomes of the printout.
    try {
        m_services.open(QStringLiteral("Tfrmlista_caixa2"), this);
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

bool Tfrmcaixa_fechamento::confirmar()
{
    if (!ui::checkNumberBoxes(this))
        return false;
    // Confirming while the cursor is still in the withdrawal may come before editingFinished, so
    // the balance is brought up to date here too.
    recompute();
    try {
        // Only the withdrawal is handed over. The amount that comes back replaces the one computed
        // on screen, so the field ends up showing the balance that CashDay arrived at.
        const double left = CashDay(m_modulo).closeGeneral(amountOf(m_rretirada));
        setAmount(m_rsaldoAtual, left);
    } catch (const CashDayRefusal &refusal) {
        // A refusal keeps the dialog open, so the user can settle its cause and confirm again; any
        // other error, below, closes it as rejected.
        dialogs::warning(QStringLiteral("Aviso"), refusal.text());
        return false;
    } catch (const kd::Error &) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("Houve falha no fechamento do caixa... Este "
                                      "processamento foi cancelado!"));
        reject();
        return false;
    }
    dialogs::information(QStringLiteral("Aviso"), QStringLiteral("Caixa Fechado com Sucesso!"));
    // Logged only after the closing has succeeded. The dialog is still open while the sheet is
    // offered, as it serves as the owner of that window.
    m_services.log(QStringLiteral("Fechou Caixa Geral"), 2);
    offerCashSheet();
    accept();
    return true;
}

void Tfrmcaixa_fechamento::fecharIndividual()
{
    // currentRow is -1 when the grid has no current cell, and item would then return null.
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    // Code and name are copied out of the cells now, because the log needs them and loadRegisters
    // later deletes the items.
    const QString code = m_grid->item(row, 0)->text();
    const QString name = m_grid->item(row, 1)->text();
    if (dialogs::question(QStringLiteral("Caixa"),
                          QStringLiteral("Confirma a fechamento deste caixa?"))
        != dialogs::Button::Yes)
        return;
    try {
        CashDay(m_modulo).closeIndividual(code);
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    m_services.log(QStringLiteral("Fechou Caixa Individual - Operador: ") + name
                       + QStringLiteral(" Caixa: ") + code,
                   2);
    // Shows the new state of the register; this also moves the selection back to the first row.
    // The dialog stays open for further closings.
    loadRegisters();
    offerCashSheet();
}

} // namespace kd::cash
