#pragma once

#include "fiscalfiles/sintegra/library/sintegralibrary.h"
#include "fiscalfiles/sintegra/sintegrarun.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDate;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTextEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::fiscalfiles::sintegra {

// The Sintegra generation window: company, period, codes and records on top, the run's
// coloured log and gauge on "Geração do Arquivo", the output and validator paths on
// "Configuração". F2 "Gerar" runs the generation (SintegraRun), F3 "Abrir" and F5 "Validar"
// start the validator, Esc aborts a run or else closes the window.
class Tfrmsintegra_gerar : public QDialog
{
    Q_OBJECT

public:
    // acesso: whether the logged-in user may use a function code.
    Tfrmsintegra_gerar(frame::Tfrmmodulo &modulo, ui::FormRegistry *forms,
                       std::function<bool(const QString &)> acesso, QWidget *parent = nullptr);
    ~Tfrmsintegra_gerar() override;

    void btgerarClick();
    void babrirClick();
    void bvalidarClick();
    SintegraRun &run() { return *m_run; }

    static QString defaultOutputPath();
    // Puts the record builders into the run of every window made afterwards; set once at
    // start-up by the builders' folder, which builds on this one.
    static void setRecordBuilders(std::function<void(SintegraRun &)> install);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void companyChosen();
    void addLog(const QString &text, const QColor &colour);
    void tickInventoryFor(const QDate &firstDay);
    void openRegister(const QString &className, const QString &code);

    frame::Tfrmmodulo &m_modulo;
    ui::FormRegistry *m_forms;
    std::function<bool(const QString &)> m_acesso;
    SintegraLibrary m_library;
    std::unique_ptr<SintegraRun> m_run;

    QComboBox *COMBO_EMPRESA = nullptr;
    QLabel *lcnpj = nullptr;
    QLabel *lie = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QComboBox *ComboBox3 = nullptr;
    QDateEdit *DateEdit1 = nullptr;
    QDateEdit *DateEdit2 = nullptr;
    QHash<QString, QCheckBox *> m_boxes;
    QList<QCheckBox *> m_productBoxes;
    QTabWidget *m_pages = nullptr;
    QTextEdit *RichEdit1 = nullptr;
    QProgressBar *FlatGauge1 = nullptr;
    QLineEdit *edit1 = nullptr;
    QLineEdit *ed_validador = nullptr;
    QPushButton *btgerar = nullptr;
    QPushButton *babrir = nullptr;
    QPushButton *bvalidar = nullptr;
    QPushButton *bsair = nullptr;
    bool m_loaded = false;
};

} // namespace kd::fiscalfiles::sintegra
