/*
 * Lets the user tick branches and passes the ticks to a replay object that holds the queued
 * operations. The names, the CNPJs and the list rows share one index, so all three must keep the
 * same order. Callers queue with AddQuery before gravar runs; gravar turns the rows into replay
 * branches, keeps the outcome and closes the dialog, and the caller then reads the result from the
 * closed object.
 */
#include "registers/companies/tfrmmultiloja_selecao.h"

#include "platform/dialogs/dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::companies {

Tfrmmultiloja_selecao::Tfrmmultiloja_selecao(frame::BranchSwitch &branches,
                                             const QStringList &names, const QStringList &cnpjs,
                                             int current, QWidget *owner)
    : QDialog(owner)
    , m_replay(branches)
    , m_names(names)
    , m_cnpjs(cnpjs)
    , m_current(current)
{
    setObjectName(QStringLiteral("frmmultiloja_selecao"));
    setWindowTitle(QStringLiteral("Multi Loja - Seleção"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QHBoxLayout;
    title->addWidget(new QLabel(QStringLiteral("Selecione as Lojas")));
    title->addStretch();
    m_all = new QCheckBox;
    m_all->setObjectName(QStringLiteral("cbtodas"));
    // Connected before m_lojas exists; this works because nothing toggles the box until the
    // constructor has finished.
    connect(m_all, &QCheckBox::toggled, this, &Tfrmmultiloja_selecao::tickAll);
    title->addWidget(m_all);
    layout->addLayout(title);

    m_lojas = new QListWidget(this);
    m_lojas->setObjectName(QStringLiteral("lojas"));
    // Row i stands for branch i, and the branch in use starts ticked: with three names and
    // m_current 1, the second row alone is ticked. An index outside the list leaves all rows
    // unticked.
    for (int i = 0; i < m_names.size(); ++i) {
        auto *item = new QListWidgetItem(m_names.at(i), m_lojas);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(i == m_current ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(m_lojas, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *save = new QPushButton(QStringLiteral("F2 | Gravar"));
    save->setObjectName(QStringLiteral("bgravar"));
    // Buttons in a QDialog are auto-default, so without this Enter could press one of them.
    save->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("ESC | Cancelar"));
    cancel->setObjectName(QStringLiteral("bcancelar"));
    cancel->setAutoDefault(false);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &Tfrmmultiloja_selecao::gravar);
    connect(cancel, &QPushButton::clicked, this, &Tfrmmultiloja_selecao::cancelar);
    auto *f2 = new QAction(this);
    f2->setShortcut(Qt::Key_F2);
    connect(f2, &QAction::triggered, this, &Tfrmmultiloja_selecao::gravar);
    addAction(f2);
    resize(360, 320);
}

void Tfrmmultiloja_selecao::AddQuery(db::Dataset &query, frame::Ttipoop kind,
                                     const QString &keyFields, const QString &keyValue)
{
    m_replay.AddQuery(query, kind, keyFields, keyValue);
}

void Tfrmmultiloja_selecao::setTicked(int index, bool ticked)
{
    // item() returns null for an index outside the list, so such a call changes nothing.
    if (QListWidgetItem *item = m_lojas->item(index))
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void Tfrmmultiloja_selecao::tickAll(bool ticked)
{
    for (int i = 0; i < m_lojas->count(); ++i)
        setTicked(i, ticked);
}

void Tfrmmultiloja_selecao::gravar()
{
    QList<frame::ReplayBranch> branches;
    for (int i = 0; i < m_lojas->count(); ++i) {
        // value(i) yields an empty string past the end of a list, where at(i) would assert.
        branches.append(
            {m_names.value(i), m_cnpjs.value(i), m_lojas->item(i)->checkState() == Qt::Checked});
    }
    m_outcome = m_replay.replay(branches, m_current);
    // Kept before the error check, so a failed replay also leaves its selection for the caller.
    m_selected = m_outcome.selected;
    if (!m_outcome.ok)
        dialogs::error(QStringLiteral("Erro!"), m_outcome.error);
    // Also reached after a failure: an accepted dialog doesn't prove success, outcome().ok does.
    accept();
}

void Tfrmmultiloja_selecao::cancelar()
{
    // m_selected stays as it was, which is empty when gravar never ran. The Escape key calls
    // reject() through QDialog itself and doesn't pass through this method.
    reject();
}

} // namespace kd::companies
