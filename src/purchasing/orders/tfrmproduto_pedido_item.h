#pragma once

// "PEDIDO DE COMPRA | Edição de Itens": one item of the order in the order window, typed by
// code or barcode or taken from the supplier's purchase suggestion (sales of the period less
// stock). It changes the order document only: the order's "Gravar" writes it.

#include "purchasing/orders/orderservices.h"
#include "purchasing/orders/purchaseorder.h"
#include "purchasing/orders/purchasesuggestion.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace kd::purchasing::orders {

class Tfrmproduto_pedido_item : public QDialog
{
    Q_OBJECT

public:
    // `item` is a new row (with its code) when `include`, else a copy of the order's item.
    Tfrmproduto_pedido_item(OrderServices &services, PurchaseOrder &order, OrderItem item,
                            bool include, QWidget *owner = nullptr);

    const QList<SuggestionRow> &suggestions() const { return m_suggestions; }
    const OrderItem &item() const { return m_item; }
    bool fromList() const { return m_fromList; }
    // Items saved into the order while the window was open.
    int saved() const { return m_saved; }

    // Double click or Enter on a row of the suggestion list.
    void takeSuggestion(int row);
    // Leaving the product field: by code (fewer than 7 characters) or barcode.
    bool produtoLeft();
    // The product look-up button.
    void lookupProduto();
    // Leaving "Quantidade:" or "Unitário-R$:": TOTAL = QTDE x UNITARIO.
    bool valuesLeft();
    // Leaving "Recebido:"; false when it is above the ordered quantity.
    bool recebidoLeft();
    // Leaving "Início:" or "Fim:": the list again, with inactive products too.
    void periodoLeft();
    // "Pedir pela Grade de Números".
    void abrirGrade();
    // "F2 | Gravar": false when a field is refused.
    bool gravar();
    // "ESC | Cancelar".
    void cancelar();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void loadSuggestions(bool onlyActive);
    void showItem();
    void showSuggestionInfo();
    void setProduct(const QString &codigo, const QString &codbarra, const QString &produto,
                    const QString &unidade, double precocusto, bool usaGrade);
    bool findProduct(const QString &column, const QString &value);
    bool readValues();
    void setGridButton(bool usaGrade);
    void startNewItem();

    OrderServices &m_services;
    PurchaseOrder &m_order;
    OrderItem m_item;
    bool m_include;
    bool m_fromList = false;
    bool m_usaGrade = false;
    double m_oldTotal = 0;
    int m_saved = 0;
    bool m_closing = false;
    QList<SuggestionRow> m_suggestions;
    QDate m_listedFrom; // the period start the list was read for

    QTableWidget *m_grid = nullptr;
    QLabel *m_estoque = nullptr;
    QLabel *m_vendas = nullptr;
    QLabel *m_fornecedor = nullptr;
    QLineEdit *m_produto = nullptr;
    QPushButton *m_bproduto = nullptr;
    QLabel *m_nome = nullptr;
    QLabel *m_unidade = nullptr;
    QLineEdit *m_qtde = nullptr;
    QLineEdit *m_unitario = nullptr;
    QLineEdit *m_total = nullptr;
    QLineEdit *m_recebido = nullptr;
    QLineEdit *m_falta = nullptr;
    QPushButton *m_bgrade = nullptr;
    QLabel *m_aviso = nullptr;
    QDateEdit *m_inicio = nullptr;
    QDateEdit *m_fim = nullptr;
    QLabel *m_dias = nullptr;
    QPushButton *m_bgravar = nullptr;
    QPushButton *m_bcancelar = nullptr;
    QProgressBar *m_progresso = nullptr;
};

} // namespace kd::purchasing::orders
