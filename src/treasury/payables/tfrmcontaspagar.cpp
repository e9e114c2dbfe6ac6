/*
 * Shows the payables list with its filter, totals and the details of the current row, and starts
 * the entry, change, payment, deletion and reversal of payables. m_list holds the rows and marks,
 * and grid row i shows m_list.rows()[i], so buildList has to follow each read or reorder. filtrar
 * reads with the filter widgets as they stand; reload does the same after a change and puts the
 * marks back. currentChanged enables the buttons according to the current row, and the shortcuts
 * and the context menu test those buttons before they act. The callbacks in m_services may be
 * empty and are tested before use.
 */
#include "treasury/payables/tfrmcontaspagar.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/formregistry.h"
#include "treasury/cash/currentregister.h"
#include "treasury/payables/payablefields.h"
#include "treasury/payables/payablepayment.h"
#include "treasury/payables/tfrmcontaspagar_data.h"
#include "treasury/payables/tfrmcontaspagar_ficha.h"
#include "treasury/payables/tfrmcontaspagar_pgto.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::payables {

namespace {

// Grid column positions. The header labels in the constructor follow this order, and its column
// count of 9 has to grow with a new entry here.
enum ListColumn {
    ColS,
    ColState,
    ColVencimento,
    ColFornecedor,
    ColHistorico,
    ColNF,
    ColDocumento,
    ColEspecie,
    ColValor
};

const QString kListAttention = QStringLiteral("Atenção");
const QString kListNotAllowed = QStringLiteral("Acesso não permitido!");

// An open payable has an invalid payment date, which is shown as empty text.
QString listDate(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Used by both the state cells and the legend under the grid, so the two cannot differ. Pagas
// takes the default branch.
QColor dueStateColor(int state)
{
    switch (state) {
    case AVencer:
        return Qt::darkBlue;
    case VencendoHoje:
        return QColor(0xcc, 0x88, 0x00);
    case Vencidas:
        return Qt::red;
    default:
        return Qt::darkGreen;
    }
}

// Without focus and auto-default these buttons never take the keyboard from the grid or a field,
// and Enter in the dialog does not press one of them by accident.
QPushButton *listButton(QWidget *owner, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, owner);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel *valueLabel(QWidget *owner, const QString &name)
{
    auto *l = new QLabel(owner);
    l->setObjectName(name);
    return l;
}

} // namespace

// Creates every widget before the signals are connected and the first filtrar runs at the end,
// since that call already reads the filter widgets and fills the grid and the labels.
Tfrmcontaspagar::Tfrmcontaspagar(frame::Tfrmmodulo &modulo, PayablesServices services,
                                 QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(std::move(services))
    , m_list(modulo.Conexao)
{
    setObjectName(QStringLiteral("Tfrmcontaspagar"));
    setWindowTitle(QStringLiteral("Contas a Pagar"));
    auto *layout = new QVBoxLayout(this);

    auto *current = new QHBoxLayout;
    m_dataPagamento = valueLabel(this, QStringLiteral("ldata_pagamento"));
    m_dataPagamento->setCursor(Qt::PointingHandCursor);
    // A label has no click signal; eventFilter turns a mouse release on this label or on its
    // caption into alterarData.
    m_dataPagamento->installEventFilter(this);
    m_juros = valueLabel(this, QStringLiteral("ljuros"));
    m_desconto = valueLabel(this, QStringLiteral("ldesconto"));
    m_valorPago = valueLabel(this, QStringLiteral("lvalorpago"));
    m_dataPagamentoCaption = new QLabel(QStringLiteral("Data do Pagamento:"), this);
    m_dataPagamentoCaption->installEventFilter(this);
    current->addWidget(m_dataPagamentoCaption);
    current->addWidget(m_dataPagamento);
    current->addWidget(new QLabel(QStringLiteral("Juros:"), this));
    current->addWidget(m_juros);
    current->addWidget(new QLabel(QStringLiteral("Desconto:"), this));
    current->addWidget(m_desconto);
    current->addWidget(new QLabel(QStringLiteral("Valor Pago:"), this));
    current->addWidget(m_valorPago);
    current->addStretch();
    layout->addLayout(current);

    m_grid = new QTableWidget(0, 9, this);
    m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("S"), QStringLiteral(" ?"), QStringLiteral("Vencimento"),
         QStringLiteral("Fornecedor"), QStringLiteral("Histórico"), QStringLiteral("NF"),
         QStringLiteral("Documento"), QStringLiteral("Espécie"), QStringLiteral("Valor - R$")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The highlighted row is only the current one. Several payables are chosen for one payment
    // through the marks in column S, which are independent of it.
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setSectionResizeMode(ColFornecedor, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->setColumnWidth(ColS, 28);
    m_grid->setColumnWidth(ColState, 110);
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid, 1);

    auto *bottom = new QHBoxLayout;
    m_conta = valueLabel(this, QStringLiteral("lconta"));
    m_c = valueLabel(this, QStringLiteral("lc"));
    m_e = valueLabel(this, QStringLiteral("le"));
    m_localizarPor = new QComboBox(this);
    m_localizarPor->setObjectName(QStringLiteral("combo_localizar"));
    // The position matters: index 1 means the invoice number in locate and in eventFilter, and the
    // other one the document.
    m_localizarPor->addItems({QStringLiteral("Documento"), QStringLiteral("Nota Fiscal")});
    m_localizar = new QLineEdit(this);
    m_localizar->setObjectName(QStringLiteral("elocalizar"));
    m_localizar->installEventFilter(this);
    m_selecao = valueLabel(this, QStringLiteral("lselecao"));
    m_nf = listButton(this, QStringLiteral("bnf"), QStringLiteral("NF"));
    m_nf->setToolTip(QStringLiteral("Nota Fiscal de Compra"));
    bottom->addWidget(new QLabel(QStringLiteral("Conta:"), this));
    bottom->addWidget(m_conta, 1);
    bottom->addWidget(new QLabel(QStringLiteral("C:"), this));
    bottom->addWidget(m_c);
    bottom->addWidget(new QLabel(QStringLiteral("E:"), this));
    bottom->addWidget(m_e);
    bottom->addWidget(new QLabel(QStringLiteral("F6 | Localizar:"), this));
    bottom->addWidget(m_localizarPor);
    bottom->addWidget(m_localizar);
    m_selecaoCaption = new QLabel(QStringLiteral("Seleção:"), this);
    bottom->addWidget(m_selecaoCaption);
    bottom->addWidget(m_selecao);
    bottom->addWidget(m_nf);
    layout->addLayout(bottom);

    auto *filterRow = new QHBoxLayout;
    m_situacao = new QComboBox(this);
    m_situacao->setObjectName(QStringLiteral("combo_situacao"));
    // Same order as SituationFilter, because filter() casts the index to the enum.
    m_situacao->addItems(
        {QStringLiteral("A Pagar"), QStringLiteral("Pagas"), QStringLiteral("Todas")});
    m_fornecedor = new QComboBox(this);
    m_fornecedor->setObjectName(QStringLiteral("combo_fornecedor"));
    m_fornecedor->setEditable(true);
    m_fornecedor->setInsertPolicy(QComboBox::NoInsert);
    // The blank entry stays at index 0 and stands for every supplier; filter() accepts only
    // indexes above 0.
    m_fornecedor->addItem(QString(), QString());
    {
        // Read once, when the window opens: a supplier stored later is not in the combo until the
        // window is opened again. The code travels as item data behind the name.
        QSqlQuery q = db::exec(modulo.Conexao,
                               QStringLiteral("SELECT CODIGO, NOME FROM C000009 ORDER BY NOME"));
        while (q.next())
            m_fornecedor->addItem(q.value(1).toString(), q.value(0).toString());
    }
    m_periodo = new QComboBox(this);
    m_periodo->setObjectName(QStringLiteral("combo_periodo"));
    // Same order as PeriodColumn, because filter() casts the index to the enum.
    m_periodo->addItems(
        {QStringLiteral("Vencimento"), QStringLiteral("Emissão"), QStringLiteral("Pagamento")});
    // The same wide range as the defaults of PayablesFilter, so at first the dates hold back
    // hardly anything.
    m_de = new QDateEdit(QDate(2001, 1, 1), this);
    m_de->setObjectName(QStringLiteral("data_de"));
    m_ate = new QDateEdit(QDate(2099, 12, 31), this);
    m_ate->setObjectName(QStringLiteral("data_ate"));
    for (QDateEdit *d : {m_de, m_ate}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    m_filtrar = listButton(this, QStringLiteral("bfiltrar"), QStringLiteral("Filtrar"));
    // Unlike the other buttons this one takes focus, because Enter in the end date moves on to it.
    m_filtrar->setFocusPolicy(Qt::StrongFocus);
    filterRow->addWidget(new QLabel(QStringLiteral("F8 | Filtro:"), this));
    filterRow->addWidget(m_situacao);
    filterRow->addWidget(new QLabel(QStringLiteral("Fornecedor:"), this));
    filterRow->addWidget(m_fornecedor, 1);
    filterRow->addWidget(new QLabel(QStringLiteral("Período:"), this));
    filterRow->addWidget(m_periodo);
    filterRow->addWidget(m_de);
    filterRow->addWidget(m_ate);
    filterRow->addWidget(m_filtrar);
    // eventFilter makes Enter step from one of these fields to the next.
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_situacao, m_fornecedor, m_periodo, m_de, m_ate})
        w->installEventFilter(this);
    layout->insertLayout(0, filterRow); // the filter heads the window

    auto *totals = new QHBoxLayout;
    m_aPagar = valueLabel(this, QStringLiteral("lapagar"));
    m_pagas = valueLabel(this, QStringLiteral("lpagas"));
    totals->addWidget(new QLabel(QStringLiteral("A pagar:"), this));
    totals->addWidget(m_aPagar);
    totals->addWidget(new QLabel(QStringLiteral("Pagas:"), this));
    totals->addWidget(m_pagas);
    totals->addStretch();
    for (int state : {AVencer, VencendoHoje, Vencidas, Pagas}) {
        auto *legend = new QLabel(QStringLiteral("● ") + dueStateLegend(state), this);
        legend->setStyleSheet(QStringLiteral("color: %1").arg(dueStateColor(state).name()));
        totals->addWidget(legend);
    }
    layout->addLayout(totals);

    auto *buttons = new QHBoxLayout;
    auto *bincluir = listButton(this, QStringLiteral("bincluir"), QStringLiteral("F2 | Incluir"));
    m_alterar = listButton(this, QStringLiteral("balterar"), QStringLiteral("F3 | Alterar"));
    auto *bexcluir = listButton(this, QStringLiteral("bexcluir"), QStringLiteral("Del | Excluir"));
    m_pagamento = listButton(this, QStringLiteral("bpagamento"), QStringLiteral("F4 | Pagamento"));
    auto *brelatorios = listButton(this, QStringLiteral("brelatorios"),
                                   QStringLiteral("F7 | Relatórios"));
    m_extornar = listButton(this, QStringLiteral("bextornar"), QStringLiteral("F9 | Extornar"));
    auto *bsair = listButton(this, QStringLiteral("bsair"), QStringLiteral("ESC | Sair"));
    for (QPushButton *b :
         {bincluir, m_alterar, bexcluir, m_pagamento, brelatorios, m_extornar, bsair})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // The menu is built anew at each request. Its actions do not follow the state of the buttons,
    // so Alterar, Pagamento and Extornar test the button when chosen; Excluir needs no test
    // because excluir itself turns a paid payable away.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Incluir"), this, &Tfrmcontaspagar::incluir);
        menu.addAction(QStringLiteral("Alterar"), this, [this] {
            if (m_alterar->isEnabled())
                alterar();
        });
        menu.addAction(QStringLiteral("Pagamento"), this, [this] {
            if (m_pagamento->isEnabled())
                pagamento();
        });
        menu.addAction(QStringLiteral("Excluir"), this, &Tfrmcontaspagar::excluir);
        menu.addAction(QStringLiteral("Localizar"), this, [this] { m_localizar->setFocus(); });
        menu.addAction(QStringLiteral("Relatórios"), this, &Tfrmcontaspagar::relatorios);
        menu.addAction(QStringLiteral("Filtro"), this, [this] { m_situacao->setFocus(); });
        menu.addAction(QStringLiteral("Extornar"), this, [this] {
            if (m_extornar->isEnabled())
                extornar();
        });
        menu.addAction(QStringLiteral("Fechar"), this, &QDialog::reject);
        menu.exec(mapToGlobal(at));
    });
    connect(m_filtrar, &QPushButton::clicked, this, &Tfrmcontaspagar::filtrar);
    connect(bincluir, &QPushButton::clicked, this, &Tfrmcontaspagar::incluir);
    connect(m_alterar, &QPushButton::clicked, this, &Tfrmcontaspagar::alterar);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmcontaspagar::excluir);
    connect(m_pagamento, &QPushButton::clicked, this, &Tfrmcontaspagar::pagamento);
    connect(brelatorios, &QPushButton::clicked, this, &Tfrmcontaspagar::relatorios);
    connect(m_extornar, &QPushButton::clicked, this, &Tfrmcontaspagar::extornar);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_nf, &QPushButton::clicked, this, &Tfrmcontaspagar::notaFiscal);
    // The lambda drops the row and column arguments; currentChanged asks the grid for the current
    // row itself.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { currentChanged(); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { toggleCurrent(); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &Tfrmcontaspagar::sortByColumn);
    connect(m_localizar, &QLineEdit::textEdited, this, &Tfrmcontaspagar::locate);

    filtrar();
}

