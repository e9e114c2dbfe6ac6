/*
 * Picks the input kind of a card field by comparing its column name, case-sensitively, with the
 * postcode and phone columns; other columns stay plain text.
 */
#include "registers/partners/funcionario_campos.h"

#include "platform/ui/fieldfactory.h"

namespace kd::partners {

ui::FieldRow cardFieldRow(const QString &column, int length, bool upper)
{
    ui::FieldKind kind = ui::FieldKind::Text;
    if (column == QLatin1String("CEP"))
        kind = ui::FieldKind::Cep;
    else if (column == QLatin1String("TELEFONE") || column == QLatin1String("CELULAR"))
        kind = ui::FieldKind::Phone;
    return {QString(), column, length, upper ? ui::TextCase::Upper : ui::TextCase::AsTyped, kind};
}

} // namespace kd::partners
