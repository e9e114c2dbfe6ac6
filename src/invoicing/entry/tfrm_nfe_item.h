#pragma once

// The NF-e item editor ("NFE | Edição do Item"), window-modal over the entry form: finds the
// product by code, barcode, description or serial, proposes its prices and taxes
// (ItemTaxes) and writes one row of the entry form's items. An item needs a product, a
// quantity above 0 and a CFOP.

#include "invoicing/tables/invoicerecords.h"
#include "invoicing/tables/itemtaxes.h"

#include <QDialog>
#include <QVariantMap>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace kd::invoicing {

class Tfrm_nfe_incluir;

class Tfrm_nfe_item : public QDialog
{
    Q_OBJECT

public:
    Tfrm_nfe_item(Tfrm_nfe_incluir &entry, QWidget *owner = nullptr);

    void startNew();
    void startChange(int row);

    // Finds the product of the search text and fills the window; true when one was taken.
    bool Carregar_produto(const QString &text);

    // Leaving quantity or unit price, the total typed, the discount, the ICMS fields.
    void quantityOrPriceLeft();
    void totalLeft();
    void discountValueLeft();
    void discountPercentLeft();
    void taxesLeft();

    // "F2 | Gravar": false (after the message) when the item lacks what it needs.
    bool Gravar();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void clear();
    void fillFrom(const InvoiceItem &item);
    InvoiceItem item() const;
    void takeProduct(const QVariantMap &row);
    bool priceMissing();
    void applyTaxes(double total);
    void showPisCofins(const ItemTaxResult &r);
    // On a change of quantity, price or total: the product's own PIS and COFINS on `total`.
    void productPisCofins(double total);
    void setMoney(QLineEdit *edit, double v);

    Tfrm_nfe_incluir &m_entry;
    int m_row = -1; // the row being changed; -1 for a new item
    QVariantMap m_product;
    QString m_serial, m_cellCode, m_cellText;
    // The product bears PIS and COFINS (its PISCOFINS "S").
    bool m_pisCofins = false;

    QLineEdit *m_ecodigo = nullptr, *m_eproduto = nullptr, *m_eunidade = nullptr,
              *m_encm = nullptr, *m_ecomplemento = nullptr;
    QLabel *m_lestoque = nullptr, *m_lserial = nullptr, *m_lnumeracao = nullptr,
           *m_llancamento = nullptr, *m_litem = nullptr, *m_lstatus = nullptr, *m_lcfop = nullptr;
    QLineEdit *m_eqtde = nullptr, *m_eunitario = nullptr, *m_esubtotal = nullptr,
              *m_edesc_perc = nullptr, *m_edesc_valor = nullptr, *m_etotal = nullptr;
    QCheckBox *m_check_total = nullptr;
    QLineEdit *m_ecst = nullptr, *m_ecfop = nullptr, *m_ecsosn = nullptr;
    QLineEdit *m_eicms = nullptr, *m_ereducao = nullptr, *m_ebase = nullptr,
              *m_evalor_icms = nullptr, *m_emva = nullptr, *m_ebase_sub = nullptr,
              *m_evalor_sub = nullptr, *m_eisento = nullptr, *m_eoutras = nullptr;
    QComboBox *m_cbcst_ipi = nullptr;
    QLineEdit *m_eipi = nullptr, *m_evalor_ipi = nullptr, *m_ecod_enq = nullptr,
              *m_epeso_bruto = nullptr, *m_epeso_liquido = nullptr, *m_eipi_dev_qtd = nullptr,
              *m_eipi_dev_vlr = nullptr, *m_epis_base = nullptr, *m_epis_aliq = nullptr,
              *m_epis_valor = nullptr, *m_ecofins_base = nullptr, *m_ecofins_aliq = nullptr,
              *m_ecofins_valor = nullptr, *m_ecod_anp = nullptr, *m_edesc_anp = nullptr;
    QWidget *m_fuel = nullptr;
};

} // namespace kd::invoicing
