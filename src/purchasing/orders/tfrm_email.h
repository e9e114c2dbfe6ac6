#pragma once

// "E-MAIL | PEDIDO DE COMPRA": the message to the supplier with the order's PDF. "Enviar
// Pedido" sends it through the configuration row's account; a failure is shown as well as
// logged, a connection or log-in failure keeps the window open.

#include "purchasing/orders/ordermail.h"
#include "purchasing/orders/orderservices.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace kd::purchasing::orders {

class Tfrm_email : public QDialog
{
    Q_OBJECT

public:
    // `base` gives the sender and the attachment; the window's fields the rest.
    Tfrm_email(OrderServices &services, OrderMailRequest base, QWidget *owner = nullptr);

    // "Enviar Pedido".
    OrderMailOutcome enviarPedido();
    const OrderMailRequest &request() const { return m_base; }

private:
    OrderServices &m_services;
    OrderMailRequest m_base;
    QLineEdit *m_dest = nullptr;
    QLineEdit *m_assunto = nullptr;
    QPlainTextEdit *m_msg = nullptr;
};

} // namespace kd::purchasing::orders