// Turns the widgets into a filter at the moment of the call. sortByColumn and reload use it too,
// so an edit in the filter row takes effect with them even before "Filtrar" is pressed.
PayablesFilter Tfrmcontaspagar::filter() const
{
    PayablesFilter f;
    f.situation = SituationFilter(m_situacao->currentIndex());
    // Only a supplier chosen from the list narrows it.
    const int chosen = m_fornecedor->findText(m_fornecedor->currentText(), Qt::MatchFixedString);
    // MatchFixedString compares the whole text without regard to case, so "abc" finds "ABC" but
    // "ab" does not. Text that matches no entry leaves the supplier empty, which lists every
    // supplier.
    if (!m_fornecedor->currentText().trimmed().isEmpty() && chosen > 0)
        f.supplier = m_fornecedor->itemData(chosen).toString();
    f.period = PeriodColumn(m_periodo->currentIndex());
    f.from = m_de->date();
    f.to = m_ate->date();
    return f;
}

// m_services.today, when set, replaces the system clock and so decides which payables count as due
// today or overdue.
QDate Tfrmcontaspagar::today() const
{
    return m_services.today ? m_services.today() : QDate::currentDate();
}

void Tfrmcontaspagar::log(const QString &text, int kind)
{
    if (m_services.logUC)
        m_services.logUC(text, kind);
}

