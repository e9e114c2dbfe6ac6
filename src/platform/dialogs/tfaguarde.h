#pragma once

// The wait window: a title and a message while a long operation runs. It is created on
// first use and kept; it can hide itself after a countdown. Aguarde (dialogs.h) drives it.

#include "platform/dialogs/dialogtypes.h"

#include <QTimer>
#include <QWidget>

class QLabel;

namespace kd::dialogs {

class TFAguarde : public QWidget
{
    Q_OBJECT

public:
    explicit TFAguarde(QWidget *parent = nullptr);

    // The one window of the program, created hidden on first use.
    static TFAguarde *instance();

    // Fills, shows or hides, and starts the countdown, then lets the window paint.
    void aguarde(const WaitRequest &request);

    // One second of the countdown.
    void tick();

    int iTempo = 0;
    QTimer Timer1;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void centre();

    QLabel *m_lbTitulo = nullptr;
    QLabel *m_lbTexto = nullptr;
};

} // namespace kd::dialogs
