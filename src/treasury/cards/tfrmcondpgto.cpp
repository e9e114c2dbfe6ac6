/*
 * Maintains payment conditions and their instalment rows in one window, as a single edit. Entering
 * edit mode opens a transaction in m_edit; generated and hand-corrected rows are written while it
 * is open, saveRecord() commits it and a cancel rolls it back. showRows() reloads the instalment
 * grid for the current condition after a change of record, mode or generated rows. Generation and
 * deletion go through PaymentConditions, which needs an open transaction for both.
 */
#include "treasury/cards/tfrmcondpgto.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/choicedelegate.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/fieldfactory.h"
#include "treasury/cards/paymentconditions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::cards {

namespace {

// The initial text is set even when the list doesn't contain it, since the box is editable.
QComboBox *formNames(QWidget *parent, const QString &name, const QStringList &forms,
                     const QString &initial)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->addItems(forms);
    combo->setCurrentText(initial);
    return combo;
}

} // namespace

Tfrmcondpgto::Tfrmcondpgto(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                           QWidget *owner)
    : ui::RegisterWindow(services, modulo.dataset(QStringLiteral("qrcondpgto")),
                         QStringLiteral("CondPgto"), owner)
    , m_modulo(modulo)
    , m_conditions(modulo.Conexao,
                   [&modulo](const QString &counter) { return modulo.codifica(counter); })
    , m_parcelas(&modulo.dataset(QStringLiteral("qrcondpgto_parcela")))
{
    setObjectName(QStringLiteral("Tfrmcondpgto"));
    setWindowTitle(QStringLiteral("CONDIÇÕES DE PAGAMENTO | Manutenção"));
    db::Dataset &condicoes = dataset();

    auto *columns = new QHBoxLayout(pficha());
    m_lista = new ui::DataGrid(pficha());
    m_lista->setObjectName(QStringLiteral("DBGrid1"));
    m_lista->setDataset(condicoes, {{QStringLiteral("CODIGO"), 7, QStringLiteral("Código")},
                                    {QStringLiteral("CONDPGTO"), 24, QStringLiteral("Condição")},
                                    {QStringLiteral("PARCELAS"), 5, QStringLiteral("Parc.")}});
    columns->addWidget(m_lista, 2);

    auto *right = new QVBoxLayout;
    using ui::FieldKind;
    using ui::TextCase;
    ui::FieldFactory factory(condicoes);
    auto *record = new QWidget(pficha());
    new QGridLayout(record);
    factory
        .add(record, {QStringLiteral("Código:"), QStringLiteral("CODIGO"), 6, TextCase::AsTyped,
                      FieldKind::ReadOnly})
        ->setMaximumWidth(90);
    m_descricao = factory.add(
        record, {QStringLiteral("Descrição:"), QStringLiteral("CONDPGTO"), 30, TextCase::Upper});
    right->addWidget(record);

    m_parcelas->setDisplayFormat(QStringLiteral("PERCENTUAL"), QStringLiteral("###,###,##0.00"));
    m_parcelas->setDisplayFormat(QStringLiteral("JUROS"), QStringLiteral("###,###,##0.00"));
    m_gridParcelas = new ui::DataGrid(pficha());
    m_gridParcelas->setObjectName(QStringLiteral("DBGrid2"));
    m_gridParcelas->setDataset(*m_parcelas,
                               {{QStringLiteral("NUMERO"), 7, QStringLiteral("Número"), true},
                                {QStringLiteral("DIAS"), 10, QStringLiteral("Qtde de Dias")},
                                {QStringLiteral("PERCENTUAL"), 10, QStringLiteral("Percentual")},
                                {QStringLiteral("JUROS"), 8, QStringLiteral("Juros")},
                                {QStringLiteral("TIPO"), 16, QStringLiteral("TIPO")}});
    // Rows can be corrected by hand after generation; saveRecord() posts the one still being
    // typed.
    m_gridParcelas->setEditable(true);
    right->addWidget(m_gridParcelas, 1);

    const QStringList forms = paymentFormNames(modulo.Conexao);
    auto *auto_ = new QGroupBox(
        QStringLiteral("Configuração de Parâmetros Para Preechimento Automático"), pficha());
    auto *params = new QGridLayout(auto_);
    // This box is bound to PARCELAS, a field of the condition itself. The days, the two forms and
    // the down-payment mark are plain widgets that just feed gerarParcelas().
    m_qtde = factory.add(auto_, {QStringLiteral("Qtde. de Parcelas:"), QStringLiteral("PARCELAS"),
                                 2, TextCase::AsTyped, FieldKind::Digits});
    m_dias = new QLineEdit(QStringLiteral("30"), auto_);
    m_dias->setObjectName(QStringLiteral("edias"));
    m_dias->setValidator(new QIntValidator(0, 9999, m_dias));
    // The payment form of a row is picked from the forms' names (or typed).
    ui::ChoiceDelegate::Options upper;
    upper.accepted = [](const QString &typed) { return typed.toUpper(); };
    // Columns count from 0 in the order given to setDataset(): NUMERO 0, DIAS 1, PERCENTUAL 2,
    // JUROS 3, TIPO 4. Moving a column there means changing this number.
    m_gridParcelas->setItemDelegateForColumn(4,
                                             new ui::ChoiceDelegate(forms, upper, m_gridParcelas));
    m_tipoCrediario = formNames(auto_, QStringLiteral("ctipo"), forms, QStringLiteral("CARTEIRA"));
    m_entrada = new QCheckBox(QStringLiteral("Possui Entrada?"), auto_);
    m_entrada->setObjectName(QStringLiteral("centrada"));
    m_tipoEntrada = formNames(auto_, QStringLiteral("ctipo_entrada"), forms,
                              QStringLiteral("DINHEIRO"));
    auto *gerar = new QPushButton(QStringLiteral("Gerar grade de Parcelas..."), auto_);
    gerar->setObjectName(QStringLiteral("bgerar"));
    gerar->setAutoDefault(false);
    connect(gerar, &QPushButton::clicked, this, &Tfrmcondpgto::gerarParcelas);
    params->addWidget(new QLabel(QStringLiteral("Dias entre Parcelas:"), auto_), 2, 0);
    params->addWidget(m_dias, 2, 1);
    params->addWidget(new QLabel(QStringLiteral("Tipo Padrão Crediario:"), auto_), 3, 0);
    params->addWidget(m_tipoCrediario, 3, 1);
    params->addWidget(m_entrada, 4, 0, 1, 2);
    params->addWidget(new QLabel(QStringLiteral("Tipo Padrão Entrada:"), auto_), 5, 0);
    params->addWidget(m_tipoEntrada, 5, 1);
    params->addWidget(gerar, 6, 0, 1, 2);
    right->addWidget(auto_);
    columns->addLayout(right, 3);

    resize(900, 560);
}