// Access is granted only by a positive answer of the callback: with no autentica set, every
// request is refused. The message is shown here, so callers just return.
bool Tfrmcontaspagar::authorised(const QString &funcao)
{
    if (m_services.autentica && m_services.autentica(funcao, 4))
        return true;
    dialogs::error(QStringLiteral("Erro!"), kListNotAllowed);
    return false;
}

// load drops the marks and buildList goes to the first row; a caller that wants to keep marks and
// position uses reload instead.
void Tfrmcontaspagar::filtrar()
{
    try {
        m_list.load(filter());
    } catch (const kd::Error &e) {
        dialogs::error(kListAttention, e.text());
        return;
    }
    buildList();
    showTotals();
}

// Columns S and " ?" have no pair in the table, so a click on their titles does nothing. A sort is
// a new read: the marks are lost, and fixed bills outside the period, which filtrar lists, drop
// out.
void Tfrmcontaspagar::sortByColumn(int column)
{
    static const std::pair<int, SortColumn> sortable[] = {{ColVencimento, SortColumn::Vencimento},
                                                          {ColFornecedor, SortColumn::Fornecedor},
                                                          {ColHistorico, SortColumn::Historico},
                                                          {ColNF, SortColumn::NotaFiscal},
                                                          {ColDocumento, SortColumn::Documento},
                                                          {ColEspecie, SortColumn::Especie},
                                                          {ColValor, SortColumn::Valor}};
    for (const auto &[col, by] : sortable) {
        if (col != column)
            continue;
        try {
            m_list.sortBy(filter(), by);
        } catch (const kd::Error &e) {
            dialogs::error(kListAttention, e.text());
            return;
        }
        buildList();
        showTotals();
        return;
    }
}

