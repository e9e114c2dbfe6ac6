#include "registers/lookups/tfrmloc_aliquota.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"

namespace kd::lookups {

Tfrmloc_aliquota::Tfrmloc_aliquota(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::LocateWindow(modulo.dataset(QStringLiteral("qraliquota")), locateSpec(), owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("Tfrmloc_aliquota"));
}

ui::LocateSpec Tfrmloc_aliquota::locateSpec()
{
    ui::LocateSpec spec;
    spec.caption = QStringLiteral("Alíquotas");
    // The columns until the issuer's state is known.
    spec.columns = {
        {QStringLiteral("CODIGO"), 8, QStringLiteral("CÓDIGO")},
        {QStringLiteral("ES"), 10, QStringLiteral("ICMS - ES")},
    };
    return spec;
}

void Tfrmloc_aliquota::prepare()
{
    try {
        db::Dataset &rates = dataset();
        if (!rates.isOpen())
            rates.open();
        db::Dataset &issuer = m_modulo.dataset(QStringLiteral("qremitente"));
        if (!issuer.isOpen())
            issuer.open();
        const QString uf = issuer.field(QStringLiteral("UF")).asString().trimmed().toUpper();
        const QString column = uf == QLatin1String("TO") ? QStringLiteral("TOC") : uf;
        // Only a column the rates table has; anything else keeps the first columns.
        if (uf.isEmpty() || !rates.hasField(column))
            return;
        setColumns({{QStringLiteral("CODIGO"), 8, QStringLiteral("CÓDIGO")},
                    {column, 10, QStringLiteral("ICMS - ") + uf}});
    } catch (const db::Error &error) {
        // The picker still opens with its first columns.
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

} // namespace kd::lookups
