/*
 * Packs the arguments of each dialog call into a request and hands it to whatever backend()
 * returns at that moment. The texts of message() and ExibirDialogo() pass through clerkText() on
 * the way; titles, prompts and the wait and status texts go as given. The one state kept here is
 * the input-blocked flag, which ExibirDialogo() clears before it asks.
 */
#include "platform/dialogs/dialogs.h"

#include "platform/dialogs/clerktext.h"
#include "platform/dialogs/dialogbackend.h"

namespace kd::dialogs {

namespace {
// A plain flag, not a counter: after two calls of bloquearEntrada() a single liberarEntrada()
// clears it.
bool s_inputBlocked = false;
} // namespace

Button message(Icon icon, const QString &title, const QString &text, Buttons buttons,
               Button defaultButton)
{
    MessageRequest request;
    request.icon = icon;
    request.title = title;
    // Translated here, so information(), warning(), error() and question(), which end in this
    // function, get it too.
    request.text = clerkText(text);
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return backend().message(request);
}

void information(const QString &title, const QString &text)
{
    // Relies on the default of a single Ok button, so the answer carries no choice and is dropped.
    message(Icon::Information, title, text);
}

void warning(const QString &title, const QString &text)
{
    message(Icon::Warning, title, text);
}

void error(const QString &title, const QString &text)
{
    message(Icon::Critical, title, text);
}

Button question(const QString &title, const QString &text, Buttons buttons, Button defaultButton)
{
    return message(Icon::Question, title, text, buttons, defaultButton);
}

// value may be null: the box then starts empty and the typed text is lost, leaving just the
// accepted or cancelled answer.
bool inputText(const QString &title, const QString &prompt, QString *value, Echo echo)
{
    InputRequest request;
    request.title = title;
    request.prompt = prompt;
    request.value = value ? *value : QString();
    request.echo = echo;
    // The back-end writes into a local copy, so a cancelled box leaves the caller's *value
    // untouched even if something was written before the cancel. Starting from the default keeps
    // it when the back-end accepts without writing.
    QString answer = request.value;
    if (!backend().input(request, &answer))
        return false;
    if (value)
        *value = answer;
    return true;
}

QString inputBox(const QString &title, const QString &prompt, const QString &defaultValue)
{
    QString value = defaultValue;
    // Cancelling and accepting the default unchanged give the same result; a caller that must tell
    // them apart needs inputText().
    return inputText(title, prompt, &value) ? value : defaultValue;
}

namespace {
QString chooseFile(FileRequest::Kind kind, const QString &title, const QString &start,
                   const QString &filter)
{
    FileRequest request;
    request.kind = kind;
    request.title = title;
    request.start = start;
    request.filter = filter;
    QString path;
    // The path counts only on acceptance, so anything a cancelled chooser left in it is discarded.
    return backend().chooseFile(request, &path) ? path : QString();
}
} // namespace

QString openFile(const QString &title, const QString &start, const QString &filter)
{
    return chooseFile(FileRequest::Kind::Open, title, start, filter);
}

QString saveFile(const QString &title, const QString &suggestion, const QString &filter)
{
    return chooseFile(FileRequest::Kind::Save, title, suggestion, filter);
}

QString chooseFolder(const QString &title, const QString &start)
{
    // A folder choice has no file types to offer, so the filter stays empty.
    return chooseFile(FileRequest::Kind::Folder, title, start, {});
}

bool ExibirDialogo(const QString &mensagem, const QString &caption, TfrmDialogTipo tipo)
{
    // An earlier step may have blocked the input; the user must be able to answer.
    liberarEntrada();
    return backend().exibirDialogo(clerkText(mensagem), caption, tipo);
}

void Aguarde(const QString &sTitulo, const QString &sTexto, int timeOut, bool bMostra,
             bool fechaAutomatico)
{
    WaitRequest request;
    request.titulo = sTitulo;
    request.texto = sTexto;
    request.timeOut = timeOut;
    request.mostra = bMostra;
    request.fechaAutomatico = fechaAutomatico;
    backend().aguarde(request);
}

void FechaAguarde()
{
    // Closing is the same request with mostra false, so the back-end handles showing and hiding in
    // one method.
    Aguarde(QString(), QString(), 0, false, false);
}

void mostraStatus(const QString &text)
{
    backend().status(text, true);
}

void fechaStatus()
{
    backend().status(QString(), false);
}

void bloquearEntrada()
{
    s_inputBlocked = true;
}

void liberarEntrada()
{
    s_inputBlocked = false;
}

bool entradaBloqueada()
{
    return s_inputBlocked;
}

} // namespace kd::dialogs
