#pragma once

// "Orçamento - Lançamento de Item": finds products for the quote being edited and hands each
// confirmed item to the quote window's draft; stays open for the next product until Esc.

#include "quotes/quoteitementry.h"
#include "sales/counter/rowpickerwindow.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kd::quotes {

// "Orçamento Grade": the product's grid cells.
class Tfrmorcamento_grade : public sales::RowPickerWindow
{
    Q_OBJECT
public:
    Tfrmorcamento_grade(const QList<QVariantMap> &rows, QWidget *owner = nullptr);
};

// "Orçamento Serial": the product's available serials.
class TfrmOrcamento_serial : public sales::RowPickerWindow
{
    Q_OBJECT
public:
    TfrmOrcamento_serial(const QList<QVariantMap> &rows, QWidget *owner = nullptr);
};

class TfrmOS_item : public QDialog
{
    Q_OBJECT

public:
    // confirmed takes each item (and advances item_orcamento); itemNumber answers it.
    TfrmOS_item(frame::Tfrmmodulo &modulo, QuoteItemHooks hooks, QString terminal,
                std::function<void(QuoteItem)> confirmed, std::function<int()> itemNumber,
                QWidget *owner = nullptr);

    // Enter in the product field.
    void findProduct();
    // Leaving the quantity, the price or a discount field.
    bool quantityLeft();
    void priceLeft();
    void discountPercentLeft();
    void discountMoneyLeft();
    // "Confirmar".
    void confirmar();
    QuoteItemEntry &entry() { return m_entry; }

private:
    struct Figures
    {
        double qtde = 0;
        double unitario = 0;
        double desconto1 = 0;
        double desconto2 = 0;
    };
    // The typed figures; nothing after the first refused box was shown.
    std::optional<Figures> figures();
    void setNumber(QLineEdit *field, double value, int decimals = 2);
    void recompute();
    void clearFields();
    void showProduct();

    frame::Tfrmmodulo &m_modulo;
    QuoteItemEntry m_entry;
    std::function<void(QuoteItem)> m_confirmed;
    std::function<int()> m_nextNumber;
    QLineEdit *m_produto = nullptr;
    QLabel *m_estoque = nullptr;
    QLabel *m_serial = nullptr;
    QLabel *m_fornecedor = nullptr;
    QLineEdit *m_cst = nullptr;
    QLineEdit *m_aliquota = nullptr;
    QLineEdit *m_qtde = nullptr;
    QLineEdit *m_unitario = nullptr;
    QLineEdit *m_subtotal = nullptr;
    QLineEdit *m_desconto1 = nullptr;
    QLineEdit *m_desconto2 = nullptr;
    QLineEdit *m_total = nullptr;
    QWidget *m_subgrupoPanel = nullptr;
    QLineEdit *m_subgrupo = nullptr;
    QPushButton *m_gravar = nullptr;
};

} // namespace kd::quotes
