/*
 * Gathers how an invoice is paid in a grid with one row per payment: an editable form, an amount
 * and a due date. The constructor wires the boxes and refresh() seeds one line for the whole
 * total; after that the user adds, removes, splits or retypes lines, and gravar() reads the grid
 * back into a PaymentSplit. The grid is the only store of the lines until then. The total is not
 * kept here but asked of the entry form each time. A confirmed discount or surcharge reaches the
 * entry form at once, before gravar(), and resets the lines.
 */
#include "invoicing/entry/tfrm_nfe_pgto.h"

#include "frame/datamodule.h"
#include "invoicing/entry/entrywidgets.h"
#include "invoicing/entry/tfrm_nfe_incluir.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datecelldelegate.h"
#include "platform/ui/numberboxes.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::invoicing {

namespace {

const QString kAtencaoPgto = QStringLiteral("Atenção");
const QString kDateShown = QStringLiteral("dd/MM/yyyy");

// Auto-default is off because Enter in a QDialog's edit would otherwise press such a button, and
// here Enter spreads, splits or moves on.
QPushButton *pgtoButton(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Only an explicit Yes goes ahead; any other answer counts as a refusal.
bool spreadAsked(const QString &text)
{
    return dialogs::question(kAtencaoPgto, text, dialogs::Button::Yes | dialogs::Button::No,
                             dialogs::Button::No)
           == dialogs::Button::Yes;
}

} // namespace

Tfrm_nfe_pgto::Tfrm_nfe_pgto(Tfrm_nfe_incluir &entry, const Inputs &inputs, QWidget *owner)
    : QDialog(owner)
    , m_entry(entry)
    , m_inputs(inputs)
{
    setObjectName(QStringLiteral("frm_nfe_pgto"));
    setWindowTitle(QStringLiteral("NFE | Pagamento"));
    // Read once per dialog; addLine() offers this list in the combo of every line.
    QSqlQuery q = db::exec(entry.services().modulo.Conexao,
                           QStringLiteral("select FORMAPGTO from c000014"));
    while (q.next())
        m_forms << q.value(0).toString().trimmed();

    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    root->addLayout(form);
    m_esubtotal = namedEdit(this, "esubtotal", true);
    form->addRow(QStringLiteral("Subtotal:"), m_esubtotal);
    m_edesc_perc = namedEdit(this, "edesc_perc");
    m_edesc_valor = namedEdit(this, "edesc_valor");
    auto *discount = new QHBoxLayout;
    discount->addWidget(m_edesc_perc);
    discount->addWidget(m_edesc_valor);
    form->addRow(QStringLiteral("Desconto:"), discount);
    m_eacres_perc = namedEdit(this, "eacres_perc");
    m_eacres_valor = namedEdit(this, "eacres_valor");
    auto *surcharge = new QHBoxLayout;
    surcharge->addWidget(m_eacres_perc);
    surcharge->addWidget(m_eacres_valor);
    form->addRow(QStringLiteral("Acréscimo:"), surcharge);
    m_etotal = namedEdit(this, "etotal", true);
    form->addRow(QStringLiteral("Total:"), m_etotal);
    m_edias = namedEdit(this, "edias");
    m_edias->setText(QStringLiteral("0"));
    form->addRow(QStringLiteral("Dias para Recebimento"), m_edias);
    // The total in that many lines of the first line's form, a month apart.
    m_eparcelas = namedEdit(this, "eparcelas");
    m_eparcelas->setText(QStringLiteral("1"));
    form->addRow(QStringLiteral("Parcelas:"), m_eparcelas);

    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Forma"), QStringLiteral("Valor"), QStringLiteral("Vencimento")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setItemDelegateForColumn(
        2, new ui::DateCellDelegate(QStringLiteral("Vencimento"), m_grid));
    // As wide as its longest form ("CARTAO DE CREDITO"), never cut in its middle.
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    root->addWidget(m_grid);
    auto *lineButtons = new QHBoxLayout;
    auto *bincluir = pgtoButton("bincluir", QStringLiteral("Incluir"), this);
    auto *bexcluir = pgtoButton("bexcluir", QStringLiteral("Excluir"), this);
    lineButtons->addWidget(bincluir);
    lineButtons->addWidget(bexcluir);
    lineButtons->addStretch();
    root->addLayout(lineButtons);
    auto *buttons = new QHBoxLayout;
    auto *bgravar = pgtoButton("bgravar", QStringLiteral("F2 | Gravar"), this);
    auto *bcancelar = pgtoButton("bcancelar", QStringLiteral("ESC | Cancelar"), this);
    buttons->addStretch();
    buttons->addWidget(bgravar);
    buttons->addWidget(bcancelar);
    root->addLayout(buttons);

