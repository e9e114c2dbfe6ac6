/*
 * Shows the movement of the finance companies in a filtered grid and starts the actions on it:
 * include, change, delete, receive and reports. filtrar reads the filter fields, loads m_rows and
 * rebuilds the grid, so that grid row i is m_rows[i]; currentRow and the actions rely on that
 * match. The windows for new and changed entries answer through the lanc_ fields of the shared
 * module, where an empty lanc_codbanco means cancelled. Writing goes through FinanceEntries, and
 * after a write the list is read again instead of being patched in place.
 */
#include "receivables/tfrmfinanceira.h"

#include "frame/datamodule.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "receivables/financeentryform.h"
#include "receivables/formparts.h"
#include "receivables/tfrmfinanceira_pgto.h"
#include "receivables/tfrmxloc_financeira.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::receivables {

namespace {

// Used for the cells and for the total, so both show two decimals in the same form.
QString financeMoney(double value)
{
    return text::formatFloat(QStringLiteral("###,###,##0.00"), value);
}

} // namespace

// Creates the widgets, connects them and ends with a first filtrar, so the window opens with its
// list already filled.
TfrmFinanceira::TfrmFinanceira(frame::Tfrmmodulo &modulo, FinanceServices services, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("TfrmFinanceira"));
    setWindowTitle(QStringLiteral("FINANCEIRA | Movimento"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_financeira = new QLineEdit(this);
    m_financeira->setObjectName(QStringLiteral("ed_cod_financeira"));
    m_financeira->setMaximumWidth(90);
    auto *look = new QPushButton(QStringLiteral("..."), this);
    look->setObjectName(QStringLiteral("bloc_financeira"));
    look->setFocusPolicy(Qt::NoFocus);
    m_nomeFinanceira = new QLineEdit(this);
    m_nomeFinanceira->setObjectName(QStringLiteral("ed_nome_financeira"));
    m_nomeFinanceira->setReadOnly(true);
    m_nomeFinanceira->setFocusPolicy(Qt::NoFocus);
    m_periodo = new QComboBox(this);
    m_periodo->setObjectName(QStringLiteral("combo_periodo"));
    // filtrar tests the index, not the text: index 0 filters by payment date, index 1 by sale
    // date. The order of these items must stay as it is.
    m_periodo->addItems({QStringLiteral("Pagamento"), QStringLiteral("Venda")});
    // The starting range of 1900 to 2100 is wide enough that, in practice, the dates do not narrow
    // the list until the user changes them.
    m_data1 = new QDateEdit(QDate(1900, 1, 1), this);
    m_data1->setObjectName(QStringLiteral("DateEdit1"));
    m_data2 = new QDateEdit(QDate(2100, 12, 31), this);
    m_data2->setObjectName(QStringLiteral("DateEdit2"));
    for (QDateEdit *d : {m_data1, m_data2}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setMinimumDate(QDate(1900, 1, 1));
    }
    m_situacao = new QComboBox(this);
    m_situacao->setObjectName(QStringLiteral("combo_situacao"));
    // The position of each item is passed on as the state to filter by, so a new item or another
    // order would change what is listed. The window starts on index 1, the open entries.
    m_situacao->addItems(
        {QStringLiteral("Todas"), QStringLiteral("Aberto"), QStringLiteral("Baixada")});
    m_situacao->setCurrentIndex(1);
    auto *bfiltrar = new QPushButton(QStringLiteral("Filtrar"), this);
    bfiltrar->setObjectName(QStringLiteral("bfiltrar"));
    bar->addWidget(new QLabel(QStringLiteral("Financeira:"), this));
    bar->addWidget(m_financeira);
    bar->addWidget(look);
    bar->addWidget(m_nomeFinanceira, 1);
    bar->addWidget(new QLabel(QStringLiteral("Período:"), this));
    bar->addWidget(m_periodo);
    bar->addWidget(m_data1);
    bar->addWidget(new QLabel(QStringLiteral("a"), this));
    bar->addWidget(m_data2);
    bar->addWidget(new QLabel(QStringLiteral("Situação:"), this));
    bar->addWidget(m_situacao);
    bar->addWidget(bfiltrar);
    layout->addLayout(bar);

    // The nine columns match the labels below and the order of the cells built in filtrar.
    m_grid = new QTableWidget(0, 9, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Borderô"),
         QStringLiteral("Proposta"), QStringLiteral("Data"), QStringLiteral("Número"),
         QStringLiteral("Cliente"), QStringLiteral("VALOR"), QStringLiteral("Pagamento")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid, 1);
    auto *totals = new QHBoxLayout;
    m_quantidade = new QLabel(this);
    m_quantidade->setObjectName(QStringLiteral("lquantidade"));
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("ltotal"));
    totals->addWidget(new QLabel(QStringLiteral("Quantidade de Registros:"), this));
    totals->addWidget(m_quantidade);
    totals->addStretch(1);
    totals->addWidget(new QLabel(QStringLiteral("Total:"), this));
    totals->addWidget(m_total);
    layout->addLayout(totals);
    m_obs = new QLabel(this);
    m_obs->setObjectName(QStringLiteral("lobs"));
    auto *obsRow = new QHBoxLayout;
    obsRow->addWidget(new QLabel(QStringLiteral("Observação:"), this));
    obsRow->addWidget(m_obs, 1);
    layout->addLayout(obsRow);

    auto *buttons = new QHBoxLayout;
    keyButton(this, buttons, QStringLiteral("bincluir"), QStringLiteral("F2 | Incluir"),
              QKeySequence(Qt::Key_F2), [this] { incluir(); });
    keyButton(this, buttons, QStringLiteral("balterar"), QStringLiteral("F3 | Alterar"),
              QKeySequence(Qt::Key_F3), [this] { alterar(); });
    keyButton(this, buttons, QStringLiteral("bexcluir"), QStringLiteral("F4 | Excluir"),
              QKeySequence(Qt::Key_F4), [this] { excluir(); });
    keyButton(this, buttons, QStringLiteral("bbaixar"), QStringLiteral("F5 | Baixar"),
              QKeySequence(Qt::Key_F5), [this] { baixar(); });
    keyButton(this, buttons, QStringLiteral("brelatorios"), QStringLiteral("F7 | Relatórios"),
              QKeySequence(Qt::Key_F7), [this] { relatorios(); });
    auto *sair = new QPushButton(QStringLiteral("ESC | Sair"), this);
    sair->setObjectName(QStringLiteral("bsair"));
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch(1);
    buttons->addWidget(sair);
    layout->addLayout(buttons);

    connect(bfiltrar, &QPushButton::clicked, this, &TfrmFinanceira::filtrar);
    connect(m_financeira, &QLineEdit::returnPressed, this, &TfrmFinanceira::enterFinanceira);
    // Emptying the code first sends enterFinanceira down its look-up branch, whatever was typed
    // before.
    connect(look, &QPushButton::clicked, this, [this] {
        m_financeira->clear();
        enterFinanceira();
    });
    // The current row becomes -1 when the grid is emptied, and the range check then clears the
    // note instead of reading outside m_rows.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        m_obs->setText(row >= 0 && row < m_rows.size() ? m_rows[row].obs : QString());
    });
    ui::installFocusColors(this);
    // Has to come last, since it reads all the filter fields and writes to the grid, the totals
    // and the note created above.
    filtrar();
}

