#pragma once

// "PRODUTO | Pedido ao Fornecedor": the orders to suppliers. Browse mode shows the stored
// orders one by one (states, find panel, totals, print preview, PDF and e-mail to the
// supplier); edit mode holds one order as a document in memory, which "Gravar" writes in one
// unit of work and "Cancelar" drops. State changes and the deletion are units of their own
// after a new log-in.

#include "purchasing/orders/orderservices.h"
#include "purchasing/orders/purchaseorder.h"

#include <QDialog>
#include <QHash>
#include <QPoint>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::purchasing::orders {

class Tfrmproduto_pedido_item;

class Tfrmproduto_pedido : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmproduto_pedido(OrderServices services, QWidget *owner = nullptr);
    ~Tfrmproduto_pedido() override;

    static QString className() { return QStringLiteral("Tfrmproduto_pedido"); }

    const PurchaseOrder &order() const { return m_order; }
    bool editing() const { return m_editing; }
    QString status() const;

    // Browse mode.
    void incluir();
    void alterar();
    void excluir();
    void cancelarPedido(); // F4: cancel or reactivate
    void fecharPedido();   // F10: close (received) or reopen
    void totalizar();
    void imprimir();
    void enviarEmail();
    void primeiro();
    void anterior();
    void proximo();
    void ultimo();
    // Shows the stored order of that code.
    void showOrder(const QString &codigo);
    // The find panel: "Número", "Data" or "Fornecedor", then "Localizar".
    void localizar(int kind, const QString &text);
    QTableWidget *foundRows() const { return m_found; }
    void chooseFound(int row);

    // Edit mode.
    bool gravar();
    void cancelar();
    void incluirItem();
    void alterarItem();
    void excluirItem();
    // Leaving the header fields; false when the cursor stays.
    bool numeroLeft();
    bool fornecedorLeft();
    ui::DateBox *dateBox(const QString &column) const;
    bool dateLeft(const QString &column);
    void dateEntered();
    void selectItem(int row);

    QLineEdit *field(const QString &column) const { return m_edits.value(column); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void reloadCodes();
    void showDocument();
    void showItems();
    void setEditing(bool editing);
    void readHeader();
    void runItem(OrderItem item, bool include);
    // TfrmLoc_fornecedor: the supplier chosen; the second also makes it the order's.
    bool locateSupplier(QString *code, QString *name);
    bool takeLocatedSupplier();
    // The supplier in the field, checked as fornecedorLeft() does unless it was already.
    bool supplierChecked();
    QString supplierName(const QString &codigo) const;
    int storedState();
    // F4 and F10: from open to `target` or back after the question `reopen`.
    void changeState(const QString &funcao, int target, const QString &reopen);
    void refuse(const kd::Error &error, const QString &title);

    OrderServices m_services;
    PurchaseOrder m_order;
    bool m_editing = false;
    QStringList m_codes;
    QString m_checkedSupplier;
    int m_pos = -1;
    int m_itemRow = -1;

    QHash<QString, QLineEdit *> m_edits;
    QLabel *m_title = nullptr;
    QPoint m_dragFrom;
    QLabel *m_fornecedor = nullptr;
    QPushButton *m_bfornecedor = nullptr;
    QLabel *m_status = nullptr;
    QTabWidget *m_pages = nullptr;
    QTableWidget *m_items = nullptr;
    QLabel *m_itens = nullptr;
    QLabel *m_total = nullptr;
    QGroupBox *m_totais = nullptr;
    QLabel *m_totPedido = nullptr;
    QLabel *m_totRecebido = nullptr;
    QLabel *m_totFalta = nullptr;
    QGroupBox *m_find = nullptr;
    QComboBox *m_findKind = nullptr;
    QLineEdit *m_findText = nullptr;
    QTableWidget *m_found = nullptr;
    QList<QPushButton *> m_browseButtons;
    QList<QPushButton *> m_editButtons;
};

} // namespace kd::purchasing::orders
