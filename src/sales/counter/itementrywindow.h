#pragma once

// The window of the item entry ("Venda - Lançamento de Item", Tfrmvenda_item_2) and of the
// return entry ("Venda - Devolução de Item", Tfrmvenda_devolucao): the product field, the
// available stock, serial or size, quantity, unit price and discount, "Confirmar" and
// "ESC | Cancelar". The chain and the writing are ItemEntry's; the window shows what it found
// and opens the pickers. The item entry stays open for the next item; the return entry
// closes after one line.

#include "sales/counter/itementry.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kd::sales {

struct CounterServices;
struct SaleSession;

class ItemEntryWindow : public QDialog
{
    Q_OBJECT

public:
    ItemEntry &entry() const { return *m_entry; }

    QLineEdit *eproduto() const { return m_eproduto; }
    QLineEdit *rqtde() const { return m_rqtde; }
    QLineEdit *runitario() const { return m_runitario; }
    QLineEdit *rdesconto1() const { return m_rdesconto1; }
    QLineEdit *rdesconto2() const { return m_rdesconto2; }
    QLabel *restoque() const { return m_restoque; }
    QLabel *lserial() const { return m_lserial; }
    QLabel *rtotal() const { return m_rtotal; }

    // Enter in the product field.
    void lookUp();
    // Leaving the quantity (false: refused, focus back on it) and the other amounts.
    bool quantityLeft();
    void recompute();
    void percentLeft();
    void amountLeft();
    // "Confirmar": true when a line was written.
    bool confirm();
    void clearFields();

    static QString badPriceText()
    {
        return QStringLiteral("Favor informar um valor unitário válido!");
    }

    QWidget *psubgrupo() const { return m_psubgrupo; }
    QLineEdit *esubgrupo() const { return m_esubgrupo; }
    // Enter in the subgroup code, and its look-up button.
    void subgroupEntered();
    void subgroupLookUp();

signals:
    void lineWritten();
    // A vehicle was sold (auto-parts variant): its application text.
    void vehicleSold(const QString &aplicacao);

protected:
    ItemEntryWindow(const CounterServices &services, SaleSession &session, SaleWorkTable &table,
                    ItemEntry::Mode mode, QWidget *owner);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    double number(const QLineEdit *edit) const;
    // False (after saying so) when the unit price is text that is no number.
    bool priceReadable();
    void setNumber(QLineEdit *edit, double value, int decimals = 2);
    ItemEntryHooks windowHooks();
    void loadSubgroups();
    void showSubgroup(const QString &code, const QString &name);

    const CounterServices &m_services;
    ItemEntry::Mode m_mode;
    std::unique_ptr<ItemEntry> m_entry;
    QLineEdit *m_eproduto = nullptr;
    QLabel *m_restoque = nullptr;
    QLabel *m_lserial = nullptr;
    QLabel *m_lfornecedor = nullptr;
    QLineEdit *m_ecst = nullptr;
    QLineEdit *m_ealiquota = nullptr;
    QLineEdit *m_rqtde = nullptr;
    QLineEdit *m_runitario = nullptr;
    QLineEdit *m_rdesconto1 = nullptr;
    QLineEdit *m_rdesconto2 = nullptr;
    QLabel *m_rsubtotal = nullptr;
    QLabel *m_rtotal = nullptr;
    QPushButton *m_bgravar = nullptr;
    QWidget *m_psubgrupo = nullptr;
    QLineEdit *m_esubgrupo = nullptr;
    QLabel *m_lsubgrupo = nullptr;
    QLineEdit *m_ecomplemento = nullptr;
    // The quantity text last checked against the stock, and the answer: leaving the field
    // for "Confirmar" checks it once, not twice.
    QString m_checkedQuantity;
    bool m_quantityAllowed = false;
};

class Tfrmvenda_item_2 : public ItemEntryWindow
{
    Q_OBJECT

public:
    Tfrmvenda_item_2(const CounterServices &services, SaleSession &session, SaleWorkTable &table,
                     QWidget *owner = nullptr);
};

class Tfrmvenda_devolucao : public ItemEntryWindow
{
    Q_OBJECT

public:
    Tfrmvenda_devolucao(const CounterServices &services, SaleSession &session,
                        SaleWorkTable &table, QWidget *owner = nullptr);
};

} // namespace kd::sales
