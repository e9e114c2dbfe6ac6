#include "stock/production/tfrmdespesa_industria.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/fieldfactory.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace kd::stock {

Tfrmdespesa_industria::Tfrmdespesa_industria(frame::Tfrmmodulo &modulo,
                                             ui::RegisterServices &services, QWidget *owner)
    : ui::RegisterWindow(services, modulo.dataset(QStringLiteral("qrdespesas_ind")),
                         QStringLiteral("Despesas Industria"), owner)
{
    setObjectName(QStringLiteral("Tfrmdespesa_industria"));
    setWindowTitle(QStringLiteral(u"DESPESAS DE PRODUÇÃO | Ficha de Cadastro"));
    new QFormLayout(pficha());
    ui::FieldFactory fields(dataset());
    const QList<QLineEdit *> edits = fields.add(
        pficha(),
        {{QStringLiteral(u"Código:"), QStringLiteral("CODIGO"), 6, ui::TextCase::AsTyped,
          ui::FieldKind::ReadOnly},
         {QStringLiteral("DESPESA"), QStringLiteral("DESPESA"), 40, ui::TextCase::Upper}});
    m_despesa = edits.at(1);
    // Read by the one number reader ("2,5"), written to the row when it is saved.
    m_percentual = new QLineEdit(pficha());
    m_percentual->setObjectName(QStringLiteral("epercentual"));
    static_cast<QFormLayout *>(pficha()->layout())
        ->addRow(QStringLiteral("PERCENTUAL"), m_percentual);
    setEnterTarget(m_percentual, button(QStringLiteral("bgravar")));
}

void Tfrmdespesa_industria::openDataset()
{
    dataset().close();
    dataset().clearParams();
    dataset().setSql(QStringLiteral("SELECT * FROM C000090 ORDER BY CODIGO"));
    dataset().open();
    dataset().first();
}

bool Tfrmdespesa_industria::validate()
{
    if (m_despesa->text().trimmed().isEmpty()) {
        dialogs::warning(QStringLiteral(u"Atenção"),
                         QStringLiteral("Favor informar um nome válido para este registro!"));
        m_despesa->setFocus();
        return false;
    }
    const std::optional<double> percentual = text::parseFloat(m_percentual->text());
    if (!m_percentual->text().trimmed().isEmpty() && !percentual) {
        dialogs::warning(QStringLiteral(u"Atenção"), QStringLiteral("Percentual Inválido!"));
        m_percentual->setFocus();
        return false;
    }
    dataset()
        .field(QStringLiteral("PERCENTUAL"))
        .setValue(text::Arredondar(2, percentual.value_or(0.0)));
    return true;
}

void Tfrmdespesa_industria::newRecord()
{
    m_percentual->clear();
}

void Tfrmdespesa_industria::currentRecordChanged()
{
    m_percentual->setText(text::formatFloat(
        QStringLiteral("##0.00"), dataset().isOpen() && !dataset().isEmpty()
                                      ? dataset().field(QStringLiteral("PERCENTUAL")).asDouble()
                                      : 0.0));
}

void Tfrmdespesa_industria::modeChanged(Mode mode)
{
    m_percentual->setReadOnly(mode != Mode::Edit);
    if (mode != Mode::Edit)
        currentRecordChanged();
}

QWidget *Tfrmdespesa_industria::firstField() const
{
    return m_despesa;
}

} // namespace kd::stock