    // These boxes act on Enter themselves, through the returnPressed connections below, so they
    // are marked before installEnterAsTab() is called.
    for (QLineEdit *e :
         {m_edesc_perc, m_edesc_valor, m_eacres_perc, m_eacres_valor, m_eparcelas, m_edias})
        e->setProperty(kOwnEnter, true);
    // A percentage entered becomes its amount (the one shown when it is 0), then spread; an
    // amount entered is spread as it stands.
    const auto adjustment = [this](QLineEdit *percent, QLineEdit *amount, const double &shown,
                                   void (Tfrm_nfe_pgto::*apply)()) {
        // `shown` is bound to a field of m_inputs, which lives as long as the dialog, so the slot
        // can keep the reference after the constructor returns. A local or a temporary passed here
        // would dangle.
        connect(percent, &QLineEdit::returnPressed, this, [this, percent, amount, &shown, apply] {
            refusingTyped([this, percent, amount, &shown, apply] {
                const double perc = numberIn(percent);
                // With a subtotal of 200.00, 10 % writes 20.00 in the amount box. At 0 % the
                // dialog's starting amount is written back, replacing whatever the amount box
                // held.
                amount->setText(money2(perc != 0 ? m_inputs.subtotal * perc / 100.0 : shown));
                (this->*apply)();
            });
        });
        connect(amount, &QLineEdit::returnPressed, this,
                [this, apply] { refusingTyped([this, apply] { (this->*apply)(); }); });
    };
    adjustment(m_edesc_perc, m_edesc_valor, m_inputs.desconto, &Tfrm_nfe_pgto::applyDiscount);
    adjustment(m_eacres_perc, m_eacres_valor, m_inputs.acrescimo, &Tfrm_nfe_pgto::applySurcharge);
    connect(m_eparcelas, &QLineEdit::returnPressed, this,
            [this] { refusingTyped([this] { parcelar(int(ui::boxNumber(m_eparcelas))); }); });
    // New days move the dates of the existing lines without touching their amounts or forms.
    connect(m_edias, &QLineEdit::returnPressed, this, [this] {
        refusingTyped([this] {
            redate();
            m_eparcelas->setFocus();
        });
    });
    connect(bincluir, &QPushButton::clicked, this, &Tfrm_nfe_pgto::incluir);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrm_nfe_pgto::excluir);
    connect(bgravar, &QPushButton::clicked, this, &Tfrm_nfe_pgto::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (column != 1)
            return;
        // Writing the formatted amount back would emit cellChanged again and re-enter this slot,
        // so the grid's signals are held until the slot ends.
        const QSignalBlocker quiet(m_grid);
        // What is no amount stays as typed, for "F2 | Gravar" to refuse.
        try {
            m_grid->item(row, 1)->setText(lineValue(row).format());
        } catch (const text::NumberError &) {
        }
    });
    installEnterAsTab(this);
    ui::makeNumberBox(m_esubtotal, QStringLiteral("Subtotal:"), text::NumberRule::amount());
    ui::makeNumberBox(m_edesc_perc, QStringLiteral("Desconto %:"), text::NumberRule::percentage());
    ui::makeNumberBox(m_edesc_valor, QStringLiteral("Desconto:"), text::NumberRule::amount());
    ui::makeNumberBox(m_eacres_perc, QStringLiteral("Acréscimo %:"),
                      text::NumberRule::percentage());
    ui::makeNumberBox(m_eacres_valor, QStringLiteral("Acréscimo:"), text::NumberRule::amount());
    ui::makeNumberBox(m_etotal, QStringLiteral("Total:"), text::NumberRule::amount());
    ui::makeNumberBox(m_edias, QStringLiteral("Dias para Recebimento"),
                      text::NumberRule{0, false});
    ui::makeNumberBox(m_eparcelas, QStringLiteral("Parcelas:"), text::NumberRule{0, false});

    m_esubtotal->setText(money2(m_inputs.subtotal));
    m_edesc_valor->setText(money2(m_inputs.desconto));
    m_eacres_valor->setText(money2(m_inputs.acrescimo));
    // The percentages start at 0 even when there is a starting discount or surcharge; Enter on
    // them then keeps the starting amount.
    m_edesc_perc->setText(percent2(0));
    m_eacres_perc->setText(percent2(0));
    // Comes last, since the first line needs the grid, the list of forms and the days box.
    refresh();
}

