/*
 * Runs the main window from the look for a newer executable to the confirmed close. The
 * constructor builds the ribbon, the branch list and the status bar; runProgram then calls
 * FormCreate, hands over the data module and calls FormShow, which reads the branches, asks for
 * the log-in and goes on to LumbraAfterLogin. The data module pointer is null until it is handed
 * over, so code that can run earlier checks it. The steps after the log-in run again at each
 * change of user and share the settings row, the first branch's values and the terminal number.
 */
#include "frame/tfrmprincipal.h"

#include "frame/branchswitch.h"

#include "frame/commands.h"
#include "frame/datamodule.h"
#include "frame/salestartgate.h"
#include "frame/workstationsettings.h"
#include "frame/yearlyinventory.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/tkernel_mensagemmemo.h"
#include "platform/os/fileversion.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/os/registry.h"
#include "platform/os/system.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/notificationpanel.h"
#include "platform/ui/ribbon.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kd::frame {

namespace {

// Serves both as the registry key and as the name of the value inside it, so reads and writes must
// pass it twice.
const QString kTerminalKey = QStringLiteral("\\Software\\Varentis\\Kardomir\\Terminal");
// The order matters: the first row, the one with the lowest codigo, is the branch readFirstBranch
// takes its values from.
const QString kBranches = QStringLiteral("select * from c000004 order by codigo");

} // namespace

// Options left empty get their working defaults here, before the window is built. The program
// folder must end in a slash because later paths are made by plain joining: "/app" becomes
// "/app/", and then "/app/atualizacao".
TfrmPrincipal::TfrmPrincipal(ui::FormRegistry &forms, MainWindowAccess *access, Options options,
                             QWidget *parent)
    : QMainWindow(parent)
    , m_forms(forms)
    , m_access(access)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("frmPrincipal"));
    if (m_options.programFolder.isEmpty())
        m_options.programFolder = os::sDiretorioAplicacao();
    if (!m_options.programFolder.endsWith(QLatin1Char('/')))
        m_options.programFolder += QLatin1Char('/');
    if (m_options.executable.isEmpty())
        m_options.executable = QCoreApplication::applicationFilePath();
    if (!m_options.startProgram)
        m_options.startProgram = [](const QString &program) { os::ExecutePrograma(program); };
    buildWindow();
}

TfrmPrincipal::~TfrmPrincipal() = default;

void TfrmPrincipal::saleStart()
{
    const QString form = QStringLiteral("Tfrmvenda_inicio");
    // Without a data module there is nothing for the gate to check, so the form opens directly.
    // Otherwise the gate decides, and reaches this window only through the hooks.
    if (!m_modulo) {
        m_forms.open(form, this);
        return;
    }
    SaleStartGate::Hooks hooks;
    hooks.owner = this;
    hooks.currentLogin = m_access ? m_access->currentLogin() : QString();
    hooks.autenticaCaixa = m_options.autenticaCaixa;
    hooks.openSaleStart = [this, form] { m_forms.open(form, this); };
    hooks.openRegister = [this](const QString &formClass) { m_forms.open(formClass, this); };
    SaleStartGate(*m_modulo, std::move(hooks)).run();
}

