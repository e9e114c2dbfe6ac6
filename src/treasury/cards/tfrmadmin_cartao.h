#pragma once

// The register of banks, cards, card administrators and finance companies
// ("BANCOS / INSTITUIÇÕES FINANCEIRAS | Ficha de Cadastro") over the data module's qrbanco:
// the name, whether the row is a card or a finance company, the card fees and days and the
// anticipation fee. A row still named by card receivables is not deleted.
//
// A bank gets its clearing number ("001") as its code when it is included: typed, or chosen
// among the banks the program has slip layouts for, so that bank accounts and slips find
// it by that number. A card or finance company left without one takes the next record code.

#include "platform/ui/registerwindow.h"

class QComboBox;
class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::cards {

class Tfrmadmin_cartao : public ui::RegisterWindow
{
    Q_OBJECT

public:
    Tfrmadmin_cartao(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                     QWidget *owner = nullptr);

    static QString inUseText()
    {
        return QStringLiteral("Existem lançamentos de cartão desta instituição! Impossível "
                              "excluí-la!");
    }
    static QString daysText() { return QStringLiteral("Informe um prazo de 1 a 100 dias!"); }
    static QString numberText()
    {
        return QStringLiteral("O número do banco tem até três dígitos: é o número de "
                              "compensação, como 001 do Banco do Brasil!");
    }
    static QString takenText(const QString &numero)
    {
        return QStringLiteral("Já existe um banco com o número %1!").arg(numero);
    }

protected:
    QString codeCounter() const override { return QStringLiteral("000013"); }
    QString codeFieldName() const override { return QStringLiteral("NUMERO"); }
    bool givesCodeBack() const override { return false; }
    void openDataset() override;
    void newRecord() override;
    bool validate() override;
    QString userLogText(int kind) const override;
    QString deleteAuthorisationText() const override { return QStringLiteral("Excluir banco"); }
    bool mayDelete() override;
    void locate() override;
    QWidget *firstField() const override;
    void modeChanged(Mode mode) override;

private:
    frame::Tfrmmodulo &m_modulo;
    QComboBox *m_numeroBanco = nullptr;
    // The record code the inclusion took, for a row left without a bank number.
    QString m_codigoTomado;
    QLineEdit *m_nome = nullptr;
    QLineEdit *m_recDebito = nullptr;
    QLineEdit *m_recCredito = nullptr;
};

} // namespace kd::cards
