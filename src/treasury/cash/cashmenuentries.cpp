/*
 * Offers the supply and bleed windows as actions on an owner widget. A triggered action asks for
 * the register login first and opens its form through the registry only when that succeeds.
 */
#include "treasury/cash/cashmenuentries.h"

#include "platform/dialogs/dialogs.h"
#include "platform/ui/formregistry.h"

#include <QAction>
#include <QWidget>

namespace kd::cash {

bool openCashAmountEntry(CashAmountEntry entry, ui::FormRegistry *forms,
                         const RegisterLogin &login, QWidget *owner)
{
    const bool supply = entry == CashAmountEntry::Supply;
    const QString funcao = supply ? QStringLiteral("Suprimento") : QStringLiteral("Sangria");
    // An empty login function counts as a refusal, so the form never opens without a login.
    if (!login || !login(owner, funcao, 0)) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"),
                         QStringLiteral("Não autorizado!"));
        return false;
    }
    // The form reads the register just logged into for its "Caixa:".
    return forms
           && forms->open(supply ? QStringLiteral("Tfrmsuprimentocaixa")
                                 : QStringLiteral("Tfrmsangriacaixa"),
                          owner);
}

void addCashAmountEntries(QWidget *owner, ui::FormRegistry *forms, RegisterLogin login)
{
    const std::pair<CashAmountEntry, const char *> entries[] = {
        {CashAmountEntry::Supply, "Suprimento"},
        {CashAmountEntry::Bleed, "Sangria"},
    };
    for (const auto &[entry, caption] : entries) {
        auto *action = new QAction(QString::fromLatin1(caption), owner);
        action->setObjectName(QString::fromLatin1(caption) + QLatin1Char('1'));
        // The login is captured by copy because the parameter is gone when the action fires. The
        // registry is captured as a bare pointer and must outlive the actions.
        QObject::connect(action, &QAction::triggered, owner, [entry, forms, login, owner] {
            openCashAmountEntry(entry, forms, login, owner);
        });
        owner->addAction(action);
    }
}

} // namespace kd::cash
