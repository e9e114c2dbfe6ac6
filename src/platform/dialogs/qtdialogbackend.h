#pragma once

// The back-end of the running program: real modal Qt dialogs with Portuguese captions.
// Without a QApplication (a console tool) it shows nothing, warns and answers as Esc.

#include "platform/dialogs/dialogbackend.h"

#include <memory>

class QInputDialog;
class QMessageBox;

namespace kd::dialogs {

class QtDialogBackend : public DialogBackend
{
public:
    Button message(const MessageRequest &request) override;
    bool input(const InputRequest &request, QString *value) override;
    bool exibirDialogo(const QString &mensagem, const QString &caption,
                       TfrmDialogTipo tipo) override;
    bool chooseFile(const FileRequest &request, QString *path) override;
    bool mensagemMemo(const MemoRequest &request) override;
    void aguarde(const WaitRequest &request) override;
    void status(const QString &text, bool visible) override;

    // The dialogs as they are shown, built without running them.
    static std::unique_ptr<QMessageBox> createMessageBox(const MessageRequest &request);
    static std::unique_ptr<QInputDialog> createInputDialog(const InputRequest &request);
    static QString buttonCaption(Button button);
};

} // namespace kd::dialogs
