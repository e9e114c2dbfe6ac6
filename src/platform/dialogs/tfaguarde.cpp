/*
 * Shows a title and a message in one reusable window while the caller works, and can hide it after
 * a countdown. aguarde() sets the texts and the visibility and starts Timer1, whose ticks lower
 * iTempo until the window hides. Hiding passes through hideEvent(), which stops the timer, so a
 * countdown does not outlive the visible window.
 */
#include "platform/dialogs/tfaguarde.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace kd::dialogs {

namespace {
QFont tahomaBold(int pixels)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}
} // namespace

TFAguarde::TFAguarde(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FAguarde"));
    setWindowTitle(QStringLiteral("Aguarde"));
    resize(400, 150);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    m_lbTitulo = new QLabel(panel);
    m_lbTitulo->setTextFormat(Qt::PlainText);
    m_lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    m_lbTitulo->setAlignment(Qt::AlignCenter);
    m_lbTitulo->setFont(tahomaBold(19));
    m_lbTexto = new QLabel(panel);
    m_lbTexto->setTextFormat(Qt::PlainText);
    m_lbTexto->setObjectName(QStringLiteral("lbTexto"));
    m_lbTexto->setAlignment(Qt::AlignCenter);
    m_lbTexto->setWordWrap(true);
    m_lbTexto->setFont(tahomaBold(16));

    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(m_lbTitulo);
    panelLayout->addWidget(m_lbTexto, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TFAguarde::tick);
}

TFAguarde *TFAguarde::instance()
{
    // A QPointer turns null when the window is deleted, so a later call makes a new one and does
    // not use a dead pointer.
    static QPointer<TFAguarde> window;
    if (!window) {
        window = new TFAguarde;
        // Kept for the whole run; freed while the application still exists.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window.data(),
                         &QObject::deleteLater);
    }
    return window;
}

void TFAguarde::aguarde(const WaitRequest &request)
{
    m_lbTitulo->setText(request.titulo);
    m_lbTexto->setText(request.texto);
    if (request.mostra) {
        centre();
        show();
        raise();
    } else {
        // Has to come before the countdown block: hiding stops Timer1, and a request with mostra
        // false and fechaAutomatico true then shows the window again.
        hide();
    }
    if (request.fechaAutomatico) {
        centre();
        show();
        iTempo = request.timeOut;
        Timer1.start();
    }
    QCoreApplication::processEvents();
}

// With a timeOut of 3 the title counts 2, 1, 0 and the window hides at the third tick; a timeOut
// of 0 hides it at the first.
void TFAguarde::tick()
{
    --iTempo;
    setWindowTitle(QStringLiteral("Aguarde:. ") + QString::number(iTempo));
    if (iTempo <= 0)
        hide();
}

void TFAguarde::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc removes the window only; the running operation is not told.
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFAguarde::hideEvent(QHideEvent *event)
{
    // A countdown left running would hide the window of the next Aguarde.
    Timer1.stop();
    QWidget::hideEvent(event);
}

void TFAguarde::centre()
{
    const QWidget *main = QApplication::activeWindow();
    // The wait window may itself be the active one and cannot be centred on itself, so the primary
    // screen serves then.
    if (main && main != this) {
        move(main->geometry().center() - rect().center());
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

} // namespace kd::dialogs
