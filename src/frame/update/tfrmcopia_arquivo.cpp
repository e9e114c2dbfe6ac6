/*
 * Brings a newer program file from the server's folder into the kept copy under the program
 * folder, showing progress in a small window. The constructor settles the folders, which
 * sourcePath and keptCopyPath turn into full paths; executar compares the versions of both files
 * and calls CopyFile only when the server's is higher, then passes on the file time. Everything
 * runs synchronously in the caller's thread, and failures of the copy leave as CopyError.
 */
#include "frame/update/tfrmcopia_arquivo.h"

#include "platform/dialogs/dialogs.h"
#include "platform/os/fileversion.h"
#include "platform/os/paths.h"
#include "platform/os/registry.h"
#include "platform/text/dates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QSaveFile>
#include <QScreen>
#include <QVBoxLayout>

#include <climits>

namespace kd::frame {

namespace {

// A host names one folder of the template: nothing that climbs or leaves it.
bool isSafeHost(const QString &host)
{
    // The host is pasted into a path, so "srv1" or "srv1.loja" passes, while "..", "a/b" or a text
    // with a line break does not.
    if (host.isEmpty() || host == QLatin1String(".") || host == QLatin1String(".."))
        return false;
    for (const QChar c : host) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace

Tfrmcopia_arquivo::Tfrmcopia_arquivo(const QString &serverHost, Options options, QWidget *parent)
    : QDialog(parent)
    , m_host(serverHost.trimmed())
    , m_options(std::move(options))
{
    // Paths are built by plain joining, so the folder must end in a slash from here on.
    if (m_options.programFolder.isEmpty())
        m_options.programFolder = kd::os::sDiretorioAplicacao();
    if (!m_options.programFolder.endsWith(u'/'))
        m_options.programFolder += u'/';
    // The caller's template comes first, then the registry value, then the built-in default.
    if (m_options.serverFolder.isEmpty()) {
        const kd::os::Registry registry = m_options.registryFile.isEmpty()
                                              ? kd::os::Registry()
                                              : kd::os::Registry(m_options.registryFile);
        m_options.serverFolder = registry.readString(QLatin1String(kRegistryKey),
                                                     QLatin1String(kRegistryValue));
        if (m_options.serverFolder.isEmpty())
            m_options.serverFolder = QLatin1String(kDefaultServerFolder);
    }

    setObjectName(QStringLiteral("frmcopia_arquivo"));
    setWindowTitle(QStringLiteral("Atualizando Sistema..."));
    // CustomizeWindowHint drops the default title bar buttons, and only the title itself is asked
    // for again, so no close button is requested.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setWindowOpacity(230.0 / 255.0);
    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(QStringLiteral("Aguarde... Copiando Arquivo...."), this);
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_label, 1);
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("ga_copia"));
    m_gauge->setRange(0, 100);
    m_gauge->setValue(0);
    layout->addWidget(m_gauge);
    setFixedSize(360, 110);
}

// The window lives on the stack, so it is also freed when a CopyError passes through to the
// caller. It is shown without a modal loop, because executar does the work before this returns.
void Tfrmcopia_arquivo::copiarDoServidor(const QString &serverHost, QWidget *owner)
{
    Tfrmcopia_arquivo window(serverHost, {}, owner);
    if (auto *screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    window.executar();
}

// Host "srv1" turns a folder "srv" part of the template only where the placeholder stands; a
// template without it is used unchanged. A missing final slash is added before the file name, and
// a refused host gives an empty path, which executar treats as no version.
QString Tfrmcopia_arquivo::sourcePath() const
{
    if (!isSafeHost(m_host))
        return QString();
    QString folder = m_options.serverFolder;
    folder.replace(QStringLiteral("<host>"), m_host);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QLatin1String(kProgramFile);
}

QString Tfrmcopia_arquivo::keptCopyPath() const
{
    return kd::os::resolveNoCase(m_options.programFolder + QStringLiteral("atualizacao/")
                                 + QLatin1String(kProgramFile));
}

bool Tfrmcopia_arquivo::versaoMaior(const QString &a, const QString &b)
{
    if (a.isEmpty())
        return false;
    if (b.isEmpty())
        return true;
    return kd::os::compareVersions(a, b) > 0;
}

QString Tfrmcopia_arquivo::RetornaDataHora(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    return kd::text::formatDateTime(info.lastModified().toLocalTime());
}

void Tfrmcopia_arquivo::executar()
{
    const QString source = sourcePath();
    const QString kept = keptCopyPath();
    // An empty path is not handed to VersaoExe; the empty version then ends the run at the
    // comparison below.
    const QString sourceVersion = source.isEmpty() ? QString() : kd::os::VersaoExe(source);
    const QString keptVersion = kd::os::VersaoExe(kept);
    if (!versaoMaior(sourceVersion, keptVersion))
        return;

    CopyFile(source, kept);
    // Even a kept copy the user chose not to overwrite takes the server file's time.
    const QDateTime when = QDateTime::fromString(RetornaDataHora(source),
                                                 QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    // The time went through text, so it is exact to the second. A source that has vanished gives
    // an empty text, an invalid date and no change.
    QFile keptFile(kept);
    // ReadWrite opens the file without truncating it, and setFileTime needs an open file.
    if (when.isValid() && keptFile.open(QIODevice::ReadWrite))
        keptFile.setFileTime(when, QFileDevice::FileModificationTime);
}

bool Tfrmcopia_arquivo::CopyFile(const QString &source, const QString &destination)
{
    const QFileInfo target(destination);
    QDir folder = target.absoluteDir();
    if (!folder.exists()) {
        // mkdir creates a single level, so the parent folder must already exist. A folder just
        // created cannot hold an old copy, so the question is asked only in the other branch.
        if (!QDir().mkdir(folder.absolutePath()))
            throw CopyError(
                QStringLiteral("Não foi possível criar a pasta %1").arg(folder.absolutePath()));
    } else if (target.exists()) {
        const auto answer = kd::dialogs::question(
            QStringLiteral("Segurança"),
            QStringLiteral("O arquivo-destino da cópia de segurança já existe \r\nDeseja "
                           "sobrepôr o mesmo com a nova cópia ?"),
            kd::dialogs::Button::Yes | kd::dialogs::Button::No);
        // Any answer but Yes keeps the existing copy, and neither file has been opened yet.
        if (answer != kd::dialogs::Button::Yes)
            return false;
    }

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw CopyError(
            QStringLiteral("Não foi possível ler %1: %2").arg(source, in.errorString()));
    // Written aside and renamed at the end: a failed copy never leaves a half file that
    // the main window would take for a newer program.
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        throw CopyError(
            QStringLiteral("Não foi possível gravar %1: %2").arg(destination, out.errorString()));

    const qint64 size = in.size();
    // The progress bar counts in int. A file of 3221225472 bytes exceeds that, so it is counted in
    // KB, with 3145728 as the maximum.
    const qint64 scale = size > INT_MAX ? 1024 : 1;
    m_gauge->setRange(0, int(size / scale));
    m_gauge->setValue(0);
    // The length is fixed at the start: bytes appended later are not copied, and a file that
    // shrinks meanwhile ends in a read error.
    qint64 remaining = size;
    qint64 done = 0;
    QByteArray block(kBlockSize, Qt::Uninitialized);
    while (remaining > 0) {
        // A file of 20000 bytes is read as 8194, 8194 and 3612.
        const qint64 n = in.read(block.data(), std::min(kBlockSize, remaining));
        if (n <= 0) {
            out.cancelWriting();
            throw CopyError(
                QStringLiteral("Erro de leitura em %1: %2").arg(source, in.errorString()));
        }
        if (out.write(block.constData(), n) != n) {
            out.cancelWriting();
            throw CopyError(
                QStringLiteral("Erro de gravação em %1: %2").arg(destination, out.errorString()));
        }
        remaining -= n;
        done += n;
        m_gauge->setValue(int(done / scale));
    }
    in.close();
    // Buffered data is flushed and the file renamed here, so a full disk may show up only now; the
    // old destination stays in place until this succeeds.
    if (!out.commit())
        throw CopyError(
            QStringLiteral("Erro de gravação em %1: %2").arg(destination, out.errorString()));
    return true;
}

} // namespace kd::frame
