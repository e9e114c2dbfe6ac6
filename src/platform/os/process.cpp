/*
 * Starts other programs through QProcess and reports the outcome as a bool, an exit code or a
 * shell-style number. Exec_File chooses between running a file and handing it to
 * openWithAssociatedApplication, and execFileMessage turns its number into text. Apart from the
 * waiting form of WinExecAndWait, programs are started detached, so they outlive this one and
 * their end is not seen here.
 */
#include "platform/os/process.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace kd::os {

bool WinExecAndWait(const QString &program, const QStringList &arguments, bool wait, int *exitCode)
{
    if (!wait)
        return QProcess::startDetached(program, arguments);
    QProcess process;
    // The child writes straight to this program's own output and error streams, so nothing piles
    // up here during an unlimited wait.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    // -1 lifts the default limit on the wait; on a failed start `exitCode` is left untouched.
    if (!process.waitForStarted(-1))
        return false;
    process.waitForFinished(-1);
    // A crashed program has no usable exit code, so -1 stands for it; the result is still true
    // because the program did start.
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return true;
}

void ExecutePrograma(const QString &Nome, const QStringList &Parametros)
{
    QProcess::startDetached(Nome, Parametros);
}

bool openWithAssociatedApplication(const QString &path)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    return QProcess::startDetached(opener, {path});
}

int Exec_File(const QString &File_Path)
{
    const QFileInfo info(File_Path);
    if (!info.exists())
        return ExecFileNotFound;
    // As the shell does with a program: run it, rather than hand it to an editor.
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath())
                   ? ExecFileStarted
                   : ExecFileNoAssociation;
    // Folders come here too: their execute permission means they can be entered, which is why the
    // test above also asks for a regular file.
    return openWithAssociatedApplication(File_Path) ? ExecFileStarted : ExecFileNoAssociation;
}

QString execFileMessage(int result, const QString &path)
{
    // Exec_File returns 2, 31 or 42; 42 has no case and so gives the empty text of a success.
    switch (result) {
    case 0:
        return QStringLiteral(u"Erro: Não há memória sufiente para executar o arquivo - ") + path;
    case 2:
    case 3:
        return QStringLiteral(u"Erro: Arquivo não encontrado em - ") + path;
    case 5:
        return QStringLiteral(u"Erro: O Sistema Operacional negou o acesso ao arquivo - ") + path;
    case 8:
        return QStringLiteral(u"Erro: Não há memória sufiente para completar a operação.");
    case 11:
        return QStringLiteral(
            u"Erro: Arquivo .EXE inválido (non-Win32 .EXE or error in .EXE image).");
    case 26:
        return QStringLiteral(u"Erro: Violação de Compartilhamento.");
    case 27:
        return QStringLiteral(u"Erro: Associação de tipo de arquivo incompatível ou inválida.");
    case 28:
        return QStringLiteral(u"Erro: Time de execução da transação DDE");
    case 29:
        return QStringLiteral(u"Erro: A Transação DDE falhou.");
    case 30:
        return QStringLiteral(u"Erro: Transação DDE não pode ser completada devido a execução "
                              u"de outras transações.");
    case 31:
        return QStringLiteral(
            u"Erro: Não há aplicativo associado ao tipo de arquivo especificado.");
    case 32:
        return QStringLiteral(u"Erro: Dll especificada não foi encontrada.");
    default:
        return QString();
    }
}

} // namespace kd::os
