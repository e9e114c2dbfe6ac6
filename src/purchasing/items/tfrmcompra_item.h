#pragma once

// "NOTAS FISCAIS | Entrada - Item": one item of the purchase note in memory, typed by hand
// from the supplier's invoice. It finds the product, works out packing, amounts, shares and
// taxes (PurchaseItemCalculator), and on "Gravar" runs the price, grid, serial and yield
// steps into the item's attachments. Nothing is written here: the note's "Gravar" writes
// the item with all it brought, and a cancelled item leaves nothing.

#include "purchasing/items/itemregisters.h"
#include "purchasing/note/purchasenote.h"
#include "purchasing/note/purchaseservices.h"

#include <QDialog>
#include <QHash>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kd::purchasing::items {

// What the form keeps between the items of one note (the last item's rates and choices).
struct ItemMemory
{
    double icmsAliquota = 0, icmsReducao = 0, ipiAliquota = 0, subMargem = 0, subBase = 0,
           subProdutos = 0;
    int ipiKind = 0;
    std::optional<bool> rpreco;
};

class Tfrmcompra_item : public QDialog
{
    Q_OBJECT

public:
    Tfrmcompra_item(PurchaseServices services, PurchaseNote &note, PurchaseItem item, bool include,
                    std::shared_ptr<ItemMemory> memory, QWidget *owner = nullptr);

    static QString className() { return QStringLiteral("Tfrmcompra_item"); }

    // The item as the form holds it now.
    const PurchaseItem &item() const { return m_item; }
    // Items saved by continuous entry, in order.
    const QList<PurchaseItem> &savedItems() const { return m_saved; }
    // Whether a navigation button saved items into the note.
    bool navigated() const { return m_navigated; }

    // Typing into a box (by objectName) and leaving it: false when the rule keeps the cursor.
    bool type(const QString &name, const QString &text);
    bool fieldLeft(const QString &name);
    // Enter in the product code and in the supplier's code.
    bool productEntered();
    bool supplierCodeEntered();
    void chooseIpiKind(int kind);
    void setRpreco(bool on);
    void bvalorOutrasClick();
    void bserialClick();
    // "Gravar": false when refused. An included item stays open for the next one; a changed
    // item closes.
    bool bgravarClick();
    void bcancelarClick();
    // Navigation while changing: saves the current item and shows another (0 first, 1 prior,
    // 2 next, 3 last).
    bool navigate(int where);

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *edit(const char *column, QWidget *parent, int width = 90);
    // The caption above a box, for its refusals; a figure's box becomes a number box under
    // the column's decimals.
    QLineEdit *withCaption(QLineEdit *e, const QString &caption);
    void showItem();
    bool readField(const QString &name);
    bool readAll();
    void takeProduct(const ProductRow &product, bool fromLookup);
    bool saveItem();
    void runPriceStep();
    void runGridStep();
    void runYieldStep();
    int runDialog(QDialog &dialog);
    void startNextItem();
    void focus(const QString &name);
    QString lookup(const QString &lookupClass, const QString &locSql = {});

    PurchaseServices m_services;
    PurchaseNote &m_note;
    PurchaseItem m_item;
    bool m_include;
    std::shared_ptr<ItemMemory> m_memory;
    ItemRegisters m_registers;
    std::optional<ProductRow> m_product;
    double m_custoAnterior = 0;
    QList<PurchaseItem> m_saved;
    int m_originalIndex = -1;
    bool m_showing = false;
    bool m_navigated = false;

    QHash<QString, QLineEdit *> m_edits;
    QHash<QString, QString> m_captions; // column -> the caption above its box
    QLineEdit *m_codFornecedor = nullptr;
    QLineEdit *m_perc = nullptr;
    QLabel *m_produto = nullptr;
    QLabel *m_natureza = nullptr;
    QLabel *m_cstDescricao = nullptr;
    QComboBox *m_retido = nullptr;
    QComboBox *m_ipi = nullptr;
    QCheckBox *m_rpreco = nullptr;
    QCheckBox *m_atualiza = nullptr;
    QPushButton *m_serial = nullptr;
    QPushButton *m_gravar = nullptr;
    QWidget *m_lote = nullptr;
    QList<QPushButton *> m_navigation;
};

// Installs the item form and the writer part into the purchase windows' services.
void installItemEditor(PurchaseServices &services);

} // namespace kd::purchasing::items
