/*
 * Lets the user pick how data goes out to the checkouts and starts the matching operation of
 * TerminalExport. The constructor connects the export's RunView to the progress bar, the status
 * strip and m_cancel, so progress flows from the export to the widgets and a cancel request flows
 * back. The grid asks the export for each row's situation through a callback. A line typed into
 * the grid but not yet saved is announced before processing and before closing, though it blocks
 * only the first attempt to close.
 */
#include "exchange/terminals/tfrmproduto_pdv2.h"

#include "exchange/terminals/terminalgrid.h"
#include "platform/dialogs/dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kd::exchange::terminals {

Tfrmproduto_pdv2::Tfrmproduto_pdv2(TerminalExportServices services, QWidget *parent)
    : QDialog(parent)
    , m_export(services)
{
    setObjectName(QStringLiteral("frmproduto_pdv2"));
    setWindowTitle(QStringLiteral("EXPORTAÇÃO DE DADOS | Atualização de PDV"));
    auto *layout = new QVBoxLayout(this);

    // The situation callback goes through m_export, which the initialiser list has already built,
    // so the grid may call it from its own constructor onwards.
    m_grid = new TerminalGrid(
        TerminalTable(services.main),
        {{TerminalGrid::Column::Situacao, QStringLiteral("CON.")},
         {TerminalGrid::Column::Cx, QStringLiteral("CX")},
         {TerminalGrid::Column::Hostname, QStringLiteral("COMPUTADOR")},
         {TerminalGrid::Column::Caminho, QStringLiteral("CAMINHO")},
         {TerminalGrid::Column::Atualizar, QStringLiteral("ATUALIZAR?")},
         {TerminalGrid::Column::Descricao, QStringLiteral("DESCRIÇÃO")}},
        [this](const TerminalRow &row) { return m_export.situacao(row); }, this);
    m_grid->setObjectName(QStringLiteral("qrpdv"));
    m_grid->setMinimumWidth(720);
    layout->addWidget(m_grid, 1);

    auto *panel = new QGroupBox(QStringLiteral("TIPO DE COMUNICAÇÃO"));
    auto *choice = new QHBoxLayout(panel);
    // The two radio buttons share the group box as parent, which makes them exclude each other.
    // With this one checked at the start, one of them is always chosen, and bgravarClick needs to
    // test only m_rdireta.
    m_rtexto = new QRadioButton(QStringLiteral("Arquivo Texto"));
    m_rtexto->setObjectName(QStringLiteral("rtexto"));
    m_rtexto->setChecked(true);
    m_rdireta = new QRadioButton(QStringLiteral("Direta"));
    m_rdireta->setObjectName(QStringLiteral("rdireta"));
    m_rapaga = new QCheckBox(QStringLiteral("Após Processar Apagar Movimentação"));
    m_rapaga->setObjectName(QStringLiteral("rapaga_movimentacao"));
    choice->addWidget(m_rtexto);
    choice->addWidget(m_rdireta);
    choice->addWidget(m_rapaga);
    layout->addWidget(panel);

    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("bar"));
    layout->addWidget(m_bar);
    m_PSTATUS = new QLabel;
    m_PSTATUS->setObjectName(QStringLiteral("PSTATUS"));
    m_PSTATUS->setStyleSheet(
        QStringLiteral("QLabel { background: black; color: white; font-weight: bold; }"));
    m_PSTATUS->setAlignment(Qt::AlignCenter);
    m_PSTATUS->hide();
    layout->addWidget(m_PSTATUS);

    auto *buttons = new QHBoxLayout;
    // Adds the button to the row at once, so the order of the calls below is the order on screen.
    const auto button = [&](const QString &caption, const char *name, auto slot) {
        auto *b = new QPushButton(caption);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    buttons->addStretch();
    button(QStringLiteral("Processar"), "bgravar", &Tfrmproduto_pdv2::bgravarClick);
    button(QStringLiteral("Carga Geral"), "bgravar_geral", &Tfrmproduto_pdv2::bgravar_geralClick);
    button(QStringLiteral("Limpar Movimentação"), "blimpa", &Tfrmproduto_pdv2::blimpaClick);
    button(QStringLiteral("ESC | Cancelar"), "bcancelar", &Tfrmproduto_pdv2::cancelar);
    layout->addLayout(buttons);

    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *cancel = new QAction(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("Cancelar1"));
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(cancel, &QAction::triggered, this, &Tfrmproduto_pdv2::cancelar);
    addAction(cancel);

    RunView &view = m_export.view;
    // The range is set first because QProgressBar drops values outside it. 7 of 5 is shown as 5,
    // and a zero or negative maximum gives 0.
    view.progress = [this](int value, int maximum) {
        m_bar->setMaximum(std::max(maximum, 0));
        m_bar->setValue(maximum > 0 ? std::min(value, maximum) : 0);
    };
    // An empty text hides the strip, so the export clears its message by sending one.
    view.status = [this](const QString &text) {
        m_PSTATUS->setText(text);
        m_PSTATUS->setVisible(!text.isEmpty());
    };
    // Keeps the window responsive during an operation and lets ESC reach cancelar, which is the
    // only place that sets m_cancel.
    view.repaint = [] { QCoreApplication::processEvents(); };
    view.cancelled = [this] { return m_cancel; };
}

