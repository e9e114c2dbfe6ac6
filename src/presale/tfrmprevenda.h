#pragma once

// "ATENDIMENTO | Vendas/Orçamentos em Aberto (Pré-Venda)": the cashier's list of the pending
// pre-sales of the front end, read again every 8 seconds (the current pre-sale stays current
// by its number), with their items, the customer change, the deletion, the customer's data
// for printing and the closing start (stock, customer credit, then the closing window:
// the shop closing when pdv-loj is "1", else the standard one).

#include "presale/presalemodels.h"
#include "presale/tfrmprevenda_fechamento.h"
#include "sales/closing/closingservices.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;
class QTimer;

namespace kd::presale {

class Tfrmprevenda_fechamento_loja;
class Tfrmprevenda_impressao;

// The in-memory customer record that the customer's data window edits and prints.
struct PrintCustomer
{
    QString codigo, nome, endereco, apelido, bairro, cidade, uf, cep, complemento, telefone1,
        celular, rg, cpf;
};

class TfrmPrevenda : public QDialog
{
    Q_OBJECT

public:
    // Opens the closing window it is given (tests act on it); by default exec().
    using ClosingRunner = std::function<void(Tfrmprevenda_fechamento &)>;

    explicit TfrmPrevenda(sales::ClosingServices services, QWidget *owner = nullptr);
    ~TfrmPrevenda() override;

    // Showing: false (and the window closes) without a terminal number.
    bool start();
    // The timer's tick: the list read again, the same pre-sale current.
    void poll();

    void fechamento();    // F2
    void excluir();       // Del
    void trocarCliente(); // F4
    void imprimir();      // F10
    void mostrarItens();  // F3
    void localizar(const QString &typed);

    // The current pre-sale and what a closing window receives.
    std::optional<PreSaleHeader> current() const;
    const PreSaleContext &closingContext() const { return m_context; }
    const std::optional<PrintCustomer> &printCustomer() const { return m_print; }

    QTableView *grid() const { return m_grid; }
    QTimer *timer() const { return m_timer; }
    const PreSaleListModel &list() const { return m_list; }
    void setClosingRunner(ClosingRunner runner) { m_runner = std::move(runner); }
    using ShopClosingRunner = std::function<void(Tfrmprevenda_fechamento_loja &)>;
    void setShopClosingRunner(ShopClosingRunner runner) { m_shopRunner = std::move(runner); }
    using PrintRunner = std::function<void(Tfrmprevenda_impressao &)>;
    void setPrintRunner(PrintRunner runner) { m_printRunner = std::move(runner); }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The list read again, the pre-sale `keep` current when it is still listed. Only the first
    // read is whole; the timer's ticks and the re-reads after a closing, a deletion or a
    // customer change read what moved since.
    void reload(const QString &keep);
    void currentChanged();
    bool creditCheck(const PreSaleCustomer &customer, text::Money *saldo);
    bool authorised(const QString &funcao);

    sales::ClosingServices m_services;
    PreSaleDesk m_desk;
    PreSaleListModel m_list;
    PreSaleItemsModel m_items;
    PreSaleContext m_context;
    std::optional<PrintCustomer> m_print;
    ClosingRunner m_runner;
    ShopClosingRunner m_shopRunner;
    PrintRunner m_printRunner;
    bool m_started = false;

    QTimer *m_timer = nullptr;
    QTabWidget *m_pages = nullptr;
    QTableView *m_grid = nullptr;
    QTableView *m_gridItems = nullptr;
    QLineEdit *m_localizar = nullptr;
    QLabel *m_lnumero = nullptr, *m_ldata = nullptr, *m_lforma = nullptr, *m_lretirado = nullptr,
           *m_ltotal = nullptr, *m_lcliente_limite = nullptr;
};

} // namespace kd::presale
