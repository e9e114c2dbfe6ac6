#pragma once

// "Oçamentos feitos no PDV": the quotes the point-of-sale front end saved (c000074, TIPO 9),
// read on the second connection and read again every 10 seconds, until "F2 | Imprimir"
// freezes the list and loads the chosen quote's items and instalments.

#include "quotes/quotelookup.h"

#include <QDialog>
#include <QTimer>

class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::quotes {

class TfrmOrcamento_Abrir : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmOrcamento_Abrir(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    QTimer &timer() { return m_timer; }
    void refresh();
    // "F2 | Imprimir".
    void imprimir();
    const QList<FrontEndQuote> &listed() const { return m_rows; }
    const QList<FrontEndItem> &items() const { return m_items; }
    const QList<FrontEndInstalment> &instalments() const { return m_instalments; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    frame::Tfrmmodulo &m_modulo;
    QTimer m_timer;
    // The last refresh could not read the front end's quotes (told once until one can).
    bool m_refreshFailed = false;
    QList<FrontEndQuote> m_rows;
    QList<FrontEndItem> m_items;
    QList<FrontEndInstalment> m_instalments;
    QTableWidget *m_lista = nullptr;
    QTableWidget *m_itens = nullptr;
    QTableWidget *m_parcelas = nullptr;
};

} // namespace kd::quotes
