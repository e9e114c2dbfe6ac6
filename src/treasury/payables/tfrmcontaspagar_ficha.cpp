/*
 * Runs the entry form for new payables and the form that changes a single one. In the entry form
 * the header fields generate instalments into a grid, where rows can be edited, added or removed.
 * The grid holds the working copy: instalments() reads it back for both the total and the save, so
 * what is shown and what is stored follow the same rounding and skipping of blank rows. m_filling
 * keeps the total quiet while code writes cells. The change form edits a copy of the payable and
 * stores it in a transaction. Both write the user log after the save and close only on success.
 */
#include "treasury/payables/tfrmcontaspagar_ficha.h"

#include "frame/datamodule.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/dates.h"
#include "platform/text/numberformat.h"
#include "platform/ui/choicedelegate.h"
#include "platform/ui/codefield.h"
#include "platform/ui/datebox.h"
#include "platform/ui/focuscolor.h"
#include "treasury/payables/payablefields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::payables {

namespace {

// Grid column indexes. They must keep the order of the titles set in the constructor, and their
// number the column count of 7 given there.
enum EntryColumn { ColVencimento, ColDocumento, ColHistorico, ColValor, ColC, ColE, ColEspecie };

ui::DateBox *entryDateField(QWidget *owner, const QString &name, const QString &caption,
                            const QDate &date)
{
    auto *d = new ui::DateBox(caption, owner);
    d->setObjectName(name);
    d->setDate(date);
    ui::installFocusColor(d);
    return d;
}

// width is the limit in characters. It applies to the starting text as well, because setMaxLength
// cuts a longer text already in the field.
QLineEdit *entryText(QWidget *owner, const QString &name, int width, const QString &text = {})
{
    auto *e = new QLineEdit(text, owner);
    e->setObjectName(name);
    e->setMaxLength(width);
    ui::installFocusColor(e);
    return e;
}

// The name takes the spare width through its stretch of 1. The row has no parent until the form's
// addRow takes it over.
QHBoxLayout *pickerRow(const CodePicker &p)
{
    auto *row = new QHBoxLayout;
    row->addWidget(p.code);
    row->addWidget(p.button);
    row->addWidget(p.name, 1);
    return row;
}

// Cancel is connected here, while the save button is handed back through the pointer because each
// dialog connects its own gravar(). The F2 shortcut works while the focus is in another field,
// which matters for an open cell editor in the grid.
QHBoxLayout *saveCancel(QDialog *owner, QPushButton **save)
{
    auto *row = new QHBoxLayout;
    auto *bgravar = new QPushButton(QStringLiteral("F2 | Gravar"), owner);
    bgravar->setObjectName(QStringLiteral("bgravar"));
    bgravar->setAutoDefault(false);
    bgravar->setShortcut(Qt::Key_F2);
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), owner);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    bcancelar->setAutoDefault(false);
    QObject::connect(bcancelar, &QPushButton::clicked, owner, &QDialog::reject);
    row->addStretch();
    row->addWidget(bgravar);
    row->addWidget(bcancelar);
    *save = bgravar;
    return row;
}

QTableWidgetItem *entryCell(const QVariant &value)
{
    auto *item = new QTableWidgetItem;
    item->setData(Qt::EditRole, value);
    return item;
}

} // namespace

// Suggestions shared by the grid's kind column and the change form's combo box. Both also take
// free text, cut to 20 characters.
QStringList documentKinds()
{
    return {QStringLiteral("BOLETO"),       QStringLiteral("CARTÃO"),
            QStringLiteral("CHEQUE"),       QStringLiteral("CREDIÁRIO"),
            QStringLiteral("DÉBITO CONTA"), QStringLiteral("DUPLICATA"),
            QStringLiteral("NOTA AVULSA"),  QStringLiteral("PROMISSÓRIA")};
}

