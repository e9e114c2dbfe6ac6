#pragma once

// The updater window: the release channel, the stable versions of the server and the
// download of a run, whose worker thread (TThreadConnection) hands every screen change and
// message back to this window. The ribbon's "Atualização" opens it; the main window opens
// it at start when a mandatory new version is known (abrir with obrigatoria).

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QToolButton;
class QVBoxLayout;

namespace kd::net {
class FtpClient;
} // namespace kd::net

namespace kd::frame {

class TThreadConnection;
struct UpdaterSettings;

class TFrmUpdater : public QDialog
{
    Q_OBJECT

public:
    struct Options
    {
        // With a trailing "/"; empty: the program folder.
        QString programFolder;
        // The running program's file; empty: this program's.
        QString executable;
        // The 7-Zip console program; empty: "7z" in the program folder, else "7z" or "7zz"
        // on the PATH.
        QString sevenZip;
        // The mandatory-update flag: the download starts as soon as the window shows.
        bool obrigatoria = false;
        // Starts the replaced program again and ends this one; empty: the default.
        std::function<void()> restartProgram;
    };

    explicit TFrmUpdater(QWidget *parent = nullptr);
    explicit TFrmUpdater(Options options, QWidget *parent = nullptr);
    ~TFrmUpdater() override;

    // Opens the window modally.
    static void abrir(QWidget *owner, bool obrigatoria = false);

    // The controls' actions, callable without clicks.
    void rg_versaoClick(int index);
    void btn_buscarClick();
    void rg_selectClick(int index);
    void btnVerificaClick();
    void Image2Click();
    // Stops a running download; nothing more is installed.
    void cancelar();

    int canal() const { return m_canal; }
    // The chosen stable version, kept for the whole run of the program.
    static QString versaoEscolhida();
    static void setVersaoEscolhida(const QString &versao);
    QString ArqAtualFTP;

    // What the window shows of a transfer: whole kilobytes, a file under 1 KB counting
    // its bytes for the percentage and filling a bar of one step once it has arrived.
    struct Figures
    {
        QString porcentagem;    // Label1
        QString kbTransferidos; // lbKbTrans
        int posicao = 0;
        int maximo = 0;
    };
    static Figures figures(qint64 done, qint64 total);

    bool executando() const { return m_thread != nullptr; }
    // Lets events run until the current run has ended and shown its message; false when
    // it is still running after `timeoutMs`.
    bool aguardarFim(int timeoutMs);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildWindow();
    void onTransferBegin(const QString &name, qint64 size);
    void onTransferProgress(qint64 done, qint64 total);
    void onTransferEnd();
    void onFiguresCleared();
    void onRunFinished(int outcome, const QString &message, bool restart);
    UpdaterSettings settings() const;
    QString sevenZip() const;

    Options m_options;
    int m_canal = 0;
    qint64 m_tamanho = 0; // bytes of the file being downloaded
    std::unique_ptr<kd::net::FtpClient> m_client;
    TThreadConnection *m_thread = nullptr;

    QToolButton *m_image2 = nullptr;
    QGroupBox *m_rgVersao = nullptr;
    QButtonGroup *m_versaoGroup = nullptr;
    QGroupBox *m_rgSelect = nullptr;
    QVBoxLayout *m_selectLayout = nullptr;
    QButtonGroup *m_selectGroup = nullptr;
    QPushButton *m_btnBuscar = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_lbKbTrans = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_mediaLabel = nullptr;
    QPushButton *m_btnVerifica = nullptr;
    QStatusBar *m_sb = nullptr;
};

} // namespace kd::frame
