/*
 * Runs the delivery control window around three pieces of state: the customer taken, that
 * customer's pending lines and the delivery history of the selected line. A typed text or the
 * look-up ends in take, which loads the customer and calls bfiltrarClick; that reads the lines,
 * showPending draws them and selectLine reads the history. Grid rows and m_pending share their
 * index, so the two must be refilled together. The later delivery and both reports end with
 * bfiltrarClick, so the grid shows the database again.
 */
#include "salesdocs/delivery/tfrmentrega.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/rowset.h"
#include "platform/text/numberformat.h"
#include "platform/ui/lookupwindow.h"
#include "registers/lookups/reportwindow.h"
#include "registers/lookups/tfrmxloc_cliente.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::salesdocs {

namespace {

// Both grids use this fixed mask with three decimals; the configurable mascaraQtde of the note
// plays no part here.
QString pendingQuantity(double value)
{
    return text::formatFloat(QStringLiteral("###,###,##0.000"), value);
}

// Selection is by whole single rows, so a row number alone tells which line is meant. The grid
// starts without rows and is owned by the window passed in.
QTableWidget *readOnlyGrid(const QString &name, const QStringList &titles, QWidget *owner)
{
    auto *grid = new QTableWidget(0, int(titles.size()), owner);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    return grid;
}

// The row must already exist, so callers set the row count first. Columns from firstNumber on are
// right-aligned: 5 in the pending grid covers sold, delivered and to deliver, 1 in the history
// grid covers the quantity.
void setGridRow(QTableWidget *grid, int row, const QStringList &texts, int firstNumber)
{
    for (int column = 0; column < texts.size(); ++column) {
        auto *cell = new QTableWidgetItem(texts.at(column));
        if (column >= firstNumber)
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The grid takes ownership of the cell and deletes the one it replaces, so a redraw needs
        // no clean-up.
        grid->setItem(row, column, cell);
    }
}

// Customer codes matching the typed text, at most two (one is enough to know it is unique).
QStringList customersWhere(db::Connection &connection, const QString &condition,
                           const QVariant &value)
{
    // The condition becomes part of the SQL text, so it must be written by the program and hold
    // exactly one placeholder; what the user typed goes in value.
    QSqlQuery q = db::exec(
        connection, QStringLiteral("select CODIGO from c000007 where ") + condition, {value});
    QStringList codes;
    // The size is tested before next(), so no third row is fetched however many customers match.
    while (codes.size() < 2 && q.next())
        codes << q.value(0).toString();
    return codes;
}

// Values are appended by position, so their order must follow the column list. The two customer
// columns come last in both, which keeps the first eight the same with or without them.
report::RowSet pendingRows(const QList<PendingLine> &lines, bool withCustomer)
{
    QStringList columns{QStringLiteral("CODVENDA"),      QStringLiteral("DATA_VENDA"),
                        QStringLiteral("CODPRODUTO"),    QStringLiteral("PRODUTO"),
                        QStringLiteral("UNIDADE"),       QStringLiteral("VENDIDO"),
                        QStringLiteral("QTDE_ENTREGUE"), QStringLiteral("QTDE_SALDO")};
    if (withCustomer)
        columns << QStringLiteral("CODCLIENTE") << QStringLiteral("NOME");
    report::RowSet rows(columns);
    for (const PendingLine &l : lines) {
        QVariantList values{l.codvenda, l.dataVenda, l.codproduto, l.produto,
                            l.unidade,  l.vendido,   l.entregue,   l.saldo};
        if (withCustomer)
            values << l.codcliente << l.nome;
        rows.appendRow(values);
    }
    return rows;
}

} // namespace

