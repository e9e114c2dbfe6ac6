#pragma once

// The sale form ("Pedido de Venda"): the sale header the sale start filled in, this
// terminal's work lines with their totals, and the keys of a sale: F2 add an item, F3 a
// returned item (mode "venda" only), F4 remove the current line, F5 the closing, F6 import an
// open quote, F9 cancel, a double-click to change a unit price. The lines and their
// reservations are SaleWorkTable's; the form owns the SaleSession that the windows it opens
// share. The closing (S2) is opened by class name with the form as owner: it reads
// session(), workTable(), qrvenda_produto(), qrvenda_contasreceber() and qrcliente(), calls
// workTable().discardClosed() inside its unit of work, and sets session().vendaConcluida.

#include "sales/counter/counterservices.h"
#include "sales/counter/salesession.h"
#include "sales/counter/saleworktable.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QWidget;

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::ui {
class DataGrid;
} // namespace kd::ui

namespace kd::sales {

class Tfrmvenda : public QDialog
{
    Q_OBJECT

public:
    Tfrmvenda(const CounterServices &services, QWidget *owner = nullptr);
    ~Tfrmvenda() override;

    SaleSession &session() { return m_session; }
    SaleWorkTable &workTable() { return *m_table; }
    db::Dataset &qrvenda_produto() const { return *m_qrvenda_produto; }
    db::Dataset &qrvenda_contasreceber() const { return *m_qrvenda_contasreceber; }
    db::Dataset &qrcliente() const { return *m_qrcliente; }
    ui::DataGrid *grid() const { return m_grid; }

    // Shows the header of the session in its labels (the sale start fills the session first).
    void showHeader();
    // The opening: the terminal's old lines and instalments go (their reservations undone).
    // False when no terminal number is configured (the form is to close).
    bool FormShow();

    void bincluirClick();
    void BitBtn1Click();
    void bexcluirClick();
    void bfinalizarClick();
    void O1Click();
    void bcancelarClick();
    void wwDBGrid1DblClick();

    // Re-reads the lines and the three totals.
    void refreshLines();

    // The class names of the closings opened by F5.
    static QString closingForm() { return QStringLiteral("Tfrmvenda_fechamento"); }
    static QString specialClosingForm() { return QStringLiteral("Tfrmvenda_fechamento_especial"); }
    static QString nothingToCloseText()
    {
        return QStringLiteral("Nenhum item lançado nesta venda! Não há o que fechar.");
    }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *label(const char *name, QWidget *parent);
    QString currentItem() const;
    bool isAutoParts() const;
    void openClosing(const QString &className, double credito);

    const CounterServices &m_services;
    SaleSession m_session;
    std::unique_ptr<SaleWorkTable> m_table;
    std::unique_ptr<db::Dataset> m_qrvenda_produto;
    std::unique_ptr<db::Dataset> m_qrvenda_contasreceber;
    std::unique_ptr<db::Dataset> m_qrcliente;
    ui::DataGrid *m_grid = nullptr;
    QPushButton *m_devolucao = nullptr;
    QWidget *m_pveiculo = nullptr;
    bool m_shown = false;
};

} // namespace kd::sales
