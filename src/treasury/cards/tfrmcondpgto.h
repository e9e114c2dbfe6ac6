#pragma once

// The payment-condition register ("CONDIÇÕES DE PAGAMENTO | Manutenção") over the data
// module's qrcondpgto, with the instalment rows of the current condition and their
// generator. An inclusion or change is one unit of work from "Incluir"/"Alterar" to
// "Gravar" (committed) or "Cancelar" (rolled back, generated rows included).

#include "platform/ui/registerwindow.h"
#include "treasury/cards/paymentconditions.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kd::db {
class Dataset;
class Transaction;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DataGrid;
} // namespace kd::ui

namespace kd::cards {

class Tfrmcondpgto : public ui::RegisterWindow
{
    Q_OBJECT

public:
    Tfrmcondpgto(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                 QWidget *owner = nullptr);
    ~Tfrmcondpgto() override;

    // "Gerar grade de Parcelas...": the rows of the condition made again from the
    // parameters, inside the edit's unit of work.
    void gerarParcelas();

    db::Dataset &parcelas() const { return *m_parcelas; }
    ui::DataGrid *gridParcelas() const { return m_gridParcelas; }

protected:
    QString codeCounter() const override { return QStringLiteral("000015"); }
    bool givesCodeBack() const override { return false; }
    void openDataset() override;
    bool validate() override;
    bool saveRecord() override;
    void afterCancelled(bool wasInsert, const QString &code) override;
    bool removeRecord() override;
    QString userLogText(int kind) const override;
    QString deleteAuthorisationText() const override
    {
        return QStringLiteral("Excluir Condição de Pagamento");
    }
    QWidget *firstField() const override;
    void modeChanged(Mode mode) override;
    void currentRecordChanged() override;

private:
    QString currentCode() const;
    void showRows();
    void endEdit(bool commit);

    frame::Tfrmmodulo &m_modulo;
    PaymentConditions m_conditions;
    db::Dataset *m_parcelas = nullptr;
    std::unique_ptr<db::Transaction> m_edit;
    ui::DataGrid *m_lista = nullptr;
    ui::DataGrid *m_gridParcelas = nullptr;
    QLineEdit *m_descricao = nullptr;
    QLineEdit *m_qtde = nullptr;
    QLineEdit *m_dias = nullptr;
    QComboBox *m_tipoCrediario = nullptr;
    QCheckBox *m_entrada = nullptr;
    QComboBox *m_tipoEntrada = nullptr;
};

} // namespace kd::cards