QDate Tfrm_nfe_pgto::dueOf(int line) const
{
    return m_inputs.saida.addDays(int(ui::boxNumber(m_edias))).addMonths(line);
}

// Appends at the end, and the new row's index doubles as its month offset in dueOf(). Signals are
// blocked so that filling the cells does not run the cellChanged slot.
void Tfrm_nfe_pgto::addLine(const QString &forma, double valor)
{
    const int row = m_grid->rowCount();
    const QSignalBlocker quiet(m_grid);
    m_grid->insertRow(row);
    auto *combo = new QComboBox(m_grid);
    combo->setObjectName(QStringLiteral("forma%1").arg(row));
    combo->setEditable(true);
    combo->addItems(m_forms);
    // The combo is editable, so a form missing from the table's list is still shown and kept as
    // text.
    combo->setCurrentText(forma);
    m_grid->setCellWidget(row, 0, combo);
    m_grid->setItem(row, 1, new QTableWidgetItem(money2(valor)));
    m_grid->setItem(row, 2, new QTableWidgetItem(dueOf(row).toString(kDateShown)));
}

// Replaces every line, dropping forms, amounts and dates typed before. 100.00 in 3 gives 33.33,
// 33.33 and 33.34. Counts below 1 are ignored.
void Tfrm_nfe_pgto::parcelar(int parcelas)
{
    if (parcelas < 1)
        return;
    QList<text::Money> parts;
    try {
        // Split before the grid is cleared, so a refusal leaves the current lines as they were.
        parts = text::Money::split(text::Money::fromDouble(total()), parcelas);
    } catch (const text::SplitRefused &refused) {
        showRefusal(refused.text());
        return;
    }
    // Must be read before setRowCount(0), which removes the combos. An empty grid falls back to
    // cash.
    const QString forma = m_grid->rowCount() > 0 ? lineForm(0) : QStringLiteral("DINHEIRO");
    m_grid->setRowCount(0);
    for (const text::Money &part : parts)
        addLine(forma, part.toDouble());
}

// Recomputes the date of every line from its present position, overwriting dates typed by hand.
void Tfrm_nfe_pgto::redate()
{
    const QSignalBlocker quiet(m_grid);
    for (int r = 0; r < m_grid->rowCount(); ++r)
        m_grid->item(r, 2)->setText(dueOf(r).toString(kDateShown));
}

// A missing cell reads as empty text and so gives no date. The text must match dd/MM/yyyy and
// exist in the calendar: 31/02/2024 gives none.
std::optional<QDate> Tfrm_nfe_pgto::lineDue(int row) const
{
    const QTableWidgetItem *cell = m_grid->item(row, 2);
    const QDate due = QDate::fromString(cell ? cell->text().trimmed() : QString(), kDateShown);
    if (!due.isValid())
        return std::nullopt;
    return due;
}

// Column 0 holds a combo widget and no item, so the form has to be read from the widget.
QString Tfrm_nfe_pgto::lineForm(int row) const
{
    const auto *combo = qobject_cast<QComboBox *>(m_grid->cellWidget(row, 0));
    return combo ? combo->currentText().trimmed() : QString();
}

text::Money Tfrm_nfe_pgto::lineValue(int row) const
{
    return ui::cellMoney(m_grid->item(row, 1), QStringLiteral("Valor"));
}

// Asked afresh on each call, because spreading a discount or surcharge changes the entry form's
// items and with them this figure.
double Tfrm_nfe_pgto::total() const
{
    return m_entry.totalNota();
}

// Throws away all lines and starts over with a single cash line for the current total, so that
// amounts split from an older total do not linger.
void Tfrm_nfe_pgto::refresh()
{
    m_etotal->setText(money2(total()));
    m_grid->setRowCount(0);
    addLine(QStringLiteral("DINHEIRO"), total());
}

