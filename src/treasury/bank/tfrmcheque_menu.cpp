/*
 * Lists the cheques that match a filter and starts the work on the selected one: entry, change,
 * deletion, state change and reports. filtrar() is the centre: it reads the filter fields,
 * replaces m_cheques, rebuilds the grid row for row from it and refreshes the totals and details.
 * The actions find their cheque through current(), which maps the grid row back to m_cheques, so
 * list and grid must stay in the same order. Entry, change, deletion and state change end in
 * filtrar(), which also runs when the window is shown.
 */
#include "treasury/bank/tfrmcheque_menu.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/dates.h"
#include "platform/ui/codefield.h"
#include "platform/ui/datebox.h"
#include "platform/ui/focuscolor.h"
#include "registers/lookups/reportwindow.h"
#include "registers/lookups/tfrmxloc_cliente.h"
#include "treasury/bank/bankwidgets.h"
#include "treasury/bank/chequestates.h"
#include "treasury/bank/tfrmcheque.h"
#include "treasury/bank/tfrmcheque_baixa.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::bank {

using namespace detail;

// The code generator handed to m_portfolio holds a reference to modulo, as the form itself does,
// so the module must outlive the form.
Tfrmcheque_menu::Tfrmcheque_menu(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                                 QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(services)
    , m_portfolio(modulo.Conexao, [&modulo](const QString &c) { return modulo.codifica(c); })
{
    setObjectName(QStringLiteral("Tfrmcheque_menu"));
    setWindowTitle(QStringLiteral("CHEQUES | Relação"));
    resize(960, 560);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Cliente:"), this));
    m_cliente = lineEdit(QStringLiteral("ecliente"), this);
    bar->addWidget(m_cliente, 2);
    auto *bcliente = button(QStringLiteral("bcliente"), QStringLiteral("..."), this);
    bar->addWidget(bcliente);
    bar->addWidget(new QLabel(QStringLiteral("Cheque:"), this));
    m_numero = lineEdit(QStringLiteral("ENUMERO"), this, 15);
    m_numero->setText(QStringLiteral("000000"));
    bar->addWidget(m_numero);
    bar->addWidget(new QLabel(QStringLiteral("Vencimento:"), this));
    // The period may be emptied: a blank end does not bound it.
    m_de = dateBox(QStringLiteral("DateEdit1"), QStringLiteral("Vencimento:"), this);
    // Both ends start with real dates, which go into the filter as bounds until the user clears or
    // changes them.
    m_de->setDate(QDate(1900, 1, 1));
    m_ate = dateBox(QStringLiteral("DateEdit2"), QStringLiteral("Vencimento:"), this);
    m_ate->setDate(QDate(2100, 12, 31));
    bar->addWidget(m_de);
    bar->addWidget(new QLabel(QStringLiteral("a"), this));
    bar->addWidget(m_ate);
    bar->addWidget(new QLabel(QStringLiteral("Situação:"), this));
    m_situacao = new QComboBox(this);
    m_situacao->setObjectName(QStringLiteral("combo_situacao"));
    m_situacao->addItems({QStringLiteral("Ativos"), QStringLiteral("Baixados"),
                          QStringLiteral("1º Depósito"), QStringLiteral("2º Depósito"),
                          QStringLiteral("Descontado"), QStringLiteral("1º Devolução"),
                          QStringLiteral("2º Devolução"), QStringLiteral("Repassado"),
                          QStringLiteral("Sustado"), QStringLiteral("Outros"),
                          QStringLiteral("Todos")});
    bar->addWidget(m_situacao);
    auto *bfiltrar = button(QStringLiteral("bfiltrar"), QStringLiteral("Filtrar"), this);
    bar->addWidget(bfiltrar);
    layout->addLayout(bar);

    m_grid = new QTableWidget(0, 9, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Vencimento"), QStringLiteral("Número"), QStringLiteral("Cliente"),
         QStringLiteral("Titular"), QStringLiteral("Banco"), QStringLiteral("Agência"),
         QStringLiteral("Nº Conta"), QStringLiteral("Valor-R$"), QStringLiteral("Situação")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, since the actions and the detail boxes work on a single current cheque.
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_grid, 1);
    auto *details = new QGridLayout;
    // Object name and label of each read-only box. The names are the keys box() looks up later;
    // the labels hold accented letters and are therefore read as UTF-8.
    const char *boxes[][2] = {{"r1deposito", "1º Depósito:"},
                              {"r2deposito", "2º Depósito:"},
                              {"r1devolucao", "1ª Devolução:"},
                              {"r2devolucao", "2ª Devolução:"},
                              {"rdestino", "Destino:"},
                              {"rbaixa", "Baixa:"},
                              {"rquantidade", "Quantidade de Cheques:"},
                              {"rtotal", "Total:"}};
    // Four label and field pairs to a row. For i = 5, "rbaixa", that is row 5 / 4 = 1, with the
    // label in column (5 % 4) * 2 = 2 and the field in column 3.
    int i = 0;
    for (const auto &b : boxes) {
        details->addWidget(new QLabel(QString::fromUtf8(b[1]), this), i / 4, (i % 4) * 2);
        details->addWidget(readOnlyEdit(QString::fromLatin1(b[0]), this), i / 4, (i % 4) * 2 + 1);
        ++i;
    }
    layout->addLayout(details);
    auto *buttons = new QHBoxLayout;
    auto *bincluir = button(QStringLiteral("bincluir"), QStringLiteral("F2 | Incluir"), this);
    auto *balterar = button(QStringLiteral("balterar"), QStringLiteral("F3 | Alterar"), this);
    auto *bexcluir = button(QStringLiteral("bexcluir"), QStringLiteral("Del | Excluir"), this);
    auto *bbaixar = button(QStringLiteral("bbaixar"), QStringLiteral("F8 | Baixar"), this);
    auto *brelatorios = button(QStringLiteral("brelatorios"), QStringLiteral("F7 | Relatórios"),
                               this);
    auto *bsair = button(QStringLiteral("bsair"), QStringLiteral("ESC | Sair"), this);
    for (QPushButton *b : {bincluir, balterar, bexcluir, bbaixar, brelatorios, bsair})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // Esc needs no entry here: QDialog already answers it with reject(), the slot "bsair" is
    // connected to.
    const std::pair<int, QPushButton *> keys[] = {{Qt::Key_F2, bincluir},
                                                  {Qt::Key_F3, balterar},
                                                  {Qt::Key_Delete, bexcluir},
                                                  {Qt::Key_F8, bbaixar},
                                                  {Qt::Key_F7, brelatorios}};
    for (const auto &[key, target] : keys)
        shortcut(this, key, target);
    // F6 has no button, so the shortcut hangs on an action of the window itself and takes the
    // focus back to the customer field.
    auto *f6 = new QAction(QStringLiteral("Localizar"), this);
    f6->setShortcut(Qt::Key_F6);
    addAction(f6);
    connect(f6, &QAction::triggered, m_cliente, [this] { m_cliente->setFocus(); });
    ui::installFocusColors(this);

    connect(bfiltrar, &QPushButton::clicked, this, &Tfrmcheque_menu::filtrar);
    connect(bincluir, &QPushButton::clicked, this, &Tfrmcheque_menu::incluir);
    connect(balterar, &QPushButton::clicked, this, &Tfrmcheque_menu::alterar);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmcheque_menu::excluir);
    connect(bbaixar, &QPushButton::clicked, this, &Tfrmcheque_menu::baixar);
    connect(brelatorios, &QPushButton::clicked, this, &Tfrmcheque_menu::relatorios);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    // Return leads through the filter fields in order, from customer to situation. The customer
    // field lets go only when it is blank or its code exists.
    connect(m_cliente, &QLineEdit::returnPressed, this, [this] {
        if (customerEntered())
            m_numero->setFocus();
    });
    connect(m_numero, &QLineEdit::returnPressed, m_de, [this] { m_de->setFocus(); });
    connect(m_de, &QLineEdit::returnPressed, m_ate, [this] { m_ate->setFocus(); });
    connect(m_ate, &QLineEdit::returnPressed, m_situacao, [this] { m_situacao->setFocus(); });
    // The loc_ fields are shared by the look-ups, so they are cleared first; otherwise an old
    // result would pass for a choice. The text is set as code, space, name, the form
    // customerEntered() and filtrar() cut the code from.
    connect(bcliente, &QPushButton::clicked, this, [this] {
        m_modulo.loc_sql.clear();
        m_modulo.loc_retorno1.clear();
        lookups::Tfrmxloc_cliente look(m_modulo, this);
        look.exec();
        if (!m_modulo.loc_retorno1.isEmpty())
            m_cliente->setText(m_modulo.loc_retorno1 + QLatin1Char(' ') + m_modulo.loc_retorno2);
        m_numero->setFocus();
    });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { showCurrent(); });
}

