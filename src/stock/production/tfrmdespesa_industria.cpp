/*
 * Sets up the register of expense kinds: a read-only code, a name in capitals and a percentage,
 * bound to one dataset of the data module. The constructor makes the boxes, openDataset loads the
 * records in code order, and validate checks name and percentage before it writes the number into
 * the record.
 */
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
         {QStringLiteral("DESPESA"), QStringLiteral("DESPESA"), 40, ui::TextCase::Upper},
         {QStringLiteral("PERCENTUAL"), QStringLiteral("PERCENTUAL"), 12, ui::TextCase::AsTyped}});
    // Taken by position in the list above: 0 is the code, 1 the name, 2 the percentage. A field
    // put in between shifts these.
    m_despesa = edits.at(1);
    m_percentual = edits.at(2);
    m_numbers.add(m_percentual, QStringLiteral("PERCENTUAL"), dataset(),
                  QStringLiteral("PERCENTUAL"), text::NumberRule::percentage());
    setEnterTarget(m_percentual, button(QStringLiteral("bgravar")));
}

void Tfrmdespesa_industria::openDataset()
{
    // The dataset belongs to the data module, so it is closed and rid of earlier parameters before
    // it gets this query.
    dataset().close();
    dataset().clearParams();
    dataset().setSql(QStringLiteral("SELECT * FROM C000090 ORDER BY CODIGO"));
    dataset().open();
    dataset().first();
}

bool Tfrmdespesa_industria::validate()
{
    // A name of blanks counts as none; the cursor goes back to it.
    if (m_despesa->text().trimmed().isEmpty()) {
        dialogs::warning(QStringLiteral(u"Atenção"),
                         QStringLiteral("Favor informar um nome válido para este registro!"));
        m_despesa->setFocus();
        return false;
    }
    // Checked first, so that no value is written to the record below from a refused box.
    if (!m_numbers.check())
        return false;
    // A blank percentage is none.
    dataset().field(QStringLiteral("PERCENTUAL")).setValue(m_numbers.read(m_percentual));
    return true;
}

void Tfrmdespesa_industria::modeChanged(Mode)
{
    m_numbers.forget();
}

QWidget *Tfrmdespesa_industria::firstField() const
{
    return m_despesa;
}

} // namespace kd::stock
