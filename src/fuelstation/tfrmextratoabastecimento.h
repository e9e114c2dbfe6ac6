#pragma once

#include <QDateTime>
#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::fuelstation {

// "Extrato de Abastecimento": a receipt-sized fuelling statement for one vehicle, every item
// typed or picked here. The registration typed last is kept for the user (per-user settings
// file), not in the program folder.
class Tfrmextratoabastecimento : public QDialog
{
    Q_OBJECT

public:
    struct Services
    {
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        // Shows the prepared statement; empty: a modal preview.
        std::function<void(report::Report &)> preview;
    };

    Tfrmextratoabastecimento(frame::Tfrmmodulo &modulo, Services services,
                             QWidget *owner = nullptr);

    // The statement's own layout (85 x 210 mm), as a template text.
    static QByteArray layout();

    void FormShow();
    void ComboBox1Change();
    void Edit2Exit();
    void Button1Click();
    // False when nothing was shown (the message was shown).
    bool bimprimirClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    frame::Tfrmmodulo &m_modulo;
    Services m_services;
    bool m_shown = false;
    QLineEdit *m_logo = nullptr;
    QPlainTextEdit *m_subTexto = nullptr;
    QLineEdit *m_insc = nullptr;
    QComboBox *m_carro = nullptr;
    QLineEdit *m_placa = nullptr;
    QLineEdit *m_ano = nullptr;
    QLineEdit *m_qtd = nullptr;
    QLineEdit *m_telefone = nullptr;
    QPlainTextEdit *m_endereco = nullptr;
    QPlainTextEdit *m_local = nullptr;
    QPlainTextEdit *m_rodape = nullptr;
};

} // namespace kd::fuelstation