// Loading here rather than in the constructor gives a fresh list whenever the window is shown
// again.
void Tfrmcheque_menu::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    filtrar();
}

QLineEdit *Tfrmcheque_menu::box(const char *name) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(name));
}

// Accepts a bare code or the "code name" text it writes itself: from "000012 NOME" the first six
// characters give back 000012, so a second Return on a completed field finds the same customer.
// Blank is valid and means no customer was asked for. An unknown code leaves the text as typed for
// correction.
bool Tfrmcheque_menu::customerEntered()
{
    const QString typed = m_cliente->text().trimmed();
    if (typed.isEmpty())
        return true;
    const QString code = ui::zeroFill(typed.left(6).trimmed());
    const QVariant name = db::scalar(
        m_modulo.Conexao, QStringLiteral("SELECT NOME FROM C000007 WHERE CODIGO = ?"), {code});
    if (!name.isValid()) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("Cliente não encontrado! Favor verificar!"));
        return false;
    }
    m_cliente->setText(code + QLatin1Char(' ') + name.toString());
    return true;
}

void Tfrmcheque_menu::filtrar()
{
    ChequeFilter f;
    // The field may hold code and name together; the first six characters are the code.
    f.customer = m_cliente->text().trimmed().left(6);
    f.number = m_numero->text().trimmed();
    // A date that cannot be read is refused, never taken as no bound: the list stays as it
    // was instead of coming back with every cheque.
    QDate from;
    QDate to;
    // Follows the box being read, so that the handler can put the focus on the one that failed: if
    // the first date reads well and the second does not, it points to m_ate.
    ui::DateBox *reading = m_de;
    try {
        from = m_de->date();
        reading = m_ate;
        to = m_ate->date();
    } catch (const text::DateError &error) {
        dialogs::warning(QStringLiteral("Atenção"), error.text());
        reading->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A blank box gives an invalid date without raising an error; that end of the filter is then
    // left unset.
    if (from.isValid())
        f.from = from;
    if (to.isValid())
        f.to = to;
    f.situation = m_situacao->currentIndex();
    try {
        // If the query fails, the assignment does not happen, so m_cheques still matches the rows
        // on screen and the selection stays usable.
        m_cheques = m_portfolio.list(f);
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    // Repainting is held back while the rows are rebuilt. m_cheques already holds the new list at
    // this point, and changes of the current cell can reach showCurrent() before the grid has
    // caught up; the range test in current() covers that.
    m_grid->setUpdatesEnabled(false);
    m_grid->setRowCount(0);
    double total = 0;
    for (const Cheque &c : m_cheques) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        // The cheque holds only the customer's code, so the name is queried row by row; a code
        // without a record shows a blank name.
        const QString name = db::scalar(
                                 m_modulo.Conexao,
                                 QStringLiteral("SELECT NOME FROM C000007 WHERE CODIGO = ?"),
                                 {c.customer})
                                 .toString();
        // Same order as the column headers. Rows are added in list order without skipping, which
        // makes row n the cheque m_cheques[n].
        const QStringList cells = {c.due.toString(QStringLiteral("dd/MM/yyyy")),
                                   c.number,
                                   name,
                                   c.holder,
                                   c.bank,
                                   c.agency,
                                   c.account,
                                   money(c.value),
                                   chequePortfolioText(c.state)};
        for (int col = 0; col < cells.size(); ++col)
            m_grid->setItem(row, col, new QTableWidgetItem(cells[col]));
        total += c.value;
    }
    m_grid->setUpdatesEnabled(true);
    // Count and total cover the filtered list, not all stored cheques.
    box("rquantidade")->setText(QString::number(m_cheques.size()));
    box("rtotal")->setText(money(total));
    if (!m_cheques.isEmpty())
        m_grid->selectRow(0);
    // With an empty list no row gets selected, so this call is what blanks the details of the
    // cheque shown before.
    showCurrent();
}

// The pointer leads into m_cheques and ends with the next filtrar(), which replaces the list.
// Callers must finish with it before they reload. It is null when no row is current.
const Cheque *Tfrmcheque_menu::current() const
{
    const int row = m_grid->currentRow();
    return row >= 0 && row < m_cheques.size() ? &m_cheques[row] : nullptr;
}

// With no current cheque the boxes are emptied. A date that is not set formats as an empty string,
// so a step the cheque has not been through shows blank.
void Tfrmcheque_menu::showCurrent()
{
    const Cheque *c = current();
    auto date = [](const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };
    box("r1deposito")->setText(c ? date(c->deposit1) : QString());
    box("r2deposito")->setText(c ? date(c->deposit2) : QString());
    box("r1devolucao")->setText(c ? date(c->return1) : QString());
    box("r2devolucao")->setText(c ? date(c->return2) : QString());
    box("rdestino")->setText(c ? c->destino : QString());
    box("rbaixa")->setText(c ? date(c->settled) : QString());
}

// The module's customer and document are cleared first, so a cheque entered from here is not tied
// to those a previous operation left behind. The empty code opens the entry form without an
// existing cheque, where alterar() passes one.
void Tfrmcheque_menu::incluir()
{
    m_modulo.cheque_codcliente.clear();
    m_modulo.cheque_coddocumento.clear();
    Tfrmcheque entry(m_modulo, m_services, {}, this);
    entry.exec();
    filtrar();
}

void Tfrmcheque_menu::alterar()
{
    const Cheque *c = current();
    if (!c) {
        dialogs::information(QStringLiteral("Aviso"),
                             QStringLiteral("Nenhum registro foi selecionado!"));
        return;
    }
    Tfrmcheque entry(m_modulo, m_services, c->code, this);
    entry.exec();
    // Reloads however the form was closed, as the result of exec() is not looked at.
    filtrar();
}

// Permission is asked before the transaction opens, so a refusal touches nothing in the database.
// With no current cheque it returns without a message, unlike alterar().
void Tfrmcheque_menu::excluir()
{
    const Cheque *c = current();
    if (!c)
        return;
    if (!m_services.authorise(QStringLiteral("Excluir cheque"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    try {
        db::Transaction unitOfWork(m_modulo.Conexao);
        m_portfolio.remove(unitOfWork, c->code);
        // Logged after the removal and before the commit: an error raised here skips the commit,
        // so the removal is not committed without its log entry. The cheque's number and customer
        // come from the list in memory, which still holds them.
        m_services.writeUserLog(QStringLiteral("Excluiu Cheque - Nr: ") + c->number
                                    + QStringLiteral(" CodCliente: ") + c->customer,
                                3);
        unitOfWork.commit();
    } catch (const kd::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    // Runs after a failure too, so the grid shows what is stored; c must not be used past this
    // point.
    filtrar();
}

// The dialog loads the cheque again by its code and does its own saving. The reload afterwards
// matters because the new state may take the cheque out of the chosen situation or change its text
// in the grid.
void Tfrmcheque_menu::baixar()
{
    const Cheque *c = current();
    if (!c)
        return;
    if (!m_services.authorise(QStringLiteral("Baixar cheque"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    Tfrmcheque_baixa change(m_modulo, &m_services, c->code, this);
    change.exec();
    filtrar();
}

// The report form is opened by its registered name, and the list is not reloaded afterwards.
void Tfrmcheque_menu::relatorios()
{
    m_services.openForm(QStringLiteral("Tfrmlista_cheque2"), this);
}

} // namespace kd::bank