// Answers -1 when no row is selected or the row has no entry in m_rows; the actions that need an
// entry then return without doing anything.
int TfrmFinanceira::currentRow() const
{
    const int row = m_grid->currentRow();
    return row >= 0 && row < m_rows.size() ? row : -1;
}

void TfrmFinanceira::setCurrentRow(int row)
{
    m_grid->setCurrentCell(row, 0);
}

// Reloads the list from the filter fields and selects the first entry. Any earlier selection is
// lost, so a caller that wants to stay on an entry has to find it again, as alterar does.
void TfrmFinanceira::filtrar()
{
    FinanceFilter f;
    f.codbanco = m_financeira->text().trimmed();
    f.byPayment = m_periodo->currentIndex() == 0;
    f.from = m_data1->date();
    f.to = m_data2->date();
    f.situacao = m_situacao->currentIndex(); // 0 every state, 1 open, 2 received
    // Replaced before the grid is rebuilt, because the grid's signals look up the note in m_rows
    // while the rows change.
    m_rows = FinanceEntries(m_modulo).list(f);
    m_grid->setRowCount(0);
    double total = 0;
    for (const FinanceEntry &e : m_rows) {
        const int at = m_grid->rowCount();
        m_grid->insertRow(at);
        const QStringList cells{e.codbanco,
                                e.banco,
                                e.bordero,
                                e.proposta,
                                e.data.toString(QStringLiteral("dd/MM/yyyy")),
                                e.codvenda,
                                e.nome,
                                financeMoney(e.valor),
                                e.dataPgto.toString(QStringLiteral("dd/MM/yyyy"))};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(at, c, new QTableWidgetItem(cells[c]));
        // Adds up the listed entries only, so the total follows the filter: entries of 100.00 and
        // 50.50 give 150.50, whatever else is stored.
        total += e.valor;
    }
    m_quantidade->setText(QString::number(m_rows.size()));
    m_total->setText(financeMoney(total));
    if (!m_rows.isEmpty())
        m_grid->setCurrentCell(0, 0);
    // Set directly as well as through the grid's signal, so that the note is also cleared when the
    // list is empty and no row can be selected.
    m_obs->setText(m_rows.isEmpty() ? QString() : m_rows.first().obs);
    // Lets the arrow keys move through the entries right after filtering.
    m_grid->setFocus();
}