// Builds the form with an empty grid; rows come from gerar(), from the "Conta FIXA" box or from
// addRow().
Tfrmcontaspagar_ficha::Tfrmcontaspagar_ficha(frame::Tfrmmodulo &modulo, ui::FormRegistry *forms,
                                             UserLogWriter logUC, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_forms(forms)
    , m_logUC(std::move(logUC))
{
    setObjectName(QStringLiteral("Tfrmcontaspagar_ficha"));
    setWindowTitle(QStringLiteral("CONTAS A PAGAR | Ficha de Lançamento"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_emissao = entryDateField(this, QStringLiteral("edata_emissao"), QStringLiteral("Emissão:"),
                               QDate::currentDate());
    // The picker brings three widgets. The code and the name are kept as members, while the button
    // is needed just for the layout in pickerRow().
    const CodePicker supplier = codePicker(this, modulo, forms, PickedTable::Supplier,
                                           QStringLiteral("efornecedor"));
    m_fornecedor = supplier.code;
    m_nomeFornecedor = supplier.name;
    const CodePicker account = codePicker(this, modulo, forms, PickedTable::ChartAccount,
                                          QStringLiteral("econta"));
    m_conta = account.code;
    m_nomeConta = account.name;
    m_notaFiscal = entryText(this, QStringLiteral("enotafiscal"), 10);
    m_historico = entryText(this, QStringLiteral("ehistorico"), 60);
    m_valor = moneyField(this, QStringLiteral("evalor"), 150);
    // The count is a text field, so gerar() has to parse it and refuse what is not a number.
    m_quantidade = entryText(this, QStringLiteral("eqtde"), 4, QStringLiteral("1"));
    m_quantidade->setMaximumWidth(60);
    m_gerar = new QPushButton(QStringLiteral("GERAR..."), this);
    m_gerar->setObjectName(QStringLiteral("bgerar"));
    m_gerar->setAutoDefault(false);
    m_fixa = new QCheckBox(QStringLiteral("Conta FIXA"), this);
    m_fixa->setObjectName(QStringLiteral("cbfixa"));
    form->addRow(QStringLiteral("Emissão:"), m_emissao);
    form->addRow(QStringLiteral("Fornecedor:"), pickerRow(supplier));
    form->addRow(QStringLiteral("Conta:"), pickerRow(account));
    form->addRow(QStringLiteral("Nota Fiscal:"), m_notaFiscal);
    form->addRow(QStringLiteral("Histórico:"), m_historico);
    form->addRow(QStringLiteral("Valor Nota Fiscal:"), m_valor);
    auto *count = new QHBoxLayout;
    count->addWidget(m_quantidade);
    count->addWidget(m_gerar);
    count->addWidget(m_fixa);
    count->addStretch();
    form->addRow(QStringLiteral("Quantidade de Prestações:"), count);
    layout->addLayout(form);

    m_grid = new QTableWidget(0, 7, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("VENCIMENTO"), QStringLiteral("DOCUMENTO"),
                                       QStringLiteral("HISTORICO"), QStringLiteral("Valor R$"),
                                       QStringLiteral("C"), QStringLiteral("E"),
                                       QStringLiteral("ESPECIE")});
    // The kind column: the usual kinds, any other text accepted.
    ui::ChoiceDelegate::Options anyKind;
    // Whatever is typed is accepted but cut to 20 characters, the same limit instalments() applies
    // on reading.
    anyKind.accepted = [](const QString &typed) { return typed.left(20); };
    m_grid->setItemDelegateForColumn(ColEspecie,
                                     new ui::ChoiceDelegate(documentKinds(), anyKind, m_grid));
    m_grid->setItemDelegateForColumn(ColValor, new MoneyDelegate(m_grid));
    m_grid->setColumnWidth(ColC, 30);
    m_grid->setColumnWidth(ColE, 30);
    m_grid->horizontalHeader()->setSectionResizeMode(ColHistorico, QHeaderView::Stretch);
    // The filter gives the grid its Insert and Ctrl+Delete keys; the custom menu policy on the
    // next line is what makes it send the signal for the context menu.
    m_grid->installEventFilter(this);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_grid, 1);
    auto *totalRow = new QHBoxLayout;
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("ltotal"));
    totalRow->addStretch();
    totalRow->addWidget(new QLabel(QStringLiteral("Total:"), this));
    totalRow->addWidget(m_total);
    layout->addLayout(totalRow);
    QPushButton *bgravar = nullptr;
    layout->addLayout(saveCancel(this, &bgravar));

    connect(bgravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(m_gerar, &QPushButton::clicked, this, &Tfrmcontaspagar_ficha::gerar);
    connect(m_fixa, &QCheckBox::toggled, this, &Tfrmcontaspagar_ficha::fixedToggled);
    // Leaving either field rewrites a filled invoice number in the form invoiceNumber() gives, so
    // it is already settled when the instalments are generated. A blank number stays blank.
    for (QLineEdit *e : {m_notaFiscal, m_quantidade})
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (!m_notaFiscal->text().trimmed().isEmpty())
                m_notaFiscal->setText(invoiceNumber(m_notaFiscal->text()));
        });
    // itemChanged comes for cells set by code as well as by the user. Without the m_filling test a
    // refill would add up a half-written grid once for each cell.
    connect(m_grid, &QTableWidget::itemChanged, this, [this] {
        if (!m_filling)
            showTotal();
    });
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Incluir Prestação"), this, [this] { addRow(); });
        // Removing a row sends no itemChanged, so the total has to be refreshed by hand.
        menu.addAction(QStringLiteral("Excluir Prestação"), this, [this] {
            if (m_grid->currentRow() >= 0)
                m_grid->removeRow(m_grid->currentRow());
            showTotal();
        });
        // The signal of a scroll area reports the point in viewport coordinates; mapping from the
        // grid itself would shift the menu by the headers.
        menu.exec(m_grid->viewport()->mapToGlobal(at));
    });
    showTotal();
}

