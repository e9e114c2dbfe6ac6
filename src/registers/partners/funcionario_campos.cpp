#include "registers/partners/funcionario_campos.h"

#include "platform/db/dataset.h"
#include "platform/ui/fieldfactory.h"

#include <QLineEdit>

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

QString emptyDateMask()
{
    return QStringLiteral("  /  /    ");
}

bool readDateText(const QString &text, QDate *date)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || text == emptyDateMask() || trimmed == QLatin1String("/  /")
        || trimmed == QLatin1String("//")) {
        *date = QDate();
        return true;
    }
    // Typed without separators, as the date box takes it.
    for (const char *format : {"dd/MM/yyyy", "d/M/yyyy", "ddMMyyyy"}) {
        const QDate parsed = QDate::fromString(trimmed, QLatin1String(format));
        if (parsed.isValid()) {
            *date = parsed;
            return true;
        }
    }
    return false;
}

void bindDateText(QLineEdit *edit, db::Dataset &dataset, const QString &field)
{
    edit->setMaxLength(10);
    auto show = [edit, &dataset, field] {
        QString text;
        if (dataset.isOpen() && dataset.hasField(field)
            && (!dataset.isEmpty() || dataset.isEditing())) {
            const QDate date = dataset.field(field).asDate();
            if (date.isValid())
                text = date.toString(QStringLiteral("dd/MM/yyyy"));
        }
        if (edit->text() != text)
            edit->setText(text);
    };
    QObject::connect(&dataset, &db::Dataset::currentChanged, edit, show);
    QObject::connect(&dataset, &db::Dataset::stateChanged, edit, show);
    QObject::connect(&dataset, &db::Dataset::fieldChanged, edit, [&dataset, field, show](int i) {
        if (dataset.fieldIndex(field) == i)
            show();
    });
    show();
}

bool storeDateText(QLineEdit *edit, db::Dataset &dataset, const QString &field)
{
    QDate date;
    if (!readDateText(edit->text(), &date))
        return false;
    if (!dataset.isEditing())
        return true;
    db::Field target = dataset.field(field);
    const QDate current = target.asDate();
    if (date == current && target.isNull() == date.isNull())
        return true;
    if (date.isValid())
        target.setValue(QDateTime(date, QTime()));
    else
        target.clear();
    return true;
}

} // namespace kd::partners