// The services parameter has been moved from by the time the body runs, so everything below must
// use m_services.
Tfrmentrega::Tfrmentrega(frame::Tfrmmodulo &modulo, Services services, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(std::move(services))
    , m_printer(modulo)
{
    setObjectName(QStringLiteral("frmentrega"));
    setWindowTitle(QStringLiteral("Controle de Entrega de Mercadorias"));

    m_ecliente = new QLineEdit(this);
    m_ecliente->setObjectName(QStringLiteral("ecliente"));
    auto *search = m_ecliente->addAction(QIcon::fromTheme(QStringLiteral("edit-find")),
                                         QLineEdit::TrailingPosition);
    connect(search, &QAction::triggered, this, &Tfrmentrega::eclienteButtonClick);
    // setText does not emit textEdited, so changing the text here does not call this handler
    // again.
    connect(m_ecliente, &QLineEdit::textEdited, this, [this](const QString &typed) {
        // setText moves the cursor to the end. Typing b between A and C gives "AbC" with the
        // cursor at 2; without the restore it would jump to 3 in "ABC".
        const int at = m_ecliente->cursorPosition();
        m_ecliente->setText(typed.toUpper());
        m_ecliente->setCursorPosition(at);
    });
    connect(m_ecliente, &QLineEdit::returnPressed, this, &Tfrmentrega::eclienteKeyPress);
    m_edCodigo = new QLineEdit(this);
    m_edCodigo->setObjectName(QStringLiteral("ed_codigo"));
    m_edCodigo->setReadOnly(true);
    m_edCodigo->setMaximumWidth(90);

    m_radio1 = new QRadioButton(QStringLiteral("A Entregar"), this);
    m_radio1->setObjectName(QStringLiteral("RadioButton1"));
    m_radio1->setChecked(true);
    m_radio2 = new QRadioButton(QStringLiteral("Todas as Notas"), this);
    m_radio2->setObjectName(QStringLiteral("RadioButton2"));
    // clicked comes once, from the button pressed. toggled would come from both buttons at each
    // change and would also react to setChecked.
    connect(m_radio1, &QRadioButton::clicked, this, &Tfrmentrega::filterChanged);
    connect(m_radio2, &QRadioButton::clicked, this, &Tfrmentrega::filterChanged);

    m_qrprodutos = readOnlyGrid(QStringLiteral("qrprodutos"),
                                {QStringLiteral("Venda"), QStringLiteral("Data"),
                                 QStringLiteral("Código"), QStringLiteral("Produto"),
                                 QStringLiteral("Un."), QStringLiteral("Vendido"),
                                 QStringLiteral("Entregue"), QStringLiteral("A Entregar")},
                                this);
    m_qrprodutos->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    // Only the first argument of the signal, the new current row, is used; it is -1 when there is
    // no current cell, which selectLine accepts.
    connect(m_qrprodutos, &QTableWidget::currentCellChanged, this,
            [this](int row) { selectLine(row); });
    m_qrentrega = readOnlyGrid(QStringLiteral("qrentrega"),
                               {QStringLiteral("Data"), QStringLiteral("Quantidade Entregue")},
                               this);
    m_qrentrega->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    m_bincluir = new QPushButton(QStringLiteral("F2 | Nova Entrega"), this);
    m_bincluir->setObjectName(QStringLiteral("bincluir"));
    m_bgravar = new QPushButton(QStringLiteral("F7 | Imprimir Produtos"), this);
    m_bgravar->setObjectName(QStringLiteral("bgravar"));
    m_advGlowButton1 = new QPushButton(QStringLiteral("Relatório de Produtos a Entregar"), this);
    m_advGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    m_bfechar = new QPushButton(QStringLiteral("ESC | Sair"), this);
    m_bfechar->setObjectName(QStringLiteral("bfechar"));
    m_bfiltrar = new QPushButton(QStringLiteral("Filtrar Produtos"), this);
    m_bfiltrar->setObjectName(QStringLiteral("bfiltrar"));
    m_bfiltrar->hide();
    // Push buttons in a dialog are auto-default, so Enter in ecliente would also press one of
    // them; here it must only start the search.
    for (QPushButton *b : {m_bincluir, m_bgravar, m_advGlowButton1, m_bfechar, m_bfiltrar})
        b->setAutoDefault(false);
    connect(m_bincluir, &QPushButton::clicked, this, &Tfrmentrega::bincluirClick);
    connect(m_bgravar, &QPushButton::clicked, this, &Tfrmentrega::bgravarClick);
    connect(m_advGlowButton1, &QPushButton::clicked, this, &Tfrmentrega::AdvGlowButton1Click);
    connect(m_bfechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_bfiltrar, &QPushButton::clicked, this, &Tfrmentrega::bfiltrarClick);
    auto *nova = new QAction(QStringLiteral("Nova Entrega"), this);
    nova->setShortcut(Qt::Key_F2);
    connect(nova, &QAction::triggered, this, &Tfrmentrega::bincluirClick);
    auto *imprimir = new QAction(QStringLiteral("Imprimir Produtos"), this);
    imprimir->setShortcut(Qt::Key_F7);
    connect(imprimir, &QAction::triggered, this, &Tfrmentrega::bgravarClick);
    addActions({nova, imprimir});

    if (m_services.registerControl) {
        // The object name is passed to the check along with the caption, so renaming a button
        // changes which control is asked about.
        for (QPushButton *b : {m_bincluir, m_bgravar, m_advGlowButton1})
            b->setEnabled(m_services.registerControl(rightsGroup(), b->objectName(), b->text()));
    }

    auto *customerRow = new QHBoxLayout;
    customerRow->addWidget(new QLabel(QStringLiteral("Cliente:"), this));
    customerRow->addWidget(m_ecliente, 1);
    customerRow->addWidget(m_edCodigo);
    customerRow->addWidget(m_radio1);
    customerRow->addWidget(m_radio2);
    auto *history = new QGroupBox(QStringLiteral("Entregas Realizadas do Produto Selecionado"),
                                  this);
    auto *historyLayout = new QVBoxLayout(history);
    historyLayout->addWidget(m_qrentrega);
    history->setMaximumHeight(180);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_bincluir);
    buttons->addWidget(m_bgravar);
    buttons->addWidget(m_advGlowButton1);
    buttons->addStretch();
    buttons->addWidget(m_bfechar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(customerRow);
    layout->addWidget(m_qrprodutos, 1);
    layout->addWidget(history);
    layout->addLayout(buttons);
    resize(1000, 600);
}

void Tfrmentrega::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_ecliente->setFocus(Qt::OtherFocusReason);
}