// The order of construction counts: the commands need the ribbon, and the application menu, built
// last, looks up one of their actions. The callbacks given to the commands read the data module
// when they are called, not now, which is why they can be made while it is still null.
void TfrmPrincipal::buildWindow()
{
    // The ribbon's captions need the whole of a shop's screen (often 1366×768): the window
    // opens maximised, and its normal size is the screen's too.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size());
    setWindowState(windowState() | Qt::WindowMaximized);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_ribbon = new ui::Ribbon(central);
    m_ribbon->setApplicationMenuCaption(QStringLiteral("Controle"));
    layout->addWidget(m_ribbon);

    Commands::Context context;
    context.owner = this;
    context.forms = &m_forms;
    context.access = m_access;
    context.configText = [this](const QString &column) { return configText(column); };
    context.closeMainWindow = [this] { close(); };
    context.startProgram = [this](const QString &program) {
        m_options.startProgram(os::varentisPath(program));
    };
    context.companyCommand = [this] { companyCommand(); };
    context.saleStart = [this] { saleStart(); };
    context.fuelStationProblem = [this] {
        return m_modulo ? m_modulo->connectFuelStation() : QString();
    };
    // A change of user that ends without a log-in leaves nobody at the program, so it ends; a
    // successful one repeats the same steps as the start-up log-in.
    context.afterChangeOfUser = [this](bool loggedIn) {
        if (loggedIn)
            LumbraAfterLogin();
        else
            endProgram();
    };
    m_commands = new Commands(std::move(context), this);
    m_commands->build(*m_ribbon);
    m_ribbon->setCurrentTab(QStringLiteral("tb_principal"));

    auto *body = new QWidget(central);
    auto *bodyLayout = new QHBoxLayout(body);
    m_rgmultiloja = new QGroupBox(QStringLiteral("Lojas"), body);
    m_rgmultiloja->setObjectName(QStringLiteral("rgmultiloja"));
    m_rgmultiloja->setLayout(new QVBoxLayout);
    m_rgmultiloja->setFixedWidth(220);
    m_rgmultiloja->hide();
    m_lojas = new QButtonGroup(m_rgmultiloja);
    bodyLayout->addWidget(m_rgmultiloja, 0, Qt::AlignTop);
    m_pnormal = new QWidget(body);
    m_pnormal->setObjectName(QStringLiteral("pnormal"));
    m_psuper = new QWidget(body);
    m_psuper->setObjectName(QStringLiteral("psuper"));
    bodyLayout->addWidget(m_pnormal, 1);
    bodyLayout->addWidget(m_psuper, 1);
    bodyLayout->addStretch(1);
    layout->addWidget(body, 1);

    m_bottomImage = new QLabel(QStringLiteral("Varentis Sistemas"), central);
    m_bottomImage->setObjectName(QStringLiteral("imgRodape"));
    m_bottomImage->setFixedHeight(kBottomImageHeight);
    static_cast<QLabel *>(m_bottomImage)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_bottomImage->setStyleSheet(QStringLiteral("color: #b0b0b0; font-size: 18px; padding: 8px;"));
    layout->addWidget(m_bottomImage);
    setCentralWidget(central);

    auto panel = [this](const char *name, int minimumWidth) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setMinimumWidth(minimumWidth);
        statusBar()->addWidget(label);
        return label;
    };
    m_spnl47 = panel("spnl47", 120);
    m_spnl2569 = panel("spnl2569", 320);
    m_spnlUsu = panel("spnlUsu", 120);
    m_spnl147 = panel("spnl147", 200);
    buildApplicationMenu();
}

