#pragma once

#include <QDialog>

#include <optional>

class QPlainTextEdit;

namespace kd::invoicing {

// "NFe- NOTAS FISCAIS DE SAÍDA |Correção": the text of a correction letter. "&OK" takes it
// without accents when it has 15 to 1000 characters (the event's limits); closing any other
// way gives nothing.
class TfrmCorrecao : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCorrecao(QWidget *owner = nullptr);

    // The text for the invoice list's `correcao`; none when the window was closed otherwise.
    const std::optional<QString> &correcao() const { return m_correcao; }
    void ok();

    static QString lengthMessage()
    {
        return QStringLiteral("A correção deve ter entre 15 e 1000 caracteres!");
    }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPlainTextEdit *m_memo = nullptr;
    std::optional<QString> m_correcao;
};

} // namespace kd::invoicing
