/*
 * Lets the user pick a release channel or a listed version, runs the update in a worker thread and
 * shows its progress and result. btnVerificaClick packs the choices and settings into an UpdateJob
 * and starts the thread, whose queued signals drive the labels and the progress bar until
 * onRunFinished deletes it. m_thread is non-null for just as long as a run is pending, and the
 * other methods test it to refuse a second run, cancel or wait. The FTP client belongs to the
 * window but is used by the thread, so it must outlive the run.
 */
#include "frame/update/tfrmupdater.h"

#include "frame/update/tthreadconnection.h"
#include "frame/update/updatersettings.h"
#include "frame/update/versionfolders.h"
#include "platform/dialogs/dialogs.h"
#include "platform/net/ftpclient.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kd::frame {

namespace {

// Kept for the whole run of the program, as the window is created anew each time.
QString s_versaoEscolhida;

// Grouped in the Brazilian way whatever locale the system uses.
QString kilobytes(qint64 kb)
{
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return brazil.toString(kb);
}

} // namespace

TFrmUpdater::TFrmUpdater(QWidget *parent)
    : TFrmUpdater(Options(), parent)
{
}

TFrmUpdater::TFrmUpdater(Options options, QWidget *parent)
    : QDialog(parent)
    , m_options(std::move(options))
{
    if (m_options.programFolder.isEmpty())
        m_options.programFolder = kd::os::sDiretorioAplicacao();
    // The settings path and the local 7z path are joined to this folder, so it must end in a
    // slash.
    if (!m_options.programFolder.endsWith(u'/'))
        m_options.programFolder += u'/';
    if (m_options.executable.isEmpty())
        m_options.executable = QCoreApplication::applicationFilePath();
    // Runs after the executable default is filled in, because the closure copies that path. The
    // default action starts the program anew and then ends this instance's event loop with code 0;
    // a caller's own function replaces both steps.
    if (!m_options.restartProgram) {
        const QString exe = m_options.executable;
        m_options.restartProgram = [exe] {
            kd::os::ExecutePrograma(exe);
            QCoreApplication::exit(0);
        };
    }
    setObjectName(QStringLiteral("FrmUpdater"));
    buildWindow();
}

// The thread holds a raw pointer to m_client, and members are destroyed after this body, so it
// must have ended by then. Deleting a QThread that still runs would also abort the program, hence
// the wait between kill and delete.
TFrmUpdater::~TFrmUpdater()
{
    if (m_thread) {
        m_thread->kill();
        m_thread->wait();
        delete m_thread;
    }
}

// Blocks until the window closes and reports no outcome to the caller.
void TFrmUpdater::abrir(QWidget *owner, bool obrigatoria)
{
    Options options;
    options.obrigatoria = obrigatoria;
    TFrmUpdater window(options, owner);
    window.exec();
}

QString TFrmUpdater::versaoEscolhida()
{
    return s_versaoEscolhida;
}

// The value goes into the next UpdateJob, whichever window starts it.
void TFrmUpdater::setVersaoEscolhida(const QString &versao)
{
    s_versaoEscolhida = versao;
}

