#pragma once

// Values that travel between the callers of the dialogs, the back-end that shows them and
// the script that answers them in tests.

#include <QFlags>
#include <QList>
#include <QString>

namespace kd::dialogs {

enum class Icon { None, Information, Warning, Critical, Question };

enum class Button : unsigned {
    NoButton = 0,
    Ok = 0x01,
    Cancel = 0x02,
    Yes = 0x04,
    No = 0x08,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
    Close = 0x80,
};
Q_DECLARE_FLAGS(Buttons, Button)

enum class Echo { Normal, Password };

// Kind of an ExibirDialogo call; the value is also the index of its picture.
enum TfrmDialogTipo { tdtPergunta = 0, tdtErro = 1, tdtInfo = 2 };

// Kind of a memo message: picks its picture, caption and title colour.
enum TMyIconeMensagemMemo {
    icInformacaomm = 0,
    icDeletarmm = 1,
    icQuestaomm = 2,
    icCuidadomm = 3,
    icErromm = 4,
};

// Button sets of the memo message window.
enum TMyButtons { mbSimNaomm = 0, mbOkmm = 1 };

struct MessageRequest
{
    Icon icon = Icon::None;
    QString title;
    QString text;
    Buttons buttons = Button::Ok;
    Button defaultButton = Button::NoButton;
};

struct InputRequest
{
    QString title;
    QString prompt;
    QString value; // shown at first; the answer on acceptance
    Echo echo = Echo::Normal;
};

struct MemoRequest
{
    QString titulo;
    QString texto;
    TMyIconeMensagemMemo tipo = icInformacaomm;
    QList<TMyButtons> botoes;
};

// A file or folder chooser: an existing file to open, a file to save (asked to confirm an
// existing one by the dialog itself) or an existing folder.
struct FileRequest
{
    enum class Kind { Open, Save, Folder };

    Kind kind = Kind::Open;
    QString title;
    QString start;  // the folder shown first, or the suggested file
    QString filter; // "PDF (*.pdf)", several joined by ";;"; empty: every file
};

// What Aguarde asks of the wait window.
struct WaitRequest
{
    QString titulo;
    QString texto;
    int timeOut = 0;
    bool mostra = false;
    bool fechaAutomatico = false;
};

// The answer of a box closed without a button: its cancel-like button, else its first.
Button escapeButton(Buttons buttons);

QString buttonName(Button button);
QString buttonsName(Buttons buttons); // "Yes|No"
QString iconName(Icon icon);

} // namespace kd::dialogs

Q_DECLARE_OPERATORS_FOR_FLAGS(kd::dialogs::Buttons)
