#pragma once

#include <QDate>
#include <QDialog>

#include <functional>
#include <memory>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DataGrid;
} // namespace kd::ui

namespace kd::partners {

// "Fornecedores | Compras": what was bought, item by item, from the supplier current in
// the data module's `qrfornecedor`, in a period and optionally from one invoice. It only
// reads.
class Tfrmfornecedor_compras : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmfornecedor_compras(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);
    ~Tfrmfornecedor_compras() override;

    // The date whose month the show selects (by default today's).
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    // The show: the current month, then Filtrar. Runs at the first show.
    void prepare();
    // "Filtrar".
    void filtrar();
    // Leaving the invoice number: zero-filled to six characters.
    void sairNumero();

    db::Dataset &itens() const { return *m_qritens; }
    QString codigoFornecedor() const { return m_codigo; }

    // The invoice number as the filter compares it ("" and "000000": every invoice).
    static QString numeroNota(const QString &typed);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    frame::Tfrmmodulo &m_modulo;
    std::function<QDate()> m_today;
    std::unique_ptr<db::Dataset> m_qritens;
    QString m_codigo;
    bool m_prepared = false;
    QLabel *m_lfornecedor = nullptr;
    QDateEdit *m_edata_inicio = nullptr;
    QDateEdit *m_edata_final = nullptr;
    QLineEdit *m_enumero = nullptr;
    QPushButton *m_bfiltrar = nullptr;
    ui::DataGrid *m_grid = nullptr;
    QLineEdit *m_rqde = nullptr;
    QPushButton *m_bfechar = nullptr;
};

} // namespace kd::partners
