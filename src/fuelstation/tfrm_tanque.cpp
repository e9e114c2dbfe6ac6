/*
 * Runs the tank form: it builds the edit fields, fills the fuel list, checks the tank number and
 * copies the saved tank to the automation database. The combo box starts empty and gets its items
 * in openDataset, once the register's own data is open. The tank number in REF links the steps:
 * validate accepts it only as a whole number not yet taken, and writeMirror relies on that check
 * having passed.
 */
#include "fuelstation/tfrm_tanque.h"

#include "frame/datamodule.h"
#include "fuelstation/automationmirror.h"
#include "fuelstation/fuelnumbers.h"
#include "fuelstation/fuelprices.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>

namespace kd::fuelstation {

TFrm_tanque::TFrm_tanque(ui::RegisterServices &services, frame::Tfrmmodulo &modulo, QWidget *owner)
    : FuelRegister(services, modulo, QStringLiteral("p000001"), QStringLiteral("Tanque"), owner)
{
    setObjectName(QStringLiteral("Frm_tanque"));
    setWindowTitle(QStringLiteral("TANQUE | Ficha de Cadastro"));
    m_ref = addEdit(QStringLiteral("Ref:"), QStringLiteral("eref"), QStringLiteral("REF"), 10);
    addEdit(QStringLiteral("Capacidade:"), QStringLiteral("ecapacidade"),
            QStringLiteral("CAPACIDADE"), 20);
    m_combustivel = addCombo(QStringLiteral("Combustivel:"), QStringLiteral("cbcombustivel"),
                             QStringLiteral("COMBUSTIVEL"), {});
    addCombo(QStringLiteral("Situação:"), QStringLiteral("cbsituacao"), QStringLiteral("SITUACAO"),
             {QStringLiteral("ATIVO"), QStringLiteral("INATIVO")});
    addEdit(QStringLiteral("Observações:"), QStringLiteral("eobservacoes"),
            QStringLiteral("OBSERVACOES"), 500);
}

void TFrm_tanque::openDataset()
{
    FuelRegister::openDataset();
    // The fuels only: a tank of flour would be offered every product of the shop.
    QStringList products;
    for (const Fuel &fuel : fuelProducts(modulo().Conexao))
        products << fuel.produto;
    // Tanks registered before keep their fuel on the list.
    QSqlQuery q = db::exec(modulo().Conexao,
                           QStringLiteral("select distinct COMBUSTIVEL from p000001 where "
                                          "COMBUSTIVEL is not null"));
    // Stored fuels go after the product list, and the contains test keeps a name from appearing
    // twice.
    while (q.next())
        if (const QString stored = q.value(0).toString();
            !stored.isEmpty() && !products.contains(stored))
            products << stored;
    // clear() also drops the current text, so it is saved first and selected again by name. A text
    // that is not among the new items gives index -1, which leaves the box with no selection.
    const QString shown = m_combustivel->currentText();
    m_combustivel->clear();
    m_combustivel->addItems(products);
    m_combustivel->setCurrentIndex(m_combustivel->findText(shown));
}

bool TFrm_tanque::validate()
{
    const QString ref = dataset().field(QStringLiteral("REF")).asString();
    // This must come before the uniqueness test, and writeMirror dereferences the same conversion
    // without testing it again.
    if (!wholeNumber(ref)) {
        refuse(QStringLiteral("O número do tanque (Ref) deve ser um número inteiro!"), m_ref);
        return false;
    }
    if (valueTaken(QStringLiteral("REF"), ref)) {
        refuse(QStringLiteral("Já existe um tanque com a Ref %1!").arg(ref.trimmed()), m_ref);
        return false;
    }
    return true;
}

// Call this only after validate has accepted the row: with a REF that is not a whole number there
// would be no value to dereference.
void TFrm_tanque::writeMirror()
{
    const db::Dataset &row = dataset();
    AutomationMirror(modulo().Conexao_Posto)
        .writeTank(*wholeNumber(row.field(QStringLiteral("REF")).asString()),
                   row.field(QStringLiteral("CAPACIDADE")).asString(),
                   row.field(QStringLiteral("SITUACAO")).asString());
}

// Creation and change are logged by fuel name, deletion by the record's CODIGO. A kind other than
// 1, 2 or 3 gives an empty text.
QString TFrm_tanque::userLogText(int kind) const
{
    const QString fuel = dataset().field(QStringLiteral("COMBUSTIVEL")).asString();
    switch (kind) {
    case 1:
        return QStringLiteral("Criou Tanque - ") + fuel;
    case 2:
        return QStringLiteral("Alterou Tanque - ") + fuel;
    case 3:
        return QStringLiteral("Excluiu Tanque - Cod:")
               + dataset().field(QStringLiteral("CODIGO")).asString();
    }
    return {};
}

QString TFrm_tanque::deleteAuthorisationText() const
{
    return QStringLiteral("Excluir Tanque");
}

} // namespace kd::fuelstation