void TfrmPrincipal::buildApplicationMenu()
{
    auto *about = new QWidget;
    about->setObjectName(QStringLiteral("pgSobre"));
    auto *aboutLayout = new QVBoxLayout(about);
    aboutLayout->addWidget(new QLabel(QStringLiteral("Varentis Sistemas"), about));
    aboutLayout->addWidget(new QLabel(QStringLiteral("Suporte: suporte@varentis.com.br"), about));
    aboutLayout->addWidget(
        new QLabel(QStringLiteral("Versão Atual: ") + os::programVersion(), about));
    aboutLayout->addStretch(1);
    m_ribbon->addApplicationPage(QStringLiteral("Sobre"), about);

    auto *company = new QWidget;
    company->setObjectName(QStringLiteral("pgEmpresa"));
    auto *form = new QFormLayout(company);
    // Each pair is the column in the branch table and the caption shown beside it. A new column
    // needs only a new pair, since fillCompanyPage finds the column through the edit's "field"
    // property.
    const char *const fields[][2] = {
        {"FILIAL", "EMPRESA"},
        {"ENDERECO", "ENDEREÇO"},
        {"CIDADE", "CIDADE"},
        {"BAIRRO", "BAIRRO"},
        {"CEP", "CEP"},
        {"TELEFONE", "TELEFONE"},
        {"RESPONSAVEL", "RESPONSÁVEL"},
        {"IE", "IE"},
        {"CNPJ", "CNPJ"},
        {"INSC_MUNICIPAL", "IM"},
        {"EMAIL", "E-MAIL"},
        {"ATIVIDADE", "RAMO ATIVIDADE"},
    };
    for (const auto &field : fields) {
        auto *edit = new QLineEdit(company);
        edit->setObjectName(QStringLiteral("edt") + QString::fromLatin1(field[0]));
        edit->setProperty("field", QString::fromLatin1(field[0]));
        edit->setReadOnly(true);
        edit->setMinimumWidth(320);
        form->addRow(QString::fromUtf8(field[1]), edit);
        m_companyFields << edit;
    }
    auto *change = new QPushButton(QStringLiteral("Alterar Dados da Empresa"), company);
    change->setObjectName(QStringLiteral("btnAlterarEmpresa"));
    // The button mirrors the command's action instead of keeping rights of its own: every change
    // of the action is copied to it, and a click triggers the action. The first sync call is
    // needed because changed is emitted only for later changes.
    if (QAction *action = m_commands->action(QStringLiteral("Action2"))) {
        auto sync = [change, action] {
            change->setEnabled(action->isEnabled());
            change->setToolTip(action->toolTip());
        };
        sync();
        connect(action, &QAction::changed, change, sync);
        connect(change, &QPushButton::clicked, action, [this, action] {
            m_ribbon->hideApplicationMenu();
            action->trigger();
        });
    }
    form->addRow(change);
    m_ribbon->addApplicationPage(QStringLiteral("Empresa"), company);
    // The page is refilled at each click on the application button, as the data module is not
    // there yet when the page is built and the branch row may change later.
    connect(m_ribbon->applicationButton(), &QAbstractButton::clicked, this,
            &TfrmPrincipal::fillCompanyPage);
}

void TfrmPrincipal::fillCompanyPage()
{
    db::Dataset *filial = m_modulo ? m_modulo->qrFilial : nullptr;
    for (QLineEdit *edit : m_companyFields) {
        const QString field = edit->property("field").toString();
        // When the dataset is closed or empty, or lacks the column, the edit is blanked, so no
        // text of an earlier row stays on the page.
        const bool has = filial && filial->isOpen() && !filial->isEmpty()
                         && filial->hasField(field);
        edit->setText(has ? filial->field(field).asString() : QString());
    }
}

// Opens the settings dataset on first use and leaves it open. No data module and no settings row
// both give an empty string, so a caller cannot tell them from an empty column.
QString TfrmPrincipal::configText(const QString &column)
{
    if (!m_modulo)
        return {};
    db::Dataset &config = *m_modulo->qrconfig;
    if (!config.isOpen())
        config.open();
    return config.isEmpty() ? QString() : config.field(column).asString();
}

// The option, when set, replaces the system date for both the yearly inventory and the cash
// register's date.
QDate TfrmPrincipal::today() const
{
    return m_options.today ? m_options.today() : QDate::currentDate();
}

bool TfrmPrincipal::isPostoVisible() const
{
    return m_ribbon->isTabVisible(QStringLiteral("tb_posto"));
}

