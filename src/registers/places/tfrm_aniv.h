#pragma once

#include <QDate>
#include <QDialog>

#include <memory>

class QComboBox;

namespace kd::db {
class Connection;
class Dataset;
} // namespace kd::db

namespace kd::ui {
class DataGrid;
} // namespace kd::ui

namespace kd::places {

// The birthday list ("Aniversariantes do Dia"): the customers (c000007.DT_NASC) and the
// employees (c000008.NASCIMENTO) born in today's month ("Neste Mês") or on today's day and
// month ("Neste Dia"). Nothing is listed until a period is chosen; records without a birth
// date (null or the zero date) never are. Only reads.
class Tfrm_aniv : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_aniv(db::Connection &conexao, QWidget *owner = nullptr);
    ~Tfrm_aniv() override;

    db::Dataset &qrclientes() const { return *m_clientes; }
    db::Dataset &qrfuncionarios() const { return *m_funcionarios; }
    QComboBox *periodo() const { return m_periodo; }

    // The day taken as today (the computer's date by default).
    void setToday(const QDate &today) { m_today = today; }

    // Lists the birthdays of the chosen period (0 "Neste Mês", 1 "Neste Dia").
    void listar(int period);

private:
    void open(db::Dataset &query, const QString &table, const QString &column, bool byDay);

    db::Connection &m_conexao;
    std::unique_ptr<db::Dataset> m_clientes;
    std::unique_ptr<db::Dataset> m_funcionarios;
    QComboBox *m_periodo = nullptr;
    ui::DataGrid *m_gridClientes = nullptr;
    ui::DataGrid *m_gridFuncionarios = nullptr;
    QDate m_today = QDate::currentDate();
};

} // namespace kd::places
