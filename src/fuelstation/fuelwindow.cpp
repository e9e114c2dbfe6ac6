/*
 * Gives small dialogs a common button bar and a common way to refuse a number. aboveZero reads a
 * box and reports through warn, so a caller only has to stop when it gets no value.
 */
#include "fuelstation/fuelwindow.h"

#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "platform/ui/numberboxes.h"

#include <QBoxLayout>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace kd::fuelstation {

QPushButton *addFinishBar(QDialog *window, QBoxLayout *layout)
{
    auto *buttons = new QHBoxLayout;
    auto *finish = new QPushButton(QStringLiteral("F2 | Finalizar"));
    finish->setObjectName(QStringLiteral("Btn_finalizar"));
    auto *close = new QPushButton(QStringLiteral("ESC | Fechar"));
    close->setObjectName(QStringLiteral("bfechar"));
    buttons->addStretch();
    buttons->addWidget(finish);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Only the closing button is wired here; the caller connects the returned one to its own work.
    QObject::connect(close, &QPushButton::clicked, window, &QDialog::reject);
    return finish;
}

void warn(const QString &text)
{
    dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"), text);
}

std::optional<double> aboveZero(QLineEdit *edit, const QString &warning)
{
    try {
        const double value = ui::boxNumber(edit);
        // Zero and negative numbers get the caller's warning, while text that boxNumber refuses by
        // throwing gets the error's own text; both paths then reach the focus call below.
        if (value > 0)
            return value;
        warn(warning);
    } catch (const kd::Error &e) {
        warn(e.text());
    }
    edit->setFocus();
    return std::nullopt;
}

} // namespace kd::fuelstation
