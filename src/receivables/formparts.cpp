/*
 * Builds an amount box and a button with a matching keyboard shortcut, both parented to the widget
 * passed in, which deletes them with itself.
 */
#include "receivables/formparts.h"

#include <QAction>
#include <QBoxLayout>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QPushButton>

namespace kd::receivables {

QDoubleSpinBox *moneyBox(QWidget *parent, const QString &name, int decimals, bool readOnly)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setDecimals(decimals);
    // Negative amounts are not possible: setting -5 gives 0.
    box->setRange(0, 999999999.99);
    box->setGroupSeparatorShown(true);
    // Fixes the format whatever the system's locale: with two decimals, 1234.5 shows as 1.234,50.
    box->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight);
    box->setReadOnly(readOnly);
    return box;
}

QPushButton *keyButton(QWidget *window, QBoxLayout *bar, const QString &name,
                       const QString &caption, const QKeySequence &key,
                       const std::function<void()> &slot)
{
    auto *button = new QPushButton(caption, window);
    button->setObjectName(name);
    QObject::connect(button, &QPushButton::clicked, window, slot);
    auto *action = new QAction(caption, window);
    action->setShortcut(key);
    QObject::connect(action, &QAction::triggered, window, slot);
    // A shortcut works only once its action belongs to a widget, so without this line just the
    // button would respond.
    window->addAction(action);
    bar->addWidget(button);
    return button;
}

} // namespace kd::receivables
