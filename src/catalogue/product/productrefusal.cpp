/*
 * Runs the product rules for a window about to save and turns the outcome into a message, a focus
 * change and a yes or no.
 */
#include "catalogue/product/productrefusal.h"

#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"

#include <QWidget>

namespace kd::catalogue {

bool passesProductRules(const ProductRegister &rules, const ProductRegister::Draft &draft,
                        QWidget *barcodeBox, QWidget *codeBox)
{
    std::optional<ProductRegister::Refusal> refusal;
    try {
        // A rule that could not be checked counts as a refusal: the database error is shown and
        // the save stops.
        refusal = rules.check(draft, ProductRegister::kCodeRules);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    if (!refusal)
        return true;
    dialogs::warning(QStringLiteral("Atenção"), refusal->message);
    // Either box may be null; the message is shown all the same and the focus stays where it was.
    if (refusal->field == QLatin1String("CODBARRA") && barcodeBox)
        barcodeBox->setFocus(Qt::OtherFocusReason);
    else if (refusal->field == QLatin1String("CODIGO") && codeBox)
        codeBox->setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace kd::catalogue
