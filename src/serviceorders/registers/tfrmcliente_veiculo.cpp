/*
 * Builds the record panel of the customers' vehicles and keeps the customer's name beside the code
 * in step with it. A customer can be typed into the code field or picked in the look-up window,
 * whose choice comes back through the data module's loc_retorno1. Both ways end in
 * showCustomerName, which reads the name from the database, and then move on to the vehicle field.
 * Opening the dataset and moving to another record refresh the name as well.
 */
#include "serviceorders/registers/tfrmcliente_veiculo.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/ui/codefield.h"
#include "platform/ui/fieldfactory.h"
#include "registers/lookups/tfrmxloc_cliente.h"
#include "serviceorders/registers/tfrmxloc_cliente_veiculo.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::serviceorders {

Tfrmcliente_veiculo::Tfrmcliente_veiculo(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                                         QWidget *owner)
    : VehicleRegister(modulo, services, QStringLiteral("qrcliente_veiculo"),
                      QStringLiteral("cliente_veiculo"), owner)
{
    setObjectName(QStringLiteral("Tfrmcliente_veiculo"));
    setWindowTitle(QStringLiteral("Clientes - Cadastro de Veículos"));
    auto *layout = new QVBoxLayout(pficha());
    addTitle(QStringLiteral("Clientes - Cadastro de Veículos"));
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

    auto *customerRow = new QWidget(main);
    auto *customerLayout = new QHBoxLayout(customerRow);
    customerLayout->setContentsMargins(0, 0, 0, 0);
    // The cast is unchecked: it relies on the factory making a CodeField for FieldKind::Code.
    // Another kind here would make the calls below undefined.
    m_ecodcliente = static_cast<ui::CodeField *>(
        fields.edit(customerRow, {QString(), QStringLiteral("CODCLIENTE"), 6, TextCase::AsTyped,
                                  FieldKind::Code}));
    m_ecodcliente->setMaximumWidth(80);
    // The code is checked against the data module's shared qrcliente, which openDataset opens if
    // no one has yet.
    m_ecodcliente->setDataset(&modulo.dataset(QStringLiteral("qrcliente")));
    m_bcliente = new QPushButton(QStringLiteral("..."), customerRow);
    m_bcliente->setObjectName(QStringLiteral("bcliente"));
    m_bcliente->setMaximumWidth(32);
    connect(m_bcliente, &QPushButton::clicked, this, &Tfrmcliente_veiculo::escolherCliente);
    // An empty code goes to the button; an unknown one opens the look-up.
    m_ecodcliente->setLookUp([this] {
        // The empty code is recognised by its zero-filled form in the record, 000000. So 000000
        // puts the focus on the button, while an unknown 000123 opens the customer window at once.
        if (dataset().field(QStringLiteral("CODCLIENTE")).asString() == QLatin1String("000000"))
            m_bcliente->setFocus(Qt::OtherFocusReason);
        else
            escolherCliente();
    });
    connect(m_ecodcliente, &ui::CodeField::found, this, [this](const QString &code) {
        // The code found, which the record may not hold yet.
        showCustomerName(code);
        m_eveiculo->setFocus(Qt::OtherFocusReason);
    });
    m_lcliente = new QLabel(customerRow);
    m_lcliente->setObjectName(QStringLiteral("lnome_cliente"));
    customerLayout->addWidget(m_ecodcliente);
    customerLayout->addWidget(m_bcliente);
    customerLayout->addWidget(m_lcliente, 1);
    auto *customerLabel = new QLabel(QStringLiteral("Cliente:"), main);
    customerLabel->setObjectName(QStringLiteral("lcodcliente"));
    form->addRow(customerLabel, customerRow);

    m_eveiculo = fields.add(
        main, {QStringLiteral("Veículo:"), QStringLiteral("VEICULO"), 30, TextCase::Upper});
    fields.add(main, {{QStringLiteral("Placa:"), QStringLiteral("PLACA"), 8, TextCase::Upper},
                      {QStringLiteral("Ano/Modelo:"), QStringLiteral("ANO"), 10}});
    fields.addList(main, {QStringLiteral("Combustível:"), QStringLiteral("COMBUSTIVEL"), 15},
                   fuelKinds(), false);
    fields.addList(main, {QStringLiteral("UF:"), QStringLiteral("UF"), 2, TextCase::Upper},
                   states());
    fields.add(main, {{QStringLiteral("Renavan:"), QStringLiteral("RENAVAM"), 30, TextCase::Upper},
                      {QStringLiteral("Cor:"), QStringLiteral("COR"), 10, TextCase::Upper},
                      {QStringLiteral("Chassi:"), QStringLiteral("CHASSI"), 40, TextCase::Upper}});
    const QList<QLineEdit *> obs = fields.add(
        main, {{QStringLiteral("Observações:"), QStringLiteral("OBS1"), 80, TextCase::Upper},
               {QString(), QStringLiteral("OBS2"), 80, TextCase::Upper},
               {QString(), QStringLiteral("OBS3"), 80, TextCase::Upper}});
    layout->addWidget(main);
    layout->addStretch(1);
    // Enter in the last of the three remark lines goes on to the save button, if the base window
    // has one.
    if (QPushButton *gravar = button(QStringLiteral("bgravar")))
        setEnterTarget(obs.last(), gravar);
}

