#pragma once

// The confirmation dialog behind ExibirDialogo: a message, a picture by kind, a confirm
// button and, for questions, a cancel button. Enter confirms, Esc cancels.

#include "platform/dialogs/dialogtypes.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace kd::dialogs {

class TfrmDialog : public QDialog
{
    Q_OBJECT

public:
    // Modal results, with the values the callers compare against.
    static constexpr int mrCancel = 2;
    static constexpr int mrYes = 6;

    static constexpr int kWidth = 289;
    static constexpr int kHeight = 163;

    explicit TfrmDialog(QWidget *parent = nullptr);

    // Sets the message, caption and kind as ExibirDialogo does before showing.
    void prepare(const QString &mensagem, const QString &caption, TfrmDialogTipo tipo);

    // How much the message needs beyond the label's design size (never negative).
    QSize labelGrowth() const;

    TfrmDialogTipo ICONE = tdtPergunta;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyKind();
    void placeControls();

    QLabel *m_caption = nullptr;
    QLabel *m_imgIco = nullptr;
    QLabel *m_lblmen = nullptr;
    QPushButton *m_btnConfirmar = nullptr;
    QPushButton *m_btnCancelar = nullptr;
    QSize m_designLabel;
};

} // namespace kd::dialogs