Tfrmcondpgto::~Tfrmcondpgto()
{
    // The grids' models go before the rows they show; an edit left open rolls back.
    delete m_lista;
    // Deleting a child widget also takes it off its parent, so the base destructor doesn't delete
    // it again.
    delete m_gridParcelas;
    m_edit.reset();
}

void Tfrmcondpgto::openDataset()
{
    db::Dataset &condicoes = dataset();
    condicoes.close();
    condicoes.setSql(QStringLiteral("select * from c000015 order by codigo"));
    condicoes.open();
    condicoes.first();
    showRows();
}

// Empty when the dataset is closed, or has no rows and none is being entered. The test for editing
// lets the first condition put into an empty register have a code before it is saved.
QString Tfrmcondpgto::currentCode() const
{
    const db::Dataset &condicoes = dataset();
    if (!condicoes.isOpen() || (condicoes.isEmpty() && !condicoes.isEditing()))
        return {};
    return condicoes.field(QStringLiteral("CODIGO")).asString();
}

void Tfrmcondpgto::showRows()
{
    // The row being typed is written if post() accepts it and dropped otherwise, so that the
    // reload starts with no row in edit.
    if (m_parcelas->isEditing() && !m_parcelas->post())
        m_parcelas->cancel();
    m_parcelas->close();
    m_parcelas->setSql(QStringLiteral("select * from c000016 where codcondpgto = :cod "
                                      "order by numero"));
    m_parcelas->setParam(QStringLiteral("cod"), currentCode());
    m_parcelas->open();
    m_parcelas->first();
}

void Tfrmcondpgto::currentRecordChanged()
{
    // During an edit the rows are left as they are; modeChanged() does the reload when the mode
    // changes.
    if (!isEditing())
        showRows();
}

QWidget *Tfrmcondpgto::firstField() const
{
    return m_descricao;
}

void Tfrmcondpgto::modeChanged(Mode mode)
{
    // Locked while editing, so the user can't pick another condition here while the transaction
    // belongs to this one.
    m_lista->setEnabled(mode == Mode::Browse);
    // An edit already holding a transaction keeps it, should edit mode be announced again.
    if (mode == Mode::Edit && !m_edit)
        m_edit = std::make_unique<db::Transaction>(m_modulo.Conexao);
    // Editing shows the rows as the edit sees them; browsing as they stand committed.
    showRows();
}

