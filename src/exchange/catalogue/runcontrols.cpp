/*
 * Builds the progress box and the button bar, and turns what a run reports into changes of them.
 * The run shares the thread of the window, so clicks get in when caption() or keepGoing()
 * processes events. A click that leads to cancel() clears m_running, and the next keepGoing()
 * tells the run to stop. setRunning(true) must therefore come before the run, and finish() after
 * it.
 */
#include "exchange/catalogue/runcontrols.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace kd::exchange::catalogue {

namespace {

constexpr int kCloseLeft = 200;
// Halfway between the places of the two buttons: (88 + 200) / 2 = 144.
constexpr int kCloseLeftRunning = 144;

} // namespace

RunControls::RunControls(QWidget *window, QBoxLayout *layout)
{
    // Every widget gets a Qt parent under `window`, which deletes it; the members are plain
    // pointers.
    m_GroupBox2 = new QGroupBox(QStringLiteral("Progresso"), window);
    m_GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *progress = new QGridLayout(m_GroupBox2);
    progress->addWidget(new QLabel(QStringLiteral("Item:"), m_GroupBox2), 0, 0);
    m_litem = new QLabel(m_GroupBox2);
    m_litem->setObjectName(QStringLiteral("litem"));
    progress->addWidget(m_litem, 0, 1);
    m_barra = new QProgressBar(m_GroupBox2);
    m_barra->setObjectName(QStringLiteral("barra"));
    m_barra->setValue(0);
    progress->addWidget(m_barra, 1, 0, 1, 2);
    layout->addWidget(m_GroupBox2);

    // The button bar keeps fixed places: "Cancelar" moves to the middle during a run.
    auto *bar = new QWidget(window);
    bar->setFixedHeight(40);
    m_BitBtn1 = new QPushButton(QStringLiteral("Processar"), bar);
    m_BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_BitBtn1->setGeometry(88, 4, 100, 30);
    m_BitBtn2 = new QPushButton(QStringLiteral("Fechar"), bar);
    m_BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    m_BitBtn2->setGeometry(kCloseLeft, 4, 100, 30);
    layout->addWidget(bar);
}

void RunControls::setRunning(bool running)
{
    m_running = running;
    m_BitBtn1->setVisible(!running);
    m_BitBtn2->setText(running ? QStringLiteral("Cancelar") : QStringLiteral("Fechar"));
    m_BitBtn2->move(running ? kCloseLeftRunning : kCloseLeft, m_BitBtn2->y());
}

RunProgress RunControls::progress()
{
    // The callbacks capture this object, so it must outlive the run.
    RunProgress progress;
    progress.caption = [this](const QString &text) {
        m_GroupBox2->setTitle(text);
        QApplication::processEvents();
    };
    progress.item = [this](const QString &text) { m_litem->setText(text); };
    progress.maximum = [this](int value) {
        // A QProgressBar whose minimum and maximum are both 0 shows a busy animation, so an empty
        // table counts as 1.
        m_barra->setMaximum(qMax(value, 1));
        m_barra->setValue(0);
    };
    progress.advance = [this] { m_barra->setValue(m_barra->value() + 1); };
    progress.keepGoing = [this] {
        // Events come first, so a waiting click already counts in this answer.
        QApplication::processEvents();
        return m_running;
    };
    return progress;
}

void RunControls::finish(const QString &title)
{
    // After cancel() the run is no longer marked as running, and its "Processamento Interrompido!"
    // title stays.
    if (!m_running)
        return;
    m_litem->clear();
    m_barra->setValue(0);
    if (!title.isEmpty())
        m_GroupBox2->setTitle(title);
    setRunning(false);
}

void RunControls::cancel()
{
    setRunning(false);
    m_GroupBox2->setTitle(QStringLiteral("Processamento Interrompido!"));
    m_barra->setValue(0);
    m_litem->clear();
}

} // namespace kd::exchange::catalogue