// Tries the first six characters as a code and, only if that finds nobody, the whole text as the
// beginning of a name. One match is taken at once; two mean the name is not unique, and the
// look-up opens on the same text for the user to choose.
void Tfrmentrega::eclienteKeyPress()
{
    const QString typed = m_ecliente->text().trimmed().toUpper();
    if (typed.isEmpty())
        return;
    db::Connection &connection = m_modulo.Conexao;
    try {
        QStringList codes = customersWhere(connection, QStringLiteral("CODIGO = ?"),
                                           frame::zerarcodigo(typed.left(6), 6));
        if (codes.isEmpty()) {
            codes = customersWhere(connection,
                                   db::Dialect(connection).startsWith("upper(NOME)", "?"), typed);
            if (codes.isEmpty()) {
                dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"),
                                 QStringLiteral("Cliente não encontrado! Favor verificar!"));
                m_ecliente->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        if (codes.size() == 1)
            take(codes.first());
        else
            openLookup(typed);
    } catch (const kd::Error &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.text());
    }
}

void Tfrmentrega::eclienteButtonClick()
{
    openLookup(m_ecliente->text().trimmed().toUpper());
}

// The choice comes back through loc_retorno1 of the shared data module. It is cleared first
// because a code left there by an earlier look-up would otherwise be taken when the user closes
// this one without choosing.
void Tfrmentrega::openLookup(const QString &typed)
{
    m_modulo.loc_retorno1.clear();
    lookups::Tfrmxloc_cliente lookup(m_modulo, this);
    ui::SearchFilter filter;
    // With nothing typed there is no condition, and the look-up is only given its order by name.
    if (!typed.isEmpty())
        filter.conditions << ui::SearchCondition{QStringLiteral("NOME"),
                                                 ui::SearchCondition::Op::BeginsWith, typed};
    filter.orderBy = QStringLiteral("NOME");
    lookup.setFilter(filter);
    // A runner must return only after the choice is made, because loc_retorno1 is read straight
    // after it.
    if (m_services.lookupRunner)
        m_services.lookupRunner(lookup);
    else
        lookup.exec();
    if (!m_modulo.loc_retorno1.isEmpty())
        take(m_modulo.loc_retorno1);
}

