#pragma once

// The main window: its creation with the self-update check, the show sequence that opens
// the log-in, the preparation after each log-in (terminal number, status bar, branch data,
// yearly inventory, business date of the general cash register), the close with its
// confirmation and the notification panels. Its ribbon and commands are Commands.

#include <QColor>
#include <QDate>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kd::ui {
class FormRegistry;
class NotificationPanel;
class Ribbon;
} // namespace kd::ui

namespace kd::frame {

class Commands;
class MainWindowAccess;
class Tfrmmodulo;

class TfrmPrincipal : public QMainWindow
{
    Q_OBJECT

public:
    // Where the window finds its files and what stands in for the parts built elsewhere.
    struct Options
    {
        // With a trailing "/"; empty: the program folder.
        QString programFolder;
        // The running executable; empty: this program's file.
        QString executable;
        // Registry stand-in file; empty: this user's.
        QString registryFile;
        // Today's date (tests fix it); empty: the system date.
        std::function<QDate()> today;
        // The copy of a newer executable from the server share (a client workstation).
        std::function<void(const QString &serverHost)> copyFromServer;
        // Starts a program detached (the replaced executable, the extraction tool).
        std::function<void(const QString &program)> startProgram;
        // True when a mandatory newer version was signalled; then runUpdater is called.
        std::function<bool()> mandatoryUpdate;
        std::function<void()> runUpdater;
        // The cash-register log-in of the sale-start gate (funcao, nivel).
        std::function<bool(QWidget *owner, const QString &funcao, int nivel)> autenticaCaixa;
    };

    TfrmPrincipal(ui::FormRegistry &forms, MainWindowAccess *access, Options options = {},
                  QWidget *parent = nullptr);
    ~TfrmPrincipal() override;

    // The data module exists only after the window (it is created second).
    void setDataModule(Tfrmmodulo *modulo) { m_modulo = modulo; }
    Tfrmmodulo *dataModule() const { return m_modulo; }

    // The self-update check; true when the program must end (it was replaced). Every
    // error inside is swallowed.
    bool FormCreate();
    // The show sequence: its first part while nobody is logged in, then the log-in, then
    // the preparation. False when the log-in was cancelled (the program ends).
    bool FormShow();
    // The preparation after a successful log-in (the after-log-in event).
    void LumbraAfterLogin();
    // After the server came back: the terminal number, the status bar and the rights of the
    // logged user read again, as the start does.
    void sessionRestored();

    void ExibirMensagemNotificacao(const QString &Mensagem, const QString &Titulo, int Altura,
                                   bool ExibirBotaoFechar, const QColor &Cor);
    QList<ui::NotificationPanel *> notificationPanels() const { return m_panels; }

    ui::Ribbon &ribbon() const { return *m_ribbon; }
    Commands &commands() const { return *m_commands; }
    bool isPostoVisible() const;

    // Set when the program was asked to end (log-in cancelled, change of user cancelled).
    bool programEnded() const { return m_ended; }

    // Public fields that other windows read and write.
    bool multiloja = false;
    QStringList multiloja_cnpjs;
    QStringList multiloja_cnpjs_sel;
    int MultilojaIndexAtual = 0;
    QString vfil_codigo, vfil_nome, vfil_cnpj, vfil_ie, vfil_cipi, vfil_cst, vfil_simples,
        vfil_ssimples, vfil_estadual;

    static constexpr int kBottomImageHeight = 48;

signals:
    void endProgramRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildWindow();
    void buildApplicationMenu();
    void fillCompanyPage();
    void showFirstPart();
    bool startLogin();
    void readTerminalNumber();
    void fillStatusBar();
    // The "Lojas" radio group and multiloja_cnpjs; selected < 0 keeps the choice.
    void showBranches(const QStringList &names, const QStringList &cnpjs, int selected);
    // "Alterar Dados da Empresa": the company register, then the branch list and switch.
    void companyCommand();
    // "Vendas" and F5: the sale-start gate, then the sale start window.
    void saleStart();
    void readFirstBranch();
    void yearlyInventory();
    void cashRegisterDate();
    void placePanels();
    void endProgram();
    QString configText(const QString &column);
    QDate today() const;

    ui::FormRegistry &m_forms;
    MainWindowAccess *m_access;
    Options m_options;
    Tfrmmodulo *m_modulo = nullptr;
    ui::Ribbon *m_ribbon = nullptr;
    Commands *m_commands = nullptr;
    QGroupBox *m_rgmultiloja = nullptr;
    QButtonGroup *m_lojas = nullptr;
    QWidget *m_pnormal = nullptr;
    QWidget *m_psuper = nullptr;
    QWidget *m_bottomImage = nullptr;
    QLabel *m_spnl47 = nullptr;
    QLabel *m_spnl2569 = nullptr;
    QLabel *m_spnlUsu = nullptr;
    QLabel *m_spnl147 = nullptr;
    QList<QLineEdit *> m_companyFields;
    QList<ui::NotificationPanel *> m_panels;
    QList<int> m_panelOffsets;
    int m_notificationOffset = 0;
    bool m_closing = false;
    bool m_ended = false;
};

} // namespace kd::frame