// True means a new executable has been started in place of this one, and runProgram then leaves at
// once with 0. This runs before the data module is opened, so it can rely only on files, the
// options and the dialogs.
bool TfrmPrincipal::FormCreate()
{
    bool endNow = false;
    try {
        const QString updateFolder = m_options.programFolder + QStringLiteral("atualizacao");
        if (!QFileInfo(os::resolveNoCase(updateFolder)).isDir()) {
            const auto answer = dialogs::message(
                dialogs::Icon::Warning, QStringLiteral("Aviso"),
                QStringLiteral("Caminho do arquivo para Atualização não encontrado, Deseja "
                               "Cria-lo?"),
                dialogs::Button::Yes | dialogs::Button::No);
            if (answer == dialogs::Button::Yes && QDir().mkpath(updateFolder))
                dialogs::message(dialogs::Icon::Information, QStringLiteral("Aviso!"),
                                 QStringLiteral("Caminho Criado com Sucesso!"));
        }

        const QString host = WorkstationSettings::readKey(
            os::resolveNoCase(m_options.programFolder + QStringLiteral("ini/com.ini")),
            QStringLiteral("999-002"));
        // The copy from the server is tried only when the configured host is another machine. An
        // empty host, "localhost" in any case, this computer's name or its own address all mean
        // there is nothing to fetch. It comes before the version check, so that a file it leaves
        // in the update folder is compared in the same start.
        const QString upper = host.toUpper();
        if (!host.isEmpty() && upper != QLatin1String("LOCALHOST")
            && upper != os::NomeComputador().toUpper() && host != os::GetIP()
            && m_options.copyFromServer) {
            m_options.copyFromServer(host);
        }

        const QString running = m_options.executable;
        const QString copy = os::resolveNoCase(updateFolder + QLatin1Char('/')
                                               + QFileInfo(running).fileName());
        // Only a strictly higher version is offered; a copy left over from the last update has the
        // same version and raises no question.
        if (QFileInfo::exists(copy)
            && os::compareVersions(os::VersaoExe(copy), os::VersaoExe(running)) > 0) {
            const auto answer = dialogs::message(
                dialogs::Icon::Question, QStringLiteral("ATUALIZAÇÃO"),
                QStringLiteral("Foi Encontrada uma nova versão do Sistema Kardomir.\n"
                               "Deseja Atualizar Agora?")
                    + QString(18, QLatin1Char(' ')),
                dialogs::Button::Yes | dialogs::Button::No);
            if (answer == dialogs::Button::Yes) {
                const QString old = running + QStringLiteral(".OLD");
                // QFile::rename and QFile::copy both refuse an existing target. So an earlier .OLD
                // is removed first, and the running file is moved aside before the new one is
                // copied to its name.
                QFile::remove(old);
                // The new file must be in place before we claim success.
                if (QFile::rename(running, old) && QFile::copy(copy, running)) {
                    // The new file takes the rights of the one it replaces, such as the permission
                    // to execute it, which the start below needs.
                    QFile::setPermissions(running, QFile::permissions(old));
                    dialogs::message(dialogs::Icon::Information,
                                     QStringLiteral("Varentis Sistemas"),
                                     QStringLiteral("Aplicação atualizada com sucesso!"));
                    m_options.startProgram(running);
                    endNow = true;
                } else if (!QFileInfo::exists(running)) {
                    // The running file was moved aside but the copy failed: it gets its name back,
                    // or the next start would find no program. If the rename itself failed, the
                    // file is still in place and this branch is not taken.
                    QFile::rename(old, running);
                }
            }
        }
    } catch (...) {
        // The program goes on with the executable it has.
    }
    // At start-up the number is still unknown, so the title ends with the bare marker.
    // readTerminalNumber looks for that same text, so the two must stay alike, spaces included.
    setWindowTitle(windowTitle() + QStringLiteral("    Terminal: ")
                   + (m_modulo ? m_modulo->numero_terminal : QString()));
    return endNow;
}

// False means the log-in was refused or cancelled, and runProgram then leaves without entering the
// event loop. A user who is already logged in skips the branch list and the log-in window and goes
// straight to the steps after the log-in.
bool TfrmPrincipal::FormShow()
{
    if (m_access && m_access->isLoggedIn()) {
        LumbraAfterLogin();
        return true;
    }
    showFirstPart();
    if (!startLogin()) {
        endProgram();
        return false;
    }
    LumbraAfterLogin();
    return true;
}

