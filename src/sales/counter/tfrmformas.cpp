/*
 * Asks for the kind of a down payment in a small modal window. A local table drives the
 * constructor, giving each kind a button and a shortcut that both call escolher, which stores the
 * code in tipo_entrada and closes.
 */
#include "sales/counter/tfrmformas.h"

#include <QAction>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::sales {

TfrmFormas::TfrmFormas(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmFormas"));
    setWindowTitle(QStringLiteral("Tipo Entrada"));
    auto *layout = new QVBoxLayout(this);
    struct Choice
    {
        const char *button;
        const char *caption;
        const char *menu;
        const char *menuName;
        Qt::Key key;
        const char *tipo;
    };
    // A row's last value is the code handed to the caller, so it must stay in step with what
    // callers compare.
    const Choice choices[] = {
        {"bdinheiro", "F1 - À Vista / Dinheiro", "Dinheiro", "Dinheiro1", Qt::Key_F1, "1"},
        {"bcheque", "F2 - Cheque à Vista", "Cheque a Vista", "ChequeaVista1", Qt::Key_F2, "2"},
        {"bdebito", "F3 - Cartão de Débito", "Cartão Débito", "CartoDbito1", Qt::Key_F3, "3"},
    };
    for (const Choice &choice : choices) {
        // Copied into the lambdas by value, since they outlive the loop and the table.
        const QString tipo = QString::fromLatin1(choice.tipo);
        auto *button = new QPushButton(QString::fromUtf8(choice.caption), this);
        button->setObjectName(QString::fromLatin1(choice.button));
        button->setMinimumHeight(36);
        connect(button, &QPushButton::clicked, this, [this, tipo] { escolher(tipo); });
        layout->addWidget(button);
        auto *menu = new QAction(QString::fromUtf8(choice.menu), this);
        menu->setObjectName(QString::fromLatin1(choice.menuName));
        menu->setShortcut(choice.key);
        connect(menu, &QAction::triggered, this, [this, tipo] { escolher(tipo); });
        addAction(menu);
    }
    resize(300, 160);
}

void TfrmFormas::escolher(const QString &tipo)
{
    tipo_entrada = tipo;
    accept();
}

QString TfrmFormas::tipoEntrada(QWidget *owner, const QString &preset)
{
    TfrmFormas window(owner);
    // The preset stands until escolher overwrites it with the code of the button or key used.
    window.tipo_entrada = preset;
    window.exec();
    return window.tipo_entrada;
}

} // namespace kd::sales
