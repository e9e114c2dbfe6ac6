#pragma once

#include "stock/ledger/ledger.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::stock {

class StockCount;

// "PRODUTO | Balancear Estoque": the stock count, product by product. Enter in the count
// takes it and moves on, Esc or "ESC | Voltar" takes it and moves back; "Concluir" writes
// the session's counts (StockCount) and closes; closing otherwise writes nothing.
class Tfrmproduto_balanco : public QDialog
{
    Q_OBJECT

public:
    Tfrmproduto_balanco(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);
    ~Tfrmproduto_balanco() override;

    // Stands on the product with that code (the product registers call it by name on the
    // product they show); false when there is none. Without it the count starts on the
    // first product.
    Q_INVOKABLE bool posicionar(const QString &codigo);

    void setCodeSource(Ledger::CodeSource codes);

    // Enter in the count, Esc or "ESC | Voltar", and "Concluir".
    void confirmar();
    void voltar();
    void concluir();

    StockCount &count() const { return *m_count; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Fills the labels and the count from the current product and selects the count.
    void mostrar();
    double typedCount() const;

    frame::Tfrmmodulo &m_modulo;
    std::unique_ptr<StockCount> m_count;
    QLabel *m_lproduto = nullptr;
    QLabel *m_lcodigo = nullptr;
    QLabel *m_lcodbarra = nullptr;
    QLabel *m_lestoque = nullptr;
    QLabel *m_lminimo = nullptr;
    QLineEdit *m_edtestq = nullptr;
    QPushButton *m_bvoltar = nullptr;
    QPushButton *m_bconcluir = nullptr;
};

} // namespace kd::stock
