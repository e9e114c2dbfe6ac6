#pragma once

// The agreements register ("CONVÊNIOS | Ficha de Cadastro") over the data module's
// qrconvenio. A change of the discount or the limit of an existing agreement needs
// "Alterar Convênio"; an agreement still named by a customer is not deleted.

#include "platform/ui/registerwindow.h"

#include <QVariant>

class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::receivables {

class Tfrmconvenio : public ui::RegisterWindow
{
    Q_OBJECT

public:
    Tfrmconvenio(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                 QWidget *owner = nullptr);

    static QString inUseText()
    {
        return QStringLiteral("Existem clientes cadastrados para este convênio! Impossível "
                              "prosseguir com exclusão!");
    }

    // Leaving the fields (what focus-out and Enter run).
    bool leaveName();
    bool leaveCnpj();
    bool leaveDate();
    // A guarded amount ("Desconto", "Limite") left: an existing agreement's change needs
    // the authorisation, else the value it had when entered comes back.
    bool leaveGuarded(QLineEdit *edit);

protected:
    QString codeCounter() const override { return QStringLiteral("000071"); }
    bool givesCodeBack() const override { return false; }
    void openDataset() override;
    void newRecord() override;
    bool validate() override;
    QString userLogText(int kind) const override;
    QString deleteAuthorisationText() const override { return QStringLiteral("Excluir CONVENIO"); }
    bool mayDelete() override;
    void locate() override;
    QWidget *firstField() const override;
    void modeChanged(Mode mode) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    frame::Tfrmmodulo &m_modulo;
    ui::DateBox *m_data = nullptr;
    QLineEdit *m_nome = nullptr;
    QLineEdit *m_cnpj = nullptr;
    QLineEdit *m_desconto = nullptr;
    QLineEdit *m_limite = nullptr;
    QLineEdit *m_diaPagamento = nullptr;
    QHash<QLineEdit *, QString> m_entered; // the guarded fields' texts when entered
    bool m_leaving = false;                // a field's leaving is being checked
};

} // namespace kd::receivables
