/*
 * Turns dialog requests into real Qt windows and turns the way each one was closed back into the
 * Button, bool or string the caller expects. Each overridden method first asks haveGui() and gives
 * its cancel answer, or does nothing, when widgets cannot exist. Message and input boxes come from
 * two static builders, which hand ownership to the caller. Modal windows block until they are
 * closed, while the wait and status windows are kept objects that are updated and repainted.
 * Output pointers are written only on acceptance and may be null.
 */
#include "platform/dialogs/qtdialogbackend.h"

#include "platform/dialogs/tfaguarde.h"
#include "platform/dialogs/tfrmdialog.h"
#include "platform/dialogs/tfrmstatus.h"
#include "platform/dialogs/tkernel_mensagemmemo.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace kd::dialogs {

namespace {
// Every real button, walked both to add buttons and to map the pressed one back. A button left out
// here would neither be shown nor be recognised as a result.
constexpr Button kAllButtons[] = {Button::Yes,   Button::No,    Button::Ok,     Button::Cancel,
                                  Button::Abort, Button::Retry, Button::Ignore, Button::Close};

bool haveGui(const QString &what)
{
    // The cast also fails for a plain QCoreApplication and for no application at all; creating a
    // widget in either case would abort the process.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    qWarning("kd::dialogs: no QApplication, not shown: %s", qUtf8Printable(what));
    return false;
}

QMessageBox::StandardButton toQt(Button button)
{
    switch (button) {
    case Button::Ok:
        return QMessageBox::Ok;
    case Button::Cancel:
        return QMessageBox::Cancel;
    case Button::Yes:
        return QMessageBox::Yes;
    case Button::No:
        return QMessageBox::No;
    case Button::Abort:
        return QMessageBox::Abort;
    case Button::Retry:
        return QMessageBox::Retry;
    case Button::Ignore:
        return QMessageBox::Ignore;
    case Button::Close:
        return QMessageBox::Close;
    case Button::NoButton:
        break;
    }
    return QMessageBox::NoButton;
}

// The window a box belongs to: the active one, unless that is a passing wait or status
// window, whose hiding must not take the box with it.
QWidget *dialogParent()
{
    QWidget *active = QApplication::activeWindow();
    if (qobject_cast<TFAguarde *>(active) || qobject_cast<TfrmStatus *>(active))
        return nullptr;
    return active;
}
} // namespace

QString QtDialogBackend::buttonCaption(Button button)
{
    switch (button) {
    case Button::Ok:
        return QStringLiteral("OK");
    case Button::Cancel:
        return QStringLiteral("Cancelar");
    case Button::Yes:
        return QStringLiteral("&Sim");
    case Button::No:
        return QStringLiteral("&Não");
    case Button::Abort:
        return QStringLiteral("&Anular");
    case Button::Retry:
        return QStringLiteral("&Repetir");
    case Button::Ignore:
        return QStringLiteral("&Ignorar");
    case Button::Close:
        return QStringLiteral("&Fechar");
    case Button::NoButton:
        break;
    }
    return QString();
}

std::unique_ptr<QMessageBox> QtDialogBackend::createMessageBox(const MessageRequest &request)
{
    auto box = std::make_unique<QMessageBox>(dialogParent());
    box->setWindowTitle(request.title);
    // Messages carry names and answers of outside services: never read them as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(request.text);
    switch (request.icon) {
    case Icon::None:
        box->setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box->setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box->setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box->setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box->setIcon(QMessageBox::Question);
        break;
    }
    // A box asked for no buttons still needs a way out, so it gets a lone OK. message() applies
    // the same rule when it works out the Esc answer.
    Buttons buttons = request.buttons ? request.buttons : Buttons(Button::Ok);
    for (Button b : kAllButtons) {
        if (buttons & b)
            box->addButton(toQt(b))->setText(buttonCaption(b));
    }
    // A default the box does not offer is ignored: with Yes and No offered, a default of Ok leaves
    // the choice to Qt.
    if (request.defaultButton != Button::NoButton && (buttons & request.defaultButton))
        box->setDefaultButton(toQt(request.defaultButton));
    // button() finds only buttons already added, so this has to follow the loop.
    box->setEscapeButton(box->button(toQt(escapeButton(buttons))));
    return box;
}