// Builds the widgets and wires their clicks. The version list and its search button start hidden,
// as they belong to the third channel only.
void TFrmUpdater::buildWindow()
{
    setWindowTitle(QStringLiteral("Atualização Varentis"));
    // Without a frame there is no system close button, so Image2 in the title panel takes its
    // place.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("pnlImagem"));
    picture->setFixedWidth(120);
    picture->setStyleSheet(QStringLiteral("background-color: rgb(0, 84, 147);"));
    outer->addWidget(picture);

    auto *body = new QVBoxLayout;
    outer->addLayout(body, 1);

    auto *titlePanel = new QWidget(this);
    titlePanel->setObjectName(QStringLiteral("pnlTitulo"));
    titlePanel->setStyleSheet(QStringLiteral("background-color: rgb(128, 128, 128);"));
    auto *titleRow = new QHBoxLayout(titlePanel);
    auto *title = new QLabel(QStringLiteral("Atualização Varentis"), titlePanel);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));
    titleRow->addWidget(title, 1);
    m_image2 = new QToolButton(titlePanel);
    m_image2->setObjectName(QStringLiteral("Image2"));
    m_image2->setText(QStringLiteral("X"));
    m_image2->setAutoRaise(true);
    connect(m_image2, &QToolButton::clicked, this, &TFrmUpdater::Image2Click);
    titleRow->addWidget(m_image2);
    body->addWidget(titlePanel);

    auto *procedure = new QLabel(QStringLiteral("\rProcedimento de atualização do sistema"), this);
    procedure->setObjectName(QStringLiteral("lbProcedimento"));
    body->addWidget(procedure);
    auto *warning = new QLabel(
        QStringLiteral(" Atenção: Não interrompa esta operação para não causar danos em  sua "
                       "base de dados e garantir a perfeita atualização do aplicativo."),
        this);
    warning->setObjectName(QStringLiteral("lbAtencao"));
    warning->setWordWrap(true);
    body->addWidget(warning);

    m_rgVersao = new QGroupBox(QStringLiteral("Versão"), this);
    m_rgVersao->setObjectName(QStringLiteral("rg_versao"));
    auto *versaoLayout = new QVBoxLayout(m_rgVersao);
    m_versaoGroup = new QButtonGroup(this);
    const QStringList items{QStringLiteral("Estável"), QStringLiteral("Beta"),
                            QStringLiteral("Escolher Versão")};
    // The button ids follow the list order and become m_canal: 0 for "Estável", 1 for "Beta", 2
    // for "Escolher Versão".
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items.at(i), m_rgVersao);
        versaoLayout->addWidget(radio);
        m_versaoGroup->addButton(radio, i);
    }
    m_versaoGroup->button(0)->setChecked(true);
    connect(m_versaoGroup, &QButtonGroup::idClicked, this, &TFrmUpdater::rg_versaoClick);
    body->addWidget(m_rgVersao);

    m_rgSelect = new QGroupBox(QStringLiteral("Selecionar Versão"), this);
    m_rgSelect->setObjectName(QStringLiteral("rg_select"));
    m_selectLayout = new QVBoxLayout(m_rgSelect);
    // Empty at first; btn_buscarClick adds a button for each version found.
    m_selectGroup = new QButtonGroup(this);
    connect(m_selectGroup, &QButtonGroup::idClicked, this, &TFrmUpdater::rg_selectClick);
    m_rgSelect->setVisible(false);
    body->addWidget(m_rgSelect);
    m_btnBuscar = new QPushButton(QStringLiteral("Buscar Versões"), this);
    m_btnBuscar->setObjectName(QStringLiteral("btn_buscar"));
    m_btnBuscar->setVisible(false);
    connect(m_btnBuscar, &QPushButton::clicked, this, &TFrmUpdater::btn_buscarClick);
    body->addWidget(m_btnBuscar);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    body->addWidget(m_progress);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlRodape"));
    auto *grid = new QGridLayout(bottom);
    // Adds one row with a caption and an empty value label, and returns the label for later
    // updates.
    const auto addFigure = [&](int row, const QString &caption, const char *name) {
        grid->addWidget(new QLabel(caption, bottom), row, 0);
        auto *value = new QLabel(bottom);
        value->setObjectName(QLatin1String(name));
        grid->addWidget(value, row, 1);
        return value;
    };
    m_lbKbTrans = addFigure(0, QStringLiteral("Bytes Transferidos: "), "lbKbTrans");
    m_label1 = addFigure(1, QStringLiteral("Porcentagem: "), "Label1");
    m_mediaLabel = addFigure(2, QStringLiteral("Velocidade: "), "MediaLabel");
    m_btnVerifica = new QPushButton(QStringLiteral("Baixar Atualizações"), bottom);
    m_btnVerifica->setObjectName(QStringLiteral("btnVerifica"));
    connect(m_btnVerifica, &QPushButton::clicked, this, &TFrmUpdater::btnVerificaClick);
    // Spans the three figure rows in the third column.
    grid->addWidget(m_btnVerifica, 0, 2, 3, 1);
    body->addWidget(bottom);

    m_sb = new QStatusBar(this);
    m_sb->setObjectName(QStringLiteral("SB"));
    m_sb->setSizeGripEnabled(false);
    body->addWidget(m_sb);

    resize(560, 420);
}

