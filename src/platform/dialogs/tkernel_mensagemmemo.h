#pragma once

// The memo message window: a coloured title line over a long read-only text, a picture
// and caption by kind, and the Sim/Não and Ok button sets. Mensagem shows it through the
// current dialog back-end; the window itself is built here.

#include "platform/dialogs/dialogtypes.h"

#include <QColor>
#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;
class QWidget;

namespace kd::dialogs {

class TKernel_MensagemMemo : public QDialog
{
    Q_OBJECT

public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;
    static constexpr int mrYes = 6;

    explicit TKernel_MensagemMemo(QWidget *parent = nullptr);

    // Shows the window modally; true when closed with OK or yes.
    static bool Mensagem(const QString &Titulo, const QString &Texto, TMyIconeMensagemMemo Tipo,
                         const QList<TMyButtons> &Botoes);

    // Fills the window as Mensagem does before showing it.
    void prepare(const MemoRequest &request);

    static QString captionFor(TMyIconeMensagemMemo tipo);
    static QColor titleColourFor(TMyIconeMensagemMemo tipo);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTextEdit *m_RMensagem = nullptr;
    QWidget *m_pnBtSimNao = nullptr;
    QWidget *m_pnBtOK = nullptr;
    QPushButton *m_btSim = nullptr;
    QPushButton *m_btNao = nullptr;
    QPushButton *m_btOk = nullptr;
    QPushButton *m_btEnviaErro = nullptr;
    QList<QLabel *> m_images; // by TMyIconeMensagemMemo
};

} // namespace kd::dialogs
