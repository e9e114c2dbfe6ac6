#pragma once

// "Conferência de Caixa": the counted amounts of a terminal's shift, confronted with its
// closing and saved with the safe entry of the cash; the inactivation dialog
// ("Inativar Conferencia").

#include "treasury/cash/conference/cashconference.h"

#include <QDialog>

#include <functional>

class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {
class ReportServices;
} // namespace kd::lookups

namespace kd::cash {

class TFrm_conferencia : public QDialog
{
    Q_OBJECT

public:
    TFrm_conferencia(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                     QWidget *owner = nullptr);

    // How the window shows its forms modally; tests drive them instead.
    using DialogRunner = std::function<int(QDialog &)>;
    void setDialogRunner(DialogRunner runner) { m_run = std::move(runner); }

    // What the employee look-up hands back.
    void setEmployee(const QString &code, const QString &name);
    QString employeeCode() const { return m_employeeCode; }
    // "F2 | Salvar": false when refused (the message was shown, nothing written).
    bool salvar();
    void inativar();
    void relatorios();
    // "Lançar Cartões": the card entry, preset for a conference.
    void lancarCartoes();

    QString savedCode() const { return m_saved; }
    QLineEdit *ecaixa() const { return m_caixa; }
    QDateTimeEdit *edata() const { return m_data; }
    QLineEdit *efuncionario() const { return m_funcionario; }
    QLineEdit *amount(Counted kind) const { return m_amounts[int(kind)]; }
    QPlainTextEdit *mobs() const { return m_obs; }
    QPushButton *bsalvar() const { return m_bsalvar; }

private:
    void chooseEmployee();
    // A typed code or beginning of a name: the one employee it names, else the look-up.
    void employeeTyped();

    frame::Tfrmmodulo &m_modulo;
    lookups::ReportServices &m_services;
    DialogRunner m_run;
    QString m_employeeCode;
    QString m_saved;
    QLineEdit *m_caixa = nullptr;
    QDateTimeEdit *m_data = nullptr;
    QLineEdit *m_funcionario = nullptr;
    std::array<QLineEdit *, kCountedKinds> m_amounts{};
    QPlainTextEdit *m_obs = nullptr;
    QPushButton *m_bsalvar = nullptr;
};

class Tfrm_conf_inativar : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_conf_inativar(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    // "Finalizar": false for an unknown code (said, nothing changed).
    bool finalizar();

    QLineEdit *eautorizador() const { return m_autor; }
    QLineEdit *ecodigo() const { return m_codigo; }
    QPlainTextEdit *mmotivo() const { return m_motivo; }

private:
    frame::Tfrmmodulo &m_modulo;
    QLineEdit *m_autor = nullptr;
    QLineEdit *m_codigo = nullptr;
    QPlainTextEdit *m_motivo = nullptr;
};

} // namespace kd::cash
