#pragma once

// "Integração NFE | Emporium": a ticket of the outside point of sale, found by number, date
// and terminal, imported as a new invoice of the branch (EmporiumImport). The outside
// connection is opened each time the window is shown, from the "IntegracaoNFE" section of
// the NF-e settings file (password through the protector), and closed with the window.

#include "invoicing/exchange/emporiumimport.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::invoicing {

struct EmporiumWindowServices
{
    explicit EmporiumWindowServices(frame::Tfrmmodulo &m)
        : modulo(m)
    {
    }
    frame::Tfrmmodulo &modulo;
    // The NF-e settings file; empty: the program folder's.
    QString settingsFile;
    // The protector's key file; empty: this user's.
    QString keyFile;
    EmporiumImport::StepHook stepHook;
};

class Tfrmintegracaonfe_emporium : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmintegracaonfe_emporium(EmporiumWindowServices services, QWidget *owner = nullptr);
    ~Tfrmintegracaonfe_emporium() override;

    static QString className() { return QStringLiteral("Tfrmintegracaonfe_emporium"); }

    // Opens the outside connection; false (after the message) when it cannot.
    bool FormShow();
    // "F6 | Localizar e Importar".
    void bimportarClick();

    bool connected() const;
    // The branch, store and default city of the settings file.
    const EmporiumSettings &settings() const { return m_settings; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();

    EmporiumWindowServices m_services;
    EmporiumSettings m_settings;
    std::unique_ptr<db::Connection> m_pos;
    bool m_shown = false;
    QLineEdit *m_ecupom = nullptr;
    ui::DateBox *m_edata = nullptr;
    QLineEdit *m_epdv = nullptr;
    QLineEdit *m_ecpf = nullptr;
};

} // namespace kd::invoicing
