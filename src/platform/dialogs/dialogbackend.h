#pragma once

// The one door through which the program talks to the user in dialogs. The free functions
// of dialogs.h call the current back-end: the Qt one in the program, a script in tests.

#include "platform/dialogs/dialogtypes.h"

namespace kd::dialogs {

class DialogBackend
{
public:
    virtual ~DialogBackend();

    // A plain message box; answers the button that closed it.
    virtual Button message(const MessageRequest &request) = 0;
    // An input box; true and the typed text in *value when accepted.
    virtual bool input(const InputRequest &request, QString *value) = 0;
    // The confirmation dialog; true when confirmed.
    virtual bool exibirDialogo(const QString &mensagem, const QString &caption,
                               TfrmDialogTipo tipo)
        = 0;
    // The file or folder chooser; true and the chosen path in *path when accepted.
    virtual bool chooseFile(const FileRequest &request, QString *path) = 0;
    // The memo message window; true when closed with OK or yes.
    virtual bool mensagemMemo(const MemoRequest &request) = 0;
    // The wait window: shows, fills, counts down or hides it without blocking.
    virtual void aguarde(const WaitRequest &request) = 0;
    // The non-modal NF-e status window: shown with the text, or hidden when !visible.
    virtual void status(const QString &text, bool visible) = 0;
};

// The back-end in use: the one installed last, else the Qt back-end.
DialogBackend &backend();
// Installs a back-end (nullptr goes back to the Qt one) and answers the one it replaces.
DialogBackend *setBackend(DialogBackend *backend);

} // namespace kd::dialogs
