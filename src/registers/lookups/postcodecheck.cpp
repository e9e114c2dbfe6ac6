/*
 * Refuses a half-typed CEP when a register is saved: cepRefusal() judges the text alone, and
 * cepAccepted() turns its answer into a message, a page switch and the focus.
 */
#include "registers/lookups/postcodecheck.h"

#include "platform/dialogs/dialogs.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>

namespace kd::lookups {

QString cepRefusal(const QString &cep)
{
    int digits = 0;
    for (const QChar c : cep)
        digits += c.isDigit() ? 1 : 0;
    // Only 1 to 7 digits are refused: "12345-67" counts 7 and gets the message, while a bare mask
    // counts 0 and passes as empty.
    if (digits == 0 || digits >= 8)
        return {};
    return QStringLiteral("CEP deve ter 8 dígitos. (Apenas números)");
}

bool cepAccepted(QLineEdit *edit)
{
    if (!edit)
        return true;
    const QString refusal = cepRefusal(edit->text());
    if (refusal.isEmpty())
        return true;
    dialogs::error(QStringLiteral("Atenção"), refusal);
    // The page that holds the edit comes to the front, so the focus lands where it is seen.
    QWidget *page = edit;
    for (QWidget *parent = edit->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *stack = qobject_cast<QStackedWidget *>(parent)) {
            // A tab widget keeps its pages in an inner stack; switching through the QTabWidget
            // moves the tab bar along with the page.
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                tabs->setCurrentWidget(page);
            else
                stack->setCurrentWidget(page);
        }
        page = parent;
    }
    edit->setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace kd::lookups
