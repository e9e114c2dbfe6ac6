/*
 * Supplies the small helpers that entry windows share: number texts, refusals, the Enter key
 * acting as Tab, and the fiscal model lookup. The key handling is one filter object per window,
 * attached to the fields that exist when installEnterAsTab runs, so the window must be built
 * first. The model lookup passes its result through shared fields of the data module.
 */
#include "invoicing/entry/entrywidgets.h"

#include "frame/datamodule.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace kd::invoicing {

QString money2(double v)
{
    return text::formatFloat(QStringLiteral("#####0.00"), v);
}

QString quantity3(double v)
{
    return text::formatFloat(QStringLiteral("#####0.000"), v);
}

// Unlike the two masks above, this one groups thousands: 1234.5 gives "1.234,50%".
QString percent2(double v)
{
    return text::formatFloat(QStringLiteral("###,###,##0.00"), v) + QLatin1Char('%');
}

double numberIn(const QLineEdit *edit)
{
    return ui::boxNumber(edit);
}

void showRefusal(const QString &message)
{
    dialogs::warning(QStringLiteral("Atenção"), message);
}

EnterAsTab::EnterAsTab(QWidget *window)
    : QObject(window)
    , m_window(window)
{
}

bool EnterAsTab::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // These widgets need Enter themselves, for a line break, a cell, a click or their own
    // returnPressed handler, so the key goes through to them.
    if (!widget || qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QTextEdit *>(widget)
        || qobject_cast<QAbstractItemView *>(widget) || qobject_cast<QAbstractButton *>(widget)
        || widget->property(kOwnEnter).toBool())
        return false;
    // sendEvent delivers at once, so a local event object is enough. The Tab passes this same
    // filter untouched because it is not Enter. Returning true then swallows the Enter, so the
    // field never emits returnPressed.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &tab);
    return true;
}

void installEnterAsTab(QWidget *window)
{
    // The window owns the filter and deletes it along with itself.
    auto *filter = new EnterAsTab(window);
    for (QLineEdit *edit : window->findChildren<QLineEdit *>())
        edit->installEventFilter(filter);
    for (QComboBox *combo : window->findChildren<QComboBox *>())
        combo->installEventFilter(filter);
    ui::installFocusColors(window);
}

QLineEdit *namedEdit(QWidget *parent, const char *name, bool readOnly)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(readOnly);
    return edit;
}

QString chooseFiscalModel(frame::Tfrmmodulo &modulo, ui::FormRegistry *forms, QWidget *owner)
{
    // Cleared first, so that a look-up closed without a choice, or a null registry, returns an
    // empty text and not the model chosen last time.
    modulo.loc_retorno3.clear();
    modulo.loc_retorno4.clear();
    modulo.loc_sql.clear();
    if (forms)
        forms->open(QStringLiteral("Tfrmxloc_modelo"), owner);
    return modulo.loc_retorno4.trimmed();
}

QVariant fiscalModelKind(frame::Tfrmmodulo &modulo, const QString &modelo)
{
    // A blank code gives an invalid value without running a query.
    if (modelo.trimmed().isEmpty())
        return {};
    return db::scalar(
        modulo.Conexao,
        db::Dialect(modulo.Conexao)
            .firstRows(QStringLiteral("select SIGLA from c000082 where SINTEGRA = ?"), 1),
        {modelo});
}

} // namespace kd::invoicing
