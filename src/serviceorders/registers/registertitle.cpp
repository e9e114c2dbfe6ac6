/*
 * Makes a bold label owned by the panel and appends it to the panel's layout, so it comes on top
 * only if added before the other widgets.
 */
#include "serviceorders/registers/registertitle.h"

#include <QLabel>
#include <QLayout>

namespace kd::serviceorders {

QLabel *addRegisterTitle(QWidget *panel, const QString &text)
{
    auto *title = new QLabel(text, panel);
    title->setObjectName(QStringLiteral("pnlTitulo"));
    QFont big = title->font();
    big.setBold(true);
    title->setFont(big);
    if (panel->layout())
        panel->layout()->addWidget(title);
    return title;
}

} // namespace kd::serviceorders