// Does what must be ready before the log-in window appears: the open connection, the full branch
// list, the notices of pending PDV records and the group of branches. Without a data module it
// does nothing.
void TfrmPrincipal::showFirstPart()
{
    if (!m_modulo)
        return;
    if (!m_modulo->Conexao.isOpen())
        m_modulo->Conexao.open();
    m_modulo->Recomunicar();

    db::Dataset &filial = *m_modulo->qrFilial;
    filial.close();
    // The SQL is set again, with the dataset closed, so that the list holds all branches whatever
    // query the dataset had before.
    filial.setSql(kBranches);
    filial.open();

    QSqlQuery counts = db::exec(m_modulo->Conexao, QStringLiteral("select * from c000134"));
    const int pdv = counts.record().indexOf(QStringLiteral("pdv"));
    const int quantidade = counts.record().indexOf(QStringLiteral("quantidade"));
    while (counts.next()) {
        if (counts.value(quantidade).toInt() > 0) {
            ExibirMensagemNotificacao(
                QStringLiteral("Atenção, o PDV ") + counts.value(pdv).toString()
                    + QStringLiteral(" possui ") + counts.value(quantidade).toString()
                    + QStringLiteral(" contingencias."),
                QStringLiteral("Mensagem do Servidor"), 100, true,
                ui::NotificationPanel::fromColorValue(6248624));
        }
    }

    if (multiloja)
        m_rgmultiloja->show();
    // A fresh database has no company yet: one shop as much as a database with one.
    if (filial.recordCount() <= 1) {
        m_rgmultiloja->hide();
        return;
    }
    multiloja = true;
    QStringList names;
    QStringList cnpjs;
    // Both lists are filled in one pass, so position i names the same branch in each. The cursor
    // goes back to the first row afterwards, because the dataset is shared and would otherwise
    // stay at its end.
    for (filial.first(); !filial.eof(); filial.next()) {
        cnpjs << filial.field(QStringLiteral("cnpj")).asString();
        names << filial.field(QStringLiteral("filial")).asString();
    }
    filial.first();
    showBranches(names, cnpjs, -1);
}

// Rebuilds the radio buttons from nothing, so it can be called again when the list changes. A
// button's id is its position in names, and therefore also its position in multiloja_cnpjs.
void TfrmPrincipal::showBranches(const QStringList &names, const QStringList &cnpjs, int selected)
{
    for (QAbstractButton *button : m_lojas->buttons()) {
        m_lojas->removeButton(button);
        delete button;
    }
    multiloja_cnpjs = cnpjs;
    int height = 0;
    for (const QString &name : names) {
        auto *item = new QRadioButton(name, m_rgmultiloja);
        item->setObjectName(QStringLiteral("rgmultiloja_%1").arg(m_lojas->buttons().size()));
        m_lojas->addButton(item, int(m_lojas->buttons().size()));
        m_rgmultiloja->layout()->addWidget(item);
        height += 50;
    }
    // Each branch takes 50 pixels: three names make a group 150 high.
    m_rgmultiloja->setFixedHeight(height);
    // A selected index outside the list, such as the -1 passed at start-up, falls back to the
    // first button, so a list with branches has one checked.
    if (selected >= 0 && selected < int(m_lojas->buttons().size()))
        m_lojas->buttons().at(selected)->setChecked(true);
    else if (!m_lojas->checkedButton() && !m_lojas->buttons().isEmpty())
        m_lojas->buttons().first()->setChecked(true);
}

void TfrmPrincipal::companyCommand()
{
    m_forms.open(QStringLiteral("Tfrmempresa"), this);
    if (!multiloja || !m_modulo)
        return;
    // Per-branch mode: the directory may list a new branch, and the connections go to
    // the branch in use (or the first one).
    try {
        // The current index goes in and the one to use comes out. A negative result leaves
        // MultilojaIndexAtual as it was, and showBranches then checks the first button.
        const BranchSwitchResult result = BranchSwitch(*m_modulo).afterCompanyRegister(
            MultilojaIndexAtual);
        if (result.index >= 0)
            MultilojaIndexAtual = result.index;
        showBranches(result.branches.names, result.branches.cnpjs, result.index);
        m_rgmultiloja->show();
        fillStatusBar();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro!"), db::userMessage(error.text(), error.nativeCode()));
    }
}

