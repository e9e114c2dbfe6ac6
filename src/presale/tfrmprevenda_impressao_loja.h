#pragma once

// "Aviso de Impressão" of the shop closing: the invoice model, asked before the sale is
// written ("02 - NF + NF (Troca)" pre-selected when an item goes back), and the number
// dialog "VENDA | Impressão da Nota Fiscal" for each invoice. After the commit the same
// prompt offers "Imprimir" again when a print failed; it never writes anything.

#include "presale/shopinvoice.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace kd::presale {

class Tfrmprevenda_impressao_loja : public QDialog
{
    Q_OBJECT

public:
    // `exchange`: a pre-sale item has a quantity below 0. `copies`: VENDA_QTDE_VIAS_NOTA.
    Tfrmprevenda_impressao_loja(bool exchange, int copies, QWidget *owner = nullptr);

    // After a failed print: the model is fixed and "ESC | Sair" gives the reprint up.
    void setReprint();

    ShopInvoiceModel model() const;
    void setModel(ShopInvoiceModel model);
    // "Imprimir".
    void imprimir();

    static QString closeRefusal()
    {
        return QStringLiteral("Favor escolher o meio de impressao e clicar em \"OK\"!");
    }

public slots:
    void reject() override;

private:
    QComboBox *m_modelo = nullptr;
    QSpinBox *m_vias = nullptr;
    bool m_reprint = false;
};

class Tfrmprevenda_nf_loja : public QDialog
{
    Q_OBJECT

public:
    Tfrmprevenda_nf_loja(const QString &proposal, QWidget *owner = nullptr);

    QLineEdit *enf() const { return m_enf; }
    // Enter: the text zero-filled to six characters.
    void confirmar();
    const QString &numero() const { return m_numero; }

public slots:
    void reject() override;

private:
    QLineEdit *m_enf = nullptr;
    QString m_numero;
};

} // namespace kd::presale
