#pragma once

// The back-end of tests: answers each dialog from a queue of scripted answers, in order,
// and records every call so a test can assert the exact title, text, icon and buttons.
// A dialog with no answer left, or with an answer that does not fit it (a button the box
// does not offer, a text for a message), is recorded as a problem and answered as Esc
// would; the failure handler is told at once (by default a warning), and problems()
// lists them all.

#include "platform/dialogs/dialogbackend.h"

#include <QStringList>

#include <functional>

namespace kd::dialogs {

struct DialogCall
{
    enum class Kind { Message, Input, Dialogo, Memo, File };

    Kind kind = Kind::Message;
    QString title; // title or caption; Titulo of a memo
    QString text;  // text or message; the prompt of an input box; Texto of a memo
    Icon icon = Icon::None;
    Buttons buttons; // what the dialog offers
    Button defaultButton = Button::NoButton;
    QString value; // input box: the default shown; file chooser: where it starts
    FileRequest::Kind fileKind = FileRequest::Kind::Open;
    QString filter; // file chooser
    Echo echo = Echo::Normal;
    TfrmDialogTipo dialogoTipo = tdtPergunta;
    TMyIconeMensagemMemo memoTipo = icInformacaomm;
    QList<TMyButtons> memoBotoes;
    bool answered = false;
    QString problem; // empty when answered as scripted

    QString describe() const;
};

// What the wait and status windows were asked to do; they take no answer.
struct WindowCall
{
    enum class Kind { Wait, Status };

    Kind kind = Kind::Wait;
    WaitRequest wait; // Aguarde's arguments (FechaAguarde: empty, false, false)
    QString statusText;
    bool statusVisible = false;
};

class ScriptedDialogs : public DialogBackend
{
public:
    ScriptedDialogs();

    // Answers, consumed in the order the dialogs come.
    void answer(Button button);           // a message box button; Yes/Ok confirm the others
    void answerText(const QString &text); // an input box or a file chooser accepted with it
    void accept();                        // confirm; an input box keeps its default
    void reject();                        // Esc or cancel

    const QList<DialogCall> &calls() const { return m_calls; }
    const QList<WindowCall> &windowCalls() const { return m_windowCalls; }
    QList<DialogCall> unanswered() const;
    int pendingAnswers() const { return int(m_answers.size()); }

    // Whether the wait window would now be on screen.
    bool waitVisible() const { return m_waitVisible; }

    // Every problem: dialogs without a fitting answer, answers left over. Empty when the
    // script and the dialogs matched.
    QStringList problems() const;

    // Answers scripted but not consumed yet.
    QStringList unusedAnswers() const;

    void setFailureHandler(std::function<void(const QString &)> handler);
    void clear();

    Button message(const MessageRequest &request) override;
    bool input(const InputRequest &request, QString *value) override;
    bool exibirDialogo(const QString &mensagem, const QString &caption,
                       TfrmDialogTipo tipo) override;
    bool chooseFile(const FileRequest &request, QString *path) override;
    bool mensagemMemo(const MemoRequest &request) override;
    void aguarde(const WaitRequest &request) override;
    void status(const QString &text, bool visible) override;

protected:
    void report(const QString &problem) const;

private:
    struct Answer
    {
        enum class Kind { Button, Text, Accept, Reject };
        Kind kind;
        Button button = Button::NoButton;
        QString text;
        QString describe() const;
    };

    // Takes the next answer for the call, or records the call as unanswered.
    bool take(DialogCall &call, Answer *answer);
    void fail(DialogCall &call, const QString &problem);

    QList<Answer> m_answers;
    QList<DialogCall> m_calls;
    QList<WindowCall> m_windowCalls;
    bool m_waitVisible = false;
    std::function<void(const QString &)> m_failureHandler;
};

} // namespace kd::dialogs