// Prepares both datasets before the name is shown. The vehicles are closed and reopened with this
// window's own statement, so they start fresh on the first vehicle by name; the customer name is
// read last because it depends on that record.
void Tfrmcliente_veiculo::openDataset()
{
    db::Dataset &clientes = m_modulo.dataset(QStringLiteral("qrcliente"));
    // qrcliente belongs to the data module, so if it is already open its statement and position
    // are left as they are.
    if (!clientes.isOpen()) {
        clientes.setSql(QStringLiteral("select * from c000007 order by nome"));
        clientes.open();
    }
    db::Dataset &veiculos = dataset();
    veiculos.close();
    veiculos.setSql(QStringLiteral("select * from c000063 order by veiculo"));
    veiculos.open();
    veiculos.first();
    showCustomerName();
}

// Runs the customer look-up modally and takes its answer from loc_retorno1. The member is cleared
// first, so that a code left by an earlier look-up is not taken for a choice when this one is
// closed without any.
void Tfrmcliente_veiculo::escolherCliente()
{
    m_modulo.loc_retorno1.clear();
    lookups::Tfrmxloc_cliente look(m_modulo, this);
    look.exec();
    // The choice is written only while the record is being edited or inserted. In browse mode it
    // is dropped, and the focus returns to the code field just as when nothing was chosen.
    if (!m_modulo.loc_retorno1.isEmpty() && isEditing()) {
        dataset().field(QStringLiteral("CODCLIENTE")).setValue(m_modulo.loc_retorno1);
        showCustomerName();
        m_eveiculo->setFocus(Qt::OtherFocusReason);
    } else {
        m_ecodcliente->setFocus(Qt::OtherFocusReason);
    }
}

// A code passed in wins over the record's: with 000012 just found while the record still holds
// 000003, the name of 000012 is shown. Without one the current record's code is used, and a closed
// or empty dataset gives an empty label without a query.
void Tfrmcliente_veiculo::showCustomerName(const QString &found)
{
    const QString code = !found.isEmpty() ? found
                         : dataset().isOpen() && !dataset().isEmpty()
                             ? dataset().field(QStringLiteral("CODCLIENTE")).asString()
                             : QString();
    m_lcliente->setText(
        code.isEmpty()
            ? QString()
            : db::scalar(m_modulo.Conexao,
                         QStringLiteral("select nome from c000007 where codigo = ?"), {code})
                  .toString());
}

// Without this the label would keep the name of the previous record's customer, as it is a plain
// label not bound to the dataset.
void Tfrmcliente_veiculo::currentRecordChanged()
{
    showCustomerName();
}

void Tfrmcliente_veiculo::locate()
{
    Tfrmxloc_cliente_veiculo look(m_modulo, this);
    look.exec();
    if (!m_modulo.loc_retorno1.isEmpty())
        locateCode(m_modulo.loc_retorno1);
}

QWidget *Tfrmcliente_veiculo::firstField() const
{
    return m_ecodcliente;
}

} // namespace kd::serviceorders
