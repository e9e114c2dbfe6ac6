#pragma once

// The register of banks, cards, card administrators and finance companies
// ("BANCOS / INSTITUIÇÕES FINANCEIRAS | Ficha de Cadastro") over the data module's qrbanco:
// the name, whether the row is a card or a finance company, the card fees and days and the
// anticipation fee. A row still named by card receivables is not deleted.

#include "platform/ui/registerwindow.h"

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

private:
    frame::Tfrmmodulo &m_modulo;
    QLineEdit *m_nome = nullptr;
    QLineEdit *m_recDebito = nullptr;
    QLineEdit *m_recCredito = nullptr;
};

} // namespace kd::cards