// A window without an access control counts as a refused log-in, so FormShow ends the program.
bool TfrmPrincipal::startLogin()
{
    return m_access && m_access->login(this);
}

// Runs after the start-up log-in and after each change of user. The terminal number comes first
// because it is wanted even without a data module; the settings are read before the steps that
// depend on them, and the mandatory update is asked about last, when the window is complete.
void TfrmPrincipal::LumbraAfterLogin()
{
    if (multiloja)
        m_rgmultiloja->show();
    readTerminalNumber();
    if (!m_modulo) {
        fillStatusBar();
        return;
    }

    db::Dataset &config = *m_modulo->qrconfig;
    // Closing and opening reads the settings afresh, so a change made since the last log-in
    // counts. yearlyInventory uses this same open row without reading it again.
    config.close();
    config.open();
    const int ramo = config.isEmpty() ? 0 : config.field(QStringLiteral("RAMO_ATIVIDADE")).asInt();
    // Activities 1 to 3 hide the tab and 4 shows it. Another value, or 0 for a missing settings
    // row, leaves the tab as it was.
    if (ramo >= 1 && ramo <= 3)
        m_ribbon->setTabVisible(QStringLiteral("tb_posto"), false);
    else if (ramo == 4)
        m_ribbon->setTabVisible(QStringLiteral("tb_posto"), true);

    fillStatusBar();
    readFirstBranch();
    m_pnormal->hide();
    m_psuper->hide();
    m_commands->applyRights();
    yearlyInventory();
    cashRegisterDate();

    if (m_options.mandatoryUpdate && m_options.mandatoryUpdate()) {
        dialogs::ExibirDialogo(QStringLiteral("Uma nova versão obrigatória foi identifcada, seu "
                                              "sistema será atualizado."),
                               QStringLiteral("Sair"), dialogs::tdtInfo);
        if (m_options.runUpdater)
            m_options.runUpdater();
    }
}

// A shorter form of LumbraAfterLogin for a connection that came back: it renews the number, the
// status bar and the rights, but asks nothing about the inventory and does not touch the cash
// register's date. runProgram refreshes the current user just before, so the rights applied here
// are the new ones.
void TfrmPrincipal::sessionRestored()
{
    readTerminalNumber();
    fillStatusBar();
    if (m_commands)
        m_commands->applyRights();
}

// The number is kept in the registry for this workstation. The user is asked for it when the key
// is missing or its value is empty; after that it is read back from the registry, so the data
// module gets what was really stored.
void TfrmPrincipal::readTerminalNumber()
{
    os::Registry registry = m_options.registryFile.isEmpty()
                                ? os::Registry()
                                : os::Registry(m_options.registryFile);
    const QString prompt = QStringLiteral("Nº Terminal (3 Digitos)");
    const QString defaultNumber = QStringLiteral("001");
    if (registry.keyExists(kTerminalKey)) {
        if (registry.readString(kTerminalKey, kTerminalKey).isEmpty()) {
            registry.writeString(
                kTerminalKey, kTerminalKey,
                dialogs::inputBox(QStringLiteral("Config. Terminal"), prompt, defaultNumber));
        }
    } else {
        registry.createKey(kTerminalKey);
        registry.writeString(
            kTerminalKey, kTerminalKey,
            dialogs::inputBox(QStringLiteral("Config. Terminal."), prompt, defaultNumber));
    }
    if (m_modulo)
        m_modulo->numero_terminal = registry.readString(kTerminalKey, kTerminalKey);
    // The caption was made before the number was known (and the settings' caption may have
    // replaced it since): it now names this workstation's terminal.
    const QString marker = QStringLiteral("    Terminal: ");
    QString title = windowTitle();
    // Everything from the marker on is cut before the number is added, so repeated log-ins do not
    // lengthen the title: "Loja    Terminal: 001" is cut to "Loja" and gets one marker again.
    const int at = title.indexOf(marker);
    if (at >= 0)
        title.truncate(at);
    setWindowTitle(title + marker + (m_modulo ? m_modulo->numero_terminal : QString()));
}

