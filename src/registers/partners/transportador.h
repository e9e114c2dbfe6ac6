#pragma once

#include "platform/ui/registerwindow.h"

#include <QHash>
#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DateBox;
class FieldFactory;
class FormRegistry;
} // namespace kd::ui

namespace kd::partners {

// The carrier register "TRANSPORTADOR | Ficha de Cadastro" over the data module's
// `qrtransportador` (c000010): drivers (TIPO 1) and transport companies (TIPO 2).
//
// A new carrier takes its code from the counter "000010"; cancelling the inclusion gives
// the code back while nobody took a later one. The document is checked on leaving: a
// carrier that already has it is offered instead of a second record, a CPF or CNPJ that
// fails its check keeps the focus ("CPF Inválido!", "CNPJ Inválido!"). Deleting needs a
// log-in at level 4 and nothing else. Database errors are shown and undo the unit of work.
class Tfrmtransportador : public ui::RegisterWindow
{
    Q_OBJECT

public:
    // forms opens the city search, the carrier search and the carrier lists; without it
    // those commands do nothing.
    Tfrmtransportador(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                      ui::FormRegistry *forms = nullptr, QWidget *owner = nullptr);
    ~Tfrmtransportador() override;

    // What leaving these fields does (public so that it runs without a screen); false when
    // the focus stays in the field.
    bool sairTipo();
    bool sairDocumento();
    bool sairData();
    void sairNumero();
    // The city button: the city search, whose outcome is copied whatever it is.
    void pesquisarCidade();

protected:
    QString codeCounter() const override { return QStringLiteral("000010"); }
    bool givesCodeBack() const override { return !m_keepCode; }
    void openDataset() override;
    bool validate() override;
    QString userLogText(int kind) const override;
    QString deleteAuthorisationText() const override;
    void locate() override;
    void reports() override;
    QWidget *firstField() const override;
    void currentRecordChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void browseCaptions();
    void open(const QString &className);

    frame::Tfrmmodulo &m_modulo;
    ui::FormRegistry *m_forms;
    std::unique_ptr<ui::FieldFactory> m_factory;
    QHash<QString, QWidget *> m_fields;
    QLineEdit *m_etipo = nullptr;
    QLineEdit *m_enome = nullptr;
    QLineEdit *m_ecpf = nullptr;
    QLineEdit *m_ecidade = nullptr;
    QLineEdit *m_enumero = nullptr;
    ui::DateBox *m_edata = nullptr;
    QLineEdit *m_eobs3 = nullptr;
    QLabel *m_lrg = nullptr;
    QLabel *m_lcpf = nullptr;
    QPushButton *m_bcidade = nullptr;
    bool m_leaving = false;
    bool m_keepCode = false;
};

} // namespace kd::partners
