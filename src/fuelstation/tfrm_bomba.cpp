/*
 * Sets up the pump register over p000002: the constructor adds the bound fields, and validate
 * requires a number that no other pump has. Reading, numbering and saving rows are left to
 * FuelRegister. writeMirror is not overridden, so the base's empty one runs and a saved pump is
 * not copied to the automation.
 */
#include "fuelstation/tfrm_bomba.h"

#include "platform/db/dataset.h"

#include <QLineEdit>

namespace kd::fuelstation {

Tfrm_bomba::Tfrm_bomba(ui::RegisterServices &services, frame::Tfrmmodulo &modulo, QWidget *owner)
    : FuelRegister(services, modulo, QStringLiteral("p000002"), QStringLiteral("Bomba"), owner)
{
    setObjectName(QStringLiteral("frm_bomba"));
    setWindowTitle(QStringLiteral("BOMBA | Ficha de Cadastro"));
    // Kept as a member because validate() sends the focus back to this box; the other fields are
    // reached only through their bindings.
    m_numero = addEdit(QStringLiteral("Número:"), QStringLiteral("enumero"),
                       QStringLiteral("NUMERO"), 10);
    addEdit(QStringLiteral("Fabricante:"), QStringLiteral("efabricante"),
            QStringLiteral("FABRICANTE"), 60);
    addEdit(QStringLiteral("Série:"), QStringLiteral("enum_serie"), QStringLiteral("NUM_SERIE"),
            40);
    addEdit(QStringLiteral("Modelo:"), QStringLiteral("emodelo"), QStringLiteral("MODELO"), 60);
    addCombo(QStringLiteral("Tipo:"), QStringLiteral("cbtipo"), QStringLiteral("TIPO"),
             {QStringLiteral("DIGITAL"), QStringLiteral("MECÂNICO")});
    addCombo(QStringLiteral("Situação:"), QStringLiteral("cbsituacao"), QStringLiteral("SITUACAO"),
             {QStringLiteral("ATIVO"), QStringLiteral("INATIVO")});
}

bool Tfrm_bomba::validate()
{
    const QString numero = dataset().field(QStringLiteral("NUMERO")).asString();
    // Only an empty or blank number is refused here; unlike a nozzle's, it need not be a whole
    // number.
    if (numero.trimmed().isEmpty()) {
        refuse(QStringLiteral("Informe o número da bomba!"), m_numero);
        return false;
    }
    // With pump "1" stored, "01" is refused too, as both read as the same number.
    if (valueTaken(QStringLiteral("NUMERO"), numero)) {
        refuse(QStringLiteral("Já existe uma bomba com o número %1!").arg(numero.trimmed()),
               m_numero);
        return false;
    }
    return true;
}

QString Tfrm_bomba::userLogText(int kind) const
{
    const QString numero = dataset().field(QStringLiteral("NUMERO")).asString();
    switch (kind) {
    case 1:
        return QStringLiteral("Criou Bomba - ") + numero;
    case 2:
        return QStringLiteral("Alterou Bomba - ") + numero;
    case 3:
        return QStringLiteral("Excluiu Bomba - Cod:")
               + dataset().field(QStringLiteral("CODIGO")).asString();
    }
    // Kinds other than these three give an empty text.
    return {};
}

QString Tfrm_bomba::deleteAuthorisationText() const
{
    return QStringLiteral("Excluir Bomba");
}

} // namespace kd::fuelstation
