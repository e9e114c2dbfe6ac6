#pragma once

// "PRODUTOS | Baixa no Estoque": write-offs browsed, written, finalised, printed and deleted.
// The document is edited in memory; "F2 | Gravar" asks "Deseja Finalizar a Operação?" before
// anything is written and WriteOffStore writes it in one unit of work. The transfer log and
// the printout come after the commit and never undo it.

#include "platform/ui/registerwindow.h"
#include "stock/documents/writeoff.h"
#include "stock/documents/writeoffreads.h"

#include <QDateTime>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;

namespace kd::ui {
class DateBox;
class FormRegistry;
} // namespace kd::ui

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::stock {

class Tfrmbaixa_estoque : public ui::RegisterWindow
{
    Q_OBJECT

public:
    Tfrmbaixa_estoque(frame::Tfrmmodulo &modulo, ui::RegisterServices &registers,
                      QWidget *owner = nullptr);
    ~Tfrmbaixa_estoque() override;

    const WriteOff &document() const { return m_doc; }
    // The look-ups opened by unknown customer, branch and employee codes; without them the
    // code is only zero-filled.
    void setForms(ui::FormRegistry *forms) { m_forms = forms; }

    // A product code (or barcode) left in the grid: a line of the product, or "Produto não
    // cadastrado!".
    void addProduct(const QString &typed);
    // A description left in the picker: the first product it begins, else a free line.
    void addByDescription(const QString &typed);
    // Quantity, unit value, discount or surcharge of a line, typed ("2,5", "1500,50"). A
    // quantity that is not a positive number is refused ("Quantidade inválida"), any other
    // value that is not a number by the column's caption; the line keeps its value.
    bool setLineValue(int row, const QString &column, const QString &typed);
    // "Del | Excluir Produto" on the grid's current line.
    void excluirProduto();

    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // Shows a prepared printout (the preview by default).
    void setPrintoutRunner(std::function<void(report::Report &)> runner)
    {
        m_printout = std::move(runner);
    }
    // "F7 | Imprimir".
    void imprimir();

protected:
    QString codeCounter() const override { return QStringLiteral("000096"); }
    void openDataset() override;
    void newRecord() override;
    bool saveRecord() override;
    void afterSaved(bool inserted) override;
    QString deleteAuthorisationText() const override
    {
        return QStringLiteral("Excluir Baixa Estoque");
    }
    bool removeRecord() override;
    void locate() override;
    void reports() override { imprimir(); }
    void modeChanged(Mode mode) override;
    void currentRecordChanged() override;

private:
    void reopen(const QString &shown);
    void loadCurrent();
    void showDocument();
    void readHeader();
    void kindLeft();
    WriteOffReads reads() const;
    // A line of the product, at its sale or cost price; empty without a product.
    WriteOffLine productLine(const std::optional<WriteOffProduct> &product) const;
    void showNames();
    // A cell typed in the lines grid: the last row starts a line, the others change theirs.
    void cellEdited(int row, int column);
    // Code or description typed on an existing line: its product changes, its values stay.
    void replaceProduct(int row, const WriteOffLine &line);
    // The grid's cursor; moved on the next turn while the grid hands over a typed cell,
    // whose editor the grid closes itself.
    void moveToCell(int row, int column);
    void refuseCell(int row, int column, const QString &message);
    void customerLeft();
    void sellerLeft();
    void lookUpPartner();
    void lookUpSeller();
    bool openLookUp(const QString &className);
    bool eventFilter(QObject *watched, QEvent *event) override;

    frame::Tfrmmodulo &m_modulo;
    WriteOffStore m_store;
    WriteOff m_doc;
    bool m_finalised = false;
    bool m_filling = false;
    bool m_showing = false;
    bool m_cellEditing = false;
    ui::FormRegistry *m_forms = nullptr;
    std::function<QDateTime()> m_clock;
    std::function<void(report::Report &)> m_printout;

    ui::DateBox *m_data = nullptr;
    QComboBox *m_tipo = nullptr;
    QLabel *m_clienteLabel = nullptr;
    QLineEdit *m_cliente = nullptr;
    QLineEdit *m_vendedor = nullptr;
    QLabel *m_nomeCliente = nullptr;
    QLabel *m_nomeVendedor = nullptr;
    QCheckBox *m_preco = nullptr;
    QToolButton *m_locCliente = nullptr;
    QToolButton *m_locVendedor = nullptr;
    QTableWidget *m_itens = nullptr;
    QLineEdit *m_obs[4] = {};
    QLabel *m_subtotal = nullptr;
    QLabel *m_total = nullptr;
};

// "Baixa de Estoque - Localizar": by number (zero-filled) or by customer name; the chosen
// number, empty without a choice.
class Tfrmbaixa_localizar : public QDialog
{
    Q_OBJECT

public:
    Tfrmbaixa_localizar(const WriteOffStore &store, QWidget *owner = nullptr);

    // "F6 | Localizar": fills the list, or "Não foi encontrado nenhum registro!".
    void localizar(const QString &typed, bool byNumber = true);
    void choose(int row);
    QString chosen() const { return m_chosen; }

private:
    const WriteOffStore &m_store;
    QLineEdit *m_entry = nullptr;
    QTableWidget *m_grid = nullptr;
    QString m_chosen;
};

} // namespace kd::stock
