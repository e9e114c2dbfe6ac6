#pragma once

// "Notas de Venda / Devolução / Garantia": the sales of a period by number, customer and
// state with their count and total, one sale with its items and payment split, its reprint,
// the sales reports and the cancellation (SaleCancellation). The list writes nothing itself.

#include "sales/list/salesfilter.h"
#include "sales/list/saleslistservices.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::ui {
class DataGrid;
} // namespace kd::ui

namespace kd::sales {

class Tfrmnotas_venda : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmnotas_venda(SalesListServices services, QWidget *owner = nullptr);
    ~Tfrmnotas_venda() override;

    static QString className() { return QStringLiteral("Tfrmnotas_venda"); }
    static QString rightsGroup() { return QStringLiteral("Form.Notas de Vendas"); }
    // The reprint window opens by this name with the property "codigo_venda" on its owner.
    static QString reprintForm() { return QStringLiteral("Tfrmnotas_venda_impressao"); }

    // The opening: the period on the general cash's business date, "ATIVAS", the filter.
    void abrir();
    // "Filtrar": count and total, then the list, from the controls.
    void BFILTROClick();
    // Ctrl+T: the list again with the last filter run (count and total unchanged).
    void T1Click();
    // Shift+F8: count and total of the special documents (fiscal number beginning with 9).
    void E1Click();
    // F4: cancels the selected sale; on a window never shown, the sale on which the shared
    // sale dataset stands (the invoice cancellation's contract).
    void bcancelarClick();
    // F7: the sales reports on the selected sale.
    void brelatorioClick();
    // "F11 | Imprimir": the reprint of the selected sale.
    void AdvGlowButton2Click();
    // "Re-imprimir" on the view page: the reprint of the sale shown there.
    void AdvGlowButton1Click();
    // "Contrato": the purchase contract with retention of title of the selected sale.
    void bcontratoClick();
    // F2 / F3.
    void showListPage();
    void showViewPage();

    // Enter in the customer box, and its button.
    void eclienteEnter();
    void eclienteButtonClick();

    // The selected sale's code; empty when the list is empty.
    QString selectedSale() const;
    bool selectSale(const QString &codigo);

    db::Dataset &qrvenda() const { return *m_qrvenda; }
    db::Dataset &qrproduto_mov() const { return *m_qrproduto_mov; }
    const SalesFilter &lastFilter() const { return m_last; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void addAction(const QString &name, const QString &text, const QKeySequence &key,
                   const std::function<void()> &run);
    SalesFilter filterFromControls() const;
    void load(const SalesFilter &filter);
    void showTotals(const SalesTotals &totals);
    void showSelected();
    void reprint(const QString &codigo);
    void chooseCustomer();
    void positionSharedSale(const QString &codigo);

    SalesListServices m_services;
    std::unique_ptr<db::Dataset> m_qrvenda;
    std::unique_ptr<db::Dataset> m_qrproduto_mov;
    SalesFilter m_last;
    SalesTotals m_totals;
    bool m_opened = false;

    QLineEdit *m_ecliente = nullptr;
    QDateEdit *m_dateEdit1 = nullptr;
    QDateEdit *m_dateEdit2 = nullptr;
    QLineEdit *m_enumero = nullptr;
    QComboBox *m_comboSituacao = nullptr;
    QPushButton *m_bfiltro = nullptr;
    QTabWidget *m_pages = nullptr;
    ui::DataGrid *m_grid = nullptr;
    ui::DataGrid *m_items = nullptr;
    QLineEdit *m_localizar = nullptr;
    QLabel *m_lqtde = nullptr;
    QLabel *m_ltotal = nullptr;
    QLabel *m_lretirado = nullptr;
    QLabel *m_lqtdeCupom = nullptr;
    QList<QPair<QString, QLabel *>> m_panel; // payment panel: column, label
    QList<QPair<QString, QLabel *>> m_view;  // view page: column, label
};

} // namespace kd::sales