// The edit receives the name exactly as read, since filterChanged later compares the two to tell
// whether the user has typed something else. m_customer must be set before bfiltrarClick, which
// takes the code from it.
void Tfrmentrega::take(const QString &code)
{
    m_customer = readNoteCustomer(m_modulo.Conexao, code);
    m_edCodigo->setText(m_customer.codigo);
    m_ecliente->setText(m_customer.nome);
    bfiltrarClick();
}

// Before a customer is taken and with the edit empty, eclienteKeyPress returns at once, so
// changing the radio button then has no effect beyond the choice itself.
void Tfrmentrega::filterChanged()
{
    // The customer taken stays while its name is in the edit; another text is searched.
    if (!m_customer.codigo.isEmpty() && m_ecliente->text() == m_customer.nome)
        bfiltrarClick();
    else
        eclienteKeyPress();
}

// Reloads from the database on every call instead of filtering the rows in memory, so it serves
// both a change of filter and a refresh after other work. Without a customer it does nothing.
void Tfrmentrega::bfiltrarClick()
{
    if (m_customer.codigo.isEmpty())
        return;
    try {
        m_pending = pendingLines(m_modulo.Conexao, m_customer.codigo, m_radio1->isChecked());
    } catch (const kd::Error &failure) {
        dialogs::error(QStringLiteral("Erro"), failure.text());
        // After a failed read the list is emptied, so rows of the former customer or filter do not
        // stay on screen under the present one.
        m_pending.clear();
    }
    showPending();
    m_qrprodutos->setFocus(Qt::OtherFocusReason);
}

void Tfrmentrega::showPending()
{
    // Changing the row count can move the current cell, which would start a history query while
    // the grid is still being filled.
    m_qrprodutos->blockSignals(true);
    m_qrprodutos->setRowCount(int(m_pending.size()));
    for (int row = 0; row < m_pending.size(); ++row) {
        const PendingLine &l = m_pending.at(row);
        setGridRow(m_qrprodutos, row,
                   {l.codvenda, l.dataVenda.date().toString(QStringLiteral("dd/MM/yyyy")),
                    l.codproduto, l.produto, l.unidade, pendingQuantity(l.vendido),
                    pendingQuantity(l.entregue), pendingQuantity(l.saldo)},
                   5);
    }
    m_qrprodutos->blockSignals(false);
    if (!m_pending.isEmpty())
        m_qrprodutos->setCurrentCell(0, 0);
    // Called directly because setCurrentCell emits nothing when row 0 is already current, as can
    // happen on a reload. With no lines, -1 empties the history grid.
    selectLine(m_pending.isEmpty() ? -1 : 0);
}

// The history is cleared first, so a row out of range or a failed query leaves an empty grid and
// not the deliveries of the line selected before.
void Tfrmentrega::selectLine(int row)
{
    m_history.clear();
    if (row >= 0 && row < m_pending.size()) {
        try {
            m_history = deliveryHistory(m_modulo.Conexao, m_pending.at(row).codvenda,
                                        m_pending.at(row).codproduto);
        } catch (const kd::Error &failure) {
            dialogs::error(QStringLiteral("Erro"), failure.text());
        }
    }
    // Setting the count first creates the rows setGridRow writes to and drops those left from a
    // longer history.
    m_qrentrega->setRowCount(int(m_history.size()));
    for (int i = 0; i < m_history.size(); ++i)
        setGridRow(m_qrentrega, i,
                   {m_history.at(i).dataEntrega.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                    pendingQuantity(m_history.at(i).quantidade)},
                   1);
}