void Tfrmcontaspagar::reload()
{
    // After a change: the same filter, the selection of the rows still there kept.
    QStringList marked;
    // Marks are remembered by code and not by index, because rows may be added, removed or moved
    // by the read that follows.
    for (int i : m_list.marked())
        marked << m_list.rows()[i].payable.code;
    const int row = m_grid->currentRow();
    filtrar();
    // Rows just read start unmarked, so toggle marks them and adds up the selection again from the
    // values now stored. A payable that has been paid meanwhile is left out.
    for (int i = 0; i < m_list.rows().size(); ++i)
        if (marked.contains(m_list.rows()[i].payable.code)
            && m_list.rows()[i].payable.state == Aberta)
            m_list.toggle(i);
    showSelection();
    // Goes back to the same row number, not to the same payable: after a deletion in row 3 the
    // next payable is now in row 3. If the list has become too short, the first row stays current.
    if (row >= 0 && row < m_grid->rowCount())
        m_grid->setCurrentCell(row, ColVencimento);
}

void Tfrmcontaspagar::buildList()
{
    {
        // setRowCount and setCurrentCell would emit currentCellChanged while the cells are still
        // being filled. The signals are held back in this block, and currentChanged is called once
        // by hand after it.
        const QSignalBlocker blocker(m_grid);
        m_grid->setRowCount(int(m_list.rows().size()));
        // Taken once, so that all rows are judged against the same day even if midnight passes
        // during the loop.
        const QDate day = today();
        for (int i = 0; i < m_list.rows().size(); ++i) {
            const ListedPayable &r = m_list.rows()[i];
            const int state = dueState(r.payable, day);
            auto *stateCell = readOnlyCell(dueStateLegend(state));
            stateCell->setForeground(dueStateColor(state));
            m_grid->setItem(i, ColS, readOnlyCell(r.marked ? QStringLiteral("X") : QString()));
            m_grid->setItem(i, ColState, stateCell);
            m_grid->setItem(i, ColVencimento, readOnlyCell(listDate(r.payable.due)));
            m_grid->setItem(i, ColFornecedor, readOnlyCell(r.supplierName));
            m_grid->setItem(i, ColHistorico, readOnlyCell(r.payable.history));
            m_grid->setItem(i, ColNF, readOnlyCell(r.payable.invoice));
            m_grid->setItem(i, ColDocumento, readOnlyCell(r.payable.document));
            m_grid->setItem(i, ColEspecie, readOnlyCell(r.payable.kind));
            m_grid->setItem(i, ColValor, readOnlyCell(money(r.payable.value), true));
        }
        // With no rows the grid has no current row, and the currentChanged call below then clears
        // the details and disables the buttons.
        if (!m_list.rows().isEmpty())
            m_grid->setCurrentCell(0, ColVencimento);
    }
    showSelection();
    currentChanged();
}

