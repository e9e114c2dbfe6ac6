/*
 * Builds the input widgets the payables forms share, with the keyboard and grid behaviour around
 * them. In a code picker the finder turns a typed code into a name through pickedName, while the
 * look-up, reached from the code field or the button, opens a registered form and copies the
 * choice back from the data module. The widgets are children of the owner passed in and go with
 * it. The money delegate formats through the same function the forms can call directly.
 */
#include "treasury/payables/payablefields.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"
#include "platform/ui/codefield.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"

#include <QApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace kd::payables {

QString pickedName(frame::Tfrmmodulo &modulo, PickedTable table, const QString &code)
{
    if (code.trimmed().isEmpty())
        return {};
    return db::scalar(modulo.Conexao,
                      table == PickedTable::Supplier
                          ? QStringLiteral("SELECT NOME FROM C000009 WHERE CODIGO = ?")
                          : QStringLiteral("SELECT CONTA FROM C000035 WHERE CODIGO = ?"),
                      {code})
        .toString();
}

CodePicker codePicker(QWidget *owner, frame::Tfrmmodulo &modulo, ui::FormRegistry *forms,
                      PickedTable table, const QString &objectName)
{
    CodePicker p;
    p.code = new ui::CodeField(owner);
    p.code->setObjectName(objectName);
    ui::installFocusColor(p.code);
    p.name = new QLineEdit(owner);
    p.name->setObjectName(QStringLiteral("l") + objectName);
    p.name->setReadOnly(true);
    p.name->setFocusPolicy(Qt::NoFocus);
    p.button = new QPushButton(QStringLiteral("..."), owner);
    p.button->setObjectName(QStringLiteral("b") + objectName);
    p.button->setAutoDefault(false);
    p.button->setFixedWidth(32);
    p.code->setMaximumWidth(90);
    // The closures below outlive this call and hold plain pointers, so the data module, the
    // registry and the owner must live as long as the code field.
    frame::Tfrmmodulo *m = &modulo;
    QLineEdit *name = p.name;
    ui::CodeField *code = p.code;
    p.code->setFinder([m, table, name](const QString &typed) {
        const QString found = pickedName(*m, table, typed);
        // An empty name counts as not found, so a stored row with a blank name is turned down as
        // well.
        if (found.isEmpty())
            return false;
        name->setText(found);
        return true;
    });
    auto lookUp = [m, forms, table, name, code, owner] {
        const QString form = table == PickedTable::Supplier ? QStringLiteral("TfrmLoc_fornecedor")
                                                            : QStringLiteral("Tfrmloc_conta");
        if (!forms || !forms->contains(form))
            return;
        // Cleared first, because the chart branch takes a filled loc_retorno1 as the sign that an
        // account was chosen; a value left from an earlier look-up would otherwise be copied after
        // a cancelled one.
        m->loc_retorno1.clear();
        int result = 0;
        forms->open(form, owner, &result);
        if (table == PickedTable::Supplier) {
            db::Dataset &suppliers = m->dataset(QStringLiteral("qrfornecedor"));
            // The dataset may still be open from an earlier look-up, so its current row counts
            // only together with an accepted dialog.
            if (result != QDialog::Accepted || !suppliers.isOpen() || suppliers.isEmpty())
                return;
            code->setText(suppliers.field(QStringLiteral("CODIGO")).asString());
            name->setText(suppliers.field(QStringLiteral("NOME")).asString());
        } else if (!m->loc_retorno1.isEmpty()) {
            code->setText(m->loc_retorno1);
            name->setText(m->loc_retorno4);
        }
    };
    p.code->setLookUp(lookUp);
    QObject::connect(p.button, &QPushButton::clicked, owner, lookUp);
    return p;
}

QString money(double value)
{
    return text::formatFloat(QStringLiteral("###,###,##0.00"), value);
}

QDoubleSpinBox *moneyField(QWidget *owner, const QString &name, int maximumWidth)
{
    auto *box = new QDoubleSpinBox(owner);
    box->setObjectName(name);
    box->setDecimals(2);
    box->setRange(0, 999999999);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight);
    box->setMaximumWidth(maximumWidth);
    ui::installFocusColor(box);
    return box;
}

QTableWidgetItem *readOnlyCell(const QString &text, bool right)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QString MoneyDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    // Numeric text converts too: "1234.5" is shown as money, while "1.234,50" does not parse and
    // goes to the base class as it is.
    bool isNumber = false;
    const double v = value.toDouble(&isNumber);
    return isNumber ? money(v) : QStyledItemDelegate::displayText(value, locale);
}

bool enterMovesOn(QWidget *form, QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    QWidget *focused = QApplication::focusWidget();
    // Climbs from the focused widget up to the form, since a cell editor is a descendant of the
    // grid and not the grid itself; Enter there is left to the table.
    for (QWidget *w = focused; w && w != form; w = w->parentWidget())
        if (qobject_cast<QTableWidget *>(w))
            return false;
    // The form moves the focus on as it does for Tab.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &tab);
    return true;
}

void commitGridEdit(QTableWidget *grid)
{
    // Read before the current item is cleared, after which both would be -1. Without a current
    // cell row is -1 from the start and nothing is restored.
    const int row = grid->currentRow();
    const int column = grid->currentColumn();
    // Moving off the cell commits its editor.
    grid->setCurrentItem(nullptr);
    if (row >= 0)
        grid->setCurrentCell(row, column);
}

} // namespace kd::payables
