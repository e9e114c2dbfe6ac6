#pragma once

#include "platform/ui/registerwindow.h"

class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::fiscal {

// The CFOP register ("CFOP | Ficha de Cadastro") over the data module's qrCFOP (c000030).
class Tfrmcfop : public ui::RegisterWindow
{
    Q_OBJECT

public:
    Tfrmcfop(ui::RegisterServices &services, frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    // Leaving "CFOP:" and "Tipo:"; false (focus kept) when the value is refused.
    bool leaveCfop();
    bool leaveTipo();

protected:
    QString codeFieldName() const override { return QStringLiteral("CFOP"); }
    void openDataset() override;
    bool validate() override;
    QString userLogText(int kind) const override;
    QString deleteAuthorisationText() const override;
    void locate() override;
    QWidget *firstField() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    frame::Tfrmmodulo &m_modulo;
    QLineEdit *m_cfop = nullptr;
    QLineEdit *m_natureza = nullptr;
    QLineEdit *m_tipo = nullptr;
};

} // namespace kd::fiscal