void Tfrmcontaspagar::showTotals()
{
    m_aPagar->setText(money(m_list.totals().aPagar));
    m_pagas->setText(money(m_list.totals().pagas));
}

// Brings column S and the selection total in line with m_list without rebuilding the grid, so the
// current row stays where it is. The total and its caption are hidden while the sum is 0.
void Tfrmcontaspagar::showSelection()
{
    const bool any = m_list.selection() != 0;
    m_selecao->setText(money(m_list.selection()));
    m_selecao->setVisible(any);
    m_selecaoCaption->setVisible(any);
    // item() returns null for a cell that has not been set, hence the test.
    for (int i = 0; i < m_list.rows().size(); ++i)
        if (QTableWidgetItem *mark = m_grid->item(i, ColS))
            mark->setText(m_list.rows()[i].marked ? QStringLiteral("X") : QString());
}

// Fills the details from the current row and sets which actions are possible: an open payable can
// be changed and paid, a paid one only reversed. Shortcuts, Enter in the grid and the context menu
// rely on the enabled state set here.
void Tfrmcontaspagar::currentChanged()
{
    const int index = currentIndex();
    if (index < 0) {
        for (QLabel *l : {m_dataPagamento, m_juros, m_desconto, m_valorPago, m_conta, m_c, m_e})
            l->clear();
        m_nf->hide();
        m_alterar->setEnabled(false);
        m_pagamento->setEnabled(false);
        m_extornar->setEnabled(false);
        return;
    }
    const ListedPayable &r = m_list.rows()[index];
    m_dataPagamento->setText(listDate(r.payable.paid));
    m_juros->setText(money(r.payable.surcharge));
    m_desconto->setText(money(r.payable.discount));
    m_valorPago->setText(money(r.payable.paidValue));
    m_conta->setText(r.accountName);
    m_c->setText(r.payable.c);
    m_e->setText(r.payable.e);
    const bool paid = r.payable.state == Paga;
    m_alterar->setEnabled(!paid);
    m_pagamento->setEnabled(!paid);
    m_extornar->setEnabled(paid);
    // The NF button appears only when the payable is linked to a purchase note; notaFiscal makes
    // the same trimmed test.
    m_nf->setVisible(!r.payable.invoiceLink.trimmed().isEmpty());
}

