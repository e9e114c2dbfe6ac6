#pragma once

// "Controle de Entrega de Mercadorias": per customer, what each sale still owes in goods
// (sold, delivered, to deliver), the deliveries of the selected line, the later delivery
// ("F2 | Nova Entrega") and the two pending reports. The customer is found by code, then by
// the beginning of the name, then through the customer look-up given a filter; the typed
// text is always a bound value.

#include "salesdocs/delivery/deliverycontrol.h"
#include "salesdocs/delivery/deliverynote.h"
#include "salesdocs/delivery/deliveryprint.h"
#include "salesdocs/delivery/tfrmentrega_ficha.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::salesdocs {

class Tfrmentrega : public QDialog
{
    Q_OBJECT

public:
    static QString className() { return QStringLiteral("Tfrmentrega"); }
    static QString rightsGroup() { return QStringLiteral("Form.Controle de Entregas"); }

    struct Services
    {
        std::function<void(const QString &, int)> logUC;
        // Rights per control: false disables it.
        std::function<bool(const QString &group, const QString &name, const QString &caption)>
            registerControl;
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
        // How the look-up and the later-delivery window are shown (default: modally).
        std::function<void(QDialog &)> lookupRunner;
        std::function<void(TfrmEntrega_ficha &)> fichaRunner;
        std::function<void(int)> afterInsert;
    };

    Tfrmentrega(frame::Tfrmmodulo &modulo, Services services, QWidget *owner = nullptr);

    // Enter in ecliente.
    void eclienteKeyPress();
    // The button of ecliente: the look-up directly.
    void eclienteButtonClick();
    // The pending list of the customer taken, by the filter chosen.
    void bfiltrarClick();
    void selectLine(int row);
    // "F2 | Nova Entrega".
    void bincluirClick();
    // "F7 | Imprimir Produtos".
    void bgravarClick();
    // "Relatório de Produtos a Entregar".
    void AdvGlowButton1Click();

    const QList<PendingLine> &pending() const { return m_pending; }
    const QList<DeliveryHistoryRow> &history() const { return m_history; }
    const DeliveryNoteCustomer &customer() const { return m_customer; }
    DeliveryPrinter &printer() { return m_printer; }

    QLineEdit *ecliente() const { return m_ecliente; }
    QLineEdit *ed_codigo() const { return m_edCodigo; }
    QRadioButton *RadioButton1() const { return m_radio1; }
    QRadioButton *RadioButton2() const { return m_radio2; }
    QTableWidget *qrprodutos() const { return m_qrprodutos; }
    QTableWidget *qrentrega() const { return m_qrentrega; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void take(const QString &code);
    void openLookup(const QString &typed);
    void filterChanged();
    void showPending();

    frame::Tfrmmodulo &m_modulo;
    Services m_services;
    DeliveryPrinter m_printer;
    DeliveryNoteCustomer m_customer;
    QList<PendingLine> m_pending;
    QList<DeliveryHistoryRow> m_history;

    QLineEdit *m_ecliente = nullptr;
    QLineEdit *m_edCodigo = nullptr;
    QRadioButton *m_radio1 = nullptr;
    QRadioButton *m_radio2 = nullptr;
    QTableWidget *m_qrprodutos = nullptr;
    QTableWidget *m_qrentrega = nullptr;
    QPushButton *m_bincluir = nullptr;
    QPushButton *m_bgravar = nullptr;
    QPushButton *m_advGlowButton1 = nullptr;
    QPushButton *m_bfechar = nullptr;
    QPushButton *m_bfiltrar = nullptr;
};

} // namespace kd::salesdocs
