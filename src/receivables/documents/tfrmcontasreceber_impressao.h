#pragma once

// "Avisode Impressão" of the receivables window: the model of the customer's debt statement
// and "Imprimir", which prints the roll statement of the listed (or only the marked) rows to
// the configured printer. A printer that cannot be written is reported and the window stays.

#include "receivables/documents/debtstatement.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QSpinBox;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::receivables::documents {

struct StatementRow
{
    bool marked = false; // FILTRO 1
    DebtStatementLine line;
};

class Tfrmcontasreceber_impressao final : public QDialog
{
    Q_OBJECT

public:
    // `header` holds the company, the customer and the feed; `rows` the customer's listed rows.
    Tfrmcontasreceber_impressao(frame::Tfrmmodulo &modulo, DebtStatement header,
                                QList<StatementRow> rows, int model, QWidget *owner = nullptr);

    // "Imprimir": answers whether something was printed (the window then closes).
    bool imprimir();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    frame::Tfrmmodulo &m_modulo;
    DebtStatement m_header;
    QList<StatementRow> m_rows;
    QComboBox *m_modelo;
    QSpinBox *m_vias;
    QPushButton *m_imprimir;
};

} // namespace kd::receivables::documents
