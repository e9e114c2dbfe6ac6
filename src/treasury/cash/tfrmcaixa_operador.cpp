/*
 * Edits the rows of c000045 through the hooks that the base register window calls, while the rules
 * and the password hashing are left to m_registers. Description and operator are bound to the
 * dataset, but the two password boxes are not: validate() compares their text and saveRecord()
 * turns it into the SENHA value. The operator's name is not part of the record; showOperator()
 * finds it in the data module's shared qrfunci, so openDataset() has to open that set for names to
 * appear.
 */
#include "treasury/cash/tfrmcaixa_operador.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/codefield.h"
#include "platform/ui/fieldfactory.h"
#include "registers/lookups/tfrmloc_funci.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kd::cash {

// Keeps a reference to modulo, and works on its qrcaixa_operador, so the data module must outlive
// the window.
TfrmCaixa_operador::TfrmCaixa_operador(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                                       RegisterPasswords passwords, QWidget *owner)
    : ui::RegisterWindow(services, *modulo.qrcaixa_operador, QStringLiteral("Caixa_operador"),
                         owner)
    , m_modulo(modulo)
    , m_registers(modulo.Conexao, std::move(passwords))
{
    setObjectName(QStringLiteral("TfrmCaixa_operador"));
    setWindowTitle(QStringLiteral("CAIXA | Operadores"));
    auto *grid = new QGridLayout(pficha());
    auto *title = new QLabel(QStringLiteral("Cadastro de Caixas"), pficha());
    title->setObjectName(QStringLiteral("pnlTitulo"));
    QFont big = title->font();
    big.setBold(true);
    title->setFont(big);
    grid->addWidget(title, 0, 0, 1, 3);

    using ui::FieldKind;
    using ui::TextCase;
    ui::FieldFactory fields(dataset());
    fields
        .add(pficha(), {QStringLiteral("Código:"), QStringLiteral("CODIGO"), 6, TextCase::AsTyped,
                        FieldKind::ReadOnly})
        ->setMaximumWidth(90);
    m_descricao = fields.add(pficha(), {QStringLiteral("Descrição:"), QStringLiteral("DESCRICAO"),
                                        30, TextCase::Upper});
    // The operator is optional: an empty field stays empty, a code is zero-filled and
    // looked up, the button picks an employee.
    m_operador = fields.add(pficha(),
                            {QStringLiteral("Operador:"), QStringLiteral("CODFUNCIONARIO"), 6,
                             TextCase::AsTyped, FieldKind::Digits});
    m_operador->setMaximumWidth(90);
    connect(m_operador, &QLineEdit::editingFinished, this, [this] { leaveOperator(); });
    auto *bloc = new QPushButton(QStringLiteral("..."), pficha());
    bloc->setObjectName(QStringLiteral("blocfuncionario"));
    bloc->setAutoDefault(false);
    bloc->setMaximumWidth(30);
    connect(bloc, &QPushButton::clicked, this, &TfrmCaixa_operador::localizarOperador);
    m_nome = new QLabel(pficha());
    m_nome->setObjectName(QStringLiteral("lnome"));
    auto *operatorRow = new QHBoxLayout;
    operatorRow->addWidget(bloc);
    operatorRow->addWidget(m_nome, 1);
    // rowCount() - 1 is the last row filled so far, the operator's, so the button and the name
    // land beside that field. Adding another field above this line would move them to the wrong
    // row.
    grid->addLayout(operatorRow, grid->rowCount() - 1, 2);

    // These two boxes are plain edits outside the field factory, so nothing typed here reaches the
    // record until saveRecord().
    m_senha = new QLineEdit(pficha());
    m_senha->setObjectName(QStringLiteral("esenha"));
    m_senha->setEchoMode(QLineEdit::Password);
    m_senha2 = new QLineEdit(pficha());
    m_senha2->setObjectName(QStringLiteral("esenha2"));
    m_senha2->setEchoMode(QLineEdit::Password);
    // The row is read once, before anything is added, because rowCount() grows with each new row;
    // the confirmation then goes to row + 1.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(QStringLiteral("Senha:"), pficha()), row, 0);
    grid->addWidget(m_senha, row, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Confirme a senha:"), pficha()), row + 1, 0);
    grid->addWidget(m_senha2, row + 1, 1, 1, 2);
    grid->setColumnStretch(2, 1);
}

// Employees are opened before the registers because showOperator() leaves the name blank while
// qrfunci is closed, and moving to the first register may already ask for it.
void TfrmCaixa_operador::openDataset()
{
    db::Dataset &funci = m_modulo.dataset(QStringLiteral("qrfunci"));
    funci.close();
    funci.setSql(QStringLiteral("select * from c000008 order by nome"));
    funci.open();
    db::Dataset &caixas = dataset();
    caixas.close();
    caixas.setSql(QStringLiteral("select * from c000045 order by codigo"));
    caixas.open();
    caixas.first();
}

// A new register starts with the date and state that CashRegisters gives; the date is stored as
// the start of that day.
void TfrmCaixa_operador::newRecord()
{
    dataset().field(QStringLiteral("DATA")).setValue(m_registers.newRegisterDate().startOfDay());
    dataset().field(QStringLiteral("SITUACAO")).setValue(CashRegisters::newRegisterState());
}

QWidget *TfrmCaixa_operador::firstField() const
{
    return m_descricao;
}

// On a refusal only the confirmation is emptied. The first password stays, selected, so that
// typing replaces it, and false tells the caller that the check failed.
bool TfrmCaixa_operador::validate()
{
    const RegisterCheck check = CashRegisters::checkPassword(m_senha->text(), m_senha2->text());
    if (check.ok())
        return true;
    dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"), check.message);
    m_senha2->clear();
    m_senha->setFocus();
    m_senha->selectAll();
    return false;
}

// Changes the record first and calls the base save last, so that both values are in place when it
// is saved. A null description stays null; "Caixa 1" becomes "CAIXA 1". Each field is written only
// if its value differs.
bool TfrmCaixa_operador::saveRecord()
{
    db::Field descricao = dataset().field(QStringLiteral("DESCRICAO"));
    if (!descricao.isNull() && descricao.asString() != descricao.asString().toUpper())
        descricao.setValue(descricao.asString().toUpper());
    db::Field senha = dataset().field(QStringLiteral("SENHA"));
    const QString stored = senha.asString();
    // passwordToStore() gets both the stored value and the typed text, so it can hand the stored
    // one back when nothing was typed; SENHA is then left untouched.
    const QString next = m_registers.passwordToStore(stored, m_senha->text());
    if (next != stored)
        senha.setValue(next);
    return RegisterWindow::saveRecord();
}

// Kind 1 is an inclusion, 2 a change, and any other value reads as a deletion: kind 2 on "CAIXA 1"
// gives "Alterou Caixa - CAIXA 1".
QString TfrmCaixa_operador::userLogText(int kind) const
{
    const QString verb = kind == 1   ? QStringLiteral("Incluiu")
                         : kind == 2 ? QStringLiteral("Alterou")
                                     : QStringLiteral("Excluiu");
    return verb + QStringLiteral(" Caixa - ")
           + dataset().field(QStringLiteral("DESCRICAO")).asString();
}

// An empty refusal text means the deletion may go on; any other text is shown as the reason and
// stops it.
bool TfrmCaixa_operador::mayDelete()
{
    const QString refusal = m_registers.deletionRefusal(
        dataset().field(QStringLiteral("CODIGO")).asString());
    if (refusal.isEmpty())
        return true;
    dialogs::message(dialogs::Icon::Critical, QStringLiteral("Erro"), refusal);
    return false;
}

void TfrmCaixa_operador::modeChanged(Mode mode)
{
    // The password is never shown: the fields start empty, and empty keeps the stored one.
    m_senha->clear();
    m_senha2->clear();
    m_senha->setEnabled(mode == Mode::Edit);
    m_senha2->setEnabled(mode == Mode::Edit);
    showOperator();
}

void TfrmCaixa_operador::currentRecordChanged()
{
    showOperator();
}

void TfrmCaixa_operador::showOperator()
{
    // A closed or empty register set counts as no operator, which avoids reading a field when
    // there is no row.
    const QString code = dataset().isOpen() && !dataset().isEmpty()
                             ? dataset().field(QStringLiteral("CODFUNCIONARIO")).asString()
                             : QString();
    db::Dataset &funci = m_modulo.dataset(QStringLiteral("qrfunci"));
    // locate() moves the cursor of the shared qrfunci, so code that reads that set afterwards
    // finds it on this operator's row. A code with no employee clears the label instead of leaving
    // the previous name.
    if (code.isEmpty() || !funci.isOpen() || !funci.locate(QStringLiteral("CODIGO"), code)) {
        m_nome->clear();
        return;
    }
    m_nome->setText(funci.field(QStringLiteral("NOME")).asString());
}

void TfrmCaixa_operador::leaveOperator()
{
    // editingFinished also fires when the field is merely left while browsing; without this test
    // the lines below would write to a record that is not being edited.
    if (!isEditing())
        return;
    const QString typed = m_operador->text().trimmed();
    if (typed.isEmpty()) {
        dataset().field(QStringLiteral("CODFUNCIONARIO")).clear();
        showOperator();
        return;
    }
    // "12" becomes "000012", and the field is written only when the padding changed something. If
    // the look-up then fails, the code is cleared, so an unknown employee does not stay in the
    // record.
    const QString code = ui::zeroFill(typed, 6);
    if (code != typed)
        dataset().field(QStringLiteral("CODFUNCIONARIO")).setValue(code);
    if (!ui::Locregistro(m_modulo.dataset(QStringLiteral("qrfunci")), code,
                         QStringLiteral("CODIGO")))
        dataset().field(QStringLiteral("CODFUNCIONARIO")).clear();
    showOperator();
}

void TfrmCaixa_operador::localizarOperador()
{
    if (!isEditing())
        return;
    lookups::Tfrmloc_funci look(m_modulo, this);
    look.exec();
    // The choice is read from the row on which qrfunci stands once the dialog has returned; with
    // no row there, the operator stays as it was.
    db::Dataset &funci = m_modulo.dataset(QStringLiteral("qrfunci"));
    if (!funci.isOpen() || funci.isEmpty())
        return;
    dataset()
        .field(QStringLiteral("CODFUNCIONARIO"))
        .setValue(funci.field(QStringLiteral("CODIGO")).value());
    showOperator();
    m_senha->setFocus();
}

} // namespace kd::cash
