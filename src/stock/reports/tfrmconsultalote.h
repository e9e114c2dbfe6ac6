#pragma once

// "LOTE | CONSULTA DE VENDAS": who bought a production batch. Enter in the batch box lists
// the batch's movements with their customers and shows the batch's stock; it reads in a
// transaction of its own and changes nothing.

#include <QDialog>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::stock::reports {

class TfrmConsultaLote : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmConsultaLote(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);
    ~TfrmConsultaLote() override;

    static QString className() { return QStringLiteral("TfrmConsultaLote"); }

    QLineEdit *elote() const { return m_lote; }
    QTableWidget *grid() const { return m_grid; }
    QLabel *lregistros() const { return m_registros; }
    QLabel *lestoque() const { return m_estoque; }

    // Enter in the batch box. Answers the number of rows.
    int consultar();

private:
    frame::Tfrmmodulo &m_modulo;
    QLineEdit *m_lote = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_registros = nullptr;
    QLabel *m_estoque = nullptr;
};

} // namespace kd::stock::reports