// A typed code is looked up and its name shown; an empty field opens the look-up window. Neither
// way refreshes the list, which changes only when filtrar runs.
void TfrmFinanceira::enterFinanceira()
{
    const QString typed = m_financeira->text().trimmed();
    if (!typed.isEmpty()) {
        const std::optional<FinanceCompany> company = findFinanceCompany(m_modulo.Conexao, typed);
        if (!company) {
            dialogs::error(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!"));
            m_financeira->setFocus();
            return;
        }
        m_nomeFinanceira->setText(company->banco);
        m_periodo->setFocus();
        return;
    }
    // Cleared so that closing the look-up without a choice gives an empty code. In that case the
    // lines below empty both the code and the name, and the focus does not move on to the period.
    m_modulo.loc_retorno1.clear();
    Tfrmxloc_financeira look(m_modulo, this);
    look.exec();
    m_financeira->setText(m_modulo.loc_retorno1);
    m_nomeFinanceira->setText(m_modulo.loc_retorno1.isEmpty() ? QString() : m_modulo.loc_retorno2);
    if (!m_modulo.loc_retorno1.isEmpty())
        m_periodo->setFocus();
}

// The entry form stores nothing in an entry itself: it leaves texts in the module's lanc_ fields,
// and the entry is built from them here and inserted.
void TfrmFinanceira::incluir()
{
    // Cleared before the form opens, because a value left by an earlier entry would make a
    // cancelled form look confirmed.
    m_modulo.lanc_codbanco.clear();
    Tfrmfinanceira_ficha ficha(m_modulo, m_services.logUC, this);
    ficha.exec();
    if (m_modulo.lanc_codbanco.isEmpty())
        return;
    FinanceEntry e;
    e.codbanco = m_modulo.lanc_codbanco;
    // The text has to be in exactly this day/month/year pattern; for any other text fromString
    // answers an invalid QDate.
    e.data = QDate::fromString(m_modulo.lanc_data, QStringLiteral("dd/MM/yyyy"));
    e.codcliente = m_modulo.lanc_codcliente;
    e.dataPgto = QDate::fromString(m_modulo.lanc_data_pgto, QStringLiteral("dd/MM/yyyy"));
    e.bordero = m_modulo.lanc_bordero;
    e.proposta = m_modulo.lanc_proposta;
    e.obs = m_modulo.lanc_obs;
    e.codvenda = m_modulo.lanc_codvenda;
    // Reading the number and inserting share one block: if the value cannot be read, the insert is
    // never reached. A kd::Error from either step is shown, and the list is reloaded in both
    // cases.
    try {
        // What the entry form wrote; refused by its caption should it be no number.
        e.valor = text::readNumber(m_modulo.lanc_valor, QStringLiteral("Valor"));
        FinanceEntries(m_modulo).insert(e);
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    filtrar();
}

// Changes the payment date, bordero, proposal, note and value of an open entry. The company, the
// sale and the other fields keep what the list had loaded, because the copy taken from m_rows is
// written back.
void TfrmFinanceira::alterar()
{
    const int row = currentRow();
    if (row < 0)
        return;
    FinanceEntry e = m_rows[row];
    // A received entry is refused here before the form opens; baixar offers to reverse the
    // receipt, after which the entry can be changed.
    if (e.situacao == FinanceReceived) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"),
                         QStringLiteral("Este lançamento já foi baixado! Impossível alterá-lo!"),
                         dialogs::Button::Yes | dialogs::Button::No);
        return;
    }
    // Serves only as the sign that the form was confirmed; its value is not copied into the entry.
    m_modulo.lanc_codbanco.clear();
    Tfrmfinanceira_alterar form(m_modulo, m_services.logUC, this);
    form.setEntry(e);
    form.exec();
    if (m_modulo.lanc_codbanco.isEmpty())
        return;
    e.dataPgto = QDate::fromString(m_modulo.lanc_data_pgto, QStringLiteral("dd/MM/yyyy"));
    e.bordero = m_modulo.lanc_bordero;
    e.proposta = m_modulo.lanc_proposta;
    e.obs = m_modulo.lanc_obs;
    try {
        e.valor = text::readNumber(m_modulo.lanc_valor, QStringLiteral("Valor"));
        FinanceEntries(m_modulo).change(e);
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    filtrar();
    // filtrar has gone back to the first row, so the entry is searched by its codigo, as its
    // position may have changed. If the new payment date puts it outside the filter, nothing
    // matches and the first row stays selected.
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].codigo == e.codigo)
            setCurrentRow(r);
}

