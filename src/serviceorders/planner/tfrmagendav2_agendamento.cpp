/*
 * Holds one appointment in a form that books, shows, alters, deletes or finishes it. The caller
 * prepares it with FormShow for a new booking or showAppointment for a stored one, and setState
 * then decides which buttons and boxes can be used. Saving reads the boxes into an Appointment,
 * checks date and slot, asks, and writes through the planner's store; the planner's grid is
 * refreshed after each successful change. Finishing turns the appointment into a service order and
 * hands it to the closing form. The appointment's code, its conclusion time and the alteration
 * flag carry the state between these steps.
 */
#include "serviceorders/planner/tfrmagendav2_agendamento.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "platform/text/dates.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/numberboxes.h"
#include "serviceorders/closing/tfrmos_fechamento.h"
#include "serviceorders/order/osformparts.h"
#include "serviceorders/planner/tfrmagendav2.h"
#include "serviceorders/planner/titledrag.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kd::serviceorders {

namespace {

// Used for both a stored value and a price just looked up, so the box shows them alike.
const QString kValueMask = QStringLiteral("###,###,##0.00###");
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

bool notice(const QString &text, dialogs::TfrmDialogTipo kind)
{
    return dialogs::ExibirDialogo(text, Tfrmagendav2_agendamento::caption(), kind);
}

// True is taken as consent; callers change nothing on false.
bool ask(const QString &text)
{
    return dialogs::ExibirDialogo(text, Tfrmagendav2_agendamento::caption(), dialogs::tdtPergunta);
}

// For codes and names that come from a look-up or a stored appointment, never from typing, so that
// the two boxes stay a pair.
QLineEdit *shownOnly(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

Tfrmagendav2_agendamento::Tfrmagendav2_agendamento(Tfrmagendav2 &planner)
    : QDialog(&planner, Qt::Dialog | Qt::FramelessWindowHint)
    , m_planner(planner)
{
    setObjectName(QStringLiteral("frmagendav2_agendamento"));
    setWindowTitle(QStringLiteral("Agenda de Serviços - Agendamento"));
    buildWindow();
    // Needs every widget buildWindow creates. It does not fill in date or time; that is left to
    // FormShow or showAppointment.
    setState(State::NewBooking);
}

void Tfrmagendav2_agendamento::buildWindow()
{
    auto *root = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Agenda de Serviços - Agendamento"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13pt; padding: 4px;"));
    title->installEventFilter(this);
    m_titlePanel = title;
    root->addWidget(title);

    auto *grid = new QGridLayout;
    auto button = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    edtCodServico = shownOnly(QStringLiteral("edtCodServico"), this);
    edtNomeServico = shownOnly(QStringLiteral("edtNomeServico"), this);
    btnServico = button(QStringLiteral("btnServico"), QStringLiteral("..."));
    edtValorServico = new QLineEdit(this);
    edtValorServico->setObjectName(QStringLiteral("edtValorServico"));
    ui::makeNumberBox(edtValorServico, QStringLiteral("Valor:"), text::NumberRule::amount());
    edtCodCli = shownOnly(QStringLiteral("edtCodCli"), this);
    edtNomeCli = shownOnly(QStringLiteral("edtNomeCli"), this);
    btnCliente = button(QStringLiteral("btnCliente"), QStringLiteral("..."));
    btnVerCli = button(QStringLiteral("btnVerCli"), QStringLiteral("Ver"));
    edtCodFunc = shownOnly(QStringLiteral("edtCodFunc"), this);
    edtNomeFunc = shownOnly(QStringLiteral("edtNomeFunc"), this);
    btnFunc = button(QStringLiteral("btnFunc"), QStringLiteral("..."));
    btnVerFunc = button(QStringLiteral("btnVerFunc"), QStringLiteral("Ver"));
    DataAbertura = new ui::DateBox(QStringLiteral("Data:"), this);
    DataAbertura->setObjectName(QStringLiteral("DataAbertura"));
    // Lets eventFilter catch Enter in the date box.
    DataAbertura->installEventFilter(this);
    HoraAbertura = new QTimeEdit(this);
    HoraAbertura->setObjectName(QStringLiteral("HoraAbertura"));
    HoraAbertura->setDisplayFormat(QStringLiteral("HH:mm"));
    chkAte = new QCheckBox(QStringLiteral("Até"), this);
    chkAte->setObjectName(QStringLiteral("chkAte"));
    HoraAberturaFim = new QTimeEdit(this);
    HoraAberturaFim->setObjectName(QStringLiteral("HoraAberturaFim"));
    HoraAberturaFim->setDisplayFormat(QStringLiteral("HH:mm"));
    HoraAberturaFim->hide();
    // Also follows ticks set by code, so setChecked(true) on an unticked box brings up the end
    // time by itself.
    connect(chkAte, &QCheckBox::toggled, HoraAberturaFim, &QWidget::setVisible);
    mmoOBS = new QPlainTextEdit(this);
    mmoOBS->setObjectName(QStringLiteral("mmoOBS"));