// The grid row serves as the index into m_list.rows(). It is checked against the list as well, and
// -1 stands for no current row, so callers test for a negative value before they index.
int Tfrmcontaspagar::currentIndex() const
{
    const int row = m_grid->currentRow();
    return row >= 0 && row < m_list.rows().size() ? row : -1;
}

// The state is not looked at, so a paid row can be marked too; pagamento leaves such rows out when
// it collects the payables.
void Tfrmcontaspagar::toggleCurrent()
{
    const int index = currentIndex();
    if (index < 0)
        return;
    m_list.toggle(index);
    showSelection();
}

// Goes to the first row whose text begins with what was typed; without a match the current row
// stays. It is a prefix search on the stored text: an invoice stored as 000123 is found by "0001"
// but not by "123". As the list was ordered when the field got focus, "12" reaches "120" before
// "1250".
void Tfrmcontaspagar::locate(const QString &typed)
{
    const bool byInvoice = m_localizarPor->currentIndex() == 1;
    for (int i = 0; i < m_list.rows().size(); ++i) {
        const Payable &p = m_list.rows()[i].payable;
        if ((byInvoice ? p.invoice : p.document).startsWith(typed, Qt::CaseInsensitive)) {
            m_grid->setCurrentCell(i, ColVencimento);
            return;
        }
    }
}

void Tfrmcontaspagar::incluir()
{
    Tfrmcontaspagar_ficha entry(m_modulo, m_services.forms, m_services.logUC, this);
    if (entry.exec() == QDialog::Accepted)
        reload();
}

void Tfrmcontaspagar::alterar()
{
    const int index = currentIndex();
    if (index < 0)
        return;
    // A copy, not a reference: the dialog runs its own event loop, and a new read meanwhile would
    // replace the rows.
    const ListedPayable r = m_list.rows()[index];
    // The button is already disabled for a paid payable; this test covers a call that does not
    // come through it.
    if (r.payable.state == Paga) {
        dialogs::warning(kListAttention,
                         QStringLiteral("Esta conta já foi paga! Impossível fazer alteração!"));
        return;
    }
    Tfrmcontaspagar_fichaAlteracao change(m_modulo, m_services.forms, m_services.logUC, r.payable,
                                          r.supplierName, r.accountName, this);
    if (change.exec() == QDialog::Accepted)
        reload();
}

// The checks run from permission to state to confirmation, so the question is asked only when the
// deletion can go ahead. The state tested is the one last read; remove tests it again in the
// database.
void Tfrmcontaspagar::excluir()
{
    const int index = currentIndex();
    if (index < 0)
        return;
    if (!authorised(QStringLiteral("Excluir Conta")))
        return;
    const ListedPayable r = m_list.rows()[index];
    if (r.payable.state == Paga) {
        dialogs::warning(QStringLiteral("Atenção!!"),
                         QStringLiteral("Esta conta já foi paga! Impossível excluir!"));
        return;
    }
    if (dialogs::question(kListAttention,
                          QStringLiteral("Confirma a Exclusão da Conta: \nFornecedor: ")
                              + r.supplierName + QStringLiteral("\nVencimento: ")
                              + listDate(r.payable.due) + QStringLiteral("\nDocumento: ")
                              + r.payable.document + QStringLiteral("\nValor - R$: ")
                              + money(r.payable.value))
        != dialogs::Button::Yes)
        return;
    // If remove throws, commit is not reached. PayableRefused derives from kd::Error and so has to
    // be caught first, or the general handler would take it and the list would not be read again.
    try {
        db::Transaction unitOfWork(m_modulo.Conexao);
        m_modulo.log(m_modulo.codigo_usuario, QStringLiteral("C.PAGAR"), r.supplierName,
                     QStringLiteral("EXCLUIU"), r.payable.code);
        PayableRepository(m_modulo.Conexao, [this](const QString &counter) {
            return m_modulo.codifica(counter);
        }).remove(unitOfWork, r.payable.code);
        unitOfWork.commit();
    } catch (const PayableRefused &e) {
        // Paid by another workstation meanwhile.
        dialogs::warning(QStringLiteral("Atenção!!"), e.text());
        // The list still shows the payable as open, so it is read again; reload also takes away
        // its mark if it comes back as paid.
        reload();
        return;
    } catch (const kd::Error &e) {
        dialogs::error(kListAttention, e.text());
        return;
    }
    // Comes after the commit, so a deletion that failed is not logged as done.
    log(QStringLiteral("Excluiu Conta a Pagar Conta Nr: ") + r.payable.document
            + QStringLiteral(" Fornecedor: ") + r.supplierName,
        3);
    reload();
}

