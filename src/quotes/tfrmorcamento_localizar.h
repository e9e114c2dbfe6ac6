#pragma once

// "Venda - Localizar": a quote found by number or by customer; its number goes back in the data
// module's cod_orcamento. With the dynamic property Tag 100 and codcliente set (the counter
// sale's import) it lists that customer's open quotes only and also opens the data module's
// qrorcamento_produto on the chosen quote's items.

#include "quotes/quotelookup.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::quotes {

class TfrmOrcamento_localizar : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmOrcamento_localizar(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    bool importMode() const { return property("Tag").toInt() == 100; }
    // "F2 - Número", "F3 - Cliente".
    void byNumber();
    void byCustomer();
    // "F6 | Localizar" (and Enter in the number field or the customer box).
    void localizar();
    // Enter or a double-click on a row.
    void choose(int row);
    const QList<QuoteListRow> &listed() const { return m_rows; }

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showRows(const QList<QuoteListRow> &rows);
    // Every quote: the first page at once, the others appended while the window is idle, so
    // that a long history neither delays the first view nor stalls the typing.
    void showAllQuotes();
    void appendPage();
    void nextPageLater();
    bool eventFilter(QObject *watched, QEvent *event) override;

    frame::Tfrmmodulo &m_modulo;
    QList<QuoteListRow> m_rows;
    QGroupBox *m_panel = nullptr;
    QGroupBox *m_group = nullptr;
    QRadioButton *m_porNumero = nullptr;
    QRadioButton *m_porCliente = nullptr;
    QLineEdit *m_numero = nullptr;
    QComboBox *m_cliente = nullptr;
    QTableWidget *m_lista = nullptr;
    bool m_started = false;
    // Bumped by every list shown, so that a page still to come of an older list is dropped.
    int m_listGeneration = 0;
};

} // namespace kd::quotes
