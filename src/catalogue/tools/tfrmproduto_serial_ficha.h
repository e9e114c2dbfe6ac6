#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::catalogue {

// The serial card ("Inclusão de Serial") of one product: serials bought outside a purchase
// note, typed one by one in `eserial` (Enter adds it to the list `lserial`), written by
// "Gravar" in one unit of work through SerialCard; "Cancelar" closes without writing.
class TfrmProduto_serial_ficha : public QDialog
{
    Q_OBJECT

public:
    TfrmProduto_serial_ficha(frame::Tfrmmodulo &modulo, const QString &product,
                             QWidget *owner = nullptr);

    // Enter in the supplier code.
    void fornecedor();
    void gravar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addSerial();

    frame::Tfrmmodulo &m_modulo;
    QString m_product;
    ui::DateBox *m_edata = nullptr;
    QLineEdit *m_enota = nullptr;
    QLineEdit *m_efornecedor = nullptr;
    QLabel *m_lfornecedor = nullptr;
    QLineEdit *m_epreco = nullptr;
    QLineEdit *m_eserial = nullptr;
    QListWidget *m_lserial = nullptr;
};

} // namespace kd::catalogue
