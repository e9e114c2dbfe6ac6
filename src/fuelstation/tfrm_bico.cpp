/*
 * Edits nozzles and ties each to a tank, whose fuel it copies into the nozzle's row. openDataset
 * refills the tank and pump choices from their tables, tankChosen follows the tank combo while a
 * row is edited, and validate guards the values that writeMirror later sends to the automation.
 * The base class stores the row before writeMirror runs.
 */
#include "fuelstation/tfrm_bico.h"

#include "frame/datamodule.h"
#include "fuelstation/automationmirror.h"
#include "fuelstation/fuelnumbers.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/ui/databinding.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlQuery>

namespace kd::fuelstation {

namespace {

void refill(QComboBox *combo, const QStringList &items)
{
    const QString shown = combo->currentText();
    // Clearing and filling would otherwise signal text changes, which tankChosen and the field
    // binding could take for a choice by the user.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(items);
    // The earlier text is selected again if it is still listed; if not, findText gives -1 and the
    // combo shows nothing.
    combo->setCurrentIndex(combo->findText(shown));
}

} // namespace

Tfrm_bico::Tfrm_bico(ui::RegisterServices &services, frame::Tfrmmodulo &modulo, QWidget *owner)
    : FuelRegister(services, modulo, QStringLiteral("p000003"), QStringLiteral("Bico"), owner)
{
    setObjectName(QStringLiteral("frm_bico"));
    setWindowTitle(QStringLiteral("BICO | Ficha de Cadastro"));
    m_numero = addEdit(QStringLiteral("Número:"), QStringLiteral("enum_bico"),
                       QStringLiteral("NUM_BICO"), 10);
    m_tanque = addCombo(QStringLiteral("Tanque:"), QStringLiteral("cbtanque"),
                        QStringLiteral("TANQUE"), {});
    QLineEdit *fuel = addEdit(QStringLiteral("Combustivel:"), QStringLiteral("edescricao"),
                              QStringLiteral("DESCRICAO"), 80);
    // The fuel is not typed: tankChosen sets it from the tank.
    fuel->setReadOnly(true);
    m_bomba = addCombo(QStringLiteral("Bomba:"), QStringLiteral("cbbomba"),
                       QStringLiteral("BOMBA"), {});
    addCombo(QStringLiteral("Situação:"), QStringLiteral("cbsituacao"), QStringLiteral("SITUACAO"),
             {QStringLiteral("ATIVO"), QStringLiteral("INATIVO")});
    auto *automation = new QGroupBox(QStringLiteral("Automação "));
    auto *form = new QFormLayout(automation);
    // The captions hold accented letters and are read as UTF-8 below; the object and field names
    // are plain ASCII, for which Latin-1 is enough.
    for (const auto &[caption, name, field] :
         {std::tuple{"Referência:", "eid_ref", "ID_REF"}, std::tuple{"Hexa:", "ehexa", "HEXA"}}) {
        auto *edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(20);
        ui::bindLineEdit(edit, dataset(), QString::fromLatin1(field));
        form->addRow(QString::fromUtf8(caption), edit);
    }
    fields()->addWidget(automation, fields()->rowCount(), 0, 1, 2);
    connect(m_tanque, &QComboBox::currentTextChanged, this, &Tfrm_bico::tankChosen);
}

void Tfrm_bico::openDataset()
{
    // The base reads the nozzles first; the lists are then read anew on each opening, so tanks and
    // pumps added since the last one appear.
    FuelRegister::openDataset();
    QStringList tanks;
    QSqlQuery q = db::exec(modulo().Conexao, QStringLiteral("select REF from p000001"));
    while (q.next())
        tanks << q.value(0).toString();
    refill(m_tanque, tanks);
    QStringList pumps;
    q = db::exec(modulo().Conexao, QStringLiteral("select NUMERO from p000002"));
    // The prefix becomes part of the choice: pump 3 is offered, and stored in BOMBA, as "Bomba 3".
    while (q.next())
        pumps << QStringLiteral("Bomba ") + q.value(0).toString();
    refill(m_bomba, pumps);
}

void Tfrm_bico::tankChosen(const QString &text)
{
    // The combo's text also changes when another row is shown; outside editing that must not write
    // to the dataset.
    if (!dataset().isEditing())
        return;
    // Matters when the method is called directly and not by the combo. Setting the text signals a
    // change and enters this method again, but the texts are then equal, so it goes no deeper.
    if (m_tanque->currentText() != text)
        m_tanque->setCurrentText(text);
    const std::optional<int> ref = wholeNumber(GetStrNumber(text));
    QString fuel;
    if (ref) {
        QSqlQuery q = db::exec(modulo().Conexao,
                               QStringLiteral("select REF, COMBUSTIVEL from p000001"));
        while (q.next()) {
            // Compared as numbers, so a tank stored as "01" is found for 1; a REF that is no whole
            // number yields no value and cannot equal ref. The first match wins.
            if (wholeNumber(q.value(0).toString()) == ref) {
                fuel = q.value(1).toString();
                break;
            }
        }
    }
    // Written even when no tank matched, so that the fuel of the tank chosen before does not
    // remain.
    dataset().field(QStringLiteral("DESCRICAO")).setAsString(fuel);
}

// The checks run in order and stop at the first failure, so one message is shown and the focus
// goes to the box it concerns. The number is proved whole before valueTaken looks for it in other
// rows.
bool Tfrm_bico::validate()
{
    const QString numero = dataset().field(QStringLiteral("NUM_BICO")).asString();
    if (!wholeNumber(numero)) {
        refuse(QStringLiteral("O número do bico deve ser um número inteiro!"), m_numero);
        return false;
    }
    if (!wholeNumber(dataset().field(QStringLiteral("TANQUE")).asString())) {
        refuse(QStringLiteral("Escolha o tanque do bico!"), m_tanque);
        return false;
    }
    // The automation attributes fuellings by this channel: a text that is no hexadecimal
    // number would never match one.
    static const QRegularExpression hexadecimal(QStringLiteral("^[0-9A-Fa-f]+$"));
    // Outer spaces are ignored: " 0A " passes, while "0G" and an empty box are refused.
    if (!hexadecimal.match(dataset().field(QStringLiteral("HEXA")).asString().trimmed())
             .hasMatch()) {
        refuse(QStringLiteral("O código Hexa do bico deve ser um número hexadecimal (0 a 9 e A "
                              "a F)!"),
               findChild<QLineEdit *>(QStringLiteral("ehexa")));
        return false;
    }
    // Two nozzles of one number would share one row of the automation.
    if (valueTaken(QStringLiteral("NUM_BICO"), numero)) {
        refuse(QStringLiteral("Já existe um bico com o número %1!").arg(numero.trimmed()),
               m_numero);
        return false;
    }
    return true;
}

void Tfrm_bico::writeMirror()
{
    // Both numbers are dereferenced without a test, so this must run only on a row whose NUM_BICO
    // and TANQUE validate() has accepted.
    const db::Dataset &row = dataset();
    AutomationMirror(modulo().Conexao_Posto)
        .writeNozzle(*wholeNumber(row.field(QStringLiteral("NUM_BICO")).asString()),
                     row.field(QStringLiteral("HEXA")).asString(),
                     row.field(QStringLiteral("DESCRICAO")).asString(),
                     row.field(QStringLiteral("ID_REF")).asString(),
                     *wholeNumber(row.field(QStringLiteral("TANQUE")).asString()));
}

QString Tfrm_bico::userLogText(int kind) const
{
    switch (kind) {
    case 1:
        return QStringLiteral("Criou Bico - ")
               + dataset().field(QStringLiteral("NUM_BICO")).asString();
    case 2:
        return QStringLiteral("Alterou Bico - ")
               + dataset().field(QStringLiteral("NUM_BICO")).asString();
    case 3:
        // A deletion is logged by the row's CODIGO, while the other two kinds use the nozzle
        // number.
        return QStringLiteral("Excluiu Bico - Cod:")
               + dataset().field(QStringLiteral("CODIGO")).asString();
    }
    return {};
}

QString Tfrm_bico::deleteAuthorisationText() const
{
    return QStringLiteral("Excluir Bico");
}

} // namespace kd::fuelstation