void Tfrmcontaspagar::pagamento()
{
    if (currentIndex() < 0)
        return;
    // With nothing marked, the current row is marked and paid alone. The marks are tested as well
    // as the sum because marked rows of value 0 also give a sum of 0.
    if (m_list.selection() == 0 && m_list.marked().isEmpty())
        toggleCurrent();
    // Paid rows may carry a mark, for instance under "Todas"; only the open ones go to the
    // payment, as copies. If none is left the user is asked to choose.
    QList<ListedPayable> chosen;
    for (int i : m_list.marked())
        if (m_list.rows()[i].payable.state == Aberta)
            chosen << m_list.rows()[i];
    if (chosen.isEmpty()) {
        dialogs::warning(kListAttention, QStringLiteral("Favor selecionar uma conta!"));
        return;
    }
    if (!cash::CurrentRegister(m_modulo).isOpen()) {
        dialogs::warning(kListAttention,
                         QStringLiteral("Este caixa está fechado! Favor verificar..."));
        return;
    }
    Tfrmcontaspagar_pgto payment(m_modulo, m_services.forms, m_services.logUC, chosen, this);
    if (payment.exec() == QDialog::Accepted) {
        filtrar(); // the paid rows leave the selection
        return;
    }
    // Not accepted: the marks stay, including one set above for the current row, so the payment
    // can be tried again with the same choice.
    showSelection();
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(0, ColVencimento);
}

void Tfrmcontaspagar::extornar()
{
    const int index = currentIndex();
    if (index < 0)
        return;
    if (!authorised(QStringLiteral("Extornar Conta")))
        return;
    // A copy, because the dialogs below run their own event loops and r is still needed for the
    // log after them.
    const ListedPayable r = m_list.rows()[index];
    // Handed to reverse, which calls it with the date of the cash day the payment was entered on;
    // any answer but Yes counts as not confirmed.
    auto confirmEarlier = [](const QString &date) {
        return dialogs::question(
                   kListAttention,
                   QStringLiteral("O pagamento desta conta foi lançado no caixa do dia: ") + date
                       + QStringLiteral(". Não será possível fazer um lançamento de estorno no "
                                        "caixa atual! Deseja prosseguir com o estorno?"))
               == dialogs::Button::Yes;
    };
    // Handed to reverse for when a register is needed. Without the callback, or when the login
    // fails, the answer is nullopt; the register's code is read only after a successful login.
    auto askRegister = [this]() -> std::optional<QString> {
        if (!m_services.autentica_caixa
            || !m_services.autentica_caixa(this, QStringLiteral("Acesso ao Caixa"), 0))
            return std::nullopt;
        return cash::CurrentRegister(m_modulo).code();
    };
    ReversalResult result;
    try {
        result = PayablePayment(cash::CurrentRegister(m_modulo), [this](const QString &counter) {
                     return m_modulo.codifica(counter);
                 }).reverse(r.payable.code, confirmEarlier, askRegister);
    } catch (const kd::Error &e) {
        dialogs::error(kListAttention, e.text());
        // The stored state may no longer match the row shown, so the list is read again after an
        // error.
        reload();
        return;
    }
    // Refused and NotConfirmed return at once, with no log entry and no new read. The two reopened
    // outcomes leave the switch, are logged and reload the list, as the payable is open again.
    switch (result.outcome) {
    case ReversalOutcome::Refused:
        // The title is chosen by the beginning of the message text, so rewording "Esta conta foi
        // baixada" where it is produced changes the title here too.
        dialogs::warning(result.message.startsWith(QStringLiteral("Esta conta foi baixada"))
                             ? kListAttention
                             : QStringLiteral("Aviso"),
                         result.message);
        return;
    case ReversalOutcome::NotConfirmed:
        return;
    case ReversalOutcome::ReopenedOnly:
    case ReversalOutcome::ReopenedWithCounterRows:
        if (!result.message.isEmpty())
            dialogs::information(QStringLiteral("Aviso"), result.message);
        break;
    }
    log(QStringLiteral("Estornou Conta a Pagar Conta Nr: ") + r.payable.document
            + QStringLiteral(" Fornecedor: ") + r.supplierName,
        3);
    reload();
}

