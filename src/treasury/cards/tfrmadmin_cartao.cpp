/*
 * Keeps the register of banks and card institutions on top of the generic register window. The
 * constructor builds the form and binds its boxes to dataset fields; the overrides fill new rows,
 * check them before saving, guard deletion and switch the bank number box on or off. The code
 * NUMERO gets special care: newRecord() remembers the code the row came with, the number box
 * replaces it while the user types, and validate() settles it. Outside an insertion this class
 * leaves the code alone.
 */
#include "treasury/cards/tfrmadmin_cartao.h"

#include "boleto/bancos.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/fieldfactory.h"
#include "treasury/cards/tfrmxloc_cartao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kd::cards {

Tfrmadmin_cartao::Tfrmadmin_cartao(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                                   QWidget *owner)
    : ui::RegisterWindow(services, modulo.dataset(QStringLiteral("qrbanco")),
                         QStringLiteral("admin_cartao"), owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("Tfrmadmin_cartao"));
    setWindowTitle(QStringLiteral("BANCOS"));
    auto *layout = new QVBoxLayout(pficha());
    auto *title = new QLabel(QStringLiteral("BANCOS / INSTITUIÇÕES FINANCEIRAS | Ficha de "
                                            "Cadastro"),
                             pficha());
    title->setObjectName(QStringLiteral("pnlTitulo"));
    QFont big = title->font();
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);

    using ui::FieldKind;
    using ui::TextCase;
    ui::FieldFactory fields(dataset());
    auto *main = new QWidget(pficha());
    auto *mainForm = new QFormLayout(main);
    mainForm->setContentsMargins(0, 0, 0, 0);
    QLineEdit *codigo = fields.add(main, {QStringLiteral("Código:"), QStringLiteral("NUMERO"), 6,
                                          TextCase::AsTyped, FieldKind::ReadOnly});
    codigo->setMaximumWidth(90);
    m_numeroBanco = new QComboBox(main);
    m_numeroBanco->setObjectName(QStringLiteral("cbnumero_banco"));
    m_numeroBanco->setEditable(true);
    // Text may be typed, but Enter must not turn it into a new entry.
    m_numeroBanco->setInsertPolicy(QComboBox::NoInsert);
    // The blank entry at index 0 is what modeChanged() returns to.
    m_numeroBanco->addItem(QString());
    // The name travels as item data, so picking an entry can fill the name box.
    for (const boleto::BancoComLayout &b : boleto::bancosComLayout())
        m_numeroBanco->addItem(b.numero + QStringLiteral(" - ") + b.nome, b.nome);
    m_numeroBanco->setToolTip(QStringLiteral("Número de compensação do banco (001 Banco do "
                                             "Brasil...); vazio para cartões e financeiras"));
    mainForm->addRow(QStringLiteral("Número do Banco:"), m_numeroBanco);
    m_nome = fields.add(main,
                        {QStringLiteral("Nome:"), QStringLiteral("BANCO"), 50, TextCase::Upper});
    // The code box shows what the row will be saved under.
    connect(m_numeroBanco, &QComboBox::editTextChanged, this, [this, codigo](const QString &text) {
        // Resetting the box in modeChanged() can fire this signal too; without the guard it would
        // write to a row that isn't being inserted.
        if (!isEditing() || dataset().state() != db::DatasetState::Insert)
            return;
        // An entry such as "001 - NAME" is cut to "001" at the first separator. When no bank
        // number results, the row goes back to the code it came with.
        const QString numero = boleto::numeroDoBanco(text.section(QStringLiteral(" - "), 0, 0));
        const QString shown = numero.isEmpty() ? m_codigoTomado : numero;
        dataset().field(QStringLiteral("NUMERO")).setAsString(shown);
        codigo->setText(shown);
    });
    // This signal fires on the user's own pick, not on changes made by code. A name already typed
    // is kept.
    connect(m_numeroBanco, &QComboBox::activated, this, [this](int index) {
        const QString nome = m_numeroBanco->itemData(index).toString();
        if (isEditing() && !nome.isEmpty() && m_nome->text().trimmed().isEmpty()) {
            m_nome->setText(nome);
            dataset().field(QStringLiteral("BANCO")).setAsString(nome);
        }
    });
    // No form of the program set these two; the register keeps them.
    fields.addCheck(main, QStringLiteral("Cartão"), QStringLiteral("CARTAO_CREDITO"));
    fields.addCheck(main, QStringLiteral("Financeira"), QStringLiteral("FINANCEIRA"));
    layout->addWidget(main);

    auto *group = new QGroupBox(QStringLiteral("Comissões e Prazos"), pficha());
    group->setObjectName(QStringLiteral("gcomissoes"));
    auto *grid = new QGridLayout(group);
    // One validator serves both day boxes. It lets an empty box stand while typing, so validate()
    // checks the range again.
    auto *validator = new QIntValidator(1, 100, this);
    // Adds one grid row: caption and fee, then the days box if a field is given. The anticipation
    // fee has no days, so its call answers nullptr and the result is dropped.
    auto addPair = [&](int row, const QString &caption, const QString &fee,
                       const QString &days) -> QLineEdit * {
        grid->addWidget(new QLabel(caption, group), row, 0);
        grid->addWidget(fields.edit(group, {QString(), fee, 8}), row, 1);
        if (days.isEmpty())
            return nullptr;
        grid->addWidget(new QLabel(QStringLiteral("Dias:"), group), row, 2);
        QLineEdit *edit = fields.edit(group,
                                      {QString(), days, 3, TextCase::AsTyped, FieldKind::Digits});
        edit->setValidator(validator);
        grid->addWidget(edit, row, 3);
        return edit;
    };
    m_recDebito = addPair(0, QStringLiteral("Venda no Cartão de Débito -->"),
                          QStringLiteral("COMISSAO_DEBITO"), QStringLiteral("REC_DEBITO"));
    m_recCredito = addPair(1, QStringLiteral("Venda no Cartão de Crédito -->"),
                           QStringLiteral("COMISSAO_CREDITO"), QStringLiteral("REC_CREDITO"));
    addPair(2, QStringLiteral("Taxa de Antecipação -->"), QStringLiteral("TX_ANT"), QString());
    layout->addWidget(group);
    layout->addStretch(1);
}

