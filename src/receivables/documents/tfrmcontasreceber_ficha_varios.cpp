/*
 * Enters several instalments for one customer in a single dialog. The header fields feed gerar,
 * which splits the total into grid rows; the operator may then edit, insert or remove rows, and
 * gravar reads the grid back and hands it with the header to SeveralInstalments. Between
 * generating and saving, the instalments exist only as text in the grid's cells, so rows() parses
 * them again for each total and each save. Changing the header afterwards leaves the rows as they
 * are until they are generated again.
 */
#include "receivables/documents/tfrmcontasreceber_ficha_varios.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"
#include "receivables/instalmentplan.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::receivables::documents {

namespace {

// Both writes the due dates in gerar and parses them in rows(), so the two must keep sharing it.
// Text that does not fit the pattern becomes an invalid date.
const QString kEntryDate = QStringLiteral("dd/MM/yyyy");
const QString kEntryAmount = QStringLiteral("###,###,##0.00");

// The explicit range matters: a QDoubleSpinBox stops at 99.99 by default, and setValue silently
// clamps whatever lies outside the range.
QDoubleSpinBox *amountField(QWidget *owner, const QString &name)
{
    auto *f = new QDoubleSpinBox(owner);
    f->setObjectName(name);
    f->setDecimals(2);
    f->setRange(0, 999999999);
    f->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return f;
}

} // namespace

