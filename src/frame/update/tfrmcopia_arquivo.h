#pragma once

// The small window that, while the main window is created on a client workstation, brings
// the newest program file over from the server's update folder into "atualizacao" under
// the program folder, with a progress bar. The main window compares that kept copy with
// the running program afterwards.
//
// The server's update folder is a setting: the registry value "PastaAtualizacaoServidor"
// of "\Software\Varentis\Kardomir", a folder in which "<host>" stands for the database
// host (default "/mnt/<host>/c/Varentis/server/atualizacao/", the server's share "c"
// mounted under /mnt/<host>). The program file is "kardomir".

#include "platform/error/error.h"

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;

namespace kd::frame {

// A read or write error of the copy.
class CopyError : public kd::Error
{
public:
    using kd::Error::Error;
};

class Tfrmcopia_arquivo : public QDialog
{
    Q_OBJECT

public:
    static constexpr auto kProgramFile = "kardomir";
    static constexpr auto kDefaultServerFolder = "/mnt/<host>/c/Varentis/server/atualizacao/";
    static constexpr auto kRegistryKey = "\\Software\\Varentis\\Kardomir";
    static constexpr auto kRegistryValue = "PastaAtualizacaoServidor";
    static constexpr qint64 kBlockSize = 8194;

    struct Options
    {
        // With a trailing "/"; empty: the program folder.
        QString programFolder;
        // The folder template with "<host>"; empty: the registry setting or its default.
        QString serverFolder;
        // Registry stand-in file for the setting; empty: this user's.
        QString registryFile;
    };

    explicit Tfrmcopia_arquivo(const QString &serverHost, Options options = {},
                               QWidget *parent = nullptr);

    // What the main window calls on a client workstation: shows the window, runs the copy
    // and frees the window. Throws CopyError on a read or write error.
    static void copiarDoServidor(const QString &serverHost, QWidget *owner = nullptr);

    // The copy itself (the window's show step). Throws CopyError.
    void executar();

    // Copies one file in blocks of 8194 bytes with the gauge as progress; false when the
    // user kept the existing destination. The destination is replaced only once the whole
    // file has been written. Throws CopyError.
    bool CopyFile(const QString &source, const QString &destination);

    // The file's last-modification time as "dd/mm/yyyy hh:mm:ss"; empty when missing.
    static QString RetornaDataHora(const QString &path);

    // The server's program file; empty when the host cannot name a folder.
    QString sourcePath() const;
    // The kept copy under the program folder.
    QString keptCopyPath() const;

    // Whether `a` is a higher version than `b`; an empty text is lower than any version.
    static bool versaoMaior(const QString &a, const QString &b);

private:
    QString m_host;
    Options m_options;
    QLabel *m_label = nullptr;
    QProgressBar *m_gauge = nullptr;
};

} // namespace kd::frame