// Runs in the order selection, authorisation, removal, log and reload. A failed removal returns
// early, so nothing is logged for an entry that is still there.
void TfrmFinanceira::excluir()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // With no autentica supplied the deletion is refused, just as when the user is turned down.
    if (!m_services.autentica || !m_services.autentica(QStringLiteral("Excluir Lançamento"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    // A copy rather than a reference into m_rows, so it does not depend on the list, which filtrar
    // replaces at the end.
    const FinanceEntry e = m_rows[row];
    try {
        FinanceEntries(m_modulo).remove(e.codigo);
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    if (m_services.logUC)
        m_services.logUC(QStringLiteral("Excluiu Mov.Financeira - CodVenda: ") + e.codvenda, 3);
    filtrar();
}

// Works in both directions, depending on the state of the entry: one not yet received opens the
// payment form, a received one can be reversed after a question.
void TfrmFinanceira::baixar()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const FinanceEntry e = m_rows[row];
    if (e.situacao != FinanceReceived) {
        TfrmFinanceira_Pgto pgto(m_modulo, e, m_services.logUC, this);
        pgto.exec();
        // Runs however the payment form was closed. With the filter on the open entries, one that
        // has just been received drops out of the list, and the filter has to be widened before it
        // can be reversed.
        filtrar();
        return;
    }
    // Any answer other than Yes leaves the receipt as it is.
    if (dialogs::question(QStringLiteral("Atenção"),
                          QStringLiteral("Este lançamento já foi baixado! Deseja extornar a "
                                         "baixa?"))
        != dialogs::Button::Yes)
        return;
    try {
        FinanceEntries(m_modulo).reverse(e.codigo);
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    // Reached only when the reversal did not fail, so the log records completed reversals; logging
    // itself is optional.
    if (m_services.logUC)
        m_services.logUC(QStringLiteral("Estornou Baixa Mov.Financeira - CodVenda: ") + e.codvenda,
                         3);
    filtrar();
}

// The report window is opened by its registered name; without a form registry the key does
// nothing.
void TfrmFinanceira::relatorios()
{
    if (m_services.forms)
        m_services.forms->open(QStringLiteral("Tfrmlista_financeira"), this);
}

} // namespace kd::receivables
