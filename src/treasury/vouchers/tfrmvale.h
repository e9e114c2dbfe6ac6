#pragma once

// "Despesas Funcionarios": salary payments, advances and vouchers with their signed receipt;
// the simple list ("Relatório Simplicado"), the inactivation ("Inativar Operação") and the
// reports ("Relatorios Financeiros - Funcionários").

#include "platform/report/rowset.h"
#include "registers/lookups/reportwindow.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::vouchers {

// How a window shows its forms modally and its previews; tests drive them instead.
using DialogRunner = std::function<int(QDialog &)>;
using PreviewRunner = std::function<void(report::Report &)>;

class TfrmVale : public QDialog
{
    Q_OBJECT

public:
    TfrmVale(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
             QWidget *owner = nullptr);

    void setDialogRunner(DialogRunner runner) { m_run = std::move(runner); }
    void setPreviewRunner(PreviewRunner runner) { m_preview = std::move(runner); }

    // What the employee look-up hands back.
    void setEmployee(const QString &code, const QString &name);
    // "F2 | Finalizar": false when nothing was stored (said, or no kind chosen).
    bool finalizar();
    void relatorios();

    QString savedCode() const { return m_saved; }
    ui::DateBox *edata() const { return m_data; }
    QLineEdit *efuncionario() const { return m_funcionario; }
    QPlainTextEdit *mdescricao() const { return m_descricao; }
    QComboBox *combo_tipo() const { return m_tipo; }
    QLineEdit *evalor() const { return m_valor; }

private:
    void chooseEmployee();
    void previewReceipt(const QString &code, const QString &templateName);

    frame::Tfrmmodulo &m_modulo;
    lookups::ReportServices &m_services;
    DialogRunner m_run;
    PreviewRunner m_preview;
    QString m_employeeCode;
    QString m_saved;
    ui::DateBox *m_data = nullptr;
    QLineEdit *m_funcionario = nullptr;
    QPlainTextEdit *m_descricao = nullptr;
    QComboBox *m_tipo = nullptr;
    QLineEdit *m_valor = nullptr;
};

class TFrm_vale_rel : public QDialog
{
    Q_OBJECT

public:
    TFrm_vale_rel(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                  QWidget *owner = nullptr);

    void setDialogRunner(DialogRunner runner) { m_run = std::move(runner); }

    void setEmployee(const QString &code, const QString &name);
    // "Filtrar": the active vouchers of the employee between the two dates, inclusive.
    void filtrar();
    void inativar();
    void relatorios();

    QDateEdit *edata1() const { return m_first; }
    QDateEdit *edata2() const { return m_last; }
    QTableWidget *grid() const { return m_grid; }

private:
    void chooseEmployee();

    frame::Tfrmmodulo &m_modulo;
    lookups::ReportServices &m_services;
    DialogRunner m_run;
    QString m_employeeCode;
    QLineEdit *m_funcionario = nullptr;
    QDateEdit *m_first = nullptr;
    QDateEdit *m_last = nullptr;
    QTableWidget *m_grid = nullptr;
};

class Tfrm_vale_inativar : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_vale_inativar(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    // "F2 | Finalizar": false for a code that names no voucher (said, nothing changed).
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

class TFrm_Vale_Rel_2 : public lookups::ReportWindow
{
    Q_OBJECT

public:
    TFrm_Vale_Rel_2(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                    QWidget *owner = nullptr);

    // "F7 | Visualizar": nothing happens while no report is chosen.
    bool visualizarRelatorio();

    QComboBox *combo_situacao() const { return m_situacao; }
    QDateEdit *edata1() const { return m_first; }
    QDateEdit *edata2() const { return m_last; }

protected:
    Run prepareRun() override;

private:
    QComboBox *m_situacao = nullptr;
    QDateEdit *m_first = nullptr;
    QDateEdit *m_last = nullptr;
    report::RowSet m_rows;
};

} // namespace kd::vouchers
