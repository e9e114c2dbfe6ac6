/*
 * Plays the user's part: each dialog method copies its request into a DialogCall, lets take() pull
 * the front answer, judges whether that answer fits, and appends the record to m_calls. One dialog
 * uses up at most one answer, fitting or not, so an unfitting answer is not offered to the next
 * dialog. fail() turns a record into a problem and reports it before the record is appended, so a
 * failure handler does not yet see that call in calls(). Wait and status requests bypass the queue
 * and are only logged.
 */
#include "platform/dialogs/scripteddialogs.h"

#include <QDebug>

namespace kd::dialogs {

namespace {
QString kindName(DialogCall::Kind kind)
{
    switch (kind) {
    case DialogCall::Kind::Message:
        return QStringLiteral("message");
    case DialogCall::Kind::Input:
        return QStringLiteral("input");
    case DialogCall::Kind::Dialogo:
        return QStringLiteral("ExibirDialogo");
    case DialogCall::Kind::Memo:
        return QStringLiteral("Mensagem");
    case DialogCall::Kind::File:
        return QStringLiteral("file chooser");
    }
    return QString();
}

Icon iconOf(TfrmDialogTipo tipo)
{
    switch (tipo) {
    case tdtPergunta:
        return Icon::Question;
    case tdtErro:
        return Icon::Critical;
    case tdtInfo:
        return Icon::Information;
    }
    return Icon::None;
}

// icDeletarmm and icCuidadomm both give Warning, so only memoTipo tells them apart in a recorded
// call.
Icon iconOf(TMyIconeMensagemMemo tipo)
{
    switch (tipo) {
    case icInformacaomm:
        return Icon::Information;
    case icDeletarmm:
        return Icon::Warning;
    case icQuestaomm:
        return Icon::Question;
    case icCuidadomm:
        return Icon::Warning;
    case icErromm:
        return Icon::Critical;
    }
    return Icon::None;
}
} // namespace

QString DialogCall::describe() const
{
    // The five strings go into one arg() call, which replaces all markers in a single pass.
    // Chained calls would also replace a %2 that happens to stand in a title or text.
    return QStringLiteral("%1 [%2] \"%3\": \"%4\" buttons %5")
        .arg(kindName(kind), iconName(icon), title, text, buttonsName(buttons));
}

QString ScriptedDialogs::Answer::describe() const
{
    switch (kind) {
    case Kind::Button:
        return QStringLiteral("button ") + buttonName(button);
    case Kind::Text:
        return QStringLiteral("text \"%1\"").arg(text);
    case Kind::Accept:
        return QStringLiteral("accept");
    case Kind::Reject:
        return QStringLiteral("reject");
    }
    return QString();
}

// Until setFailureHandler() is called, problems go to the Qt warning log; noquote() keeps the text
// from being quoted and escaped.
ScriptedDialogs::ScriptedDialogs()
    : m_failureHandler(
        [](const QString &problem) { qWarning().noquote() << "kd::dialogs script:" << problem; })
{
}

void ScriptedDialogs::answer(Button button)
{
    m_answers.append({Answer::Kind::Button, button, QString()});
}

void ScriptedDialogs::answerText(const QString &text)
{
    m_answers.append({Answer::Kind::Text, Button::NoButton, text});
}

void ScriptedDialogs::accept()
{
    m_answers.append({Answer::Kind::Accept, Button::NoButton, QString()});
}

void ScriptedDialogs::reject()
{
    m_answers.append({Answer::Kind::Reject, Button::NoButton, QString()});
}

// Includes calls whose answer did not fit, since fail() sets answered back to false.
QList<DialogCall> ScriptedDialogs::unanswered() const
{
    QList<DialogCall> result;
    for (const DialogCall &call : m_calls)
        if (!call.answered)
            result.append(call);
    return result;
}

// Dialog problems come first, in call order, then the answers still queued. Called in the middle
// of a script, it therefore also lists answers whose dialogs are yet to come.
QStringList ScriptedDialogs::problems() const
{
    QStringList result;
    for (const DialogCall &call : m_calls)
        if (!call.answered)
            result << call.problem + QStringLiteral(": ") + call.describe();
    return result + unusedAnswers();
}

QStringList ScriptedDialogs::unusedAnswers() const
{
    QStringList result;
    for (const Answer &answer : m_answers)
        result << QStringLiteral("answer never used: ") + answer.describe();
    return result;
}

void ScriptedDialogs::report(const QString &problem) const
{
    // An empty handler silences the reports; problems() still lists them.
    if (m_failureHandler)
        m_failureHandler(problem);
}

void ScriptedDialogs::setFailureHandler(std::function<void(const QString &)> handler)
{
    m_failureHandler = std::move(handler);
}

// Keeps the failure handler, so the script can be reused for a second round.
void ScriptedDialogs::clear()
{
    m_answers.clear();
    m_calls.clear();
    m_windowCalls.clear();
    m_waitVisible = false;
}

// The answer is written only when true is returned. The answered flag is provisional: the caller
// must still check the fit and call fail() if it is wrong.
bool ScriptedDialogs::take(DialogCall &call, Answer *answer)
{
    if (m_answers.isEmpty()) {
        fail(call, QStringLiteral("dialog with no scripted answer"));
        return false;
    }
    *answer = m_answers.takeFirst();
    call.answered = true;
    return true;
}

void ScriptedDialogs::fail(DialogCall &call, const QString &problem)
{
    call.answered = false;
    call.problem = problem;
    report(problem + QStringLiteral(": ") + call.describe());
}

// Only a button the box offers fits here; accept(), reject() and answerText() do not. With Yes and
// No offered, answer(Button::Yes) returns Yes, while answer(Button::Ok) is a problem and returns
// what escapeButton() gives for Yes and No.
Button ScriptedDialogs::message(const MessageRequest &request)
{
    DialogCall call;
    call.kind = DialogCall::Kind::Message;
    call.title = request.title;
    call.text = request.text;
    call.icon = request.icon;
    call.buttons = request.buttons ? request.buttons : Buttons(Button::Ok);
    call.defaultButton = request.defaultButton;

    Button result = escapeButton(call.buttons);
    Answer answer;
    if (take(call, &answer)) {
        if (answer.kind == Answer::Kind::Button && (call.buttons & answer.button))
            result = answer.button;
        else
            fail(call, QStringLiteral("answer does not fit (") + answer.describe() + ')');
    }
    // Appended last because the list stores a copy, and take() and fail() still change the record.
    m_calls.append(call);
    return result;
}

// A text is accepted as typed, while accept() or Ok hands back the default from the request.
// reject() or Cancel returns false without a problem, and *value is then left alone.
bool ScriptedDialogs::input(const InputRequest &request, QString *value)
{
    DialogCall call;
    call.kind = DialogCall::Kind::Input;
    call.title = request.title;
    call.text = request.prompt;
    call.value = request.value;
    call.echo = request.echo;
    call.buttons = Button::Ok | Button::Cancel;
    call.defaultButton = Button::Ok;

    bool accepted = false;
    Answer answer;
    if (take(call, &answer)) {
        const bool okButton = answer.kind == Answer::Kind::Button && answer.button == Button::Ok;
        const bool cancelButton = answer.kind == Answer::Kind::Button
                                  && answer.button == Button::Cancel;
        if (answer.kind == Answer::Kind::Text) {
            accepted = true;
            if (value)
                *value = answer.text;
        } else if (answer.kind == Answer::Kind::Accept || okButton) {
            accepted = true;
            if (value)
                *value = request.value;
        } else if (!(answer.kind == Answer::Kind::Reject || cancelButton)) {
            fail(call, QStringLiteral("answer does not fit (") + answer.describe() + ')');
        }
    }
    m_calls.append(call);
    return accepted;
}

// The recorded value is the starting place and not the result. A scripted text is the chosen path
// and is not checked against the filter or the disk.
bool ScriptedDialogs::chooseFile(const FileRequest &request, QString *path)
{
    DialogCall call;
    call.kind = DialogCall::Kind::File;
    call.title = request.title;
    call.value = request.start;
    call.fileKind = request.kind;
    call.filter = request.filter;
    call.buttons = Button::Ok | Button::Cancel;
    call.defaultButton = Button::Ok;

    bool accepted = false;
    Answer answer;
    if (take(call, &answer)) {
        const Button b = answer.kind == Answer::Kind::Button ? answer.button : Button::NoButton;
        if (answer.kind == Answer::Kind::Text) {
            accepted = true;
            if (path)
                *path = answer.text;
        } else if (!(answer.kind == Answer::Kind::Reject || b == Button::Cancel)) {
            // Only a path or a cancel fits: a chooser has no default a test could mean.
            fail(call, QStringLiteral("answer does not fit (") + answer.describe() + ')');
        }
    }
    m_calls.append(call);
    return accepted;
}

bool ScriptedDialogs::exibirDialogo(const QString &mensagem, const QString &caption,
                                    TfrmDialogTipo tipo)
{
    DialogCall call;
    call.kind = DialogCall::Kind::Dialogo;
    call.title = caption;
    call.text = mensagem;
    call.dialogoTipo = tipo;
    call.icon = iconOf(tipo);
    // TfrmDialog shows its cancel button only for tdtPergunta, so the other kinds offer Yes alone.
    call.buttons = tipo == tdtPergunta ? Button::Yes | Button::Cancel : Buttons(Button::Yes);
    call.defaultButton = Button::Yes;

    bool confirmed = false;
    Answer answer;
    if (take(call, &answer)) {
        const Button b = answer.kind == Answer::Kind::Button ? answer.button : Button::NoButton;
        // Ok counts as Yes and No as Cancel. Declining fits even when only Yes is offered, since
        // Esc closes the real window with mrCancel whatever its kind.
        if (answer.kind == Answer::Kind::Accept || b == Button::Yes || b == Button::Ok)
            confirmed = true;
        else if (!(answer.kind == Answer::Kind::Reject || b == Button::Cancel || b == Button::No))
            fail(call, QStringLiteral("answer does not fit (") + answer.describe() + ')');
    }
    m_calls.append(call);
    return confirmed;
}

bool ScriptedDialogs::mensagemMemo(const MemoRequest &request)
{
    DialogCall call;
    call.kind = DialogCall::Kind::Memo;
    call.title = request.titulo;
    call.text = request.texto;
    call.memoTipo = request.tipo;
    call.memoBotoes = request.botoes;
    call.icon = iconOf(request.tipo);
    if (request.botoes.contains(mbSimNaomm))
        call.buttons |= Button::Yes | Button::No;
    // The send-error button of an error closes with OK as well.
    if (request.botoes.contains(mbOkmm) || request.tipo == icErromm)
        call.buttons |= Button::Ok;
    // Ok wins when both button sets are asked for; with mbSimNaomm alone the default is No, so the
    // default does not confirm.
    call.defaultButton = request.botoes.contains(mbOkmm)       ? Button::Ok
                         : request.botoes.contains(mbSimNaomm) ? Button::No
                                                               : Button::NoButton;

    bool result = false;
    Answer answer;
    if (take(call, &answer)) {
        const Button b = answer.kind == Answer::Kind::Button ? answer.button : Button::NoButton;
        // With only mbSimNaomm and a tipo other than icErromm, Yes and No are offered:
        // answer(Button::Yes) gives true, answer(Button::No) gives false, and answer(Button::Ok)
        // is a problem because Ok is not offered.
        const bool offered = b != Button::NoButton && (call.buttons & b);
        if (answer.kind == Answer::Kind::Accept && (call.buttons & (Button::Ok | Button::Yes)))
            result = true;
        else if (offered && (b == Button::Ok || b == Button::Yes))
            result = true;
        else if (!(answer.kind == Answer::Kind::Reject || b == Button::Cancel
                   || (offered && b == Button::No)))
            fail(call, QStringLiteral("answer does not fit (") + answer.describe() + ')');
    }
    m_calls.append(call);
    return result;
}

void ScriptedDialogs::aguarde(const WaitRequest &request)
{
    WindowCall call;
    call.kind = WindowCall::Kind::Wait;
    call.wait = request;
    m_windowCalls.append(call);
    // As in TFAguarde, a countdown shows the window even when mostra is false. No timer runs here,
    // so the flag stays set until the next aguarde() or clear().
    m_waitVisible = request.mostra || request.fechaAutomatico;
}

void ScriptedDialogs::status(const QString &text, bool visible)
{
    WindowCall call;
    call.kind = WindowCall::Kind::Status;
    call.statusText = text;
    call.statusVisible = visible;
    m_windowCalls.append(call);
}

} // namespace kd::dialogs