void TFrmUpdater::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (auto *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    m_canal = 0;
    // A mandatory update starts through a zero timer, so the show event is finished before the run
    // begins.
    if (m_options.obrigatoria && !m_thread)
        QTimer::singleShot(0, this, &TFrmUpdater::btnVerificaClick);
}

void TFrmUpdater::closeEvent(QCloseEvent *event)
{
    if (m_thread) {
        // A run stopped half way installs nothing more; its end is still reported.
        cancelar();
        // No time limit: the loop inside handles events until onRunFinished has cleared m_thread,
        // so the window does not close under a running thread.
        aguardarFim(-1);
    }
    QDialog::closeEvent(event);
}

void TFrmUpdater::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject the dialog on Escape. During a run the key only requests a stop, and
    // the window stays until the thread reports its end.
    if (event->key() == Qt::Key_Escape && m_thread) {
        cancelar();
        return;
    }
    QDialog::keyPressEvent(event);
}

// setChecked keeps the buttons right when this is called from code; it does not come back here,
// since idClicked is emitted for user clicks only. Choosing "Escolher Versão" locks the download
// button until rg_selectClick has a version.
void TFrmUpdater::rg_versaoClick(int index)
{
    m_canal = index;
    if (auto *button = m_versaoGroup->button(index))
        button->setChecked(true);
    const bool choose = index == 2;
    m_rgSelect->setVisible(choose);
    m_btnBuscar->setVisible(choose);
    m_btnVerifica->setEnabled(!choose);
}

// Loaded anew at each call, so a changed settings file counts from the next search or run.
UpdaterSettings TFrmUpdater::settings() const
{
    return UpdaterSettings::load(UpdaterSettings::defaultPath(m_options.programFolder),
                                 m_options.programFolder);
}

// Looks in a fixed order: the caller's option, an executable 7z in the program folder, then the
// search path. When nothing is found the bare name is returned, so the result is never empty.
QString TFrmUpdater::sevenZip() const
{
    if (!m_options.sevenZip.isEmpty())
        return m_options.sevenZip;
    const QString local = m_options.programFolder + QStringLiteral("7z");
    if (QFileInfo(local).isExecutable())
        return local;
    // Debian's 7zip package names its console program "7zz".
    for (const QString &name : {QStringLiteral("7z"), QStringLiteral("7zz")}) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return QStringLiteral("7z");
}

void TFrmUpdater::btn_buscarClick()
{
    // During a run the thread is using m_client, so a search must not touch it.
    if (m_thread)
        return;
    const UpdaterSettings s = settings();
    // A session still open from an earlier run is reused; otherwise a new client is made with the
    // current settings. The search runs in the window's own thread, which waits for the server.
    if (!m_client || !m_client->isConnected())
        m_client = std::make_unique<kd::net::FtpClient>(s.ftp);
    kd::net::NetResult result = m_client->isConnected() ? kd::net::NetResult::success()
                                                        : m_client->connect();
    QStringList versions;
    QString error;
    if (result.ok()) {
        const kd::net::FtpListing listing = m_client->list(QStringLiteral("/release/Estavel"));
        if (!listing.result.ok())
            error = listing.result.message;
        else
            versionFolders(listing.entries, &versions, &error);
    } else {
        error = result.message;
    }
    // Closed on success and failure alike, before any message is shown.
    m_client->disconnect();
    // An error at any stage ends the search here, leaving the versions already listed as they
    // were.
    if (!error.isEmpty()) {
        kd::dialogs::ExibirDialogo(QStringLiteral("Erro ao acessar o servidor de atualização: "
                                                  "\r\nMensagem de Erro: ")
                                       + error,
                                   QStringLiteral("Varentis"), kd::dialogs::tdtErro);
        return;
    }
    // Appended, not replaced: pressing twice lists each version twice.
    for (const QString &version : versions) {
        auto *radio = new QRadioButton(version, m_rgSelect);
        m_selectLayout->addWidget(radio);
        // The id is the number of buttons before this one is added, so ids stay unique across
        // searches: after three versions the next gets 3.
        m_selectGroup->addButton(radio, int(m_selectGroup->buttons().size()));
    }
}

