#pragma once

// The "Progresso" box and the "Processar" / "Fechar" bar of the exchange windows, and a run's
// progress shown in them. "Fechar" turns into "Cancelar" in the middle of the bar during a
// run; cancelling makes keepGoing() answer false.

#include "exchange/catalogue/runprogress.h"

#include <QString>

class QBoxLayout;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace kd::exchange::catalogue {

class RunControls
{
public:
    // Adds the box and the bar to layout, on window.
    RunControls(QWidget *window, QBoxLayout *layout);
    RunControls(const RunControls &) = delete;
    RunControls &operator=(const RunControls &) = delete;

    QGroupBox *box() const { return m_GroupBox2; }
    QPushButton *processButton() const { return m_BitBtn1; }
    QPushButton *closeButton() const { return m_BitBtn2; }
    bool running() const { return m_running; }

    void setRunning(bool running);
    // What the run tells, shown here; it goes on while running().
    RunProgress progress();
    // At the end of a run not cancelled: the box cleared, titled `title` unless it is empty.
    void finish(const QString &title);
    // "Cancelar" during a run.
    void cancel();

private:
    QGroupBox *m_GroupBox2 = nullptr;
    QLabel *m_litem = nullptr;
    QProgressBar *m_barra = nullptr;
    QPushButton *m_BitBtn1 = nullptr;
    QPushButton *m_BitBtn2 = nullptr;
    bool m_running = false;
};

} // namespace kd::exchange::catalogue
