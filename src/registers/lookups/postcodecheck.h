#pragma once

#include <QString>

class QLineEdit;

namespace kd::lookups {

// A CEP on a register is empty or whole: the refusal when it holds fewer than 8 digits
// (whatever mask or blanks it has), else empty.
QString cepRefusal(const QString &cep);

// The save check of a register's CEP edit: false, with the refusal shown, the edit's page
// brought to the front and the focus on the edit, when it is short. A missing edit passes.
bool cepAccepted(QLineEdit *edit);

} // namespace kd::lookups