// Started by a click on the payment date or its caption, so no button state stands in front of it;
// with an empty list the index test ends it.
void Tfrmcontaspagar::alterarData()
{
    const int index = currentIndex();
    if (index < 0)
        return;
    if (!authorised(QStringLiteral("Excluir Conta")))
        return;
    const ListedPayable &r = m_list.rows()[index];
    Tfrmcontaspagar_data form(m_modulo, r.payable.code, r.payable.paid, this);
    if (form.exec() == QDialog::Accepted)
        reload();
}

void Tfrmcontaspagar::notaFiscal()
{
    const int index = currentIndex();
    if (index < 0 || m_list.rows()[index].payable.invoiceLink.trimmed().isEmpty())
        return;
    // The view has looked for the note by the time it is constructed, so found() can be asked
    // before exec and a missing note gives a message instead of an empty window.
    Tfrmcontaspagar_nf view(m_modulo, m_list.rows()[index].payable.invoiceLink.trimmed(), this);
    if (!view.found()) {
        dialogs::error(kListAttention,
                       QStringLiteral("Nota Fiscal não encontrada! Favor verificar!"));
        return;
    }
    view.exec();
}

// Does nothing when there is no form registry or the report form is not registered in it.
void Tfrmcontaspagar::relatorios()
{
    if (m_services.forms && m_services.forms->contains(QStringLiteral("Tfrmlista_pagar2")))
        m_services.forms->open(QStringLiteral("Tfrmlista_pagar2"), this);
}

// Receives the keys that the focused widget leaves unhandled. F3, F4 and F9 test their button
// because a shortcut bypasses its disabled state; the key is used up either way. Excluir makes its
// own checks.
void Tfrmcontaspagar::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        incluir();
        return;
    case Qt::Key_F3:
        if (m_alterar->isEnabled())
            alterar();
        return;
    case Qt::Key_F4:
        if (m_pagamento->isEnabled())
            pagamento();
        return;
    case Qt::Key_F6:
        m_localizar->setFocus();
        return;
    case Qt::Key_F7:
        relatorios();
        return;
    case Qt::Key_F8:
        m_situacao->setFocus();
        return;
    case Qt::Key_F9:
        if (m_extornar->isEnabled())
            extornar();
        return;
    case Qt::Key_F10:
        return; // "Totalizar" has nothing to do
    case Qt::Key_Delete:
        excluir();
        return;
    default:
        break;
    }
    // The remaining keys go to QDialog, where Esc closes the window.
    QDialog::keyPressEvent(event);
}

// Handles keys and clicks before the watched widget sees them. Returning true uses the event up;
// whatever is not handled goes on to the widget, and from there unhandled keys reach
// keyPressEvent.
bool Tfrmcontaspagar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Space marks the current row, and being used up here it does not also act on the grid's
        // own selection.
        if (key->key() == Qt::Key_Space) {
            toggleCurrent();
            return true;
        }
        // Enter pays like F4, under the same button test. It is used up even when payment is not
        // possible, so it does not travel on to the dialog.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (m_pagamento->isEnabled())
                pagamento();
            return true;
        }
    } else if ((watched == m_dataPagamento || watched == m_dataPagamentoCaption)
               && event->type() == QEvent::MouseButtonRelease) {
        alterarData();
        return true;
    } else if (watched == m_localizar && event->type() == QEvent::FocusIn) {
        // Searching orders the list by the column searched.
        m_list.orderByText(m_localizarPor->currentIndex() == 1);
        // The marks move with their rows, but the first row becomes current. The event is not used
        // up, so the field still receives its focus. A new choice in the combo orders the list
        // only when the field gets focus again.
        buildList();
    } else if (event->type() == QEvent::KeyPress
               && (watched == m_situacao || watched == m_fornecedor || watched == m_periodo
                   || watched == m_de || watched == m_ate)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter moves to the next field, and from the end date straight to the filter button. It
        // is used up so that the dialog does not handle it as well.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_ate)
                m_filtrar->setFocus();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::payables