std::unique_ptr<QInputDialog> QtDialogBackend::createInputDialog(const InputRequest &request)
{
    auto dialog = std::make_unique<QInputDialog>(dialogParent());
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setWindowTitle(request.title);
    dialog->setLabelText(request.prompt);
    dialog->setTextValue(request.value);
    dialog->setTextEchoMode(request.echo == Echo::Password ? QLineEdit::Password
                                                           : QLineEdit::Normal);
    dialog->setOkButtonText(QStringLiteral("OK"));
    dialog->setCancelButtonText(QStringLiteral("Cancelar"));
    return dialog;
}

Button QtDialogBackend::message(const MessageRequest &request)
{
    if (!haveGui(request.text))
        return escapeButton(request.buttons ? request.buttons : Buttons(Button::Ok));
    auto box = createMessageBox(request);
    box->exec();
    // After Esc, Qt reports the escape button as clicked. With no clicked button the value is
    // NoButton, which matches nothing in the loop, and the last line gives the Esc answer.
    const auto pressed = box->standardButton(box->clickedButton());
    for (Button b : kAllButtons)
        if (toQt(b) == pressed)
            return b;
    return escapeButton(request.buttons ? request.buttons : Buttons(Button::Ok));
}

bool QtDialogBackend::input(const InputRequest &request, QString *value)
{
    if (!haveGui(request.prompt))
        return false;
    auto dialog = createInputDialog(request);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    if (value)
        *value = dialog->textValue();
    return true;
}

bool QtDialogBackend::exibirDialogo(const QString &mensagem, const QString &caption,
                                    TfrmDialogTipo tipo)
{
    if (!haveGui(mensagem))
        return false;
    // prepare() has to come before exec(), because the window measures the text and places its
    // controls when it is shown.
    TfrmDialog dialog;
    dialog.prepare(mensagem, caption, tipo);
    return dialog.exec() == TfrmDialog::mrYes;
}

bool QtDialogBackend::chooseFile(const FileRequest &request, QString *path)
{
    if (!haveGui(request.title))
        return false;
    QString chosen;
    switch (request.kind) {
    case FileRequest::Kind::Open:
        chosen = QFileDialog::getOpenFileName(dialogParent(), request.title, request.start,
                                              request.filter);
        break;
    case FileRequest::Kind::Save:
        chosen = QFileDialog::getSaveFileName(dialogParent(), request.title, request.start,
                                              request.filter);
        break;
    case FileRequest::Kind::Folder:
        chosen = QFileDialog::getExistingDirectory(dialogParent(), request.title, request.start);
        break;
    }
    // Qt returns an empty string when the chooser is cancelled; *path then keeps its old value.
    if (chosen.isEmpty())
        return false;
    if (path)
        *path = chosen;
    return true;
}

bool QtDialogBackend::mensagemMemo(const MemoRequest &request)
{
    if (!haveGui(request.titulo))
        return false;
    TKernel_MensagemMemo window;
    window.prepare(request);
    const int result = window.exec();
    return result == TKernel_MensagemMemo::mrOk || result == TKernel_MensagemMemo::mrYes;
}

void QtDialogBackend::aguarde(const WaitRequest &request)
{
    if (!haveGui(request.texto))
        return;
    TFAguarde::instance()->aguarde(request);
}

void QtDialogBackend::status(const QString &text, bool visible)
{
    if (!haveGui(text))
        return;
    if (!visible) {
        // Hiding goes through current(), whose result may be null; then there is nothing to hide.
        if (TfrmStatus *window = TfrmStatus::current())
            window->hide();
        return;
    }
    TfrmStatus *window = TfrmStatus::instance();
    window->lblStatus->setText(text);
    // Centres on the active window: with its centre at (500, 400) and a 200 by 100 status window,
    // whose own centre is (99, 49), the corner goes to (401, 351). With no usable parent the
    // position is left alone.
    if (const QWidget *main = dialogParent())
        window->move(main->geometry().center() - window->rect().center());
    window->show();
    window->raise();
    // The text would not be painted until control returns to the event loop, so pending events run
    // here; that can also run other slots before status() returns.
    QCoreApplication::processEvents();
}

} // namespace kd::dialogs
