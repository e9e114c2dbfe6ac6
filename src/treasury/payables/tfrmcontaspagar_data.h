#pragma once

// "CONTAS A PAGAR | Alterar data de Pagamento" and the read-only view of the purchase invoice
// behind a payable.

#include <QDate>
#include <QDialog>
#include <QString>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::payables {

class Tfrmcontaspagar_data final : public QDialog
{
    Q_OBJECT

public:
    Tfrmcontaspagar_data(frame::Tfrmmodulo &modulo, QString code, const QDate &paid,
                         QWidget *owner = nullptr);

    // "Gravar": the new date on the paid payable, committed.
    bool gravar();

private:
    frame::Tfrmmodulo &m_modulo;
    QString m_code;
    ui::DateBox *m_data;
};

class Tfrmcontaspagar_nf final : public QDialog
{
    Q_OBJECT

public:
    // invoice: c000087.CODIGO (the payable's CODNOTA). found() is false when there is none.
    Tfrmcontaspagar_nf(frame::Tfrmmodulo &modulo, const QString &invoice,
                       QWidget *owner = nullptr);

    bool found() const { return m_found; }

private:
    bool m_found = false;
};

} // namespace kd::payables