// Offers the later-delivery window the lines on screen that still have a balance, so the list
// loaded last decides what can be delivered.
void Tfrmentrega::bincluirClick()
{
    if (m_ecliente->text().trimmed().isEmpty() || m_customer.codigo.isEmpty())
        return;
    QList<LaterDeliveryLine> lines;
    for (const PendingLine &p : m_pending) {
        // The list can hold lines with nothing left to deliver, and these are left out.
        if (p.saldo <= 0.0)
            continue;
        LaterDeliveryLine l;
        // Numbers the lines kept, not the grid rows, padded to three digits. Balances of 2, 0 and
        // 5 give items "001" and "002", the second being the third row of the grid.
        l.item = QStringLiteral("%1").arg(lines.size() + 1, 3, 10, QLatin1Char('0'));
        l.codvenda = p.codvenda;
        l.dataVenda = p.dataVenda;
        l.codigo = p.codproduto;
        l.produto = p.produto;
        l.unidade = p.unidade;
        l.vendido = p.vendido;
        l.jaEntregue = p.entregue;
        // The quantity of this delivery starts at zero; what earlier deliveries handed over
        // travels apart in jaEntregue.
        l.entregue = 0.0;
        l.saldo = p.saldo;
        lines << l;
    }
    {
        TfrmEntrega_ficha::Services services;
        // The callbacks are copied because this window needs them again for the next delivery;
        // only the local struct is moved into the ficha.
        services.logUC = m_services.logUC;
        services.clock = m_services.clock;
        services.afterInsert = m_services.afterInsert;
        TfrmEntrega_ficha ficha(m_modulo, m_printer, std::move(services), m_customer, lines, this);
        if (m_services.fichaRunner)
            m_services.fichaRunner(ficha);
        else
            ficha.exec();
    }
    // Runs however the ficha was closed, since a delivery recorded there changes the delivered
    // quantities and balances shown.
    bfiltrarClick();
}

// Prints the list of the customer taken under the filter chosen. It is read again before the rows
// are built, so the report does not rest on quantities loaded earlier.
void Tfrmentrega::bgravarClick()
{
    if (m_customer.codigo.isEmpty())
        return;
    bfiltrarClick();
    report::RowSet rows = pendingRows(m_pending, false);
    DeliveryNoteContext note;
    note.cliente = m_customer;
    // Built from a context holding only the customer, to obtain the "fscliente" dataset in the
    // form the laser note uses; its item rows are not passed on.
    DeliveryNoteReport customer(note);
    lookups::ReportHeader header;
    header.setLine(1, QStringLiteral("PRODUTOS A ENTREGAR"));
    try {
        m_printer.showTemplate(QStringLiteral("rel\\F000169.fr3"), header,
                               {{QStringLiteral("fsentr"), &rows},
                                {QStringLiteral("fscliente"), &customer.cliente()}});
    } catch (const kd::Error &failure) {
        dialogs::error(QStringLiteral("Erro!"), failure.text());
    }
    bfiltrarClick();
}

// Takes its lines from allPendingLines and not from m_pending, so it needs no customer and ignores
// the radio buttons. The rows carry the customer's code and name to tell the lines apart.
void Tfrmentrega::AdvGlowButton1Click()
{
    try {
        // The query stands inside the try so that a database failure is shown in the same way as a
        // template failure.
        report::RowSet rows = pendingRows(allPendingLines(m_modulo.Conexao), true);
        lookups::ReportHeader header;
        header.setLine(1, QStringLiteral("RELATÓRIO DE PRODUTOS A ENTREGAR"));
        m_printer.showTemplate(QStringLiteral("rel\\F000171.fr3"), header,
                               {{QStringLiteral("fsent_todos"), &rows}});
    } catch (const kd::Error &failure) {
        dialogs::error(QStringLiteral("Erro!"), failure.text());
    }
    // Refreshes the grid if a customer has been taken; otherwise it returns at once.
    bfiltrarClick();
}

} // namespace kd::salesdocs
