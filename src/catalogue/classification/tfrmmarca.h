#pragma once

#include "platform/ui/registerwindow.h"

#include <functional>

class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::catalogue {

// The brand register ("MARCA/FABRICANTE | Ficha de Cadastro", "LABORATÓRIOS | ..." in the
// fuel-station line of business as the configuration numbers it) over the data module's
// qrmarca. A new name that another brand already has is offered with that brand's address
// before the inclusion goes on; a CNPJ typed as digits is stored with its punctuation.
class Tfrmmarca : public ui::RegisterWindow
{
    Q_OBJECT

public:
    Tfrmmarca(frame::Tfrmmodulo &modulo, ui::RegisterServices &services, QWidget *owner = nullptr);

    // Leaving the name, the CNPJ and the date (false: the focus stays).
    bool nomeSaiu();
    bool cnpjSaiu();
    bool dataSaiu();

    // "12345678000195" as "12.345.678/0001-95"; any other text unchanged.
    static QString formattedCnpj(const QString &digits);

protected:
    QString codeCounter() const override { return QStringLiteral("000019"); }
    void openDataset() override;
    void newRecord() override;
    bool validate() override;
    void locate() override;
    QWidget *firstField() const override;

private:
    // Leaving the field runs check; a refusal puts the focus back.
    void onLeave(QLineEdit *edit, const std::function<bool()> &check);

    frame::Tfrmmodulo &m_modulo;
    ui::DateBox *m_edata = nullptr;
    QLineEdit *m_enome = nullptr;
    QLineEdit *m_ecnpj = nullptr;
    bool m_leaving = false; // a field's leaving is being checked
};

} // namespace kd::catalogue
