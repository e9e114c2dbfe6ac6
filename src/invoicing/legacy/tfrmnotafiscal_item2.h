#pragma once

// "NOTA FISCAL DE SAÍDA | Edição de Item": the legacy invoice form's modal item editor. It
// finds the product (code, barcode, description prefix, available serial), lets the user
// pick a serial or a grid cell, proposes the taxes (ItemTaxes) and hands one item to the
// form's draft, which adjusts the header by the difference. Its working values (the CFOP
// type and margin, the barcode, the chosen serial and grid cell) belong to this editor and
// start afresh for every product.

#include "invoicing/entry/nfeentry.h"
#include "invoicing/tables/invoicerecords.h"
#include "sales/counter/rowpickerwindow.h"

#include <QDialog>
#include <QVariantMap>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kd::invoicing {

class Tfrmnotafiscal;

class TfrmNotaFiscal_Item_Serial : public sales::RowPickerWindow
{
    Q_OBJECT
public:
    TfrmNotaFiscal_Item_Serial(const QList<QVariantMap> &serials, QWidget *owner = nullptr);
};

class TfrmNotaFiscal_Item_grade : public sales::RowPickerWindow
{
    Q_OBJECT
public:
    TfrmNotaFiscal_Item_grade(const QList<QVariantMap> &cells, QWidget *owner = nullptr);
};

class TfrmNotaFiscal_Item2 : public QDialog
{
    Q_OBJECT

public:
    // row -1: a new item ("Inclusão"); otherwise the draft's item to change ("Edição").
    TfrmNotaFiscal_Item2(Tfrmnotafiscal &form, int row, QWidget *owner = nullptr);

    // True once an item was handed to the draft: the opener then asks for another.
    bool repete_item_notafiscal = false;
    QString tipo_cfop;
    double margem_agregada_cfop = 0;
    QString codbarra_item;

    bool carrega_produto(const QString &text);
    void produtoEntered();
    void quantityOrPriceLeft();
    void totalLeft();
    void discountPercentLeft();
    void discountValueLeft();
    bool cstEntered();
    bool csosnEntered();
    bool cfopLeft();
    void icmsLeft();
    bool Gravar();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void fillFrom(const InvoiceItem &item);
    InvoiceItem item() const;
    void applyTaxes(bool fromCfop);
    void pisCofins(double base);
    bool priceMissing();
    void setMoney(QLineEdit *edit, double v);
    QLineEdit *edit(const char *name) const;

    Tfrmnotafiscal &m_form;
    int m_row = -1;
    InvoiceItem m_before;
    BranchInfo m_branch;
    QString m_crt;
    QVariantMap m_product;
    QString m_serial, m_gradeNumeracao, m_gradeCodigo;

    QLabel *m_pstate = nullptr, *m_pcodigo = nullptr, *m_lstatus = nullptr;
    QCheckBox *m_blancar_total = nullptr;
    QComboBox *m_cb_cstipi = nullptr;
    QPlainTextEdit *m_complemento = nullptr;
};

} // namespace kd::invoicing