void Tfrmproduto_pdv2::showEvent(QShowEvent *event)
{
    // The grid is read anew when the program shows the window, but not when the window system
    // restores it from minimised.
    QDialog::showEvent(event);
    if (!event->spontaneous())
        m_grid->reload();
}

// Returns true only after the warning has been shown, so a caller can use the result to hold back
// its own action. It neither saves nor drops the line.
bool Tfrmproduto_pdv2::unsavedLineTold()
{
    if (!m_grid->hasUnsavedLine())
        return false;
    dialogs::warning(QStringLiteral("Atenção"),
                     QStringLiteral("O novo terminal da última linha ainda não foi gravado. ")
                         + TerminalGrid::missingText());
    return true;
}

void Tfrmproduto_pdv2::bgravarClick()
{
    // The result is ignored on purpose of flow: the user is told about the line and processing
    // goes ahead. m_toldUnsaved is not touched here, so if the line still waits, the first ESC
    // warns again.
    unsavedLineTold();
    // Cleared right before the start, since view.cancelled would still report a cancel from an
    // earlier operation.
    m_cancel = false;
    if (m_rdireta->isChecked())
        m_export.processDirect(m_rapaga->isChecked());
    else
        m_export.processText(m_rapaga->isChecked());
    // Reloading calls for the situation of the rows as they stand after the run.
    m_grid->reload();
    m_grid->setCurrentCell(0, 0);
}

void Tfrmproduto_pdv2::bgravar_geralClick()
{
    unsavedLineTold();
    m_cancel = false;
    // The choice between text file and direct is not consulted for the full load; only the check
    // box is passed on.
    m_export.fullLoad(m_rapaga->isChecked());
    m_grid->reload();
    m_grid->setCurrentCell(0, 0);
}

void Tfrmproduto_pdv2::blimpaClick()
{
    // clearLog belongs to the same export and shares its view, so an old cancel has to be reset
    // here too.
    m_cancel = false;
    m_export.clearLog();
}

void Tfrmproduto_pdv2::cancelar()
{
    // Tested before the unsaved line, so that ESC during a run stops it instead of opening a
    // warning on top of it.
    if (m_export.running()) {
        m_cancel = true;
        return;
    }
    // Once told, a second ESC leaves the line behind.
    if (!m_toldUnsaved && unsavedLineTold()) {
        m_toldUnsaved = true;
        return;
    }
    QDialog::reject();
}

// Closing from the title bar arrives here as well and so gets both checks of cancelar. The
// qualified QDialog::reject there avoids an endless recursion.
void Tfrmproduto_pdv2::reject()
{
    cancelar();
}

} // namespace kd::exchange::terminals
