#pragma once

// "Agenda de Serviços - Agendamento": a new booking, an appointment opened read-only, its
// alteration; from the read-only state the deletion and the finishing, which turns the
// appointment into a service order and closes it at once.

#include "platform/ui/datebox.h"
#include "serviceorders/planner/agenda.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace kd::serviceorders {

class Tfrmagendav2;

class Tfrmagendav2_agendamento : public QDialog
{
    Q_OBJECT

public:
    enum class State { NewBooking, ReadOnly, Alteration };

    explicit Tfrmagendav2_agendamento(Tfrmagendav2 &planner);

    // The new booking as shown: today, both times now, not in alteration.
    void FormShow();
    // The read-only state on an appointment read, with the names of its records.
    void showAppointment(const Appointment &appointment, const QString &serviceName,
                         const QString &customerName, const QString &employeeName);

    // "F2 | Concluir" (booking or alteration).
    void btnVerClienteClick();
    void btnAlterarClick();
    void bexcluirClick();
    void btnFinalizarAgendamentoClick();
    void btnServicoClick();
    void btnClienteClick();
    void btnFuncClick();
    void btnVerCliClick();
    void btnVerFuncClick();

    State state() const { return m_state; }
    bool modoAlteracao() const { return m_modoAlteracao; }
    QString codAgendamento() const { return m_codAgendamento; }
    // The appointment as the fields hold it (end-time rule applied); the date invalid when
    // the typed one is.
    // Throws text::NumberError for a value that is no number.
    Appointment fromFields() const;
    // fromFields, or nothing after its refusal was shown.
    std::optional<Appointment> checkedFields();

    QLineEdit *edtCodServico = nullptr;
    QLineEdit *edtNomeServico = nullptr;
    QLineEdit *edtValorServico = nullptr;
    QLineEdit *edtCodCli = nullptr;
    QLineEdit *edtNomeCli = nullptr;
    QLineEdit *edtCodFunc = nullptr;
    QLineEdit *edtNomeFunc = nullptr;
    ui::DateBox *DataAbertura = nullptr;
    QTimeEdit *HoraAbertura = nullptr;
    QTimeEdit *HoraAberturaFim = nullptr;
    QCheckBox *chkAte = nullptr;
    QPlainTextEdit *mmoOBS = nullptr;
    QPushButton *btnConcluirAgendamento = nullptr;
    QPushButton *btnFinalizarAgendamento = nullptr;
    QPushButton *btnAlterar = nullptr;
    QPushButton *bexcluir = nullptr;
    QPushButton *btnFechar = nullptr;
    QPushButton *btnServico = nullptr;
    QPushButton *btnCliente = nullptr;
    QPushButton *btnFunc = nullptr;
    QPushButton *btnVerCli = nullptr;
    QPushButton *btnVerFunc = nullptr;

    static QString caption() { return QStringLiteral("Kardomir"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void setState(State state);
    bool slotFree(const Appointment &appointment);
    void conflictNotice();
    QStringList lookup(const QString &className);

    Tfrmagendav2 &m_planner;
    State m_state = State::NewBooking;
    bool m_modoAlteracao = false;
    QString m_codAgendamento;
    QDateTime m_conclusao;
    QWidget *m_titlePanel = nullptr;
    QPoint m_dragFrom;
};

} // namespace kd::serviceorders