void TfrmPrincipal::fillStatusBar()
{
    if (m_modulo) {
        const db::ConnectionParams &params = m_modulo->Conexao.params();
        // An empty host in the connection's parameters means a database on this machine, and is
        // shown as such.
        m_spnl47->setText(params.host.isEmpty() ? QStringLiteral("LOCALHOST") : params.host);
        m_spnl2569->setText(params.database);
    }
    m_spnlUsu->setText(m_access ? m_access->currentLogin() : QString());
}

// Needs the data module; its caller has already returned when there is none. The vfil_ values come
// from the row with the lowest codigo, not from the button checked in the branch group. With an
// empty table they all become empty strings.
void TfrmPrincipal::readFirstBranch()
{
    db::Dataset &filial = *m_modulo->qrFilial;
    filial.close();
    filial.setSql(kBranches);
    filial.open();
    filial.first();
    auto value = [&filial](const char *name) {
        return filial.isEmpty() ? QString() : filial.field(QString::fromLatin1(name)).asString();
    };
    m_spnl147->setText(value("FILIAL"));
    vfil_codigo = value("CODIGO");
    vfil_nome = value("FILIAL");
    vfil_cnpj = value("CNPJ");
    vfil_ie = value("IE");
    vfil_cipi = value("CONTRIBUINTE_IPI");
    vfil_cst = value("SUBSTITUTO_TRIBUTARIO");
    vfil_simples = value("OPTANTE_SIMPLES");
    vfil_ssimples = value("OPTANTE_SUPER_SIMPLES");
    vfil_estadual = value("EMPRESA_ESTADUAL");
}

// Offers last year's inventory when the settings ask for it and it has not been taken yet. It
// needs qrconfig open, which LumbraAfterLogin sees to. After a "no" nothing is recorded, so the
// question returns at the next log-in.
void TfrmPrincipal::yearlyInventory()
{
    db::Dataset &config = *m_modulo->qrconfig;
    if (config.isEmpty() || config.field(QStringLiteral("INVENTARIO_AUTOMATICO")).asInt() != 1)
        return;
    // The inventory is for the year that has ended: on 2 January 2025 it is that of 2024, and so
    // it is on 30 December 2025.
    const int year = today().year() - 1;
    YearlyInventory inventory(m_modulo->Conexao);
    if (inventory.taken(year))
        return;
    const auto answer = dialogs::message(
        dialogs::Icon::Question, QStringLiteral("INVENTÁRIO"),
        QStringLiteral("O Inventário de %1 Ainda Não foi Gerado.\n"
                       "        Deseja Criar o Inventário Agora?")
            .arg(year),
        dialogs::Button::Yes | dialogs::Button::No);
    if (answer != dialogs::Button::Yes)
        return;

    const QList<InventoryItem> items = inventory.items();
    if (items.isEmpty())
        return;

    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("Tfrmmensagem_inventario"));
    progress.setWindowTitle(QStringLiteral("INVENTÁRIO"));
    // There is no cancel button, as the writing offers no way to stop it midway from here.
    progress.setCancelButton(nullptr);
    progress.setRange(0, int(items.size()));
    progress.setMinimumDuration(0);
    try {
        inventory.write(year, items, [&progress](int written, const InventoryItem &item) {
            progress.setLabelText(QString(9, QLatin1Char(' ')) + item.codigo.toString()
                                  + QLatin1Char(' ') + item.produto.toString().left(30));
            progress.setValue(written);
            // The writing runs on the window's own thread, so pending events are handled after
            // each reported item; otherwise the progress would not be painted until the end.
            QCoreApplication::processEvents();
        });
    } catch (const db::Error &error) {
        // Nothing of a half-written inventory stays.
        progress.close();
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("INVENTÁRIO"), error.text());
        return;
    }
    progress.close();
    dialogs::message(dialogs::Icon::Information, QStringLiteral("Inventário!"),
                     QStringLiteral("Inventário Gerado Com sucesso!"));
}

