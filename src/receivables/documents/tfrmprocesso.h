#pragma once

// "Processando...Aguarde...": the progress of a long pass over rows, shown without being
// modal. The caller rewrites the caption and advances the bar row by row; "Cancelar" closes
// the window, which frees itself, and the caller's pass stops at its next step.

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

#include <functional>

class QProgressBar;
class QPushButton;

namespace kd::receivables {

class Tfrmprocesso : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmprocesso(QWidget *owner = nullptr);

    // The bar `p`: 100 parts unless the caller sets another number.
    void setTotalParts(int parts);
    int TotalParts() const;
    void setPartsComplete(int parts);
    int PartsComplete() const;

    QProgressBar *p() const { return m_p; }
    QPushButton *bcancelar() const { return m_cancelar; }

private:
    QProgressBar *m_p = nullptr;
    QPushButton *m_cancelar = nullptr;
};

// The caller's side of a pass: shows the window, advances it row by row (letting pending
// events run, so "Cancelar" is seen) and closes it at the end. Once the user has closed the
// window, step() answers false and the window is never touched again.
class ProgressPass
{
public:
    ProgressPass(int rows, QWidget *owner);
    ~ProgressPass();
    ProgressPass(const ProgressPass &) = delete;
    ProgressPass &operator=(const ProgressPass &) = delete;

    // One part more; the caption "Processando...  " + text and the bar follow at most every
    // 25 ms, when pending events run too. False when the user cancelled.
    bool step(const QString &text);
    // The same, the text made only when it is shown.
    bool step(const std::function<QString()> &text);
    bool cancelled() const { return !m_open; }
    // The bar full and the window closed.
    void finish();
    // Null once closed.
    Tfrmprocesso *window() const { return m_open ? m_window.data() : nullptr; }

private:
    QPointer<Tfrmprocesso> m_window;
    bool m_open = true;
    int m_done = 0;
    QElapsedTimer m_shown;
};

} // namespace kd::receivables
