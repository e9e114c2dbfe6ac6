#pragma once

// "VENDA | Observações": the remarks of the sale, opened by the closing. However it closes,
// what was typed becomes the sale's observation.

#include <QDialog>
#include <QString>

class QLineEdit;

namespace kd::sales {

class Tfrmvenda_obs : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmvenda_obs(QWidget *owner = nullptr);

    QLineEdit *edit() const { return m_edit; }
    // observacao_venda: the text of the field when the window closed.
    const QString &observacao() const { return m_observacao; }

    static QString observacaoVenda(QWidget *owner);

    void done(int result) override;

private:
    QLineEdit *m_edit = nullptr;
    QString m_observacao;
};

} // namespace kd::sales