// Replaces the whole grid with instalments made from the header fields, so edits made in the rows
// are lost. A refusal is thrown before fill() starts and leaves the present rows as they were.
void Tfrmcontaspagar_ficha::gerar()
{
    bool isNumber = false;
    // Must come before the date is read: date() throws on a blank or impossible date, as the catch
    // in addRow() shows, and the catch below takes refusals alone.
    if (!ui::checkRequiredDates({m_emissao}))
        return;
    // An empty text or one such as "3x" leaves isNumber false and count 0; the refusal follows
    // inside the try.
    const int count = m_quantidade->text().trimmed().toInt(&isNumber);
    const QString invoice = m_notaFiscal->text().trimmed().isEmpty()
                                ? QString()
                                : invoiceNumber(m_notaFiscal->text());
    m_notaFiscal->setText(invoice);
    try {
        // Thrown rather than shown directly, so a bad count and a refusal from
        // generateInstalments() end in the same message box.
        if (!isNumber)
            throw PayableRefused(QStringLiteral("Houve erro ao tentar gerar as prestações! "
                                                "Verifique a quantidade informada ou o valor da "
                                                "nota fiscal!"));
        fill(generateInstalments(m_emissao->date(), invoice, m_historico->text().trimmed(),
                                 text::Arredondar(2, m_valor->value()), count));
    } catch (const PayableRefused &e) {
        dialogs::error(QStringLiteral("Atenção"), e.text());
        return;
    }
    // Puts the cursor on the first due date, ready for the user to go through the rows.
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(0, ColVencimento);
}

// Discards the old rows and writes the given ones; an empty list just clears the grid. The flag
// holds back the total during the loop, and a single showTotal() follows once the rows are
// complete.
void Tfrmcontaspagar_ficha::fill(const QList<Instalment> &rows)
{
    m_filling = true;
    m_grid->setRowCount(0);
    m_grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const Instalment &r = rows[i];
        m_grid->setItem(i, ColVencimento, entryCell(r.due));
        m_grid->setItem(i, ColDocumento, entryCell(r.document));
        m_grid->setItem(i, ColHistorico, entryCell(r.history));
        m_grid->setItem(i, ColValor, entryCell(r.value));
        m_grid->setItem(i, ColC, entryCell(r.c));
        m_grid->setItem(i, ColE, entryCell(r.e));
        m_grid->setItem(i, ColEspecie, entryCell(r.kind));
    }
    m_filling = false;
    showTotal();
}

// Appends a row due one month later per position, counted from the emission date. With emission
// 31/01 and two rows present, row is 2 and the due date is three months on, 30/04, since addMonths
// stops at the month's last day. The value of 0 leaves the total unchanged, so it is not
// refreshed.
void Tfrmcontaspagar_ficha::addRow()
{
    const int row = m_grid->rowCount();
    m_filling = true;
    m_grid->insertRow(row);
    // A row added while "Emissão:" is blank or impossible counts from today.
    QDate emission;
    try {
        emission = m_emissao->date();
    } catch (const text::DateError &) {
    }
    if (!emission.isValid())
        emission = QDate::currentDate();
    m_grid->setItem(row, ColVencimento, entryCell(emission.addMonths(row + 1)));
    m_grid->setItem(row, ColValor, entryCell(0.0));
    for (int c : {ColDocumento, ColHistorico, ColC, ColE, ColEspecie})
        m_grid->setItem(row, c, entryCell(QString()));
    m_filling = false;
    m_grid->setCurrentCell(row, ColVencimento);
}

