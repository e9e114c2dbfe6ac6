/*
 * Keeps one shared status window for the program and builds its two-line look. s_window is a
 * guarded pointer: instance() fills it when it is empty, current() just reads it, and Qt empties
 * it when the window is deleted on close. A caller should therefore fetch the pointer again rather
 * than keep it across a close.
 */
#include "platform/dialogs/tfrmstatus.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace kd::dialogs {

namespace {
// Closing frees the window; the next use builds a new one.
QPointer<TfrmStatus> s_window;

QFont tahoma(int pixels, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}
} // namespace

TfrmStatus::TfrmStatus(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QStringLiteral("NFe"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(445, 36);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    // The selector matches the object name set above, so the two must change together.
    panel->setStyleSheet(QStringLiteral("#Panel1 { background-color: black; }"));
    auto *title = new QLabel(QStringLiteral("Status da NFe"), panel);
    title->setObjectName(QStringLiteral("lblTitulo"));
    title->setFont(tahoma(13, false));
    title->setStyleSheet(QStringLiteral("background-color: silver; color: white;"));
    lblStatus = new QLabel(panel);
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setFont(tahoma(15, true));
    lblStatus->setStyleSheet(QStringLiteral("background-color: grey; color: black;"));

    auto *panelLayout = new QVBoxLayout(panel);
    // One pixel of the black panel stays visible as a frame around the labels.
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(title);
    panelLayout->addWidget(lblStatus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
}

TfrmStatus *TfrmStatus::instance()
{
    if (!s_window) {
        s_window = new TfrmStatus;
        // The window has no parent to delete it, so one still open at exit is deleted here.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, s_window.data(),
                         &QObject::deleteLater);
    }
    return s_window;
}

TfrmStatus *TfrmStatus::current()
{
    return s_window;
}

} // namespace kd::dialogs
