#pragma once

// The expense kinds of production (c000090): code, "DESPESA" and its default "PERCENTUAL".
// Opened from the expense grid's pop-up "Cadastrar Despesas".

#include "platform/ui/numberboxes.h"
#include "platform/ui/registerwindow.h"

class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::stock {

class Tfrmdespesa_industria : public ui::RegisterWindow
{
    Q_OBJECT

public:
    Tfrmdespesa_industria(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                          QWidget *owner = nullptr);

protected:
    QString codeCounter() const override { return QStringLiteral("000090"); }
    void openDataset() override;
    bool validate() override;
    QWidget *firstField() const override;
    void modeChanged(Mode mode) override;

private:
    QLineEdit *m_despesa = nullptr;
    QLineEdit *m_percentual = nullptr;
    ui::NumberBoxes m_numbers;
};

} // namespace kd::stock
