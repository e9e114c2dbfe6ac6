/*
 * Shows the safe's money on screen. The constructor lays out the named read-only boxes, the first
 * show fills the dates and the total balance, and the filter button asks safePeriod for the chosen
 * days and spreads the result over the other boxes. Boxes are reached by object name, not through
 * members, so the names in the constructor and in the filling methods must agree. The total covers
 * the whole table and is not touched by the filter.
 */
#include "treasury/bank/tfrm_cofre.h"

#include "frame/datamodule.h"
#include "platform/dialogs/dialogs.h"
#include "treasury/bank/bankwidgets.h"
#include "treasury/bank/safewriter.h"
#include "treasury/bank/tfrm_cofre_rel.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::bank {

using namespace detail;

namespace {

QLineEdit *amountBox(const QString &name, QWidget *parent)
{
    QLineEdit *box = readOnlyEdit(name, parent);
    box->setAlignment(Qt::AlignRight);
    return box;
}

// The name goes to the amount box inside, not to the group, because the filling methods look up
// the edit.
QGroupBox *kindGroup(const QString &title, const QString &name, QWidget *parent)
{
    auto *group = new QGroupBox(title, parent);
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("Dinheiro:"), amountBox(name, group));
    return group;
}

} // namespace

TFrm_Cofre::TFrm_Cofre(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                       QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(services)
{
    setObjectName(QStringLiteral("TFrm_Cofre"));
    setWindowTitle(QStringLiteral("COFRE | Entradas e Saídas"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Data:"), this));
    m_first = new QDateEdit(this);
    m_first->setObjectName(QStringLiteral("dt_inicial"));
    top->addWidget(m_first);
    top->addWidget(new QLabel(QStringLiteral("Até:"), this));
    m_last = new QDateEdit(this);
    m_last->setObjectName(QStringLiteral("dt_final"));
    top->addWidget(m_last);
    for (QDateEdit *d : {m_first, m_last}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    auto *btn_filtro = button(QStringLiteral("btn_filtro"), QStringLiteral("Filtrar"), this);
    top->addWidget(btn_filtro);
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("Saldo Total:"), this));
    top->addWidget(amountBox(QStringLiteral("edt_saldo_total"), this));
    layout->addLayout(top);

    auto *groups = new QGridLayout;
    groups->addWidget(kindGroup(QStringLiteral("Vendas"), QStringLiteral("edt_vendas"), this), 0,
                      0);
    groups->addWidget(kindGroup(QStringLiteral("Entradas Diversas"),
                                QStringLiteral("edt_entradas_diversas"), this),
                      0, 1);
    groups->addWidget(
        kindGroup(QStringLiteral("Recebimentos"), QStringLiteral("edt_recebimentos"), this), 0, 2);
    groups->addWidget(
        kindGroup(QStringLiteral("Pagamentos"), QStringLiteral("edt_pagamentos"), this), 1, 0);
    groups->addWidget(
        kindGroup(QStringLiteral("Saídas Diversas"), QStringLiteral("edt_saidas_diversas"), this),
        1, 1);
    auto *summary = new QGroupBox(QStringLiteral("Resumo do Período"), this);
    auto *summaryForm = new QFormLayout(summary);
    summaryForm->addRow(QStringLiteral("Entradas:"),
                        amountBox(QStringLiteral("edt_entradas"), summary));
    summaryForm->addRow(QStringLiteral("Saídas:"),
                        amountBox(QStringLiteral("edt_saidas"), summary));
    summaryForm->addRow(QStringLiteral("Saldo:"), amountBox(QStringLiteral("edt_saldo"), summary));
    groups->addWidget(summary, 1, 2);
    layout->addLayout(groups);
    auto *buttons = new QHBoxLayout;
    auto *brel = button(QStringLiteral("btn_relatorios"), QStringLiteral("F7 | Relatórios"), this);
    auto *bsair = button(QStringLiteral("btn_sair"), QStringLiteral("ESC | Sair"), this);
    buttons->addStretch(1);
    buttons->addWidget(brel);
    buttons->addWidget(bsair);
    layout->addLayout(buttons);
    shortcut(this, Qt::Key_F7, brel);
    connect(btn_filtro, &QPushButton::clicked, this, &TFrm_Cofre::filtrar);
    connect(brel, &QPushButton::clicked, this, &TFrm_Cofre::relatorios);
    // The label names ESC, a key QDialog already turns into reject, so unlike F7 it gets no
    // shortcut here.
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit *TFrm_Cofre::box(const char *name) const
{
    // The search goes down through nested children, so it reaches the boxes inside the groups.
    // Other names give null, so callers must pass one that the constructor has set.
    return findChild<QLineEdit *>(QString::fromLatin1(name));
}

void TFrm_Cofre::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event again when it is hidden and shown, so the flag keeps a later show
    // from resetting dates the user has picked.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrm_Cofre::FormShow()
{
    // Only the dates and the total are set; the period boxes stay empty until filtrar runs.
    m_first->setDate(QDate::currentDate());
    m_last->setDate(QDate::currentDate());
    box("edt_saldo_total")->setText(money(safeBalance(m_modulo.Conexao)));
}

void TFrm_Cofre::filtrar()
{
    const SafePeriod p = safePeriod(m_modulo.Conexao, m_first->date(), m_last->date());
    // The order must be that of SafeKind, as index k stands for kind k + 1; the grid on screen has
    // another order. Index 3, for example, is kind 4 and goes to edt_entradas_diversas, which sits
    // second in the top row.
    const char *kinds[] = {"edt_vendas", "edt_recebimentos", "edt_pagamentos",
                           "edt_entradas_diversas", "edt_saidas_diversas"};
    // A kind without rows gets an empty text, which also wipes what an earlier filter left there.
    for (int k = 0; k < 5; ++k)
        box(kinds[k])->setText(p.hasRows[k] ? money(p.byKind[k]) : QString());
    box("edt_entradas")->setText(money(p.entradas));
    box("edt_saidas")->setText(money(p.saidas));
    box("edt_saldo")->setText(money(p.saldo));
}

void TFrm_Cofre::relatorios()
{
    // A local with this window as parent: its destructor takes it off the parent's child list at
    // the end of the method, so it is not deleted twice.
    Tfrm_cofre_rel report(m_modulo, m_services, this);
    report.exec();
}

} // namespace kd::bank
