#pragma once

// "ENTREGA DE MERCADORIAS | Lançamento Avulso": what the customer takes now of each pending
// line. "F2 | Gravar e Imprimir" records the rows in one unit of work (LaterDeliveryWriter)
// and only after the commit prints the "AVULSA" note; a failed print leaves the window open,
// and F2 then prints again without recording a second time. Rows cannot be added.

#include "salesdocs/delivery/deliverycontrol.h"
#include "salesdocs/delivery/deliverynote.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::salesdocs {

class DeliveryPrinter;

class TfrmEntrega_ficha : public QDialog
{
    Q_OBJECT

public:
    struct Services
    {
        std::function<void(const QString &, int)> logUC;
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
        std::function<void(int)> afterInsert; // tests stop a recording there
    };

    TfrmEntrega_ficha(frame::Tfrmmodulo &modulo, DeliveryPrinter &printer, Services services,
                      DeliveryNoteCustomer customer, QList<LaterDeliveryLine> lines,
                      QWidget *owner = nullptr);

    const QList<LaterDeliveryLine> &lines() const { return m_lines; }
    // Leaving ed_entregue with a typed quantity.
    void setDelivered(int row, double typed);
    // "F4 | Excluir Item".
    void bexcluirClick();
    // "F2 | Gravar e Imprimir": true when recorded and printed (the window then closes).
    bool bgravarClick();
    bool recorded() const { return m_recorded; }

    QTableWidget *grid() const { return m_grid; }
    QComboBox *ComboBox1() const { return m_layout; }
    QSpinBox *evias() const { return m_copies; }

private:
    void showRow(int row);
    void cellEdited(int row, int column);
    bool printNote();

    frame::Tfrmmodulo &m_modulo;
    DeliveryPrinter &m_printer;
    Services m_services;
    DeliveryNoteCustomer m_customer;
    QList<LaterDeliveryLine> m_lines;
    DeliveryNoteContext m_note; // captured at the recording, printed again on F2
    bool m_recorded = false;
    bool m_filling = false;

    QTableWidget *m_grid = nullptr;
    QComboBox *m_layout = nullptr;
    QSpinBox *m_copies = nullptr;
    QPushButton *m_bgravar = nullptr;
    QPushButton *m_bexcluir = nullptr;
    QPushButton *m_bcancelar = nullptr;
};

} // namespace kd::salesdocs
