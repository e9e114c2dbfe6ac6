#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

// The state's Sintegra validator program, started from the generation window.
namespace kd::fiscalfiles::sintegra {

// Stored in c000001.PAPEL_PAREDE; a stored text shorter than 30 characters gives way to
// this default, stored and committed first.
QString defaultValidatorPath();
QString readValidatorPath(db::Connection &connection);
void storeValidatorPath(db::Connection &connection, const QString &path);

// Starts a program detached, with its arguments as a list (never a shell line). Answers the
// shell's codes the messages know: 42 started, 2 not found, 5 no execute or read right,
// 11 not a program the system can start, 31 anything else (a folder, say).
int launchProgram(const QString &path, const QStringList &arguments = {});

// "Validar": starts the validator at `path`; a missing one is offered to be located (the
// chosen file goes to `setPath` and is started). Any failure is shown as its message, which
// names the path handed in. Answers the launcher's code (2 when nothing was started).
int Executa_Validador(const QString &path, const std::function<void(const QString &)> &setPath,
                      const QStringList &arguments = {});

} // namespace kd::fiscalfiles::sintegra
