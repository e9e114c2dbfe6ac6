#pragma once

#include <QString>
#include <QStringList>

// Starting other programs. A program and its arguments always travel as a list, never as
// one command line for a shell, so no argument can turn into another command.
namespace kd::os {

// Starts `program`; with `wait`, blocks without a time limit until it ends (its exit code
// in `exitCode`). True when the process was started.
bool WinExecAndWait(const QString &program, const QStringList &arguments, bool wait,
                    int *exitCode = nullptr);

// Starts `Nome` detached, without waiting and without reporting failures.
void ExecutePrograma(const QString &Nome, const QStringList &Parametros = {});

// Hands `path` to the desktop's associated application (xdg-open). True when started.
bool openWithAssociatedApplication(const QString &path);

// Result codes of Exec_File, after the shell results the callers know.
enum ExecFileResult {
    ExecFileNotFound = 2,
    ExecFileNoAssociation = 31,
    ExecFileStarted = 42, // above 32: success
};

// Opens `File_Path` with its associated application; an executable regular file is started
// itself (detached, in its own folder). The question offering to locate a
// missing file belongs to the caller, which owns the dialogs.
int Exec_File(const QString &File_Path);

// The message shown for an Exec_File result; empty for success (above 32).
QString execFileMessage(int result, const QString &path);

} // namespace kd::os
