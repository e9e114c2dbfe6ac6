#pragma once

// The NF-e payment dialog ("NFE | Pagamento"): splits the invoice's total over forms of
// payment, may spread a discount or a surcharge over the entry form's items, and sets the
// days until payment. It only gathers: the entry form writes the split with the invoice.

#include "invoicing/tables/invoicerecords.h"
#include "platform/text/money.h"

#include <QDate>
#include <QDialog>

#include <optional>

class QLineEdit;
class QTableWidget;

namespace kd::invoicing {

class Tfrm_nfe_incluir;

class Tfrm_nfe_pgto : public QDialog
{
    Q_OBJECT

public:
    struct Inputs
    {
        QString cliente;
        QDate saida;
        double subtotal = 0;
        double desconto = 0;  // starting discount
        double acrescimo = 0; // starting surcharge: freight + insurance + other costs
    };

    Tfrm_nfe_pgto(Tfrm_nfe_incluir &entry, const Inputs &inputs, QWidget *owner = nullptr);

    // The split when the dialog was confirmed; none when it was cancelled.
    const std::optional<PaymentSplit> &split() const { return m_split; }

    void incluir();
    void excluir();
    void applyDiscount();
    void applySurcharge();
    void gravar();
    // The total in `parcelas` equal lines (the cents left on the last) of the first line's
    // form, due a month apart from the exit date plus the days.
    void parcelar(int parcelas);

    QTableWidget *grid() const { return m_grid; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void addLine(const QString &forma, double valor);
    // Line `line` (from 0) falls due the days after the exit date, and a month later for
    // each line before it.
    QDate dueOf(int line) const;
    void redate();
    // The due date typed in the line; none when it is no date.
    std::optional<QDate> lineDue(int row) const;
    // The amount typed in the line's "Valor"; throws text::NumberError.
    text::Money lineValue(int row) const;
    QString lineForm(int row) const;
    double total() const;

    Tfrm_nfe_incluir &m_entry;
    Inputs m_inputs;
    QStringList m_forms;
    std::optional<PaymentSplit> m_split;
    QLineEdit *m_esubtotal = nullptr, *m_edesc_perc = nullptr, *m_edesc_valor = nullptr,
              *m_eacres_perc = nullptr, *m_eacres_valor = nullptr, *m_etotal = nullptr,
              *m_edias = nullptr, *m_eparcelas = nullptr;
    QTableWidget *m_grid = nullptr;
};

} // namespace kd::invoicing