Tfrmcontasreceber_ficha_varios::Tfrmcontasreceber_ficha_varios(
    frame::Tfrmmodulo &modulo, std::function<bool(const QString &, int)> autentica,
    ui::FormRegistry *forms, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_autentica(std::move(autentica))
    , m_forms(forms)
{
    setObjectName(QStringLiteral("Tfrmcontasreceber_ficha_varios"));
    setWindowTitle(QStringLiteral("Contas a Receber - Lançamento em Grupo"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_emissao = new ui::DateBox(QStringLiteral("Emissão:"), this);
    m_emissao->setObjectName(QStringLiteral("eemissao"));
    m_emissao->setDate(QDate::currentDate());
    m_cliente = new QLineEdit(this);
    m_cliente->setObjectName(QStringLiteral("ecliente"));
    m_locate = new QPushButton(QStringLiteral("..."), this);
    m_locate->setObjectName(QStringLiteral("bloc_cliente"));
    // Without auto-default the button passes Return on to the dialog's keyPressEvent, which does
    // the click itself.
    m_locate->setAutoDefault(false);
    m_nome = new QLabel(this);
    m_nome->setObjectName(QStringLiteral("lnome"));
    auto *customer = new QHBoxLayout;
    customer->addWidget(m_cliente);
    customer->addWidget(m_locate);
    customer->addWidget(m_nome, 1);
    m_venda = new QLineEdit(this);
    m_venda->setObjectName(QStringLiteral("evenda"));
    m_tipo = new QComboBox(this);
    m_tipo->setObjectName(QStringLiteral("combotipo"));
    // Read once, at construction. The trimmed text is also what gravar sends as the type, since no
    // code is stored beside it.
    for (const QString &forma : paymentFormNames(modulo.Conexao))
        m_tipo->addItem(forma.trimmed());
    m_valor = amountField(this, QStringLiteral("RVALOR"));
    m_qtde = new QLineEdit(QStringLiteral("1"), this);
    m_qtde->setObjectName(QStringLiteral("eqtde"));
    auto *bgerar = new QPushButton(QStringLiteral("GERAR..."), this);
    bgerar->setObjectName(QStringLiteral("bgerar"));
    bgerar->setAutoDefault(false);
    form->addRow(QStringLiteral("Emissão:"), m_emissao);
    form->addRow(QStringLiteral("Cliente:"), customer);
    form->addRow(QStringLiteral("No. Venda:"), m_venda);
    form->addRow(QStringLiteral("Tipo:"), m_tipo);
    form->addRow(QStringLiteral("Valor Total:"), m_valor);
    form->addRow(QStringLiteral("Quantidade de Prestações:"), m_qtde);
    form->addRow(bgerar);
    layout->addLayout(form);

    // The column order is a contract: gerar fills and rows() reads 0 as due date, 1 as document
    // and 2 as value, by index.
    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Vencimento"), QStringLiteral("Documento"), QStringLiteral("Valor-R$")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid, 1);

    auto *footer = new QHBoxLayout;
    m_total = amountField(this, QStringLiteral("RTOTAL"));
    m_total->setReadOnly(true);
    // Keeps the computed total out of the focus chain, so that Return moving from field to field
    // skips it.
    m_total->setFocusPolicy(Qt::NoFocus);
    footer->addWidget(new QLabel(QStringLiteral("Total:"), this));
    footer->addWidget(m_total);
    footer->addStretch();
    auto *bgravar = new QPushButton(QStringLiteral("F2 | Gravar"), this);
    bgravar->setObjectName(QStringLiteral("bgravar"));
    bgravar->setAutoDefault(false);
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    bcancelar->setAutoDefault(false);
    footer->addWidget(bgravar);
    footer->addWidget(bcancelar);
    layout->addLayout(footer);
    auto *gravarAction = new QAction(QStringLiteral("Gravar"), this);
    gravarAction->setShortcut(Qt::Key_F2);
    auto *cancelarAction = new QAction(QStringLiteral("Cancelar"), this);
    cancelarAction->setShortcut(Qt::Key_Escape);
    addActions({gravarAction, cancelarAction});
    // The same two actions that carry the F2 and ESC shortcuts also make up the right-click menu.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(m_cliente, &QLineEdit::editingFinished, this,
            &Tfrmcontasreceber_ficha_varios::customerLeft);
    connect(m_locate, &QPushButton::clicked, this,
            &Tfrmcontasreceber_ficha_varios::locateCustomer);
    // An empty sale number stays empty; only typed text is brought to the six-character form.
    connect(m_venda, &QLineEdit::editingFinished, this, [this] {
        if (!m_venda->text().trimmed().isEmpty())
            m_venda->setText(frame::zerarcodigo(m_venda->text().trimmed(), 6));
    });
    connect(bgerar, &QPushButton::clicked, this, &Tfrmcontasreceber_ficha_varios::gerar);
    // Covers edits made in the cells. Generating blocks this signal and removing a row does not
    // emit it, so those paths call showTotal themselves.
    connect(m_grid, &QTableWidget::cellChanged, this, [this] { showTotal(); });
    connect(bgravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(gravarAction, &QAction::triggered, this, [this] { gravar(); });
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(cancelarAction, &QAction::triggered, this, &QDialog::reject);
    ui::installFocusColors(this);
}

Tfrmcontasreceber_ficha_varios::~Tfrmcontasreceber_ficha_varios()
{
    // The grid outlives this body, because the QWidget destructor deletes the children later.
    // Detaching the filter keeps late grid events from reaching a dialog that is already partly
    // destroyed.
    m_grid->removeEventFilter(this);
}

// Common end of the typed and the searched customer: code and name are set together, so that the
// label matches the code, and entry goes on at the sale number.
void Tfrmcontasreceber_ficha_varios::takeCustomer(const QString &code, const QString &name)
{
    m_cliente->setText(code);
    m_nome->setText(name);
    m_venda->setFocus();
}

// Settles what was typed in one of four ways: empty only clears the name, 000000 counts as no
// customer and sends the focus to the search button, a known code is taken with its name, and an
// unknown one opens the search.
void Tfrmcontasreceber_ficha_varios::customerLeft()
{
    const QString typed = m_cliente->text().trimmed();
    if (typed.isEmpty()) {
        m_nome->clear();
        return;
    }
    const QString code = frame::zerarcodigo(typed, 6);
    m_cliente->setText(code);
    if (code == QLatin1String("000000")) {
        m_nome->clear();
        m_locate->setFocus();
        return;
    }
    const QVariant name = db::scalar(
        m_modulo.Conexao, QStringLiteral("SELECT NOME FROM C000007 WHERE CODIGO = ?"), {code});
    // An invalid result and a null name are treated alike, as a customer not found.
    if (name.isValid() && !name.isNull()) {
        takeCustomer(code, name.toString().trimmed());
        return;
    }
    m_nome->clear();
    locateCustomer();
}

void Tfrmcontasreceber_ficha_varios::locateCustomer()
{
    // Without a form registry, or with the search form not registered in it, the search does
    // nothing and the typed code stays in the field.
    if (!m_forms || !m_forms->contains(QStringLiteral("Tfrmxloc_cliente")))
        return;
    // These fields belong to the module and outlive the search. Clearing them first keeps an
    // earlier result from being taken for this one when the operator closes the search without
    // choosing.
    m_modulo.loc_sql.clear();
    m_modulo.loc_retorno1.clear();
    m_modulo.loc_retorno2.clear();
    m_forms->open(QStringLiteral("Tfrmxloc_cliente"), this);
    // Nothing was chosen, so the code is removed as well; otherwise an unknown code could remain
    // in the field and go into the entry.
    if (m_modulo.loc_retorno1.isEmpty()) {
        m_cliente->clear();
        return;
    }
    takeCustomer(m_modulo.loc_retorno1, m_modulo.loc_retorno2);
}

// Replaces the whole grid with a fresh split of the total, dropping manual edits. A missing date
// or a bad count returns before the grid is touched, so the earlier rows survive those two
// refusals.
void Tfrmcontasreceber_ficha_varios::gerar()
{
    if (!ui::checkRequiredDates({m_emissao}))
        return;
    bool whole = false;
    // toInt clears the flag for text that is not a whole number, such as "2,5" or an empty field.
    // The accepted counts are 1 to 999, so 0 and 1000 are both refused.
    const int count = m_qtde->text().trimmed().toInt(&whole);
    if (!whole || count <= 0 || count > 999) {
        dialogs::information(QStringLiteral("Kardomir"),
                             QStringLiteral("Houve erro ao tentar gerar as prestações! Verifique "
                                            "a quantidade informada ou o valor da nota fiscal!"));
        return;
    }
    QList<EntryRow> rows;
    try {
        rows = severalInstalmentRows(m_valor->value(), count, m_emissao->date(),
                                     m_venda->text().trimmed());
    } catch (const text::SplitRefused &refused) {
        // The earlier rows go as at every generation, so none of them is saved by mistake.
        {
            const QSignalBlocker quiet(m_grid);
            m_grid->setRowCount(0);
        }
        showTotal();
        dialogs::warning(QStringLiteral("Atenção"), refused.text());
        m_valor->setFocus();
        return;
    }
    // Each setItem would emit cellChanged and make showTotal read a half-filled row. With 12
    // instalments that would be 36 recalculations; blocked, the total is computed once, after the
    // loop.
    const QSignalBlocker quiet(m_grid);
    m_grid->setRowCount(0);
    for (const EntryRow &row : rows) {
        const int r = m_grid->rowCount();
        m_grid->insertRow(r);
        m_grid->setItem(r, 0, new QTableWidgetItem(row.vencimento.toString(kEntryDate)));
        m_grid->setItem(r, 1, new QTableWidgetItem(row.documento));
        auto *value = new QTableWidgetItem(text::formatFloat(kEntryAmount, row.valor));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(r, 2, value);
    }
    showTotal();
    m_grid->setFocus();
}

// Returns a row for each grid line, blank ones included, and leaves judging them to the caller. A
// value cell that holds no number raises text::NumberError, which showTotal ignores and gravar
// reports.
QList<EntryRow> Tfrmcontasreceber_ficha_varios::rows() const
{
    QList<EntryRow> out;
    auto cell = [this](int r, int c) {
        const QTableWidgetItem *item = m_grid->item(r, c);
        // A line added with Insert has no items until its cells are edited, so a missing item
        // reads as empty text.
        return item ? item->text().trimmed() : QString();
    };
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        EntryRow row;
        row.vencimento = QDate::fromString(cell(r, 0), kEntryDate);
        row.documento = cell(r, 1);
        row.valor = ui::cellMoney(m_grid->item(r, 2), QStringLiteral("Valor-R$"), {},
                                  text::NumberRule::signedAmount())
                        .toDouble();
        out << row;
    }
    return out;
}

void Tfrmcontasreceber_ficha_varios::showTotal()
{
    // While a value cell holds no number the total shown stays; saving refuses it.
    try {
        m_total->setValue(SeveralInstalments::total(rows()));
    } catch (const text::NumberError &) {
    }
}

// Returns true only after the save went through and the dialog was accepted. Every refusal returns
// false with the window open and the entry intact, most of them putting the focus where the
// correction is due.
bool Tfrmcontasreceber_ficha_varios::gravar()
{
    if (!ui::checkRequiredDates({m_emissao}))
        return false;
    SeveralInstalmentsEntry entry;
    entry.emissao = m_emissao->date();
    // The code is formatted again because F2 can fire while the cursor is still in the customer
    // field, before customerLeft has run.
    entry.customer = m_cliente->text().trimmed().isEmpty()
                         ? QString()
                         : frame::zerarcodigo(m_cliente->text().trimmed(), 6);
    entry.venda = m_venda->text().trimmed();
    entry.tipo = m_tipo->currentText();
    entry.valorTotal = m_valor->value();
    try {
        entry.rows = rows();
    } catch (const text::NumberError &refused) {
        dialogs::warning(QStringLiteral("Atenção"), refused.text());
        m_grid->setFocus();
        return false;
    }
    for (const EntryRow &row : entry.rows) {
        // A due date is required only where the value is not zero in cents. A row of 0.004 rounds
        // to zero and passes without a date, while one of 0.01 is refused.
        if (text::roundToCents(row.valor) != 0 && !row.vencimento.isValid()) {
            dialogs::warning(QStringLiteral("Atenção"),
                             QStringLiteral("Há prestação sem vencimento! Favor verificar!"));
            m_grid->setFocus();
            return false;
        }
    }
    try {
        bool stopped = false;
        m_codes = SeveralInstalments(m_modulo).save(entry, m_autentica, &stopped);
        // The save can also end early without an exception. The window then stays open at the
        // customer, with no message from here.
        if (stopped) {
            m_cliente->setFocus();
            return false;
        }
    } catch (const EntryRefused &refused) {
        dialogs::warning(QStringLiteral("Atenção"), refused.text());
        // The refusal's kind decides where the operator resumes: at the customer for
        // Kind::Customer, at the grid for any other.
        if (refused.kind() == EntryRefused::Kind::Customer)
            m_cliente->setFocus();
        else
            m_grid->setFocus();
        return false;
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Atenção"), e.text());
        return false;
    }
    accept();
    return true;
}

// Makes Return and Enter walk through the fields like Tab, or press the button that has the focus.
// They never reach QDialog, whose own handling would press a default button.
void Tfrmcontasreceber_ficha_varios::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget *focus = focusWidget();
        if (auto *button = qobject_cast<QPushButton *>(focus))
            button->click();
        else if (focus != m_cliente) // leaving the customer places the focus itself
            focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Gives the grid its row keys: Insert appends a line and Ctrl+Delete removes the current one.
// Returning true keeps the table from handling the key as well; other keys go on as usual.
bool Tfrmcontasreceber_ficha_varios::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Insert) {
            // The new line goes to the end whatever row is current, and the cursor lands on its
            // due date.
            const int r = m_grid->rowCount();
            m_grid->insertRow(r);
            m_grid->setCurrentCell(r, 0);
            return true;
        }
        // Delete without Ctrl is left to the table, and currentRow is -1 when no cell is current,
        // which leaves nothing to remove.
        if (key->key() == Qt::Key_Delete && key->modifiers() & Qt::ControlModifier
            && m_grid->currentRow() >= 0) {
            m_grid->removeRow(m_grid->currentRow());
            showTotal();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::receivables::documents
