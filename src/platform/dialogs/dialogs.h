#pragma once

// What the rest of the program calls to show a message, ask a question or a value, and
// to show the wait and status windows. Every call goes to the current back-end
// (dialogbackend.h), so a test answers them from a script and reads what was shown.

#include "platform/dialogs/dialogtypes.h"

namespace kd::dialogs {

// A message box with the given icon, buttons and default button; answers the button
// pressed (the escape button when closed otherwise).
Button message(Icon icon, const QString &title, const QString &text, Buttons buttons = Button::Ok,
               Button defaultButton = Button::NoButton);

void information(const QString &title, const QString &text);
void warning(const QString &title, const QString &text);
void error(const QString &title, const QString &text);
Button question(const QString &title, const QString &text,
                Buttons buttons = Button::Yes | Button::No, Button defaultButton = Button::Yes);

// Asks for a line of text; *value holds the default and, when accepted, the answer.
bool inputText(const QString &title, const QString &prompt, QString *value,
               Echo echo = Echo::Normal);
// The classic input box: the answer, or the default when the box is cancelled.
QString inputBox(const QString &title, const QString &prompt, const QString &defaultValue);

// The file choosers; each answers the chosen path, empty when cancelled.
QString openFile(const QString &title, const QString &start = {}, const QString &filter = {});
QString saveFile(const QString &title, const QString &suggestion = {}, const QString &filter = {});
QString chooseFolder(const QString &title, const QString &start = {});

// The confirmation dialog: a question (confirm/cancel) or an error or notice (close).
bool ExibirDialogo(const QString &mensagem, const QString &caption, TfrmDialogTipo tipo);

// The wait window: fills it; shows it or hides it; with fechaAutomatico it also shows
// and hides itself after timeOut seconds. Never blocks.
void Aguarde(const QString &sTitulo, const QString &sTexto, int timeOut = 0, bool bMostra = true,
             bool fechaAutomatico = false);
void FechaAguarde();

// The NF-e status window, shown with the text until hidden.
void mostraStatus(const QString &text);
void fechaStatus();

// Keyboard and mouse blocking during a download. Linux has no such system-wide block, so
// these only keep the flag; the dialogs lift it before they ask.
void bloquearEntrada();
void liberarEntrada();
bool entradaBloqueada();

} // namespace kd::dialogs
