#pragma once

// "CONTAS A RECEBER | Módulo de Consulta e Baixa": finds a customer's instalments (or
// everybody's, or by carnê or boleto), shows them with days, interest and what is to be
// collected, lets the user mark them and receive, liquidate, reverse or delete. The windows
// of entry, change, statement, reports, renegotiation and bank slips are opened by class name.

#include "receivables/interest.h"
#include "receivables/receiptdesk.h"
#include "receivables/receivableslist.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::receivables {

class ReceivablesGridModel;
class ReceivablesLegend;

// What the window asks of the frame.
struct ReceivablesServices
{
    std::function<bool(const QString &funcao, int nivel)> autentica;
    // The user's right for a menu function code ("LIMITADO" refuses).
    std::function<QString(const QString &funcao)> acesso;
    std::function<void(const QString &text, int kind)> logUC;
    ui::FormRegistry *forms = nullptr;
    // Today for the interest (the computer's date); tests fix it.
    std::function<QDate()> today;
};

class Tfrmcontasreceber final : public QDialog
{
    Q_OBJECT

public:
    Tfrmcontasreceber(frame::Tfrmmodulo &modulo, ReceivablesServices services,
                      QWidget *owner = nullptr);
    ~Tfrmcontasreceber() override;

    void filtrar();
    // Enter in the customer field.
    void customerEntered();
    void toggleCurrent();
    void receber();
    void liquidar();
    void extornar();
    void excluir();
    void startOver();
    // "F4 | Incluir" / "Única Parcela" and "F5 | Alterar".
    void incluir();
    void alterar();
    // The customer look-up (the field's button, Ctrl+L).
    void lookUpCustomer();
    // A click on "Nosso Número:": the current row's own number, typed in.
    void alterarNossoNumero();

    const ReceivablesList &list() const { return m_list; }
    // The list row the grid stands on; -1 for none.
    int currentRow() const { return currentIndex(); }
    ReceiptDesk &desk() { return m_desk; }
    // The receipt window while it is open (for tests driving it).
    QDialog *receiptWindow() const { return m_receiptWindow; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void buildList();
    void showTotals();
    void showSelection();
    void showReceipts();
    void showProducts();
    void takeCustomer(const QString &code, const QString &name);
    void openByName(const QString &className);
    int currentIndex() const;
    QDate today() const;
    void log(const QString &text, int kind);

    frame::Tfrmmodulo &m_modulo;
    ReceivablesServices m_services;
    ReceivablesList m_list;
    ReceiptDesk m_desk;
    InterestSettings m_settings;
    bool m_started = false;
    QDialog *m_receiptWindow = nullptr;

    QLineEdit *m_edit1, *m_edit3, *m_edit2, *m_edit4;
    QLabel *m_endereco, *m_cpf, *m_limite;
    QComboBox *m_situacao, *m_ordena, *m_dataFiltro, *m_operacao;
    QDateEdit *m_de, *m_ate;
    QTabWidget *m_tabs;
    // The list's grid is a view over the rows already read: a cell is written only when it is
    // shown (an item per cell was 1.5 million items for "Abertas" of every customer).
    QTableView *m_grid;
    ReceivablesGridModel *m_gridModel;
    bool m_fillingGrid = false;
    QTableWidget *m_receipts, *m_products, *m_serviceItems;
    QLabel *m_receiptsCover, *m_productsCover;
    QWidget *m_productsPage;
    bool m_nossonumeroLiberado = false;
    QLabel *m_rselecao;
    QLabel *m_original, *m_pago, *m_subtotal, *m_juros, *m_total;
    QLabel *m_tipo, *m_retirado, *m_nossonumero;
    QPushButton *m_sair;
    ReceivablesLegend *m_legend;
};

} // namespace kd::receivables
