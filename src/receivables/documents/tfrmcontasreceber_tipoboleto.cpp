/*
 * Asks which of four trade-bill jobs to run and hands the answer back as a number. The constructor
 * builds one radio button for each caption, and the position in m_options is what links a button
 * to its number. Ticking a button, by hand or through choose(), leaves m_choice alone; ok() turns
 * the tick into the number and closes the dialog. Cancelar and Escape both end in reject(), which
 * does not touch m_choice, so the caller still reads 0.
 */
#include "receivables/documents/tfrmcontasreceber_tipoboleto.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kd::receivables::documents {

Tfrmcontasreceber_tipoboleto::Tfrmcontasreceber_tipoboleto(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Tfrmcontasreceber_tipoboleto"));
    setWindowTitle(QStringLiteral("CONTAS A RECEBER | Boletos / Duplicatas"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Tipo"), this);
    auto *options = new QVBoxLayout(group);
    for (const QString &caption :
         {QStringLiteral("Boleto - Individual"), QStringLiteral("Boleto - Renegociar"),
          QStringLiteral("Duplicatas - Individual"), QStringLiteral("Duplicatas - Renegociar")}) {
        auto *option = new QRadioButton(caption, group);
        // The size is taken before the button is appended, so the names run from rb1 to rb4 and
        // match the answers.
        option->setObjectName(QStringLiteral("rb%1").arg(m_options.size() + 1));
        options->addWidget(option);
        m_options << option;
    }
    m_options.first()->setChecked(true);
    layout->addWidget(group);
    auto *buttons = new QHBoxLayout;
    auto *bok = new QPushButton(QStringLiteral("Ok"), this);
    bok->setObjectName(QStringLiteral("bok"));
    bok->setDefault(true);
    auto *bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    // Without auto default, Cancelar does not become the default button when it gets the focus, so
    // Enter stays with Ok.
    bcancelar->setAutoDefault(false);
    buttons->addWidget(bok);
    buttons->addWidget(bcancelar);
    layout->addLayout(buttons);
    auto *fechar = new QAction(QStringLiteral("Fechar"), this);
    fechar->setShortcut(Qt::Key_Escape);
    addAction(fechar);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setFixedSize(sizeHint());
    connect(bok, &QPushButton::clicked, this, &Tfrmcontasreceber_tipoboleto::ok);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(fechar, &QAction::triggered, this, &QDialog::reject);
}

// A number outside 1 to 4 is ignored and the present tick stays. choose(3) ticks index 2,
// "Duplicatas - Individual".
void Tfrmcontasreceber_tipoboleto::choose(int choice)
{
    if (choice >= 1 && choice <= m_options.size())
        m_options.at(choice - 1)->setChecked(true);
}

void Tfrmcontasreceber_tipoboleto::ok()
{
    for (int i = 0; i < m_options.size(); ++i)
        if (m_options.at(i)->isChecked())
            m_choice = i + 1;
    accept();
}

} // namespace kd::receivables::documents