    grid->addWidget(new QLabel(QStringLiteral("Serviço:"), this), 0, 0);
    grid->addWidget(edtCodServico, 0, 1);
    grid->addWidget(edtNomeServico, 0, 2);
    grid->addWidget(btnServico, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Valor:"), this), 1, 0);
    grid->addWidget(edtValorServico, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Cliente:"), this), 2, 0);
    grid->addWidget(edtCodCli, 2, 1);
    grid->addWidget(edtNomeCli, 2, 2);
    grid->addWidget(btnCliente, 2, 3);
    grid->addWidget(btnVerCli, 2, 4);
    grid->addWidget(new QLabel(QStringLiteral("Funcionário:"), this), 3, 0);
    grid->addWidget(edtCodFunc, 3, 1);
    grid->addWidget(edtNomeFunc, 3, 2);
    grid->addWidget(btnFunc, 3, 3);
    grid->addWidget(btnVerFunc, 3, 4);
    grid->addWidget(new QLabel(QStringLiteral("Data:"), this), 4, 0);
    grid->addWidget(DataAbertura, 4, 1);
    auto *times = new QHBoxLayout;
    times->addWidget(HoraAbertura);
    times->addWidget(chkAte);
    times->addWidget(HoraAberturaFim);
    times->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Hora:"), this), 5, 0);
    grid->addLayout(times, 5, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Obs.:"), this), 6, 0);
    grid->addWidget(mmoOBS, 6, 1, 1, 4);
    root->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    btnConcluirAgendamento = button(QStringLiteral("btnConcluirAgendamento"),
                                    QStringLiteral("F2 | Concluir"));
    btnFinalizarAgendamento = button(QStringLiteral("btnFinalizarAgendamento"),
                                     QStringLiteral("F2 | Finalizar"));
    btnAlterar = button(QStringLiteral("btnAlterar"), QStringLiteral("F3 | Alterar"));
    bexcluir = button(QStringLiteral("bexcluir"), QStringLiteral("Del | Excluir"));
    btnFechar = button(QStringLiteral("btnFechar"), QStringLiteral("ESC | Cancelar"));
    for (QPushButton *b :
         {btnConcluirAgendamento, btnFinalizarAgendamento, btnAlterar, bexcluir, btnFechar})
        buttons->addWidget(b);
    root->addLayout(buttons);

    // Despite its name, btnVerClienteClick is what saves a booking or an alteration;
    // btnVerCliClick is the one that shows the customer.
    connect(btnConcluirAgendamento, &QPushButton::clicked, this,
            &Tfrmagendav2_agendamento::btnVerClienteClick);
    connect(btnFinalizarAgendamento, &QPushButton::clicked, this,
            &Tfrmagendav2_agendamento::btnFinalizarAgendamentoClick);
    connect(btnAlterar, &QPushButton::clicked, this, &Tfrmagendav2_agendamento::btnAlterarClick);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmagendav2_agendamento::bexcluirClick);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnServico, &QPushButton::clicked, this, &Tfrmagendav2_agendamento::btnServicoClick);
    connect(btnCliente, &QPushButton::clicked, this, &Tfrmagendav2_agendamento::btnClienteClick);
    connect(btnFunc, &QPushButton::clicked, this, &Tfrmagendav2_agendamento::btnFuncClick);
    connect(btnVerCli, &QPushButton::clicked, this, &Tfrmagendav2_agendamento::btnVerCliClick);
    connect(btnVerFunc, &QPushButton::clicked, this, &Tfrmagendav2_agendamento::btnVerFuncClick);
    resize(720, 420);
}

bool Tfrmagendav2_agendamento::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titlePanel) {
        dragByTitle(*this, event, m_dragFrom);
    } else if (watched == DataAbertura && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            HoraAbertura->setFocus();
            // The key is consumed, since a QDialog can answer Enter by clicking its default
            // button, which would act on a half-filled form.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Sets visibility and enabling from the state and from m_conclusao, so m_conclusao must be
// assigned before the call. A concluded appointment can no longer be altered or finished, but the
// delete button stays.
void Tfrmagendav2_agendamento::setState(State state)
{
    m_state = state;
    const bool editing = state != State::ReadOnly;
    const bool concluded = m_conclusao.isValid();
    btnConcluirAgendamento->setVisible(editing);
    btnFinalizarAgendamento->setVisible(state == State::ReadOnly && !concluded);
    btnAlterar->setVisible(state == State::ReadOnly && !concluded);
    bexcluir->setVisible(state == State::ReadOnly);
    for (QPushButton *b : {btnServico, btnCliente, btnFunc})
        b->setVisible(editing);
    btnVerCli->setVisible(!editing);
    btnVerFunc->setVisible(!editing);
    for (QWidget *w : std::initializer_list<QWidget *>{edtValorServico, DataAbertura, HoraAbertura,
                                                       chkAte, mmoOBS})
        w->setEnabled(editing);
    HoraAberturaFim->setEnabled(editing);
    // When only viewing, the end time is shown whatever the tick says; while editing it follows
    // the tick.
    HoraAberturaFim->setVisible(state == State::ReadOnly || chkAte->isChecked());
}

void Tfrmagendav2_agendamento::FormShow()
{
    const QDateTime now = m_planner.services().clock();
    DataAbertura->setText(now.date().toString(kDateFormat));
    // Built from hour and minute only: 14:37:52 becomes 14:37:00, so no hidden seconds reach the
    // booking.
    HoraAbertura->setTime(QTime(now.time().hour(), now.time().minute()));
    HoraAberturaFim->setTime(HoraAbertura->time());
    m_modoAlteracao = false;
    // An empty code marks an appointment not yet stored. This and the conclusion are cleared
    // before setState, which reads the latter.
    m_codAgendamento.clear();
    m_conclusao = {};
    setState(State::NewBooking);
    btnServico->setFocus();
}

// Takes the names from the caller because an Appointment carries only codes. The code and
// conclusion are kept in members, since no box holds them and fromFields needs them to rebuild the
// appointment.
void Tfrmagendav2_agendamento::showAppointment(const Appointment &a, const QString &serviceName,
                                               const QString &customerName,
                                               const QString &employeeName)
{
    edtCodServico->setText(a.codserv);
    edtNomeServico->setText(serviceName);
    edtValorServico->setText(text::formatFloat(kValueMask, a.valor));
    edtCodCli->setText(a.codcli);
    edtNomeCli->setText(customerName);
    edtCodFunc->setText(a.codfunc);
    edtNomeFunc->setText(employeeName);
    mmoOBS->setPlainText(a.obs);
    DataAbertura->setText(a.data.toString(kDateFormat));
    HoraAbertura->setTime(a.inicio);
    HoraAberturaFim->setTime(a.fim);
    m_codAgendamento = a.codigo;
    m_conclusao = a.conclusao;
    m_modoAlteracao = false;
    setState(State::ReadOnly);
}

// Reading the date or the value can throw, so handlers go through checkedFields instead of calling
// this directly.
Appointment Tfrmagendav2_agendamento::fromFields() const
{
    Appointment a;
    a.codigo = m_codAgendamento;
    a.data = DataAbertura->date();
    a.inicio = HoraAbertura->time();
    // The end box counts only with its tick; endTimeOf gets both, along with the start, and
    // decides the end.
    a.fim = endTimeOf(a.inicio, chkAte->isChecked(), HoraAberturaFim->time());
    a.codcli = edtCodCli->text().trimmed();
    a.codfunc = edtCodFunc->text().trimmed();
    a.codserv = edtCodServico->text().trimmed();
    a.valor = ui::boxNumber(edtValorServico);
    a.obs = mmoOBS->toPlainText();
    a.conclusao = m_conclusao;
    return a;
}

// Turns reading errors into a notice and puts the focus on the box concerned. An empty result
// means the user has already been told, so callers just return. A date can still come back invalid
// without an error, which the saving handler checks for itself.
std::optional<Appointment> Tfrmagendav2_agendamento::checkedFields()
{
    try {
        const Appointment a = fromFields();
        // Typed without separators, it is asked and booked as it is shown.
        if (a.data.isValid())
            DataAbertura->setDate(a.data);
        return a;
    } catch (const text::DateError &) {
        notice(QStringLiteral("Favor informar uma data válida!"), dialogs::tdtErro);
        DataAbertura->setFocus();
        return std::nullopt;
    } catch (const kd::Error &e) {
        notice(e.text(), dialogs::tdtErro);
        edtValorServico->setFocus();
        return std::nullopt;
    }
}

// Serves both the check before the question and a refusal by the store when writing, so the user
// reads the same message either way.
void Tfrmagendav2_agendamento::conflictNotice()
{
    notice(QStringLiteral("Já existe agendamento para o funcionário ") + edtNomeFunc->text()
               + QStringLiteral(" para o horário ")
               + HoraAbertura->time().toString(QStringLiteral("HH:mm"))
               + QStringLiteral(" do dia ") + DataAbertura->text(),
           dialogs::tdtErro);
}

bool Tfrmagendav2_agendamento::slotFree(const Appointment &appointment)
{
    // While altering, the appointment's own code goes along, as its stored row already occupies a
    // time; a new booking has no row and passes an empty code.
    if (!m_planner.store().isTaken(appointment, m_modoAlteracao ? m_codAgendamento : QString()))
        return true;
    conflictNotice();
    return false;
}

// Checks the slot first, then asks, then writes. A new booking closes the form; an alteration
// leaves it open on the saved appointment. Any refusal or error returns with the form still open
// and the typed values kept.
void Tfrmagendav2_agendamento::btnVerClienteClick()
{
    const std::optional<Appointment> typed = checkedFields();
    if (!typed)
        return;
    const Appointment &a = *typed;
    // A date that does not exist never reaches the table.
    if (!a.data.isValid()) {
        notice(QStringLiteral("Favor informar uma data válida!"), dialogs::tdtErro);
        DataAbertura->setFocus();
        return;
    }
    try {
        if (!slotFree(a))
            return;
        if (!m_modoAlteracao) {
            if (a.codcli.isEmpty() || a.codfunc.isEmpty() || a.codserv.isEmpty()) {
                notice(QStringLiteral("Favor fornecer todas as infomrações necessárias."),
                       dialogs::tdtErro);
                return;
            }
            if (!ask(QStringLiteral("Deseja confirmar o agendamento de: ") + edtNomeServico->text()
                     + QStringLiteral(" às ")
                     + HoraAbertura->time().toString(QStringLiteral("HH:mm"))
                     + QStringLiteral(" do dia ") + DataAbertura->text()
                     + QStringLiteral(" para o cliente ") + edtNomeCli->text()
                     + QStringLiteral("?\nFuncionário Responsável: ") + edtNomeFunc->text()))
                return;
            // The values read are const, so book gets a copy of its own.
            Appointment booked = a;
            // The slot can be taken by someone else while the question is open, so the earlier
            // check is not enough and the store's answer decides.
            if (!m_planner.store().book(booked)) {
                conflictNotice();
                return;
            }
            m_planner.RefreshAgenda();
            accept();
            return;
        }
        if (!ask(QStringLiteral("Deseja confirmar as alterações?")))
            return;
        // Writes under the code in m_codAgendamento, which fromFields put into the appointment. A
        // false answer is treated as a taken slot, as with book.
        if (!m_planner.store().alter(a)) {
            conflictNotice();
            return;
        }
    } catch (const Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    m_planner.RefreshAgenda();
    m_modoAlteracao = false;
    // The saved end may differ from the box: with the tick removed, endTimeOf worked it out. Tick
    // and box are set to what was stored, so a further alteration starts from it.
    chkAte->setChecked(true);
    HoraAberturaFim->setTime(a.fim);
    setState(State::ReadOnly);
}

void Tfrmagendav2_agendamento::btnAlterarClick()
{
    if (m_state != State::ReadOnly || m_conclusao.isValid())
        return;
    // Without the tick, fromFields would tell endTimeOf that no end was given, and the stored end
    // shown in the box would not count.
    chkAte->setChecked(true);
    // Sends the confirm button down the alteration path and makes slotFree pass the appointment's
    // own code.
    m_modoAlteracao = true;
    setState(State::Alteration);
    btnServico->setFocus();
}

// Asks for a log-in before the question. With no log-in function set, the deletion is refused
// rather than let through.
void Tfrmagendav2_agendamento::bexcluirClick()
{
    PlannerServices &services = m_planner.services();
    if (!services.autentica || !services.autentica(QStringLiteral("Excluir Agendamento"), 0)) {
        notice(QStringLiteral("Acesso não permitido."), dialogs::tdtErro);
        return;
    }
    if (!ask(QStringLiteral("Tem certeza que deseja excluir este agendamento?"))) {
        notice(QStringLiteral("Operação Abortada."), dialogs::tdtInfo);
        return;
    }
    try {
        m_planner.store().remove(m_codAgendamento);
    } catch (const Error &error) {
        // Only a deletion that happened is reported as done.
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    // Done before the message, so the grid behind it no longer shows the deleted appointment.
    m_planner.RefreshAgenda();
    notice(QStringLiteral("Agendamento Excluido."), dialogs::tdtInfo);
    accept();
}

// Order matters here: consent, reading the boxes, the closing's own checks, and only then an order
// code. The appointment counts as finished only when the closing reports it through setFinalizada;
// how the closing window was left is not looked at.
void Tfrmagendav2_agendamento::btnFinalizarAgendamentoClick()
{
    if (m_state != State::ReadOnly || m_conclusao.isValid())
        return;
    PlannerServices &services = m_planner.services();
    frame::Tfrmmodulo &modulo = services.modulo;
    if (!ask(QStringLiteral("Confirma finalização? Ele não poderá mais ser alterado!"))) {
        notice(QStringLiteral("Operação Abortada."), dialogs::tdtInfo);
        return;
    }
    const std::optional<Appointment> typed = checkedFields();
    if (!typed)
        return;
    const Appointment &a = *typed;
    const QDateTime now = services.clock();
    // The cash operator and the open register come first: a refusal leaves nothing behind.
    if (checkClosing(this, modulo, finishingOrder(a, {}, edtNomeServico->text(), now),
                     services.autenticaCaixa)
        != ClosingCheck::Allowed)
        return;
    // Drawn only after checkClosing has allowed it, so a refusal uses up no code. The check above
    // therefore ran on an order with an empty code, and the order is built again here with the
    // real one.
    const QString osCode = modulo.codifica(QStringLiteral("000051"));
    OsWorkingSet set = finishingOrder(a, osCode, edtNomeServico->text(), now);
    set.setLookup(QStringLiteral("cliente"), edtNomeCli->text());
    bool finished = false;
    OsClosingServices closingServices;
    closingServices.autentica = services.autentica;
    closingServices.runModal = services.runModal;
    // The target holds pointers to the local order and flag. They are declared before the closing
    // form and so outlive it; moving them below it would break that.
    OsClosingTarget target;
    target.modulo = &modulo;
    target.set = &set;
    // Work rows go to the second connection when it is open, otherwise to the main one.
    target.workRows = modulo.econexao2.isOpen() ? &modulo.econexao2 : &modulo.Conexao;
    target.setFinalizada = [&finished](bool done) { finished = done; };
    Tfrmos_fechamento closing(closingServices, target, OsClosingKind::General, this);
    // The appointment is concluded in the closing's own unit of work, or not at all.
    // Stamped as the closing is written, when the cashier has ended it.
    auto stamped = std::make_shared<QDateTime>(now);
    closing.setStepHook(
        concludingHook(modulo.Conexao, a.codigo, services.clock, services.closingHook, stamped));
    services.runModal(closing);
    if (!finished) {
        // No order was written: its code goes back and the appointment stays open.
        modulo.devolveCodigo(QStringLiteral("000051"), osCode);
        return;
    }
    // Takes the time from the hook instead of reading the clock again, so form and table do not
    // differ.
    m_conclusao = *stamped;
    m_planner.RefreshAgenda();
    accept();
}

// Answers code, name and a third value, or an empty list when nothing was chosen. A look-up
// function in the services replaces the registered window entirely.
QStringList Tfrmagendav2_agendamento::lookup(const QString &className)
{
    PlannerServices &services = m_planner.services();
    if (services.lookup)
        return services.lookup(this, className);
    frame::Tfrmmodulo &modulo = services.modulo;
    // The results live in the data module and outlast a look-up; left uncleared, an earlier choice
    // would pass for a new one when the window is cancelled.
    modulo.loc_retorno1.clear();
    modulo.loc_retorno2.clear();
    modulo.loc_retorno3.clear();
    if (!services.forms || !services.forms->open(className, this) || modulo.loc_retorno1.isEmpty())
        return {};
    return {modulo.loc_retorno1, modulo.loc_retorno2, modulo.loc_retorno3};
}

// A cancelled look-up gives an empty list, whose value() calls yield empty strings, so code, name
// and value are cleared together. The focus then moves on; the look-ups lead from service to
// customer to employee to date.
void Tfrmagendav2_agendamento::btnServicoClick()
{
    const QStringList chosen = lookup(QStringLiteral("Tfrmxloc_servico"));
    edtCodServico->setText(chosen.value(0));
    edtNomeServico->setText(chosen.value(1));
    // No choice, or a value that is not a number: an empty box.
    const std::optional<double> value = text::parseFloat(chosen.value(2));
    edtValorServico->setText(value ? text::formatFloat(kValueMask, *value) : QString());
    btnCliente->setFocus();
}

// Cancelling clears the customer, which the check for missing data then catches when booking.
void Tfrmagendav2_agendamento::btnClienteClick()
{
    const QStringList chosen = lookup(QStringLiteral("Tfrmxloc_cliente"));
    edtCodCli->setText(chosen.value(0));
    edtNomeCli->setText(chosen.value(1));
    btnFunc->setFocus();
}

// Ends the chain of look-ups at the date box, from which Enter goes on to the time.
void Tfrmagendav2_agendamento::btnFuncClick()
{
    const QStringList chosen = lookup(QStringLiteral("Tfrmxloc_Funcionario"));
    edtCodFunc->setText(chosen.value(0));
    edtNomeFunc->setText(chosen.value(1));
    DataAbertura->setFocus();
}

// Opens the customer register beside this form and points the data module's customer dataset at
// the customer shown. The dataset is reloaded even if no window could be made.
void Tfrmagendav2_agendamento::btnVerCliClick()
{
    PlannerServices &services = m_planner.services();
    // The window gets this form as its parent, so it stays usable while this form runs modally: Qt
    // does not block a modal dialog's own children.
    if (services.forms)
        if (QDialog *w = services.forms->create(QStringLiteral("Tfrmcliente"), this))
            w->show();
    if (db::Dataset *clientes = services.modulo.qrcliente) {
        // Closed and stripped of old parameters before the new statement is set, since the dataset
        // is shared and may still be open on another query.
        clientes->close();
        clientes->clearParams();
        clientes->setSql(QStringLiteral("select * from c000007 where codigo = :CODCLI"));
        clientes->setParam(QStringLiteral("CODCLI"), edtCodCli->text());
        clientes->open();
    }
}

// Does nothing when no form registry was given or the registry creates no window.
void Tfrmagendav2_agendamento::btnVerFuncClick()
{
    PlannerServices &services = m_planner.services();
    if (services.forms)
        if (QDialog *w = services.forms->create(QStringLiteral("Tfrmfuncionario"), this))
            w->show();
}

} // namespace kd::serviceorders
