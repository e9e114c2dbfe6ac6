#pragma once

#include "exchange/accounting/accountingexport.h"

#include <QDate>
#include <QDialog>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::exchange::accounting {

// "Exportação de Dados": company, output folder and period; F2 writes the Prosoft set and shows
// the inconsistencies found, F4 writes the Mastermaq file (after filling the entry work table
// for the chosen company and period), F3 empties the copy pane and the progress, Esc closes.
class Tfrmexporta : public QDialog
{
    Q_OBJECT

public:
    struct Services
    {
        std::function<QDate()> today = [] { return QDate::currentDate(); };
        // Shows the prepared inconsistency report; empty: a modal preview.
        std::function<void(report::Report &)> preview;
        // Where "rel" lies; empty: the program folder.
        QString programFolder;
    };

    Tfrmexporta(frame::Tfrmmodulo &modulo, ui::FormRegistry *forms, Services services,
                QWidget *parent = nullptr);
    ~Tfrmexporta() override;

    void btransfereClick();
    void bcancelaClick();
    void btmastermaqClick();
    void btprosoftwClick();
    // The single-file passes: each records its rows in rxlog but neither shows nor empties it.
    void btnota_entrada_psClick();
    void btnota_saida_psClick();
    void btfaturas_psClick();
    void btreducaoz_psClick();

    QList<Inconsistency> &rxlog() { return m_rxlog; }
    bool running() const { return m_running; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void FormShow();
    void COMBO_EMPRESAExit();
    void Add_Log(const QString &text, const QColor &colour);
    void showReport();
    QString companyCode() const;
    AccountingExport::Services exportServices();
    void singlePass(void (AccountingExport::*pass)(const QString &));

    frame::Tfrmmodulo &m_modulo;
    ui::FormRegistry *m_forms;
    Services m_services;
    QList<Inconsistency> m_rxlog;
    bool m_running = false;
    bool m_shown = false;

    QComboBox *COMBO_EMPRESA = nullptr;
    QLabel *lcnpj = nullptr;
    QLabel *lie = nullptr;
    QLineEdit *ecaminho = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QDateEdit *DateEdit1 = nullptr;
    QDateEdit *DateEdit2 = nullptr;
    QTextEdit *RichEdit1 = nullptr;
    QTextEdit *RichEdit2 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *btransfere = nullptr;
    QPushButton *bcancela = nullptr;
    QPushButton *btmastermaq = nullptr;
    QPushButton *bretorna = nullptr;
};

} // namespace kd::exchange::accounting