// Reads the grid into instalments, trimming texts and cutting them to their field widths. A row
// with no document, no history and a value of 0 is left out even if its due date, C, E or kind is
// filled, which is how an untouched row from addRow() disappears.
QList<Instalment> Tfrmcontaspagar_ficha::instalments() const
{
    QList<Instalment> out;
    // A cell without an item yields a null pointer and counts as empty text.
    auto text = [this](int row, int column) {
        const QTableWidgetItem *item = m_grid->item(row, column);
        return item ? item->data(Qt::EditRole).toString().trimmed() : QString();
    };
    for (int i = 0; i < m_grid->rowCount(); ++i) {
        Instalment r;
        const QTableWidgetItem *due = m_grid->item(i, ColVencimento);
        // A missing or unreadable due date becomes an invalid QDate and is passed on in that
        // state.
        r.due = due ? due->data(Qt::EditRole).toDate() : QDate();
        r.document = text(i, ColDocumento).left(30);
        r.history = text(i, ColHistorico).left(60);
        const QTableWidgetItem *value = m_grid->item(i, ColValor);
        // Each value is rounded to two decimals here, so the total adds the same figures that are
        // saved.
        r.value = value ? text::Arredondar(2, value->data(Qt::EditRole).toDouble()) : 0.0;
        r.c = text(i, ColC).left(1);
        r.e = text(i, ColE).left(1);
        r.kind = text(i, ColEspecie).left(20);
        // A row inserted and left blank is dropped.
        if (r.document.isEmpty() && r.history.isEmpty() && r.value == 0)
            continue;
        out << r;
    }
    return out;
}

// The sum is rounded again because adding doubles leaves a residue: 0.1 + 0.2 gives
// 0.30000000000000004, shown as 0.30.
void Tfrmcontaspagar_ficha::showTotal()
{
    double total = 0;
    for (const Instalment &r : instalments())
        total += r.value;
    m_total->setText(money(text::Arredondar(2, total)));
}

// A fixed account has a single instalment: ticking the box sets the count to 1, locks the count
// and the button, and generates the row. Unticking unlocks them and clears the grid. Without a
// value above zero the tick is taken back silently.
void Tfrmcontaspagar_ficha::fixedToggled(bool on)
{
    if (on && m_valor->value() <= 0) {
        // Without the blocker, unticking would send toggled(false) and run this method again,
        // whose off branch clears the grid.
        const QSignalBlocker blocker(m_fixa);
        m_fixa->setChecked(false);
        return;
    }
    // Has to be set before gerar(), which reads the count from this field.
    m_quantidade->setText(QStringLiteral("1"));
    m_quantidade->setEnabled(!on);
    m_gerar->setEnabled(!on);
    if (on)
        gerar();
    else
        fill({});
}

// Collects header and grid, asks about a possible duplicate, saves, writes the log and closes. A
// duplicate is a question and not a refusal: "Yes" goes on, any other answer returns to the form.
// Each false leaves the dialog open with its data.
bool Tfrmcontaspagar_ficha::gravar()
{
    if (!ui::checkRequiredDates({m_emissao}))
        return false;
    // Pressing F2 does not take the focus out of a cell, so text being typed may still sit in the
    // editor. It has to reach the item first, because instalments() reads items.
    commitGridEdit(m_grid);
    PayableEntry entry;
    entry.emission = m_emissao->date();
    entry.supplier = ui::zeroFill(m_fornecedor->text().trimmed());
    entry.account = ui::zeroFill(m_conta->text().trimmed());
    entry.invoice = m_notaFiscal->text().trimmed().isEmpty() ? QString()
                                                             : invoiceNumber(m_notaFiscal->text());
    entry.amount = text::Arredondar(2, m_valor->value());
    entry.fixed = m_fixa->isChecked();
    entry.instalments = instalments();
    // The callback lets the repository draw new codes from the module's counters. It captures
    // this, which is fine because the repository lives no longer than this call.
    PayableRepository repository(
        m_modulo.Conexao, [this](const QString &counter) { return m_modulo.codifica(counter); });
    try {
        const int current = m_grid->currentRow();
        if (!entry.instalments.isEmpty() && current >= 0 && current < entry.instalments.size()
            && repository.duplicateExists(entry.invoice, entry.supplier,
                                          entry.instalments[current].due)
            && dialogs::question(QStringLiteral("Aviso"),
                                 QStringLiteral("Já existe uma NOTA FISCAL Cadastrada com este "
                                                "Número\npara este FORNECEDOR e com esse "
                                                "VENCIMENTO!\nDeseja Continuar Com a Operação?"))
                   != dialogs::Button::Yes)
            return false;
        // The result is kept in m_written; when it is empty, no log line is written below.
        m_written = saveEntry(m_modulo.Conexao, repository, entry);
    } catch (const PayableRefused &e) {
        // A refusal is a warning and sends the focus back to the grid, while other errors are
        // shown as errors and leave the focus alone.
        dialogs::warning(QStringLiteral("Atenção"), e.text());
        m_grid->setFocus();
        return false;
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Atenção"), e.text());
        return false;
    }
    // Written after the save, so a failed entry leaves no log line. The writer may be unset and is
    // tested before the call.
    if (!m_written.isEmpty() && m_logUC)
        m_logUC(QStringLiteral("Inclui Conta a Pagar Conta Nr: ")
                    + entry.instalments.last().document + QStringLiteral(" Fornecedor: ")
                    + entry.supplier,
                3);
    accept();
    return true;
}