// Puts today's date on the cash register row with code 000099; without such a row nothing is
// written. The dataset may have been open for a long time, so it is refreshed before the search.
void TfrmPrincipal::cashRegisterDate()
{
    db::Dataset &caixa = *m_modulo->qrcaixa_operador;
    if (!caixa.isOpen())
        caixa.open();
    else
        caixa.refresh();
    if (!caixa.locate(QStringLiteral("CODIGO"), QStringLiteral("000099")))
        return;
    // The transaction is begun before the edit and committed only after the post, so the new date
    // is written as one unit.
    db::Transaction work(m_modulo->Conexao);
    caixa.edit();
    // The time is set to midnight, so the column holds the bare day.
    caixa.field(QStringLiteral("data")).setValue(QDateTime(today(), QTime(0, 0)));
    caixa.post();
    work.commit();
}

void TfrmPrincipal::ExibirMensagemNotificacao(const QString &Mensagem, const QString &Titulo,
                                              int Altura, bool ExibirBotaoFechar,
                                              const QColor &Cor)
{
    Q_UNUSED(ExibirBotaoFechar)
    auto *panel = new ui::NotificationPanel(this, Titulo, Mensagem, Altura, Cor);
    m_panels << panel;
    // The offset is stored at the same index as its panel, and the next one starts above this
    // panel's step. placePanels needs both lists to keep the same length and order.
    m_panelOffsets << m_notificationOffset;
    m_notificationOffset += ui::NotificationPanel::stackStep(Altura);
    placePanels();
    panel->show();
    panel->raise();
}

// Works out every position again from the window's present size and the stored offsets, so it
// serves a new panel and a resize alike. Before the first panel it does nothing.
void TfrmPrincipal::placePanels()
{
    for (int i = 0; i < m_panels.size(); ++i) {
        ui::NotificationPanel *panel = m_panels[i];
        panel->move(ui::NotificationPanel::placement(size(), panel->height(),
                                                     m_bottomImage->height(), m_panelOffsets[i]));
    }
}

void TfrmPrincipal::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placePanels();
}

// Ends the program without the confirmation: the flag lets closeEvent through, and the signal asks
// the application to leave. runProgram connects the signal queued, so it takes effect only once an
// event loop runs.
void TfrmPrincipal::endProgram()
{
    m_ended = true;
    emit endProgramRequested();
}

void TfrmPrincipal::closeEvent(QCloseEvent *event)
{
    // A program that is already ending, or a close already confirmed, is not asked about again.
    if (m_ended || m_closing) {
        event->accept();
        return;
    }
    const auto answer = dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"),
                                         QStringLiteral("Confirma o encerramento do Sistema?"),
                                         dialogs::Button::Yes | dialogs::Button::No);
    if (answer != dialogs::Button::Yes) {
        event->ignore();
        return;
    }
    // Set before the connections are closed, because an error there shows a dialog, and a second
    // close event arriving meanwhile would ask the question again.
    m_closing = true;
    if (m_modulo) {
        try {
            for (db::Connection *connection :
                 {&m_modulo->Conexao, &m_modulo->conexao_adic, &m_modulo->ConexaoLocal,
                  &m_modulo->conexao_ecfserver, &m_modulo->econexao2}) {
                connection->close();
            }
        } catch (const kd::Error &error) {
            dialogs::TKernel_MensagemMemo::Mensagem(QStringLiteral("Varentis Sistemas"),
                                                    error.text(), dialogs::icErromm,
                                                    {dialogs::mbOkmm});
        }
    }
    // The window closes even when a connection reported an error; the user has seen the message
    // and has already confirmed leaving.
    event->accept();
}

} // namespace kd::frame
