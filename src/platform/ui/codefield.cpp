/*
 * Pads and checks a record code when focus leaves its edit. focusOutEvent calls leave(), which
 * asks the finder and then either emits found or opens the look-up.
 */
#include "platform/ui/codefield.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"

#include <QFocusEvent>

namespace kd::ui {

QString zeroFill(const QString &code, int width)
{
    if (code.size() >= width)
        return code;
    return QString(width - code.size(), QLatin1Char('0')) + code;
}

bool Locregistro(db::Dataset &tabela, const QString &valor, const QString &campo)
{
    bool located = false;
    try {
        located = tabela.isOpen()
                  && tabela.locate(campo, valor, db::LocateOption::CaseInsensitive);
    } catch (const db::Error &) {
        located = false; // a field the dataset lacks finds nothing
    }
    if (!located) {
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Erro"),
                         QStringLiteral("Registro não encontrado!!"));
    }
    return located;
}

CodeField::CodeField(QWidget *parent)
    : QLineEdit(parent)
{
}

void CodeField::setDataset(db::Dataset *dataset, const QString &field)
{
    if (!dataset) {
        m_finder = nullptr;
        return;
    }
    // The finder keeps the bare pointer, so the dataset must outlive the field or be replaced with
    // setDataset(nullptr).
    m_finder = [dataset, field](const QString &code) {
        return Locregistro(*dataset, code, field);
    };
}

void CodeField::leave()
{
    if (m_leaving)
        return;
    // A message or look-up opened below can take the focus and bring control back here; the flag
    // stops that second pass.
    m_leaving = true;
    const QString code = zeroFill(text().trimmed(), m_width);
    if (code != text())
        setText(code);
    // With width 6, an empty field becomes "000000" and goes straight to the look-up, while "12"
    // is sought as "000012". Without a finder such a code is accepted unchecked.
    if (code == QString(m_width, QLatin1Char('0'))) {
        openLookUp();
    } else if (!m_finder || m_finder(code)) {
        emit found(code);
    } else {
        openLookUp();
    }
    m_leaving = false;
}

void CodeField::openLookUp()
{
    if (!m_lookUp)
        return;
    m_lookUp();
    emit lookedUp();
}

void CodeField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Focus taken by a message box or a look-up window is not the user leaving the field.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason
        && isEnabled() && !isReadOnly()) {
        leave();
    }
}

} // namespace kd::ui
