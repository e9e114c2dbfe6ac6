#pragma once

#include "catalogue/variants/boundproductregister.h"

class QTableView;

namespace kd::catalogue {

// The pharmacy product register "PRODUTO FARMA | Ficha de Cadastro": laboratory (the brand),
// active ingredient, presentation, the generic (CODRECEITA "SIM" / "NÃO") and controlled
// flags, the health-ministry registration, the maximum consumer price, the sale fraction
// (PRECO_PROMOCAO) and the lots; the "Movimento" page charts twelve months of sales and
// purchases.
class Tfrmproduto_farma : public BoundProductRegister
{
    Q_OBJECT

public:
    Tfrmproduto_farma(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                      ui::FormRegistry *forms = nullptr, QWidget *owner = nullptr);
    ~Tfrmproduto_farma() override;

    bool sairReferencia() override;
    bool sairDescricao() override;
    // Leaving the CFOP box: an empty one opens its look-up.
    void sairCfop();
    // The "Movimento" page's figures: the month labels and the bars of both charts.
    QStringList monthLabels() const { return m_monthLabels; }
    QList<double> salesBars() const { return m_salesBars; }
    QList<double> purchaseBars() const { return m_purchaseBars; }
    db::Dataset &qrlote() const { return *m_qrlote; }
    void fornecedorCodigo();

protected:
    void buildHeader(QGridLayout *grid) override;
    void buildStockFields(QGridLayout *grid) override;
    void addPages() override;
    bool pharmacy() const override { return true; }
    void refreshPage(QWidget *page) override;
    QString defaultTipo() const override { return QStringLiteral("00 - Mercadoria para Revenda"); }
    bool setsDefaultGroup() const override { return true; }
    bool logsChanges() const override { return true; }
    void locate() override;

private:
    QWidget *buildMovementPage();
    QWidget *buildLotPage();
    void showMovement();
    void loadLots();

    std::unique_ptr<db::Dataset> m_qrlote;
    QWidget *m_movementPage = nullptr;
    QWidget *m_lotPage = nullptr;
    QWidget *m_salesChart = nullptr;
    QWidget *m_purchaseChart = nullptr;
    QLineEdit *m_ecfop = nullptr;
    QLineEdit *m_eapresentacao = nullptr;
    QLineEdit *m_eprincipio = nullptr;
    QStringList m_monthLabels;
    QList<double> m_salesBars;
    QList<double> m_purchaseBars;
};

} // namespace kd::catalogue
