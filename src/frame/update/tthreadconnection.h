#pragma once

#include "frame/update/packageverifier.h"
#include "frame/update/updatersettings.h"

#include <QHash>
#include <QStringList>
#include <QThread>

#include <atomic>

namespace kd::net {
class FtpClient;
} // namespace kd::net

namespace kd::frame {

class TextLog;

// What one update run needs, gathered on the user-interface thread before it starts.
struct UpdateJob
{
    int canal = 0;         // 0 newest stable, 1 beta, 2 the chosen stable version
    QString versao;        // the chosen stable version (channel 2)
    QString programFolder; // with a trailing "/"
    QString executable;    // the running program's file
    QString sevenZip;      // the 7-Zip console program
    UpdaterSettings settings;
};

// The worker thread of one update run: connects, finds the stable version, brings the
// program folder and "Ferramentas" up to date from the server and logs each step in
// "logUpdate.txt". It never touches a widget: what the window must show travels by the
// signals below, which reach the window queued on the user-interface thread.
//
// A folder's newer files are first downloaded beside it and checked against the
// publisher's signature; only when every one of them passes are they moved into place
// (and ".zip" packages unpacked). One file that fails the check refuses the folder and
// ends the run, so a tampered package replaces nothing.
class TThreadConnection : public QThread
{
    Q_OBJECT

public:
    enum Outcome { ConnectionError, Error, Refused, Updated, Cancelled };
    Q_ENUM(Outcome)

    TThreadConnection(UpdateJob job, kd::net::FtpClient *client, QObject *parent = nullptr);
    ~TThreadConnection() override;

    // Stop request: the running download ends and nothing more is installed.
    void kill();

    // The log-file name in the program folder.
    static constexpr auto kLogName = "logUpdate.txt";

    // The program's own package moved in: the program must start again.
    bool PrecisaReiniciar() const { return m_precisaReiniciar; }
    // Kept false or empty, as the window expects them.
    bool PodeReiniciar = false;
    bool PrecisaAtualizarBanco = false;
    QString TextoSB;

signals:
    void statusChanged(const QString &text);
    void transferBegin(const QString &name, qint64 size);
    void transferProgress(qint64 done, qint64 total);
    void transferEnd();
    void figuresCleared();
    void versionChosen(const QString &version);
    // The end of the run, with the message to show (empty when there is none).
    void runFinished(int outcome, const QString &message, bool restart);

protected:
    void run() override;

private:
    struct Staged
    {
        QString name;
        QString path; // the downloaded file beside its folder
    };

    Outcome body(QString *message);
    bool connectServer(QString *message);
    QString newestStable(); // throws UpdateError
    // Throws UpdateError; false when refused (*message says why) or cancelled.
    bool synchronise(const QString &serverFolder, const QString &localFolder, bool selfRule,
                     QString *message);
    bool verify(const QString &serverFolder, const QString &stagingFolder,
                const QStringList &serverNames, const Staged &file, QString *reason);
    bool loadChecksums(const QString &serverFolder, const QString &stagingFolder, QString *reason);
    void install(const QList<Staged> &files, const QString &localFolder, bool selfRule);
    bool unpack(const QString &package, const QString &localFolder, QString *reason) const;
    void status(const QString &text);
    void log(const QString &text) const;
    void statusAndLog(const QString &text);

    UpdateJob m_job;
    kd::net::FtpClient *m_client;
    TextLog *m_log;
    PackageVerifier m_verifier;
    QString m_keyError;
    bool m_checksumsLoaded = false;
    QString m_checksumError;
    QHash<QString, QByteArray> m_checksums;
    std::atomic<bool> vKill{false};
    bool m_precisaReiniciar = false;
};

} // namespace kd::frame