// The button's text is itself the version handed to the next run. An id without a button changes
// nothing.
void TFrmUpdater::rg_selectClick(int index)
{
    if (auto *button = m_selectGroup->button(index)) {
        button->setChecked(true);
        s_versaoEscolhida = button->text();
        m_btnVerifica->setEnabled(true);
    }
}

void TFrmUpdater::btnVerificaClick()
{
    // Besides preventing a second run, this protects the client, which is replaced below while no
    // thread may be using it.
    if (m_thread)
        return;
    kd::dialogs::bloquearEntrada();
    // Hidden for the length of the run; onRunFinished shows it again unless the program restarts.
    m_image2->setVisible(false);
    m_sb->showMessage(QStringLiteral("Verificando atualizações...."));

    UpdateJob job;
    // Channel and chosen version are both handed over, even when the channel is not the third one.
    job.canal = m_canal;
    job.versao = s_versaoEscolhida;
    job.programFolder = m_options.programFolder;
    job.executable = m_options.executable;
    job.sevenZip = sevenZip();
    // The client below is built from these settings, which must happen before the job is moved
    // into the thread.
    job.settings = settings();
    // A fresh session per run: the previous one is closed first, and changed settings count.
    m_client = std::make_unique<kd::net::FtpClient>(job.settings.ftp);

    m_thread = new TThreadConnection(std::move(job), m_client.get());
    // All signals are connected before the start, so none is lost. Queued delivery runs the
    // handlers in the window's thread, where widgets may be touched, and in the order of emission,
    // so the progress of a file arrives before the end of the run.
    connect(
        m_thread, &TThreadConnection::statusChanged, this,
        [this](const QString &text) { m_sb->showMessage(text); }, Qt::QueuedConnection);
    connect(m_thread, &TThreadConnection::transferBegin, this, &TFrmUpdater::onTransferBegin,
            Qt::QueuedConnection);
    connect(m_thread, &TThreadConnection::transferProgress, this, &TFrmUpdater::onTransferProgress,
            Qt::QueuedConnection);
    connect(m_thread, &TThreadConnection::transferEnd, this, &TFrmUpdater::onTransferEnd,
            Qt::QueuedConnection);
    connect(m_thread, &TThreadConnection::figuresCleared, this, &TFrmUpdater::onFiguresCleared,
            Qt::QueuedConnection);
    // The thread reports the version it settled on, which then replaces the remembered choice.
    connect(
        m_thread, &TThreadConnection::versionChosen, this,
        [](const QString &version) { s_versaoEscolhida = version; }, Qt::QueuedConnection);
    connect(m_thread, &TThreadConnection::runFinished, this, &TFrmUpdater::onRunFinished,
            Qt::QueuedConnection);
    m_thread->start(QThread::LowestPriority);
}

void TFrmUpdater::Image2Click()
{
    close();
}

// Returns at once; m_thread stays set until the queued runFinished has been handled.
void TFrmUpdater::cancelar()
{
    if (m_thread)
        m_thread->kill();
}