void Tfrmcondpgto::gerarParcelas()
{
    // Outside an edit there is no transaction to write in.
    if (!isEditing() || !m_edit)
        return;
    const QString qtde = m_qtde->text().trimmed();
    const QString dias = m_dias->text().trimmed();
    QLineEdit *empty = qtde.isEmpty() ? m_qtde : dias.isEmpty() ? m_dias : nullptr;
    if (empty) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"),
                         QStringLiteral("Favor informar um número válido!"));
        empty->setFocus();
        return;
    }
    bool okQtde = false;
    bool okDias = false;
    GeneratorInput input;
    input.parcelas = qtde.toInt(&okQtde);
    input.diasEntreParcelas = dias.toInt(&okDias);
    // toInt() fails on text that isn't a whole number; if both fail, the focus goes to the count.
    if (!okQtde || !okDias) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"),
                         QStringLiteral("Quantidade inválida!"));
        (okQtde ? m_dias : m_qtde)->setFocus();
        return;
    }
    input.possuiEntrada = m_entrada->isChecked();
    input.tipoCrediario = m_tipoCrediario->currentText();
    input.tipoEntrada = m_tipoEntrada->currentText();
    // A half-typed row is dropped, since generate() is about to delete the rows it belongs to.
    if (m_parcelas->isEditing())
        m_parcelas->cancel();
    try {
        // The new rows are written in the open edit, so cancelling it brings the former ones back.
        // An error here doesn't end the edit; that is left to saving or cancelling.
        m_conditions.generate(*m_edit, currentCode(), input);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    showRows();
    m_gridParcelas->setFocus();
}

bool Tfrmcondpgto::validate()
{
    // A name of spaces alone counts as missing.
    if (!dataset().field(QStringLiteral("CONDPGTO")).asString().trimmed().isEmpty())
        return true;
    dialogs::message(dialogs::Icon::Critical, QStringLiteral("Erro"),
                     PaymentConditions::nameRequiredText());
    m_descricao->setFocus();
    return false;
}

// The order matters: the pending instalment row is posted first, then the condition is saved, then
// the transaction commits both together.
bool Tfrmcondpgto::saveRecord()
{
    db::Field nome = dataset().field(QStringLiteral("CONDPGTO"));
    // Done before the base class saves, so the stored name is upper case and has no outer spaces.
    nome.setValue(nome.asString().trimmed().toUpper());
    try {
        if (m_parcelas->isEditing() && !m_parcelas->post())
            return false;
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    // A refusal that leaves the transaction usable keeps m_edit open, so the record can be
    // corrected and saved again.
    if (!RegisterWindow::saveRecord()) {
        // A failed write dooms the edit: it is rolled back and the rows read again.
        if (m_modulo.Conexao.isRollbackOnly())
            endEdit(false);
        return false;
    }
    try {
        endEdit(true);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        // endEdit() has already given up the transaction, so the screen is read again from what
        // the database holds.
        dataset().refresh();
        showRows();
        return false;
    }
    showRows();
    return true;
}

void Tfrmcondpgto::afterCancelled(bool, const QString &)
{
    // The row edit is cancelled before the rollback, so it can't be posted later outside the
    // transaction.
    if (m_parcelas->isEditing())
        m_parcelas->cancel();
    endEdit(false);
}

void Tfrmcondpgto::endEdit(bool commit)
{
    // Moving it out empties m_edit even when commit() throws, so the next edit opens a fresh
    // transaction. With none open, the call does nothing.
    std::unique_ptr<db::Transaction> edit = std::move(m_edit);
    if (edit && commit)
        edit->commit();
    // Leaving without a commit rolls the edit back.
}

bool Tfrmcondpgto::removeRecord()
{
    // The condition goes with its rows, in one unit of work with the user-log entry.
    const QString text = userLogText(3);
    try {
        db::Transaction unitOfWork(m_modulo.Conexao);
        m_conditions.remove(unitOfWork, currentCode());
        // Written before the commit, so a database error in the log entry undoes the deletion too.
        services().writeUserLog(text, 3);
        unitOfWork.commit();
    } catch (const db::Error &error) {
        undoShown(error.text(), false);
        return false;
    }
    // The deletion went by SQL past the dataset, which has to be read again to lose the row.
    dataset().refresh();
    showRows();
    return true;
}

// 1 and 2 are inclusion and change; removeRecord() passes 3, which falls to the default.
QString Tfrmcondpgto::userLogText(int kind) const
{
    const QString name = dataset().field(QStringLiteral("CONDPGTO")).asString();
    switch (kind) {
    case 1:
        return QStringLiteral("Incluiu Condicao de Pagamento - ") + name;
    case 2:
        return QStringLiteral("Alterou Condicao de Pagamento - ") + name;
    default:
        return QStringLiteral("Excluiu Condicoes de Pagamento - ") + name;
    }
}

} // namespace kd::cards
