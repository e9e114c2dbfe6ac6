/*
 * Runs a one-field modal window and hands back the text left in it. The button and the Escape
 * action both lead to reject(), which goes through done(), and done() copies the text, so
 * cancelling keeps it too.
 */
#include "sales/counter/tfrmvenda_obs.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::sales {

Tfrmvenda_obs::Tfrmvenda_obs(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmvenda_obs"));
    setWindowTitle(QStringLiteral("VENDA | Observações"));
    auto *layout = new QVBoxLayout(this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_edit->setMinimumWidth(420);
    layout->addWidget(m_edit);
    auto *close = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    close->setObjectName(QStringLiteral("bcancelar"));
    // With auto-default on, Enter in the field would also click this button and close the window;
    // as it is, Enter only moves the focus here.
    close->setAutoDefault(false);
    layout->addWidget(close);
    connect(m_edit, &QLineEdit::returnPressed, close, [close] { close->setFocus(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *menu = new QAction(QStringLiteral("Fechar"), this);
    menu->setObjectName(QStringLiteral("Fechar1"));
    menu->setShortcut(Qt::Key_Escape);
    connect(menu, &QAction::triggered, this, &QDialog::reject);
    addAction(menu);
}

void Tfrmvenda_obs::done(int result)
{
    m_observacao = m_edit->text();
    QDialog::done(result);
}

QString Tfrmvenda_obs::observacaoVenda(QWidget *owner)
{
    Tfrmvenda_obs window(owner);
    window.exec();
    return window.observacao();
}

} // namespace kd::sales