// enterMovesOn() sees the key first. What it does not take goes to QDialog, which closes the form
// on Esc.
void Tfrmcontaspagar_ficha::keyPressEvent(QKeyEvent *event)
{
    if (!enterMovesOn(this, event))
        QDialog::keyPressEvent(event);
}

// Insert adds a row and Ctrl+Delete removes the current one. Returning true keeps the grid from
// handling the same key again; other keys pass on, Delete without Ctrl among them.
bool Tfrmcontaspagar_ficha::eventFilter(QObject *watched, QEvent *event)
{
    // Keys typed into a cell's editor do not reach the grid.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Insert) {
            addRow();
            return true;
        }
        // currentRow() is -1 when no cell is current; the key then passes through unhandled.
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)
            && m_grid->currentRow() >= 0) {
            m_grid->removeRow(m_grid->currentRow());
            showTotal();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Keeps a copy of the payable as the base for gravar(), so whatever the form does not show is
// written back unchanged. The supplier and account names come from the caller, which spares a
// lookup on opening.
Tfrmcontaspagar_fichaAlteracao::Tfrmcontaspagar_fichaAlteracao(
    frame::Tfrmmodulo &modulo, ui::FormRegistry *forms, UserLogWriter logUC,
    const Payable &payable, const QString &supplierName, const QString &accountName,
    QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_logUC(std::move(logUC))
    , m_payable(payable)
{
    setObjectName(QStringLiteral("Tfrmcontaspagar_fichaAlteracao"));
    setWindowTitle(QStringLiteral("CONTAS A PAGAR | Alterar"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_emissao = entryDateField(this, QStringLiteral("edata_emissao"), QStringLiteral("Emissão:"),
                               payable.emission);
    const CodePicker supplier = codePicker(this, modulo, forms, PickedTable::Supplier,
                                           QStringLiteral("efornecedor"));
    m_fornecedor = supplier.code;
    m_nomeFornecedor = supplier.name;
    // The name is set separately from the code because setText() does not send editingFinished or
    // textEdited, the signals of a user's typing.
    m_fornecedor->setText(payable.supplier);
    m_nomeFornecedor->setText(supplierName);
    const CodePicker account = codePicker(this, modulo, forms, PickedTable::ChartAccount,
                                          QStringLiteral("econta"));
    m_conta = account.code;
    m_nomeConta = account.name;
    m_conta->setText(payable.account);
    m_nomeConta->setText(accountName);
    m_notaFiscal = entryText(this, QStringLiteral("enotafiscal"), 10, payable.invoice);
    m_valor = moneyField(this, QStringLiteral("evalor"), 150);
    m_valor->setValue(payable.value);
    m_documento = entryText(this, QStringLiteral("edocumento"), 30, payable.document);
    m_historico = entryText(this, QStringLiteral("ehistorico"), 60, payable.history);
    m_especie = new QComboBox(this);
    m_especie->setObjectName(QStringLiteral("combo_especie"));
    // Editable, so that a stored kind outside the list can be shown and kept. The text must be set
    // after addItems(), because filling an empty combo selects its first entry and a blank kind
    // would otherwise show as BOLETO.
    m_especie->setEditable(true);
    m_especie->addItems(documentKinds());
    m_especie->setCurrentText(payable.kind);
    m_c = entryText(this, QStringLiteral("ec"), 1, payable.c);
    m_e = entryText(this, QStringLiteral("ee"), 1, payable.e);
    m_vencimento = entryDateField(this, QStringLiteral("edata_vencimento"),
                                  QStringLiteral("Vencimento:"), payable.due);
    form->addRow(QStringLiteral("Emissão:"), m_emissao);
    form->addRow(QStringLiteral("Fornecedor:"), pickerRow(supplier));
    form->addRow(QStringLiteral("Conta:"), pickerRow(account));
    form->addRow(QStringLiteral("Nota Fiscal:"), m_notaFiscal);
    form->addRow(QStringLiteral("Valor:"), m_valor);
    form->addRow(QStringLiteral("Documento:"), m_documento);
    form->addRow(QStringLiteral("Histórico:"), m_historico);
    form->addRow(QStringLiteral("Espécie:"), m_especie);
    form->addRow(QStringLiteral("C:"), m_c);
    form->addRow(QStringLiteral("E:"), m_e);
    form->addRow(QStringLiteral("Vencimento:"), m_vencimento);
    layout->addLayout(form);
    QPushButton *bgravar = nullptr;
    layout->addLayout(saveCancel(this, &bgravar));
    connect(bgravar, &QPushButton::clicked, this, [this] { gravar(); });
}

// Checks the dates, then the supplier and the account, and opens the transaction last, so a
// rejected field never starts one. Returns true after the commit; otherwise the form stays open.
bool Tfrmcontaspagar_fichaAlteracao::gravar()
{
    if (!ui::checkRequiredDates({m_emissao, m_vencimento}))
        return false;
    // Edits go into a second copy, so a failed attempt leaves m_payable as it was loaded and the
    // next attempt starts from it again.
    Payable p = m_payable;
    p.emission = m_emissao->date();
    p.supplier = ui::zeroFill(m_fornecedor->text().trimmed());
    p.account = ui::zeroFill(m_conta->text().trimmed());
    p.invoice = m_notaFiscal->text().trimmed();
    p.value = text::Arredondar(2, m_valor->value());
    p.document = m_documento->text().trimmed();
    p.history = m_historico->text().trimmed();
    // The combo has no length limit of its own, so the 20 characters are enforced here; the plain
    // text fields are already limited by entryText().
    p.kind = m_especie->currentText().trimmed().left(20);
    p.c = m_c->text().trimmed();
    p.e = m_e->text().trimmed();
    p.due = m_vencimento->date();
    // As in the entry: the supplier and the account must be stored ones.
    if (pickedName(m_modulo, PickedTable::Supplier, p.supplier).isEmpty()) {
        // The focus goes to the code field at fault, here and for the account below, so it can be
        // corrected at once.
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Fornecedor não encontrado! Favor verificar!"));
        m_fornecedor->setFocus();
        return false;
    }
    if (pickedName(m_modulo, PickedTable::ChartAccount, p.account).isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Conta não encontrada! Favor verificar!"));
        m_conta->setFocus();
        return false;
    }
    try {
        // An exception from change() skips the commit and is shown by the handler below.
        db::Transaction unitOfWork(m_modulo.Conexao);
        PayableRepository(m_modulo.Conexao, [this](const QString &counter) {
            return m_modulo.codifica(counter);
        }).change(unitOfWork, p);
        unitOfWork.commit();
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Atenção"), e.text());
        return false;
    }
    // Logged after the commit, so the log does not mention a change that failed. The supplier
    // appears by the name on the form, whereas the entry form logs the code.
    if (m_logUC)
        m_logUC(QStringLiteral("Aletrou Conta a Pagar Conta Nr: ") + p.document
                    + QStringLiteral(" Fornecedor: ") + m_nomeFornecedor->text(),
                3);
    accept();
    return true;
}

// Same key order as in the entry form: Enter handling first, then the dialog's own keys.
void Tfrmcontaspagar_fichaAlteracao::keyPressEvent(QKeyEvent *event)
{
    if (!enterMovesOn(this, event))
        QDialog::keyPressEvent(event);
}

} // namespace kd::payables
