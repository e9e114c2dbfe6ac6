/*
 * Fills in the shared vehicle register for the table c000054: it builds the record panel, loads
 * the rows by name, words the log line and runs the search. The base class's validate tests the
 * NOME column and sends the focus to whatever firstField returns, which is the NOME box built
 * here. The boxes are tied to the dataset by column name through the factory.
 */
#include "serviceorders/registers/tfrmveiculo.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/ui/fieldfactory.h"
#include "serviceorders/registers/tfrmxloc_veiculo.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::serviceorders {

Tfrmveiculo::Tfrmveiculo(frame::Tfrmmodulo &modulo, ui::RegisterServices &services, QWidget *owner)
    : VehicleRegister(modulo, services, QStringLiteral("qrveiculo"), QStringLiteral("veiculo"),
                      owner)
{
    setObjectName(QStringLiteral("Tfrmveiculo"));
    setWindowTitle(QStringLiteral("VEÍCULOS | Ficha de Cadastro"));
    auto *layout = new QVBoxLayout(pficha());
    addTitle(QStringLiteral("VEÍCULOS | Ficha de Cadastro"));
    using ui::FieldKind;
    using ui::TextCase;
    ui::FieldFactory fields(dataset());
    auto *main = new QWidget(pficha());
    auto *form = new QFormLayout(main);
    form->setContentsMargins(0, 0, 0, 0);
    fields
        .add(main, {QStringLiteral("Código:"), QStringLiteral("CODIGO"), 6, TextCase::AsTyped,
                    FieldKind::ReadOnly})
        ->setMaximumWidth(90);
    m_enome = fields.add(
        main, {QStringLiteral("Veículo:"), QStringLiteral("NOME"), 20, TextCase::Upper});
    fields.add(main, {{QStringLiteral("Placa:"), QStringLiteral("PLACA"), 10, TextCase::Upper},
                      {QStringLiteral("Ano/Modelo:"), QStringLiteral("ANO"), 10}});
    fields.addList(main, {QStringLiteral("Combustível:"), QStringLiteral("COMBUSTIVEL"), 15},
                   fuelKinds(), false);
    fields.addList(main, {QStringLiteral("UF:"), QStringLiteral("UFPLACA"), 2, TextCase::Upper},
                   states());
    fields.add(main, {QStringLiteral("Cidade:"), QStringLiteral("CIDADE"), 50, TextCase::Upper});
    // The three lines of notes form one group, with a caption on the first alone. The last of the
    // returned boxes, OBS3, is the end of the form, so Enter there is pointed at bgravar.
    const QList<QLineEdit *> obs = fields.add(
        main, {{QStringLiteral("Observações:"), QStringLiteral("OBS1"), 80, TextCase::Upper},
               {QString(), QStringLiteral("OBS2"), 80, TextCase::Upper},
               {QString(), QStringLiteral("OBS3"), 80, TextCase::Upper}});
    layout->addWidget(main);
    layout->addStretch(1);
    if (QPushButton *gravar = button(QStringLiteral("bgravar")))
        setEnterTarget(obs.last(), gravar);
}

// The dataset belongs to the module and may already be open, so it is closed before its statement
// is replaced. The register starts on the first vehicle by name.
void Tfrmveiculo::openDataset()
{
    db::Dataset &veiculos = dataset();
    veiculos.close();
    veiculos.setSql(QStringLiteral("select * from c000054 order by nome"));
    veiculos.open();
    veiculos.first();
}

// A deletion names the vehicle: a NOME of "GOL" gives "Excluiu Veiculo - GOL". Kinds 1 and 2 give
// fixed texts, and any other number counts as a deletion.
QString Tfrmveiculo::userLogText(int kind) const
{
    if (kind == 1)
        return QStringLiteral("Incluiu Veiculo");
    if (kind == 2)
        return QStringLiteral("Alterou Veiculo");
    return QStringLiteral("Excluiu Veiculo - ")
           + dataset().field(QStringLiteral("NOME")).asString();
}

void Tfrmveiculo::locate()
{
    Tfrmxloc_veiculo look(m_modulo, this);
    look.exec();
    // Holds the CODIGO chosen in the search; when it is empty the register stays on its present
    // record.
    if (!m_modulo.loc_retorno1.isEmpty())
        locateCode(m_modulo.loc_retorno1);
}

QWidget *Tfrmveiculo::firstField() const
{
    return m_enome;
}

} // namespace kd::serviceorders
