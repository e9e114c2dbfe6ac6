#pragma once

#include <QString>

// The schema library words its refusals in English ("Element '{…}xJust': [facet 'minLength']
// The value has a length of '4'; this underruns the allowed minimum length of '15'."): the
// user reads them in Portuguese, naming the field ("o campo justificativa (xJust) tem 4
// caracteres, e o mínimo é 15."). A text that names no element is given back as it stands.
namespace kd::nfe::services {

QString schemaRefusalInPortuguese(const QString &refusal);
// Every line of a report that holds such a refusal, said so; the other lines as they stand.
QString schemaRefusalsInPortuguese(const QString &text);

} // namespace kd::nfe::services