void Tfrmadmin_cartao::openDataset()
{
    db::Dataset &banco = dataset();
    banco.close();
    banco.setSql(QStringLiteral("select * from c000013 order by numero"));
    banco.open();
    for (const char *fee : {"COMISSAO_DEBITO", "COMISSAO_CREDITO", "TX_ANT"})
        banco.setDisplayFormat(QString::fromLatin1(fee), QStringLiteral("##0.00%"));
    banco.first();
}

// Must run while NUMERO still holds the code given to the new row, before the number box
// overwrites it. The day fields start at 1, the lowest value validate() accepts.
void Tfrmadmin_cartao::newRecord()
{
    m_codigoTomado = dataset().field(QStringLiteral("NUMERO")).asString();
    dataset().field(QStringLiteral("ADMIN_CARTAO")).setValue(1);
    dataset().field(QStringLiteral("REC_DEBITO")).setValue(1);
    dataset().field(QStringLiteral("REC_CREDITO")).setValue(1);
    dataset().field(QStringLiteral("CARTAO_CREDITO")).setValue(0);
    dataset().field(QStringLiteral("FINANCEIRA")).setValue(0);
}

// Checks name, bank number and days in that order, stopping at the first failure with a message
// and the focus on the box concerned.
bool Tfrmadmin_cartao::validate()
{
    if (m_nome->text().trimmed().isEmpty()) {
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                         QStringLiteral("Informe o nome do banco ou da instituição!"));
        m_nome->setFocus();
        return false;
    }
    const QString typed = m_numeroBanco->currentText().section(QStringLiteral(" - "), 0, 0);
    // An empty number box is valid and keeps the record code; for an existing row the number is
    // not looked at.
    if (dataset().state() == db::DatasetState::Insert && !typed.trimmed().isEmpty()) {
        const QString numero = boleto::numeroDoBanco(typed);
        if (numero.isEmpty()) {
            dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"), numberText());
            m_numeroBanco->setFocus();
            return false;
        }
        // The converted number is compared, not the typed text, because the converted one is what
        // gets stored.
        const QVariant taken = db::scalar(
            m_modulo.Conexao, QStringLiteral("SELECT COUNT(*) FROM C000013 WHERE NUMERO = ?"),
            {numero});
        if (taken.toInt() > 0) {
            dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"), takenText(numero));
            m_numeroBanco->setFocus();
            return false;
        }
        dataset().field(QStringLiteral("NUMERO")).setAsString(numero);
    }
    for (QLineEdit *days : {m_recDebito, m_recCredito}) {
        // toInt() answers 0 for an empty or non-numeric text, which the lower bound turns away.
        const int value = days->text().toInt();
        if (value < 1 || value > 100) {
            dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"), daysText());
            days->setFocus();
            return false;
        }
    }
    return true;
}

// 1 is an inclusion and 2 a change; other values read as a deletion.
QString Tfrmadmin_cartao::userLogText(int kind) const
{
    const QString verb = kind == 1   ? QStringLiteral("Incluiu")
                         : kind == 2 ? QStringLiteral("Alterou")
                                     : QStringLiteral("Excluiu");
    return verb + QStringLiteral(" Banco - ")
           + dataset().field(QStringLiteral("BANCO")).asString();
}

// C000124.BANCO holds the code of this register, so one receivable is enough to refuse; deleting
// would leave it without its institution.
bool Tfrmadmin_cartao::mayDelete()
{
    const QString numero = dataset().field(QStringLiteral("NUMERO")).asString();
    const QVariant used = db::scalar(
        m_modulo.Conexao, QStringLiteral("SELECT COUNT(*) FROM C000124 WHERE BANCO = ?"),
        {numero});
    if (used.toInt() == 0)
        return true;
    dialogs::message(dialogs::Icon::Critical, QStringLiteral("Erro"), inUseText());
    return false;
}

void Tfrmadmin_cartao::locate()
{
    Tfrmxloc_banco look(m_modulo, this);
    look.exec();
    // The search dialog has closed by now and its choice is read from the data module; an empty
    // code keeps the current record.
    const QString code = m_modulo.loc_retorno1;
    if (!code.isEmpty())
        locateCode(code);
}

// The number box is enabled just for an insertion, so in other states the focus goes to the name.
QWidget *Tfrmadmin_cartao::firstField() const
{
    if (dataset().state() == db::DatasetState::Insert)
        return m_numeroBanco;
    return m_nome;
}

void Tfrmadmin_cartao::modeChanged(Mode mode)
{
    // The code is the key the accounts and receivables name: set once, at the inclusion.
    const bool inserting = mode == Mode::Edit && dataset().state() == db::DatasetState::Insert;
    m_numeroBanco->setEnabled(inserting);
    if (!inserting)
        m_numeroBanco->setCurrentIndex(0);
}

} // namespace kd::cards
