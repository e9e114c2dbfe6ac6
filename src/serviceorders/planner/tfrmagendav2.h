#pragma once

// "Agenda de Serviços": the month (appointments per day, in total and per ticked employee) or
// the day (each ticked employee's appointments in half hours, coloured by state) beside the
// calendar and the employee list; opens the entry form to book, view, alter, delete or finish.

#include "serviceorders/closing/osclosing.h"
#include "serviceorders/order/osformparts.h"
#include "serviceorders/planner/agenda.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <memory>

class QCalendarWidget;
class QLabel;
class QListWidget;
class QPushButton;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::serviceorders {

class PlannerGrid;

struct PlannerServices
{
    frame::Tfrmmodulo &modulo;
    AgendaClock clock = [] { return QDateTime::currentDateTime(); };
    ui::FormRegistry *forms = nullptr; // look-ups and registers by class name
    // autentica: a new log-in for an operation.
    std::function<bool(const QString &funcao, int nivel)> autentica = {};
    CashLogIn autenticaCaixa = {};
    // The entry form and the closing are shown through it; by default exec().
    std::function<int(QDialog &form)> runModal = [](QDialog &form) { return form.exec(); };
    // A look-up by class name: its results (loc_retorno1, 2, 3); empty when none was chosen.
    // By default the registered window and the data module's results.
    std::function<QStringList(QWidget *owner, const QString &className)> lookup = {};
    // After each step of a finishing's closing (tests stop there).
    OsClosingWriter::StepHook closingHook = {};
};

class Tfrmagendav2 : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmagendav2(PlannerServices services, QWidget *owner = nullptr);
    ~Tfrmagendav2() override;

    PlannerServices &services() { return m_services; }
    AgendaStore &store() { return *m_store; }

    // Opening: today, the month view, the employees; false (and the planner closed) when
    // there is no employee.
    bool FormShow();
    void CarregaModoMes();
    bool CarregaModoDiario();
    void ListarFuncionario();
    void RefreshAgenda();

    // "F11 | Dia" / "F11 | Mês".
    void alternarVisao();
    // "F2 | Agendar": the entry form on a new booking.
    void agendar();
    // "F2 | Abrir" with the selected item.
    void abrir();
    // Double-click on an item.
    void abrirItem(int index);
    // The calendar's double-click.
    void calendarioDuploClique();

    bool dayView() const { return m_dayView; }
    PlannerGrid *Agenda() const { return m_agenda; }
    QCalendarWidget *Calendario() const { return m_calendario; }
    QListWidget *chklstFuncionarios() const { return m_funcionarios; }
    QPushButton *btn74d() const { return m_btn74d; }
    const QList<QPair<QString, QString>> &tabFuncionarios() const { return m_tabFuncionarios; }
    const QStringList &codigosItens() const { return m_codigosItens; }
    // The employee row i of the list ticked or not, without reloading.
    void setTicked(int row, bool ticked);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    QList<int> tickedRows() const;
    void noneNotice(int row);
    void dayChanged();
    void monthChanged(int year, int month);
    QString serviceName(const QString &code);

    PlannerServices m_services;
    std::unique_ptr<AgendaStore> m_store;
    PlannerGrid *m_agenda = nullptr;
    QCalendarWidget *m_calendario = nullptr;
    QListWidget *m_funcionarios = nullptr;
    QPushButton *m_btn74d = nullptr;
    QPushButton *m_btnAgendar = nullptr;
    QPushButton *m_btnAbrir = nullptr;
    QPushButton *m_btnSair = nullptr;
    QWidget *m_titlePanel = nullptr;
    QList<QPair<QString, QString>> m_tabFuncionarios;
    QStringList m_codigosItens;
    bool m_dayView = false;
    bool m_shown = false;
    bool m_loading = false;
    QDate m_shownDate;
    QPoint m_dragFrom;
};

} // namespace kd::serviceorders
