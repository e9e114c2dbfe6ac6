/*
 * Runs one update on a worker thread: it connects, picks the stable version when channel 0 asks
 * for it, then brings the program folder and after it "Ferramentas" up to the server's state. For
 * each folder, synchronise lists, downloads into a temporary folder and verifies file by file, and
 * hands the batch to install only when no file was refused. Failures travel in two ways:
 * UpdateError is caught in body, while a refusal or a stop comes back as false, told apart by
 * vKill. The checksum list is cached per folder in members that verify and loadChecksums share.
 */
#include "frame/update/tthreadconnection.h"

#include "frame/textlog.h"
#include "frame/update/versionfolders.h"
#include "platform/error/error.h"
#include "platform/net/ftpclient.h"
#include "platform/net/ftplistparser.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace kd::frame {

namespace {

// Thrown by the helpers that body calls and caught there, so one throw from deep inside install or
// newestStable ends the run with the outcome Error and its text in the message.
class UpdateError : public kd::Error
{
public:
    using kd::Error::Error;
};

// Accepts folders with or without a final slash, since body passes both kinds:
// "/release/Ferramentas" and "a.zip" give "/release/Ferramentas/a.zip", and
// "/release/Beta/SERVER/" gets no second slash.
QString joinServer(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// Replaces `to` in one step, so a reader never finds it half written or missing.
bool moveOver(const QString &from, const QString &to, QString *reason)
{
    std::error_code ec;
    // A rename cannot cross file systems and there is no fallback to copying, so both paths must
    // lie on the same one. The error_code form reports failure through the result instead of an
    // exception.
    std::filesystem::rename(std::filesystem::path(from.toStdString()),
                            std::filesystem::path(to.toStdString()), ec);
    if (ec && reason)
        *reason = QString::fromStdString(ec.message());
    return !ec;
}

} // namespace

// The log path is read from m_job, not from job, which has already been moved from; this needs
// m_job declared before m_log. The client is only borrowed and must outlive the thread, while the
// log is owned and deleted by the destructor.
TThreadConnection::TThreadConnection(UpdateJob job, kd::net::FtpClient *client, QObject *parent)
    : QThread(parent)
    , m_job(std::move(job))
    , m_client(client)
    , m_log(new TextLog(m_job.programFolder + QString::fromLatin1(kLogName)))
{
}

TThreadConnection::~TThreadConnection()
{
    // The order matters: ask the run to stop, wait until it has ended, and only then free the log
    // it writes to. A QThread must not be destroyed while its thread is still running.
    kill();
    wait();
    delete m_log;
}

void TThreadConnection::kill()
{
    // The flag is set before the client is cancelled, so when the interrupted download returns,
    // the worker already finds vKill true and reports a stop rather than a failed file. It is
    // atomic because another thread calls this while the worker reads it.
    vKill = true;
    if (m_client)
        m_client->cancel();
}

void TThreadConnection::run()
{
    QString message;
    // A stop requested before the thread got going ends here, without connecting.
    const Outcome outcome = vKill ? Cancelled : body(&message);
    if (outcome == Cancelled)
        emit statusChanged(QStringLiteral("Abortado!"));
    // Last signal of the run, sent for each outcome. The restart flag needs both Updated and an
    // installed own package, so a run that fails after replacing the package does not ask for a
    // restart.
    emit runFinished(outcome, message, outcome == Updated && m_precisaReiniciar);
}

void TThreadConnection::status(const QString &text)
{
    emit statusChanged(text);
}

void TThreadConnection::log(const QString &text) const
{
    try {
        m_log->Logtxt(text);
    } catch (const TextLogError &) {
        // A log that cannot be written must not stop the update itself.
    }
}

void TThreadConnection::statusAndLog(const QString &text)
{
    status(text);
    log(text);
}

TThreadConnection::Outcome TThreadConnection::body(QString *message)
{
    PodeReiniciar = false;
    m_precisaReiniciar = false;
    PrecisaAtualizarBanco = false;
    statusAndLog(QStringLiteral("Verificando atualizações...."));
    // A stop that arrives just before this call is still remembered in vKill, which is checked
    // again before any folder is handled.
    m_client->clearCancel();

    if (!connectServer(message))
        return ConnectionError;
    // A key that fails to load does not end the run here. The reason is kept in m_keyError and
    // verify gives it when a file has to be checked, so a run that finds nothing newer succeeds
    // without a key.
    m_verifier.loadPublicKey(m_job.settings.publicKeyFile, &m_keyError);

    try {
        QString version = m_job.versao;
        // Only channel 0 searches the server. Channel 2 uses the version already in the job, and
        // channel 1 ignores it because its folder is fixed.
        if (m_job.canal == 0) {
            log(QStringLiteral("Procurando versão mais nova."));
            version = newestStable();
            emit versionChosen(version);
            log(QStringLiteral("Versão mais nova encontrada e selecionada."));
        }
        if (vKill)
            return Cancelled;

        log(QStringLiteral("Atualizando arquivos na Raiz."));
        // With version "1.2.3" on channel 0 or 2 this gives "/release/Estavel/1.2.3/SERVER/".
        const QString root = m_job.canal == 1 ? QStringLiteral("/release/Beta/SERVER/")
                                              : QStringLiteral("/release/Estavel/") + version
                                                    + QStringLiteral("/SERVER/");
        // The program folder goes first, with the self rule on, because the running program may be
        // replaced there. False means either a stop or a refusal, and vKill decides which.
        if (!synchronise(root, m_job.programFolder, true, message))
            return vKill ? Cancelled : Refused;
        log(QStringLiteral("Atualizado arquivos na Raiz."));

        log(QStringLiteral("Atualizando arquivos de suporte."));
        const QString tools = kd::os::resolveNoCase(m_job.programFolder
                                                    + QStringLiteral("Ferramentas"));
        if (!QDir().mkpath(tools))
            throw UpdateError(QStringLiteral("não foi possível criar a pasta %1").arg(tools));
        // The slash is added because synchronise and install append file names directly to the
        // local folder.
        if (!synchronise(QStringLiteral("/release/Ferramentas"), tools + u'/', false, message))
            return vKill ? Cancelled : Refused;
        log(QStringLiteral("Atualizado arquivos de suporte."));
        emit figuresCleared();
    } catch (const UpdateError &e) {
        emit figuresCleared();
        *message = QStringLiteral("Erro na Atualização: ") + QString::fromStdString(e.what());
        log(*message);
        return Error;
    }
    if (vKill)
        return Cancelled;
    *message = m_precisaReiniciar
                   ? QStringLiteral("Sistema atualizado com sucesso, e irá reiniciar.")
                   : QStringLiteral("Sistema atualizado com sucesso!");
    return Updated;
}

bool TThreadConnection::connectServer(QString *message)
{
    // Each run starts on a fresh connection, so one left open by an earlier use is closed first.
    if (m_client->isConnected()) {
        status(QStringLiteral("Desconectando.."));
        m_client->disconnect();
        status(QStringLiteral("Desconectado!"));
    }
    status(QStringLiteral("Resolvendo.."));
    status(QStringLiteral("Conectando.."));
    kd::net::NetResult result;
    if (m_job.settings.ftp.host.isEmpty())
        result = kd::net::NetResult::failure(kd::net::NetError::InvalidInput,
                                             QStringLiteral("servidor FTP não configurado"));
    else
        result = m_client->connect();
    // Reports failure through the message and false instead of throwing, which lets body return
    // ConnectionError, an outcome separate from Error. The empty status clears "Conectando..".
    if (!result.ok()) {
        *message = QStringLiteral("Erro ao acessar o servidor de atualização: \r\n"
                                  "Mensagem de Erro: ")
                   + result.message;
        status(QString());
        return false;
    }
    status(QStringLiteral("Conectado ao Servidor FTP! Aguarde.."));
    return true;
}

// An unreadable listing, a failure in versionFolders and an empty result each throw, so the caller
// never builds a server path from an empty version.
QString TThreadConnection::newestStable()
{
    const kd::net::FtpListing listing = m_client->list(QStringLiteral("/release/Estavel"));
    if (!listing.result.ok())
        throw UpdateError(listing.result.message);
    QStringList versions;
    QString error;
    if (!versionFolders(listing.entries, &versions, &error))
        throw UpdateError(error);
    const QString newest = newestVersion(versions);
    if (newest.isEmpty())
        throw UpdateError(QStringLiteral("nenhuma versão estável encontrada no servidor"));
    return newest;
}

// Works on one folder level only, as subfolders are skipped. It returns true when nothing was
// newer or the batch was installed, and false on a stop or a refusal, in both cases before install
// is called.
bool TThreadConnection::synchronise(const QString &serverFolder, const QString &localFolder,
                                    bool selfRule, QString *message)
{
    const kd::net::FtpListing listing = m_client->list(serverFolder);
    if (!listing.result.ok())
        throw UpdateError(listing.result.message);
    emit transferEnd();

    // Holds the full listing, signatures included, so verify can tell whether a file has its own
    // signature without asking the server again.
    QStringList serverNames;
    for (const kd::net::FtpEntry &entry : listing.entries)
        serverNames << entry.name;

    // Signatures and the checksum list come with the files; they are not installed.
    QList<kd::net::FtpEntry> marked;
    for (const kd::net::FtpEntry &entry : listing.entries) {
        // The server's name becomes part of local paths, both in the temporary folder and in the
        // target, so one that isSafeName rejects is passed over before any path is built from it.
        if (entry.isDirectory || !kd::net::FtpListParser::isSafeName(entry.name)
            || entry.name.endsWith(QLatin1String(PackageVerifier::kSignatureSuffix))
            || entry.name == QLatin1String(PackageVerifier::kChecksumList))
            continue;
        const QString localPath = localFolder + entry.name;
        statusAndLog(QStringLiteral("Verificando: ") + localPath);
        const QFileInfo local(localPath);
        // A file is marked when it is missing locally or strictly older: server 10:00 against
        // local 09:00 is fetched, equal times are not. An entry without a valid date is never
        // fetched, even when the local file is missing.
        const bool newer = entry.modified.isValid()
                           && (!local.exists() || entry.modified > local.lastModified());
        if (newer)
            marked << entry;
    }

    QList<Staged> staged;
    if (!marked.isEmpty()) {
        // Created inside the target folder so that install can rename across the same file system.
        // QTemporaryDir deletes it with its contents at the end of this block, so a refusal, a
        // stop or an exception leaves no downloads behind.
        QTemporaryDir staging(localFolder + QStringLiteral(".atualizacao-XXXXXX"));
        if (!staging.isValid())
            throw UpdateError(QStringLiteral("não foi possível criar a pasta temporária em %1")
                                  .arg(localFolder));
        // The checksum list belongs to one server folder; without this reset the second folder
        // would be checked against the list of the first.
        m_checksumsLoaded = false;
        m_checksums.clear();
        for (const kd::net::FtpEntry &entry : marked) {
            if (vKill)
                return false;
            qint64 size = entry.size;
            // A negative size means the listing gave none, so the server is asked for that file.
            // If that fails too, the window is told 0.
            if (size < 0) {
                kd::net::FtpEntry info;
                if (m_client->fileInfo(joinServer(serverFolder, entry.name), &info).ok())
                    size = info.size;
            }
            emit transferBegin(entry.name, std::max<qint64>(size, 0));
            status(QStringLiteral("Transferindo..") + entry.name);
            const Staged file{entry.name, staging.filePath(entry.name)};
            // Starts at -1 so that even the first report, at 0 bytes, gets through. After 2048
            // bytes (2 KB) a report at 2500 is still 2 KB and is dropped, unless it is the last
            // one.
            qint64 lastKb = -1;
            const kd::net::NetResult result = m_client->download(
                joinServer(serverFolder, entry.name), file.path,
                [this, &lastKb](qint64 done, qint64 total) {
                    // One update per whole kilobyte keeps the queue of the window short.
                    if (done / 1024 != lastKb || done == total) {
                        lastKb = done / 1024;
                        emit transferProgress(done, total);
                    }
                });
            emit transferEnd();
            if (vKill || result.error == kd::net::NetError::Cancelled)
                return false;
            // A failed download drops only this file: the reason is logged and the others go on. A
            // refused signature, in contrast, ends the whole folder.
            if (!result.ok()) {
                log(QStringLiteral("Não foi possível baixar ") + entry.name
                    + QStringLiteral(" | Motivo: ") + result.message);
                continue;
            }
            status(QStringLiteral("Lendo..."));
            QString reason;
            // Checked while still in the temporary folder, so at this point no file of this folder
            // has been replaced.
            if (!verify(serverFolder, staging.path(), serverNames, file, &reason)) {
                log(QStringLiteral("Arquivo recusado: ") + entry.name
                    + QStringLiteral(" | Motivo: ") + reason);
                *message = QStringLiteral("Atualização recusada: o arquivo %1 não tem uma "
                                          "assinatura válida do fornecedor (%2). Nenhum "
                                          "arquivo foi substituído.")
                               .arg(entry.name, reason);
                statusAndLog(QStringLiteral("Atualização recusada."));
                emit figuresCleared();
                return false;
            }
            staged << file;
        }
        // Last point at which a stop prevents changes to this folder; install itself does not look
        // at vKill.
        if (vKill)
            return false;
        // Must stay inside this block, because the staged files vanish with the temporary folder.
        install(staged, localFolder, selfRule);
    }
    statusAndLog(QStringLiteral("Arquivos Atualizados."));
    return true;
}

// A file's own signature takes precedence: if the listing has one, its result is final and the
// checksum list is not tried. Otherwise the file's SHA-256 must match its entry in the signed
// list. Without a key nothing passes.
bool TThreadConnection::verify(const QString &serverFolder, const QString &stagingFolder,
                               const QStringList &serverNames, const Staged &file, QString *reason)
{
    if (!m_verifier.hasKey()) {
        *reason = m_keyError;
        return false;
    }
    const QString sigName = file.name + QLatin1String(PackageVerifier::kSignatureSuffix);
    if (serverNames.contains(sigName)) {
        const QString sigPath = stagingFolder + u'/' + sigName;
        const kd::net::NetResult result = m_client->download(joinServer(serverFolder, sigName),
                                                             sigPath);
        if (!result.ok()) {
            *reason = QStringLiteral("assinatura não baixada: ") + result.message;
            return false;
        }
        return m_verifier.verifySignature(file.path, sigPath, reason);
    }
    if (!loadChecksums(serverFolder, stagingFolder, reason))
        return false;
    const auto sum = m_checksums.constFind(file.name);
    if (sum == m_checksums.constEnd()) {
        *reason = QStringLiteral("arquivo sem assinatura");
        return false;
    }
    QString readError;
    const QByteArray actual = PackageVerifier::sha256Hex(file.path, &readError);
    // An empty digest means the file could not be read, so it is reported as such and not as a
    // content mismatch.
    if (actual.isEmpty()) {
        *reason = readError;
        return false;
    }
    if (actual != *sum) {
        *reason = QStringLiteral("o conteúdo difere da lista de verificação assinada");
        return false;
    }
    return true;
}

bool TThreadConnection::loadChecksums(const QString &serverFolder, const QString &stagingFolder,
                                      QString *reason)
{
    // Later files of the same folder get the remembered outcome, success or failure, without
    // another download.
    if (m_checksumsLoaded) {
        *reason = m_checksumError;
        return m_checksumError.isEmpty();
    }
    // Set before the attempt, so a failed one counts as done too and is not repeated for each
    // file.
    m_checksumsLoaded = true;
    const QString list = QString::fromLatin1(PackageVerifier::kChecksumList);
    const QString listPath = stagingFolder + u'/' + list;
    const QString sigPath = listPath + QLatin1String(PackageVerifier::kSignatureSuffix);
    QString error;
    // The list counts only together with its signature; if either cannot be downloaded, the file
    // is reported as unsigned.
    if (!m_client->download(joinServer(serverFolder, list), listPath).ok()
        || !m_client
                ->download(joinServer(serverFolder,
                                      list + QLatin1String(PackageVerifier::kSignatureSuffix)),
                           sigPath)
                .ok()) {
        error = QStringLiteral("arquivo sem assinatura");
    } else if (!m_verifier.verifySignature(listPath, sigPath, &error)) {
        error = QStringLiteral("lista de verificação: ") + error;
    } else {
        // Parsed only after the signature over the list has been verified, so m_checksums is never
        // filled from an unverified list.
        QFile file(listPath);
        if (!file.open(QIODevice::ReadOnly)
            || !PackageVerifier::parseChecksumList(file.readAll(), &m_checksums))
            error = QStringLiteral("lista de verificação ilegível");
    }
    m_checksumError = error;
    *reason = error;
    return error.isEmpty();
}

// Moves the verified files into place one by one and unpacks the ".zip" ones there. With the self
// rule, the running program is first set aside as a backup, and it is put back if its package
// cannot be moved in or does not contain it.
void TThreadConnection::install(const QList<Staged> &files, const QString &localFolder,
                                bool selfRule)
{
    const QFileInfo exe(m_job.executable);
    // For an executable "Server.exe" the package is "Server.zip" and the backup
    // "Server_Backup.exe"; for "server" without a suffix the backup is "server_Backup".
    const QString base = exe.completeBaseName();
    const QString selfPackage = base + QStringLiteral(".zip");
    const QString suffix = exe.suffix().isEmpty() ? QString() : u'.' + exe.suffix();
    const QString exePath = localFolder + exe.fileName();
    const QString backupPath = localFolder + base + QStringLiteral("_Backup") + suffix;

    for (const Staged &file : files) {
        const bool ownPackage = file.name.toUpper() == selfPackage.toUpper();
        bool movedAside = false;
        if (selfRule && file.name == selfPackage) {
            // The running program is moved aside, not deleted: its file stays in use.
            if (QFileInfo::exists(backupPath))
                QFile::remove(backupPath);
            QString reason;
            if (QFileInfo::exists(exePath) && !moveOver(exePath, backupPath, &reason))
                throw UpdateError(
                    QStringLiteral("não foi possível renomear %1: %2").arg(exePath, reason));
            movedAside = true;
        }
        const QString target = localFolder + file.name;
        QString reason;
        if (!moveOver(file.path, target, &reason)) {
            // Puts the old program back before the throw, so the folder is not left without one.
            // No reason is collected, since the error worth reporting is the failed move of the
            // package.
            if (movedAside)
                moveOver(backupPath, exePath, nullptr);
            throw UpdateError(
                QStringLiteral("não foi possível gravar %1: %2").arg(target, reason));
        }
        bool unpacked = true;
        // A package that cannot be unpacked is logged and the loop goes on; for the program's own
        // package it also means no restart is requested.
        if (file.name.endsWith(QLatin1String(".zip"))) {
            unpacked = unpack(target, localFolder, &reason);
            if (!unpacked)
                log(QStringLiteral("Não foi possível extrair ") + file.name
                    + QStringLiteral(" | Motivo: ") + reason);
        }
        if (movedAside && !QFileInfo::exists(exePath)) {
            // The package did not bring the program back: the old one returns.
            moveOver(backupPath, exePath, nullptr);
            unpacked = false;
        }
        // Only the program's own package, successfully unpacked, asks for a restart; other files
        // never do.
        if (ownPackage && unpacked)
            m_precisaReiniciar = true;
    }
}

bool TThreadConnection::unpack(const QString &package, const QString &localFolder,
                               QString *reason) const
{
    // "x" keeps the folders stored in the package, "-aoa" overwrites existing files without
    // asking, and "-o" takes its folder with no space between. "--" ends the switches, so a
    // package path starting with "-" is still read as a file.
    int exitCode = -1;
    // Quiet on the console; errors still reach it.
    const QStringList arguments{QStringLiteral("x"),
                                QStringLiteral("-aoa"),
                                QStringLiteral("-bso0"),
                                QStringLiteral("-bsp0"),
                                QStringLiteral("-o") + localFolder,
                                QStringLiteral("--"),
                                package};
    if (!kd::os::WinExecAndWait(m_job.sevenZip, arguments, true, &exitCode)) {
        *reason = QStringLiteral("não foi possível executar %1").arg(m_job.sevenZip);
        return false;
    }
    // Anything but 0 counts as failure, including 7-Zip's code 1, which is only a warning.
    if (exitCode != 0) {
        *reason = QStringLiteral("7-Zip terminou com o código %1").arg(exitCode);
        return false;
    }
    return true;
}

} // namespace kd::frame
