/*
 * Offers three choices by button or function key, and both routes meet in choose(), which stores
 * the code in the shared data module before accepting. The caller reads the outcome from that
 * module, which is held by reference and must outlive the dialog.
 */
#include "invoicing/entry/tfrmopnatureza.h"

#include "frame/datamodule.h"

#include <QAction>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::invoicing {

TfrmOpNatureza::TfrmOpNatureza(frame::Tfrmmodulo &modulo, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("frmOpNatureza"));
    setWindowTitle(QStringLiteral("Lumbra | Natureza da Operação"));
    auto *root = new QVBoxLayout(this);
    const struct
    {
        const char *name;
        QString text;
        const char *natureza;
    } buttons[] = {
        {"bvenda", QStringLiteral("F1 -       Venda"), "venda"},
        {"bdevolucao", QStringLiteral("F2 - Devolução"), "devolucao"},
        {"bgarantia", QStringLiteral("F3 -     Garantia"), "garantia"},
    };
    for (const auto &b : buttons) {
        auto *button = new QPushButton(b.text, this);
        button->setObjectName(QString::fromLatin1(b.name));
        // With no auto-default button, Enter picks nothing by accident.
        button->setAutoDefault(false);
        root->addWidget(button);
        // Captured by value, since the table is local to the constructor and gone when a click
        // arrives.
        const QString natureza = QString::fromLatin1(b.natureza);
        connect(button, &QPushButton::clicked, this, [this, natureza] { choose(natureza); });
    }
}

void TfrmOpNatureza::choose(const QString &natureza)
{
    m_modulo.natoperacao = natureza;
    accept();
}

void TfrmOpNatureza::cancel()
{
    // choose() never sets this flag to true, so the caller must do so before opening the dialog.
    m_modulo.bcontinua_venda = false;
    reject();
}

void TfrmOpNatureza::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F1:
        choose(QStringLiteral("venda"));
        return;
    case Qt::Key_F2:
        choose(QStringLiteral("devolucao"));
        return;
    case Qt::Key_F3:
        choose(QStringLiteral("garantia"));
        return;
    // Caught here because QDialog's own Esc handling would reject without clearing
    // bcontinua_venda.
    case Qt::Key_Escape:
        cancel();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace kd::invoicing