// Handling events is essential here: m_thread is cleared by onRunFinished, which arrives as a
// queued call, so a plain wait on the thread would never see it null. A negative timeout waits
// without limit, and without a run the answer is true at once.
bool TFrmUpdater::aguardarFim(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (m_thread) {
        if (timeoutMs >= 0 && timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return true;
}

// Works in whole KB so that the bar's int range suffices for large files: 1536000 of 3072000 bytes
// gives 50%, position 1500 of 3000. Below 1 KB the percentage comes from bytes and the bar has one
// step: 300 of 600 bytes shows 50% at position 0, and 600 of 600 moves it to 1. An unknown total
// gives 0%.
TFrmUpdater::Figures TFrmUpdater::figures(qint64 done, qint64 total)
{
    const qint64 doneKb = done / 1024;
    const qint64 totalKb = total / 1024;
    Figures f;
    qint64 percent = 0;
    if (totalKb > 0)
        percent = doneKb * 100 / totalKb;
    else if (total > 0)
        percent = done * 100 / total;
    f.porcentagem = QString::number(percent) + u'%';
    f.kbTransferidos = QStringLiteral("%1 KB de %2 KB").arg(kilobytes(doneKb), kilobytes(totalKb));
    // At least 1, because a range of 0 to 0 turns a QProgressBar into a busy indicator.
    f.maximo = int(std::max<qint64>(totalKb, 1));
    f.posicao = int(totalKb > 0 ? std::min(doneKb, totalKb)
                                : (total > 0 && done >= total ? 1 : 0));
    return f;
}

// Sets the range with the same KB scale that onTransferProgress uses for its positions, and keeps
// the size for servers or steps that report no total.
void TFrmUpdater::onTransferBegin(const QString &name, qint64 size)
{
    ArqAtualFTP = name;
    m_tamanho = size;
    m_progress->setRange(0, figures(0, size).maximo);
    m_progress->setValue(0);
    m_sb->showMessage(QStringLiteral("Transferindo..") + ArqAtualFTP);
}

void TFrmUpdater::onTransferProgress(qint64 done, qint64 total)
{
    // A total of zero or less falls back on the size announced at the start of the transfer.
    const Figures f = figures(done, total > 0 ? total : m_tamanho);
    m_label1->setText(f.porcentagem);
    m_lbKbTrans->setText(f.kbTransferidos);
    m_progress->setValue(f.posicao);
}

// Only the bar goes back; the texts keep the last figures until the next progress or
// onFiguresCleared.
void TFrmUpdater::onTransferEnd()
{
    m_progress->setValue(0);
}

void TFrmUpdater::onFiguresCleared()
{
    m_sb->clearMessage();
    m_label1->clear();
    m_lbKbTrans->clear();
    m_mediaLabel->clear();
}

// The thread is removed before any dialog opens, so a waiting aguardarFim can end and a new run is
// possible afterwards.
void TFrmUpdater::onRunFinished(int outcome, const QString &message, bool restart)
{
    if (m_thread) {
        // The signal is sent while the thread may still be leaving its run function, so it must be
        // joined before the delete.
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    const QString caption = QStringLiteral("Varentis");
    switch (outcome) {
    case TThreadConnection::Updated:
        kd::dialogs::ExibirDialogo(message, caption, kd::dialogs::tdtInfo);
        // Restarting waits until the message has been shown, and returns with the close button
        // still hidden, as this instance is about to end.
        if (restart) {
            m_options.restartProgram();
            return;
        }
        break;
    case TThreadConnection::Cancelled:
        kd::dialogs::ExibirDialogo(QStringLiteral("Atualização cancelada."), caption,
                                   kd::dialogs::tdtInfo);
        break;
    // Any outcome other than the two above is shown as an error with the thread's own message.
    default:
        kd::dialogs::ExibirDialogo(message, caption, kd::dialogs::tdtErro);
        break;
    }
    m_image2->setVisible(true);
}

} // namespace kd::frame
