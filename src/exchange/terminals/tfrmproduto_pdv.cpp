/*
 * Builds a modal-style window that drives TerminalUpdate and shows what it reports. The
 * constructor lays out the widgets and fills the RunView of m_update with callbacks that write
 * into them; the click handlers then start a run, and the run talks back through that view while
 * it works. Cancelling goes the other way: cancelar raises m_cancel, and the run reads it through
 * view.cancelled. The run's repaint callback pumps the event loop, which is how a key press gets
 * in during a run. Each start handler must clear m_cancel first and reload the grid afterwards.
 */
#include "exchange/terminals/tfrmproduto_pdv.h"

#include "exchange/terminals/terminalgrid.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kd::exchange::terminals {

// services is copied into m_update rather than moved, because its clock and main connection are
// still read afterwards, here and in the constructor body.
Tfrmproduto_pdv::Tfrmproduto_pdv(TerminalUpdateServices services, QWidget *parent)
    : QDialog(parent)
    , m_update(services)
    , m_clock(services.clock)
{
    setObjectName(QStringLiteral("frmproduto_pdv"));
    setWindowTitle(QStringLiteral("Atualizar Check-Out (PDV)"));
    auto *layout = new QVBoxLayout(this);

    auto *period = new QHBoxLayout;
    period->addWidget(
        new QLabel(QStringLiteral("Informe o Período que deseja atualizar os caixas")));
    m_DateEdit1 = new QDateEdit;
    m_DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    m_DateEdit1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_DateEdit2 = new QDateEdit;
    m_DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    m_DateEdit2->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    period->addWidget(m_DateEdit1);
    period->addWidget(new QLabel(QStringLiteral("a")));
    period->addWidget(m_DateEdit2);
    period->addStretch();
    layout->addLayout(period);

    m_grid = new TerminalGrid(TerminalTable(services.main),
                              {{TerminalGrid::Column::Hostname, QStringLiteral("COMPUTADOR")},
                               {TerminalGrid::Column::Caminho, QStringLiteral("CAMINHO")},
                               {TerminalGrid::Column::Atualizar, QStringLiteral("ATUALIZAR?")},
                               {TerminalGrid::Column::Descricao, QStringLiteral("COMPUTADOR")},
                               {TerminalGrid::Column::Cx, QStringLiteral("CX")}},
                              {}, this);
    m_grid->setObjectName(QStringLiteral("qrpdv"));
    layout->addWidget(m_grid, 2);

    m_memo1 = new QPlainTextEdit;
    m_memo1->setObjectName(QStringLiteral("memo1"));
    m_memo1->setReadOnly(true);
    m_Memo2 = new QPlainTextEdit;
    m_Memo2->setObjectName(QStringLiteral("Memo2"));
    m_Memo2->setReadOnly(true);
    layout->addWidget(m_memo1, 1);
    layout->addWidget(m_Memo2, 2);
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("bar"));
    layout->addWidget(m_bar);

    auto *buttons = new QHBoxLayout;
    auto *atualizar = new QPushButton(QStringLiteral("Atualizar Caixas"));
    atualizar->setObjectName(QStringLiteral("BitBtn1"));
    auto *geral = new QPushButton(QStringLiteral("&Carga Geral"));
    geral->setObjectName(QStringLiteral("BitBtn4"));
    auto *fechar = new QPushButton(QStringLiteral("Fechar"));
    fechar->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addStretch();
    buttons->addWidget(atualizar);
    buttons->addWidget(geral);
    buttons->addWidget(fechar);
    layout->addLayout(buttons);
    connect(atualizar, &QPushButton::clicked, this, &Tfrmproduto_pdv::BitBtn1Click);
    connect(geral, &QPushButton::clicked, this, &Tfrmproduto_pdv::BitBtn4Click);
    connect(fechar, &QPushButton::clicked, this, &Tfrmproduto_pdv::cancelar);

    setContextMenuPolicy(Qt::ActionsContextMenu);
    // The dialog owns each action. addAction does two jobs: it makes the shortcut work in this
    // window and, with ActionsContextMenu set, puts the entry in the right-click menu.
    const auto action = [this](const QString &caption, const char *name, const QKeySequence &key,
                               auto slot) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
    };
    action(QStringLiteral("Atualizar"), "Atualizar1", QKeySequence(Qt::Key_F2),
           &Tfrmproduto_pdv::BitBtn1Click);
    action(QStringLiteral("Geral"), "Geral1", QKeySequence(Qt::Key_F3),
           &Tfrmproduto_pdv::BitBtn4Click);
    action(QStringLiteral("Cancelar"), "Cancelar1", QKeySequence(Qt::Key_Escape),
           &Tfrmproduto_pdv::cancelar);

    // These callbacks capture this and are stored inside m_update, a member of the same dialog, so
    // they must not be handed to anything that outlives the window.
    RunView &view = m_update.view;
    view.clearLogs = [this] {
        m_memo1->clear();
        m_Memo2->clear();
    };
    view.connectionLog = [this](const QString &line) { m_memo1->appendPlainText(line); };
    view.recordLog = [this](const QString &line) { m_Memo2->appendPlainText(line); };
    // The maximum is set before the value because QProgressBar ignores a value outside its current
    // range. The clamp serves the same end: 120 of 100 shows as 100 instead of being dropped, and
    // a maximum of -1 becomes 0.
    view.progress = [this](int value, int maximum) {
        m_bar->setMaximum(std::max(maximum, 0));
        m_bar->setValue(std::min(value, std::max(maximum, 0)));
    };
    // Handles waiting events in the middle of a run; without it Esc would stay queued until the
    // run was over and m_cancel could not change in time.
    view.repaint = [] { QCoreApplication::processEvents(); };
    view.cancelled = [this] { return m_cancel; };
}

void Tfrmproduto_pdv::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window. Stopping here keeps the logs and the period the user has typed.
    if (event->spontaneous())
        return;
    m_grid->reload();
    m_memo1->clear();
    m_Memo2->clear();
    const QDate today = m_clock().date();
    // The period starts as the current month up to today: with the clock at 17 March the fields
    // show 01/03 and 17/03.
    m_DateEdit1->setDate(QDate(today.year(), today.month(), 1));
    m_DateEdit2->setDate(today);
}

void Tfrmproduto_pdv::BitBtn1Click()
{
    // A flag left over from an earlier cancelled run would otherwise stop this one as soon as it
    // asked.
    m_cancel = false;
    m_update.run();
    m_grid->reload();
}

void Tfrmproduto_pdv::BitBtn4Click()
{
    m_cancel = false;
    m_update.periodLoad(m_DateEdit1->date(), m_DateEdit2->date());
    m_grid->reload();
}

void Tfrmproduto_pdv::cancelar()
{
    // During a run this only asks for a stop: the window stays open and the run ends when it next
    // reads the flag. Closing takes another call once running() is false.
    if (m_update.running()) {
        m_cancel = true;
        return;
    }
    QDialog::reject();
}

// Qt also calls reject when the window is closed from its title bar, so that path gets the same
// check for a running update. cancelar must call QDialog::reject by its qualified name; a plain
// reject() would come back here without end.
void Tfrmproduto_pdv::reject()
{
    cancelar();
}

} // namespace kd::exchange::terminals
