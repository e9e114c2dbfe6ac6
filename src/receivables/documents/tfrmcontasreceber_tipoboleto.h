#pragma once

// "CONTAS A RECEBER | Boletos / Duplicatas": the choice behind the receivables window's
// functions menu (F12). Its answer is 0 when left without "Ok", else 1 "Boleto - Individual",
// 2 "Boleto - Renegociar", 3 "Duplicatas - Individual", 4 "Duplicatas - Renegociar"; the
// registration acts on it once the window has closed.

#include <QDialog>

class QRadioButton;

namespace kd::receivables::documents {

class Tfrmcontasreceber_tipoboleto final : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmcontasreceber_tipoboleto(QWidget *owner = nullptr);

    int choice() const { return m_choice; }
    // Ticks the choice (1 to 4).
    void choose(int choice);
    void ok();

private:
    QList<QRadioButton *> m_options;
    int m_choice = 0;
};

} // namespace kd::receivables::documents