// The new line proposes what is still uncovered: a total of 100.00 with one line of 60.00 adds
// 40.00. Lines that already exceed the total give a negative amount. An unreadable amount throws
// in lineValue() before addLine(), so no line is added.
void Tfrm_nfe_pgto::incluir()
{
    refusingTyped([this] {
        text::Money sum;
        for (int r = 0; r < m_grid->rowCount(); ++r)
            sum += lineValue(r);
        addLine(QStringLiteral("OUTROS"), (text::Money::fromDouble(total()) - sum).toDouble());
    });
}

// currentRow() is -1 when no cell is current. The remaining lines keep their amounts and dates;
// nothing is shared out again.
void Tfrm_nfe_pgto::excluir()
{
    if (m_grid->currentRow() >= 0)
        m_grid->removeRow(m_grid->currentRow());
}

// Refusing puts the starting discount back in the box and leaves the entry form alone. Accepting
// spreads the amount over the items, and only then calls refresh(), which needs the new total.
void Tfrm_nfe_pgto::applyDiscount()
{
    if (!spreadAsked(QStringLiteral(
            "Este desconto será rateado entre todos os itens! Deseja prosseguir?"))) {
        m_edesc_valor->setText(money2(m_inputs.desconto));
        return;
    }
    // Read before the entry form is touched.
    const double value = numberIn(m_edesc_valor);
    m_entry.nfe_ajuste_pgto = true;
    m_entry.Verifica_desc(money2(value));
    refresh();
    // The percentage follows from the amount: 15.00 on a subtotal of 200.00 shows 7.5 %. A zero
    // subtotal would divide by zero, hence the 0.
    m_edesc_perc->setText(percent2(m_inputs.subtotal == 0 ? 0 : value * 100 / m_inputs.subtotal));
    m_edias->setFocus();
}

// Same course as applyDiscount(), but the amount goes over as a number and a refusal restores the
// starting surcharge. The percentage is taken on the subtotal, not on the discounted total.
void Tfrm_nfe_pgto::applySurcharge()
{
    if (!spreadAsked(QStringLiteral(
            "Este acréscimo será rateado entre todos os itens! Deseja prosseguir?"))) {
        m_eacres_valor->setText(money2(m_inputs.acrescimo));
        return;
    }
    const double value = numberIn(m_eacres_valor);
    m_entry.nfe_ajuste_pgto = true;
    m_entry.spreadSurcharge(value);
    refresh();
    m_eacres_perc->setText(percent2(m_inputs.subtotal == 0 ? 0 : value * 100 / m_inputs.subtotal));
    m_edias->setFocus();
}

// Checks the boxes, then each line, and fills a local split. m_split is set only at the very end,
// so each early return leaves split() as it was and the dialog open.
void Tfrm_nfe_pgto::gravar()
{
    if (!ui::checkNumberBoxes(this))
        return;
    PaymentSplit split;
    text::Money sum;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        text::Money valor;
        try {
            valor = lineValue(r);
        } catch (const text::NumberError &refused) {
            dialogs::warning(kAtencaoPgto, refused.text());
            // The cursor goes to the refused cell, so that the user can correct it in place.
            m_grid->setCurrentCell(r, 1);
            m_grid->setFocus();
            return;
        }
        const std::optional<QDate> due = lineDue(r);
        if (!due) {
            dialogs::warning(kAtencaoPgto, QStringLiteral("Data Inválida!"));
            m_grid->setCurrentCell(r, 2);
            m_grid->setFocus();
            return;
        }
        split.lines << PaymentLine{lineForm(r), valor, *due};
        sum += valor;
    }
    // Both sides are compared as Money, which avoids double rounding in the sum. Lines of 60.00
    // and 39.99 against 100.00 bring up the question; equal sums skip it.
    const text::Money total = text::Money::fromDouble(this->total());
    split.total = total;
    split.desconto = ui::boxMoney(m_edesc_valor);
    split.acrescimo = ui::boxMoney(m_eacres_valor);
    split.dias = int(ui::boxNumber(m_edias));
    if (sum != total
        && dialogs::question(kAtencaoPgto,
                             QStringLiteral("A soma dos pagamentos difere do total da nota! "
                                            "Deseja prosseguir?"),
                             dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
               != dialogs::Button::Yes)
        return;
    m_split = split;
    accept();
}

// F2 takes the same path as the "F2 | Gravar" button. Escape rejects, which leaves split() empty.
void Tfrm_nfe_pgto::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2) {
        gravar();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kd::invoicing
