#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::catalogue {

// The serial consultation ("PRODUTO | Consulta Serial"): Enter in `eserial` shows the first
// serial that begins with the text, with its product, purchase and sale; a serial not found
// says so and leaves the last result on screen.
class TfrmProduto_consultaserial : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmProduto_consultaserial(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    void consultar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *label(const char *name);

    frame::Tfrmmodulo &m_modulo;
    QLineEdit *m_eserial = nullptr;
    QWidget *m_presultado = nullptr;
    QLabel *m_lproduto = nullptr;
    QLabel *m_lunidade = nullptr;
    QLabel *m_lmarca = nullptr;
    QLabel *m_ldata_compra = nullptr;
    QLabel *m_lnota = nullptr;
    QLabel *m_lsituacao = nullptr;
    QLabel *m_lvalor = nullptr;
    QLabel *m_ldata_venda = nullptr;
    QLabel *m_lnumero = nullptr;
    QLabel *m_lcliente = nullptr;
};

} // namespace kd::catalogue
