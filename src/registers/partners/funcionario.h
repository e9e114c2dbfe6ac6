#pragma once

#include "platform/ui/registerwindow.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::ui {
class DateBox;
class FieldFactory;
class FormRegistry;
} // namespace kd::ui

namespace kd::partners {

class FuncionarioCadastro;

// The employee register "FUNCIONÁRIOS | Ficha de Cadastro" over the data module's
// `qrfunci` (c000008): personal data, job, dates, pay, the roles other windows look for,
// the point-of-sale password and log-in, and the card tag of a fuel attendant.
//
// A new employee takes its code from the counter "000008" (a cancelled one leaves a gap)
// with the three role flags 0. Saving posts the row, writes the user log and commits; then,
// when the tag is filled, the attendant card is written in the pump-automation database,
// and a failure there is shown without undoing the saved employee. The password is kept
// scrambled (Cript) and shown in clear only while its field has the focus. Deleting needs
// a log-in at level 4 and is refused while sales, purchases or service orders name the
// employee.
class Tfrmfuncionario : public ui::RegisterWindow
{
    Q_OBJECT

public:
    // Prints the label on the printer (answers false when nothing was printed), or shows it.
    using LabelRunner = std::function<bool(report::Report &)>;

    // forms opens the city search, the employee search and the employee lists; without it
    // those commands do nothing.
    Tfrmfuncionario(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                    ui::FormRegistry *forms = nullptr, QWidget *owner = nullptr);
    ~Tfrmfuncionario() override;

    // The job list of FUNCAO, in its order.
    static QStringList funcoes();

    // What leaving these fields does (public so that it runs without a screen); false when
    // the focus stays in the field.
    bool sairCpf();
    bool sairData(QLineEdit *edit);
    void entrarSenha();
    void sairSenha();
    void pesquisarCidade();

    // "Gerar Senha", "Imprimir Senha", "Imprimir Código".
    void gerarSenha();
    void imprimirSenha();
    void imprimirCodigo();

    // How the label reaches the printer and the preview (tests read the report).
    void setLabelPrinter(LabelRunner runner) { m_printer = std::move(runner); }
    void setLabelPreview(LabelRunner runner) { m_preview = std::move(runner); }

protected:
    QString codeCounter() const override { return QStringLiteral("000008"); }
    bool givesCodeBack() const override { return false; }
    void openDataset() override;
    void newRecord() override;
    bool validate() override;
    QString userLogText(int kind) const override;
    // The attendant card of a tag, once the save is committed.
    void afterSaved(bool inserted) override;
    QString deleteAuthorisationText() const override;
    bool mayDelete() override;
    void locate() override;
    void reports() override;
    QWidget *firstField() const override;
    void modeChanged(Mode mode) override;
    void currentRecordChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void open(const QString &className);
    void applyDisplayRules();
    void showSalary();
    void showPassword();
    bool storeSalary();
    QString storedPassword() const;
    bool printLabel(const QString &text, bool direct);

    frame::Tfrmmodulo &m_modulo;
    ui::FormRegistry *m_forms;
    std::unique_ptr<FuncionarioCadastro> m_cadastro;
    std::unique_ptr<ui::FieldFactory> m_factory;
    QHash<QString, QWidget *> m_fields;
    QLineEdit *m_esituacao = nullptr;
    QLineEdit *m_enome = nullptr;
    QLineEdit *m_ecpf = nullptr;
    QLineEdit *m_ecidade = nullptr;
    QLineEdit *m_esalario = nullptr;
    QLineEdit *m_eobs3 = nullptr;
    QLineEdit *m_esenha = nullptr;
    QLineEdit *m_etag = nullptr;
    ui::DateBox *m_edata_admissao = nullptr;
    ui::DateBox *m_edata_demissao = nullptr;
    ui::DateBox *m_enascimento = nullptr;
    QComboBox *m_efuncao = nullptr;
    QCheckBox *m_cvendedor = nullptr;
    QCheckBox *m_ccaixa = nullptr;
    QLabel *m_lsenha = nullptr;
    QLabel *m_ldata_demissao = nullptr;
    QGroupBox *m_gpdv = nullptr;
    LabelRunner m_printer;
    LabelRunner m_preview;
    bool m_leaving = false;
    // The salary field's text as typed when a save began (null: not being typed).
    QString m_salarioDigitado;
    bool m_senhaAberta = false;
};

} // namespace kd::partners
