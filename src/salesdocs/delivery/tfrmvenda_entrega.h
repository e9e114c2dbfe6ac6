#pragma once

// "VENDA | Controle de Entrega": the lines of a sale with what was sold, and the quantity the
// customer takes now, which the operator lowers. The window writes nothing: once it has
// closed (in any way) its caller records lines() in the closing's unit of work, and prints
// the delivery note chosen here after the commit. Rows cannot be added or removed.

#include "salesdocs/delivery/deliveries.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::salesdocs {

class TfrmVenda_Entrega : public QDialog
{
    Q_OBJECT

public:
    // The note layouts, chosen by position.
    enum Layout { Bobina = 0, RazaoMatricial = 1, CartaMatricial = 2, RazaoLaser = 3 };

    TfrmVenda_Entrega(db::Connection &connection, DeliveryContext context,
                      QList<DeliveryLine> lines, QWidget *owner = nullptr);

    const DeliveryContext &context() const { return m_context; }
    const QList<DeliveryLine> &lines() const { return m_lines; }

    // The delivered quantity of a row typed (the rule of deliveredWithin applies).
    void setDelivered(int row, double typed);

    // "F2 | Imprimir": the note is to be printed in the chosen layout; the window closes.
    void bgravarClick();
    bool printRequested() const { return m_printRequested; }
    int layout() const;
    int copies() const;

    QTableWidget *grid() const { return m_grid; }
    QComboBox *ComboBox1() const { return m_layout; }
    QSpinBox *evias() const { return m_copies; }

    static QStringList layouts();
    // "Modelo da Impressão:" lists the layouts by their numbers (1, 2, 3, 4), each item keeping
    // its position; these read and set a list by position (-1: none).
    static void fillLayouts(QComboBox *list);
    static int layoutOf(const QComboBox *list);
    static void selectLayout(QComboBox *list, int position);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRow(int row);
    void cellEdited(int row, int column);

    db::Connection &m_connection;
    DeliveryContext m_context;
    QList<DeliveryLine> m_lines;
    bool m_printRequested = false;
    bool m_filling = false;
    bool m_shown = false;

    QTableWidget *m_grid = nullptr;
    QComboBox *m_layout = nullptr;
    QSpinBox *m_copies = nullptr;
    QPushButton *m_bgravar = nullptr;
    QPushButton *m_bcancelar = nullptr;
};

} // namespace kd::salesdocs
