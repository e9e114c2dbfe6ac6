/*
 * Stores the path of an external validator program in the database and starts that program for the
 * user. Reading the path repairs it on the way: a text too short to be kept is replaced by the
 * default, which is written back before it is returned. Starting goes through a launcher that
 * turns the file's state into a numeric code, and the window-level function turns that code into a
 * message. A chosen replacement path leaves through a callback, so storing it is up to the caller.
 */
#include "fiscalfiles/sintegra/sintegravalidator.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"

#include <QFileInfo>
#include <QProcess>

#include <exception>

#include <unistd.h>

namespace kd::fiscalfiles::sintegra {

QString defaultValidatorPath()
{
    return QStringLiteral(
        "C:\\Arquivos de programas\\Validador Sintegra 2009\\ValidadorSintegra2009.exe");
}

QString readValidatorPath(db::Connection &connection)
{
    const QString stored
        = db::scalar(connection,
                     db::Dialect(connection)
                         .firstRows(QStringLiteral("SELECT PAPEL_PAREDE FROM C000001"), 1))
              .toString();
    // A null column or an empty table gives a text of length 0 and takes the default too. The
    // default has 74 characters, so it passes this test itself.
    if (stored.size() >= 30)
        return stored;
    storeValidatorPath(connection, defaultValidatorPath());
    return defaultValidatorPath();
}

void storeValidatorPath(db::Connection &connection, const QString &path)
{
    db::Transaction t(connection);
    // There is no WHERE, so each row of the table gets the path; with no row, nothing is stored.
    db::exec(connection, QStringLiteral("UPDATE C000001 SET PAPEL_PAREDE = ?"), {path});
    t.commit();
}

int launchProgram(const QString &path, const QStringList &arguments)
{
    const QFileInfo info(path);
    // The order of the checks decides the code: missing first, then folder, then the execute
    // right. startDetached answers just true or false and could not tell these cases apart.
    if (path.isEmpty() || !info.exists())
        return os::ExecFileNotFound;
    if (info.isDir())
        return os::ExecFileNoAssociation;
    const QByteArray native = QFile::encodeName(info.absoluteFilePath());
    if (::access(native.constData(), X_OK) != 0)
        return 5;
    if (!QProcess::startDetached(info.absoluteFilePath(), arguments))
        return 11;
    return os::ExecFileStarted;
}

int Executa_Validador(const QString &path, const std::function<void(const QString &)> &setPath,
                      const QStringList &arguments)
{
    int answer = os::ExecFileNotFound;
    try {
        if (QFileInfo::exists(path)) {
            answer = launchProgram(path, arguments);
        } else {
            const QChar cr(13);
            const dialogs::Button locate = dialogs::message(
                dialogs::Icon::Information, QStringLiteral("Atenção"),
                QStringLiteral("Não foi possível encontrar o arquivo - ") + cr + path + cr + cr
                    + QStringLiteral("Deseja Localizar o Arquivo?"),
                dialogs::Button::Yes | dialogs::Button::No);
            if (locate == dialogs::Button::Yes) {
                const QString chosen = dialogs::openFile(QStringLiteral("Localizando Arquivo..."),
                                                         os::sDiretorioAplicacao());
                if (!chosen.isEmpty()) {
                    // The new path is handed over before the start, so it is kept even when the
                    // program then fails to launch.
                    if (setPath)
                        setPath(chosen);
                    answer = launchProgram(chosen, arguments);
                }
            }
        }
    } catch (const std::exception &) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("Erro no processo de execução do arquivo de Ajuda"));
    }
    const QString message = os::execFileMessage(answer, path);
    if (!message.isEmpty())
        dialogs::error(QStringLiteral("Atenção"), message);
    return answer;
}

} // namespace kd::fiscalfiles::sintegra
