/*
 * Drives the main window's commands through their ribbon buttons, actions and shortcuts, with each
 * real window replaced by an empty dialog. The fixture hands Commands a context of fakes and
 * callbacks, and windows opened, programs started and closing requests all end up in one list,
 * m_opened, which the tests compare. Rights, function codes and authorisation are answered by
 * FakeAccess, while message boxes are answered by a ScopedDialogScript. A test calls build first,
 * sets up the user or the answers, runs commands and then reads those records.
 */
#include "support/fakemainwindowaccess.h"
#include "support/qtprinters.h"

#include "frame/commands.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/ribbon.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kd::frame;
using kd::dialogs::Button;
using kd::dialogs::ScopedDialogScript;
using kd::frame::test::FakeAccess;
using kd::frame::test::FakeUser;

namespace {

// Every window class the commands can open.
const QStringList kAllWindows = [] {
    // These are listed by hand because Action4 and Action27 choose among them by the configured
    // product variant; the loop then adds what the command table names, each class once. The list
    // is filled during static initialisation, so commandTable() is already called before main.
    QStringList names{QStringLiteral("Tfrmproduto_ligth"), QStringLiteral("Tfrmproduto_farma"),
                      QStringLiteral("Tfrmproduto_auto"),
                      QStringLiteral("Tfrmproduto_consultapreco"),
                      QStringLiteral("Tfrmloc_produto_auto")};
    for (const CommandDef &def : commandTable()) {
        if (def.opens && !names.contains(QString::fromLatin1(def.opens)))
            names << QString::fromLatin1(def.opens);
    }
    return names;
}();

// Commands that open something without a ribbon button or a shortcut of their own: the
// main window offers them elsewhere.
const QHash<QString, QString> kOpenedElsewhere{
    {QStringLiteral("Action2"), QStringLiteral("the company page of the application menu")},
};

// The main window's command surface over a registry whose windows only say they opened.
class CommandsTest : public ::testing::Test
{
protected:
    // Has to run before anything else in a test, since m_commands is null until then. A shorter
    // list of windows leaves the remaining commands without a form, which is how the disabled
    // state is tested.
    void build(const QStringList &windows = kAllWindows)
    {
        for (const QString &name : windows)
            m_forms.add(name, [](QWidget *owner) { return new QDialog(owner); });
        // Stands in for the modal loop: it notes the form's name and returns at once, so no window
        // waits for a person. The dialogs made above set no name of their own, so the name read
        // here is the one the registry gave them.
        m_forms.setModalRunner([this](QDialog &form) {
            m_opened << form.objectName();
            return 0;
        });
        Commands::Context context;
        // The context points at members of the fixture, so they have to outlive m_commands.
        context.owner = &m_owner;
        context.forms = &m_forms;
        context.access = &m_access;
        // Fails the test if a command asks for another setting. The variant is read through this
        // at the moment of the call, so a test can change m_variant after build.
        context.configText = [this](const QString &column) {
            EXPECT_EQ(column, QStringLiteral("CADASTRO_PRODUTO"));
            return m_variant;
        };
        // The callbacks write bracketed marks into the same list as the windows, which keeps them
        // apart from class names and shows the order of effects.
        context.closeMainWindow = [this] { m_opened << QStringLiteral("<close>"); };
        context.startProgram = [this](const QString &program) { m_opened << program; };
        context.fuelStationProblem = [this] { return m_fuelProblem; };
        context.afterChangeOfUser = [this](bool loggedIn) {
            m_opened << (loggedIn ? QStringLiteral("<after log-in>") : QStringLiteral("<end>"));
        };
        m_commands = std::make_unique<Commands>(context);
        // Creates the ribbon buttons; the lookups by "btn_" name in run depend on it.
        m_commands->build(m_ribbon);
    }

    // Clicks the command's button, or runs it the way the main window offers it instead.
    void run(const QString &name)
    {
        // A command without a button may go through its action only if it is listed in
        // kOpenedElsewhere; any other one fails, so a button that disappears from the ribbon is
        // noticed.
        if (QToolButton *button = m_commands->button(QStringLiteral("btn_") + name)) {
            // Clicking a disabled button does nothing in Qt, so without this check a disabled
            // command would look like one that merely opened nothing.
            ASSERT_TRUE(button->isEnabled()) << name.toStdString();
            button->click();
            return;
        }
        ASSERT_TRUE(kOpenedElsewhere.contains(name)) << name.toStdString() << " has no button";
        QAction *action = m_commands->action(name);
        ASSERT_NE(action, nullptr) << name.toStdString();
        // As with a button, triggering a disabled action has no effect, so its state is checked
        // first.
        ASSERT_TRUE(action->isEnabled()) << name.toStdString();
        action->trigger();
    }

    QWidget m_owner;
    kd::ui::Ribbon m_ribbon;
    kd::ui::FormRegistry m_forms;
    FakeAccess m_access;
    // The default variant, under which Action4 opens Tfrmproduto.
    QString m_variant = QStringLiteral("NORMAL");
    QString m_fuelProblem;
    QStringList m_opened;
    // Declared last so that it is destroyed first, while the owner, registry and access object it
    // was given still exist.
    std::unique_ptr<Commands> m_commands;
};

} // namespace

TEST_F(CommandsTest, EveryReachableCommandOpensItsWindow)
{
    build();
    // The settings' entries of their own follow the settings' right.
    m_access.nextLogins << FakeUser{QStringLiteral("GERENTE"), {QStringLiteral("Action24")}};
    // The user is queued first and then becomes the current one. Without Action24 the TFrmUpdater
    // row would be refused.
    m_access.login(nullptr);
    struct Row
    {
        const char *command; // action name, or the class of a button of its own
        const char *variant; // CADASTRO_PRODUTO
        const char *opens;   // empty: nothing
    };
    // The variant is matched exactly: "normal", "NORMAL " with a space and an empty value open
    // nothing. Action27 takes NORMAL, FARMA and LIGHT to one window and only PECAS to another.
    // actcombustivel opens Tfrmproduto even under FARMA, where Action4 opens Tfrmproduto_farma.
    // act_gerar_xml opens no window; its path arrives through startProgram.
    const Row rows[] = {
        {"Action9", "NORMAL", "Tfrmcliente"},
        {"Action10", "NORMAL", "Tfrmfornecedor"},
        {"Action12", "NORMAL", "Tfrmfuncionario"},
        {"Action11", "NORMAL", "Tfrmtransportador"},
        {"Action17", "NORMAL", "Tfrmveiculo"},
        {"Action14", "NORMAL", "Tfrmplano"},
        {"Action13", "NORMAL", "Tfrmadmin_cartao"},
        {"Action86", "NORMAL", "TfrmFormaPgto"},
        {"Action18", "NORMAL", "Tfrmcondpgto"},
        {"Action22", "NORMAL", "Tfrmtamanho"},
        {"Action21", "NORMAL", "Tfrmcor"},
        {"act1", "NORMAL", "Tfrm_aniv"},
        {"Action4", "NORMAL", "Tfrmproduto"},
        {"Action4", "LIGHT", "Tfrmproduto_ligth"},
        {"Action4", "FARMA", "Tfrmproduto_farma"},
        {"Action4", "PECAS", "Tfrmproduto_auto"},
        {"Action4", "normal", ""},
        {"Action4", "", ""},
        {"Action4", "NORMAL ", ""},
        {"Action25", "NORMAL", "Tfrmgrupo"},
        {"Action27", "NORMAL", "Tfrmproduto_consultapreco"},
        {"Action27", "FARMA", "Tfrmproduto_consultapreco"},
        {"Action27", "LIGHT", "Tfrmproduto_consultapreco"},
        {"Action27", "PECAS", "Tfrmloc_produto_auto"},
        {"Action27", "normal", ""},
        {"Tfrm_gp_tributacao", "NORMAL", "Tfrm_gp_tributacao"},
        {"Action30", "NORMAL", "Tfrmbaixa_estoque"},
        {"Action84", "NORMAL", "Tfrmcomposicao"},
        {"Action32", "NORMAL", "Tfrmindustrializacao"},
        {"Action33", "NORMAL", "Tfrmbalanca"},
        {"Action87", "NORMAL", "TfrmPromocao"},
        {"Tfrm_preco_rapido", "NORMAL", "Tfrm_preco_rapido"},
        {"Action31", "NORMAL", "Tfrmproduto_pedido"},
        {"Action26", "NORMAL", "Tfrmcompra_menu"},
        {"Action37", "NORMAL", "Tfrmcontacorrente"},
        {"Action41", "NORMAL", "Tfrmconvenio_receber"},
        {"Action40", "NORMAL", "Tfrm_conci_cartao"},
        {"Tfrm_transferencia", "NORMAL", "Tfrm_transferencia"},
        {"Action34", "NORMAL", "Tfrmcontaspagar"},
        {"Action23", "NORMAL", "Tfrmcontasreceber"},
        {"Action35", "NORMAL", "TfrmFinanceira"},
        {"Action36", "NORMAL", "Tfrmcheque_menu"},
        {"Action39", "NORMAL", "Tfrmboleto"},
        {"Action5", "NORMAL", "TFrm_Cofre"},
        {"act_Vale", "NORMAL", "TfrmVale"},
        {"act_conf", "NORMAL", "TFrm_conferencia"},
        {"Action45", "NORMAL", "Tfrmvenda_inicio"},
        {"Action49", "NORMAL", "TfrmOrcamento"},
        {"Action48", "NORMAL", "TfrmPrevenda"},
        {"Action50", "NORMAL", "TfrmOs_menu"},
        {"Action83", "NORMAL", "Tfrmagendav2"},
        {"Action42", "NORMAL", "Tfrmnotas_venda"},
        {"Action43", "NORMAL", "Tfrmnotafiscal_menu"},
        {"Action85", "NORMAL", "TfrmNotaFiscalServico"},
        {"actManifesto", "NORMAL", "TfrmManifestacao"},
        {"Action44", "NORMAL", "Tfrmmemorando_menu"},
        {"Action71", "NORMAL", "Tfrmcst"},
        {"Action3", "NORMAL", "Tfrmcfop"},
        {"Action74", "NORMAL", "TfrmNcm"},
        {"actgerarSintegra", "NORMAL", "Tfrmsintegra_menu"},
        {"act_gerar_xml", "NORMAL", "C:\\Varentis\\Server\\Vostrelix.exe"},
        {"actbomba", "NORMAL", "Tfrm_bomba"},
        {"actbico", "NORMAL", "Tfrm_bico"},
        {"actcombustivel", "FARMA", "Tfrmproduto"},
        {"actPreco_posto", "NORMAL", "Tfrm_preco_posto"},
        {"actfechamento", "NORMAL", "Tfrm_Fechamento_posto"},
        {"entrada_tanque", "NORMAL", "Tfrm_entrada_tanque"},
        {"act_rel_posto", "NORMAL", "Tfrm_rel_posto"},
        {"Action8", "NORMAL", "Tfrmlista_cliente2"},
        {"Action54", "NORMAL", "Tfrmlista_produto2"},
        {"Action53", "NORMAL", "Tfrmlista_fornecedor2"},
        {"Action55", "NORMAL", "Tfrmetiquetador"},
        {"Action62", "NORMAL", "Tfrmlista_os"},
        {"Action63", "NORMAL", "Tfrmlista_servicos_periodicos"},
        {"Action56", "NORMAL", "Tfrmlista_venda2"},
        {"Action60", "NORMAL", "Tfrmlista_caixa2"},
        {"Action58", "NORMAL", "Tfrmlista_pagar2"},
        {"Action59", "NORMAL", "Tfrmlista_receber2"},
        {"act2", "NORMAL", "TfrmExportarArquivoRPS"},
        {"Action61", "NORMAL", "TfrmFluxo_Caixa"},
        {"Action65", "NORMAL", "TfrmDRE"},
        {"Action82", "NORMAL", "Tfrmextratoabastecimento"},
        {"Action24", "NORMAL", "Tfrmconfig"},
        {"TFrmUpdater", "NORMAL", "TFrmUpdater"},
        {"Action68", "NORMAL", "TfrmCaixa_operador"},
        {"Action2", "NORMAL", "Tfrmempresa"},
        {"Action15", "NORMAL", "Tfrmconvenio"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.command) + " / " + row.variant);
        // Emptied for each row so that the comparison sees this command alone.
        m_opened.clear();
        m_variant = QString::fromLatin1(row.variant);
        run(QString::fromLatin1(row.command));
        // An empty text has to become an empty list; a list holding one empty string would never
        // equal an untouched m_opened.
        const QStringList expected = *row.opens ? QStringList{QString::fromLatin1(row.opens)}
                                                : QStringList{};
        // Compares the whole list, so a second window opened along with the right one fails too.
        EXPECT_EQ(m_opened, expected);
    }
    // The sales list is released when it closes; other windows stay as their own.
    EXPECT_EQ(m_forms.instance(QStringLiteral("Tfrmnotas_venda")), nullptr);
    EXPECT_NE(m_forms.instance(QStringLiteral("Tfrmcliente")), nullptr);
}

// A command that opens a window or runs an operation and that a person cannot reach is a
// window the shop never sees.
TEST_F(CommandsTest, EveryCommandThatDoesSomethingHasAButtonOrAShortcut)
{
    build();
    for (const CommandDef &def : commandTable()) {
        // Commands of this kind do nothing when run, so they need no way to be reached.
        if (def.kind == CommandKind::Nothing)
            continue;
        // An entry without an action name goes by the class it opens, which also names its button:
        // Tfrm_gp_tributacao has btn_Tfrm_gp_tributacao.
        const QString name = *def.name ? QString::fromLatin1(def.name)
                                       : QString::fromLatin1(def.opens);
        SCOPED_TRACE(name.toStdString());
        const bool button = def.tab != nullptr;
        const bool shortcut = *def.shortcut != 0;
        // Judged from the table alone. An entry with neither a tab nor a shortcut has to be added
        // to kOpenedElsewhere, with the place where it is offered.
        EXPECT_TRUE(button || shortcut || kOpenedElsewhere.contains(name))
            << QString::fromUtf8(def.caption).toStdString() << " cannot be reached";
        // The tab in the table is only a promise; this checks that the built ribbon really holds
        // the button.
        if (button)
            EXPECT_NE(m_commands->button(QStringLiteral("btn_") + name), nullptr);
    }
}

// The shops' smallest screens are 800 pixels wide: no tab may need more, even with its
// captions cut. On the usual 1366-pixel screen every caption shows whole.
TEST_F(CommandsTest, EveryTabFitsAnEightHundredPixelScreen)
{
    build();
    m_ribbon.show();
    for (const RibbonTabDef &tab : ribbonTabs()) {
        QWidget *page = m_ribbon.tab(QString::fromLatin1(tab.name));
        ASSERT_NE(page, nullptr);
        // The minimum hint stands for the tab with its captions cut, the plain hint for the tab
        // with captions whole, so each is held against its own screen width.
        EXPECT_LE(page->minimumSizeHint().width(), 800) << tab.caption;
        EXPECT_LE(page->sizeHint().width(), 1366) << tab.caption;
    }
}

TEST_F(CommandsTest, TheRibbonHasItsEightTabsAndEveryRightIsListed)
{
    build();
    EXPECT_EQ(m_ribbon.visibleTabCaptions(),
              (QStringList{"Principal", "Estoque", "Financeiro", "Movimento",
                           "Utilitário / Fiscal", "Posto", "Relatórios", "Configurações"}));
    EXPECT_NE(m_ribbon.tab(QStringLiteral("tb_posto")), nullptr);
    // Rights: every action but the three outside the list, each once.
    QSet<QString> names;
    // The first item of each entry is the action's name. A name listed twice would enter the set
    // once and make it smaller than the list, which the next check catches.
    for (const QStringList &right : m_access.rightsList)
        names << right[0];
    EXPECT_EQ(names.size(), m_access.rightsList.size());
    for (const char *outside : {"Action80", "Action81", "act4"})
        EXPECT_FALSE(names.contains(QString::fromLatin1(outside))) << outside;
    for (const char *right : {"Action1", "Action75", "trocausuario", "trocasenha", "Action76",
                              "mensagensinternas", "Action73", "Action2", "act_rel_posto"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(right))) << right;
    // The fiscal document models button opens its register (a new shop types its purchase
    // notes' models there); the ECF one stays disabled.
    EXPECT_TRUE(m_commands->button(QStringLiteral("btn_Action72"))->isEnabled());
    EXPECT_FALSE(m_commands->button(QStringLiteral("btn_Action73"))->isEnabled());
    // Names are fixed keys and need not resemble the caption: trocausuario shows "Trocar Filial".
    // Rights and button lookups use the name, so changing a caption leaves them alone.
    EXPECT_EQ(m_commands->button(QStringLiteral("btn_trocausuario"))->text(),
              QStringLiteral("Trocar Filial"));
    EXPECT_EQ(m_commands->button(QStringLiteral("btn_Action5"))->text(), QStringLiteral("Cofre"));
    // The services register is on the ribbon.
    QToolButton *servicos = m_commands->button(QStringLiteral("btn_Action1"));
    ASSERT_NE(servicos, nullptr);
    EXPECT_EQ(servicos->text(), QStringLiteral("Serviços"));
}

TEST_F(CommandsTest, CommandWithoutItsWindowStaysDisabledWithATip)
{
    // Only one window is registered, so of the commands that open one only Action9 can work.
    build({QStringLiteral("Tfrmcliente")});
    EXPECT_TRUE(m_commands->action(QStringLiteral("Action9"))->isEnabled());
    QToolButton *fornecedores = m_commands->button(QStringLiteral("btn_Action10"));
    EXPECT_FALSE(fornecedores->isEnabled());
    EXPECT_EQ(fornecedores->toolTip(), QStringLiteral("Ainda não disponível nesta versão"));
    // An entry with no action of its own must be disabled with the same tip as one that has an
    // action.
    QToolButton *own = m_commands->button(QStringLiteral("btn_Tfrm_gp_tributacao"));
    EXPECT_FALSE(own->isEnabled());
    EXPECT_EQ(own->toolTip(), notAvailableText());

    // Even a user with every right cannot reach a missing window.
    FakeUser all{QStringLiteral("ADMIN"), {}};
    // Rights are matched by the action's object name, so this gives the user each one there is.
    for (QAction *action : m_commands->actions())
        all.rights << action->objectName();
    m_access.nextLogins << all;
    m_access.login(nullptr);
    // Works out the enabled state again for the user just logged in. A missing window must win
    // over a held right, or Action10 would become clickable here.
    m_commands->applyRights();
    EXPECT_TRUE(m_commands->action(QStringLiteral("Action9"))->isEnabled());
    EXPECT_FALSE(m_commands->action(QStringLiteral("Action10"))->isEnabled());
    // This one opens no registered window, so the right alone is enough to enable it.
    EXPECT_TRUE(m_commands->action(QStringLiteral("trocausuario"))->isEnabled());
}

TEST_F(CommandsTest, RefusedFunctionCodeAndAuthorisationOpenNothing)
{
    build();
    // Two separate gates are shut: acessoAnswer replies to requests for a function code,
    // autenticaAnswer to requests for authorisation.
    m_access.acessoAnswer = QStringLiteral("NAO");
    m_access.autenticaAnswer = false;
    ScopedDialogScript script;
    // One Ok for each of the four commands run below, queued beforehand because each refusal
    // raises a message box that has to be answered at once.
    script.answer(Button::Ok);
    script.answer(Button::Ok);
    script.answer(Button::Ok);
    script.answer(Button::Ok);
    run(QStringLiteral("Action86"));
    run(QStringLiteral("Action24"));
    run(QStringLiteral("TFrmUpdater"));
    run(QStringLiteral("Action27"));
    EXPECT_TRUE(m_opened.isEmpty());
    ASSERT_EQ(script.calls().size(), 4);
    EXPECT_TRUE(m_access.calls.contains(QStringLiteral("acesso 000001 02.08")));
    // Calls are kept in the order they came: [0] is from Action86, refused by function code, and
    // [1] from Action24, refused at authorisation. The text is the same, but the titles differ,
    // "Atenção" against "Erro!".
    EXPECT_EQ(script.calls()[0].title, QStringLiteral("Atenção"));
    EXPECT_EQ(script.calls()[0].text, QStringLiteral("Acesso não permitido!"));
    EXPECT_EQ(script.calls()[0].icon, kd::dialogs::Icon::Critical);
    EXPECT_EQ(script.calls()[1].title, QStringLiteral("Erro!"));
    EXPECT_EQ(script.calls()[1].text, QStringLiteral("Acesso não permitido!"));
    EXPECT_TRUE(m_access.calls.contains(QStringLiteral("acesso 000001 01.07")));
    EXPECT_TRUE(m_access.calls.contains(QStringLiteral("autentica Configurações 4")));
}

TEST_F(CommandsTest, TheSettingsEntriesOfTheirOwnFollowTheSettingsRight)
{
    build();
    // Entries that carry no right of their own and are covered by Action24 instead.
    const QStringList entries{QStringLiteral("btn_TFrmUpdater"), QStringLiteral("btn_Tfrmexporta"),
                              QStringLiteral("btn_Tfrmproduto_pdv2")};
    // The same clerk logs in twice, first without Action24 and then with it, so the buttons' state
    // can follow only from that right.
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held);
        FakeUser clerk{QStringLiteral("CAIXA"), {QStringLiteral("Action9")}};
        if (held)
            clerk.rights << QStringLiteral("Action24");
        // Drops the user of the previous round before the next one is queued and logged in.
        m_access.logoff();
        m_access.nextLogins << clerk;
        m_access.login(nullptr);
        m_commands->applyRights();
        for (const QString &name : entries) {
            QToolButton *button = m_commands->button(name);
            ASSERT_NE(button, nullptr) << name.toStdString();
            EXPECT_EQ(button->isEnabled(), held) << name.toStdString();
        }
    }
    // Run the way a shortcut or a stale button would: refused with the usual words.
    m_access.logoff();
    m_access.nextLogins << FakeUser{QStringLiteral("CAIXA"), {QStringLiteral("Action9")}};
    m_access.login(nullptr);
    ScopedDialogScript script;
    // Running the entry directly passes by the disabled button, so the refusal has to come from
    // run itself. coveringRight picks out the entries that depend on another command's right.
    for (const CommandDef &def : commandTable()) {
        if (coveringRight(def)) {
            script.answer(Button::Ok);
            m_commands->run(def);
        }
    }
    EXPECT_TRUE(m_opened.isEmpty());
    // One box per covered entry, as many as in the entries list above; a new covered command
    // changes both this count and that list.
    ASSERT_EQ(script.calls().size(), 3);
    for (const auto &call : script.calls()) {
        EXPECT_EQ(call.title, QStringLiteral("Atenção"));
        EXPECT_EQ(call.text, QStringLiteral("Acesso não permitido!"));
        EXPECT_EQ(call.icon, kd::dialogs::Icon::Critical);
    }
    // The covering right is checked before authorisation, so a user without it is turned away and
    // never asked to authenticate.
    EXPECT_FALSE(m_access.calls.contains(QStringLiteral("autentica Configurações 4")));
}

TEST_F(CommandsTest, ShortcutsRunTheirCommandsOnTheWindow)
{
    build();
    // Qt delivers window shortcuts only to the active window, so the owner has to be shown and
    // active before keys are sent.
    m_owner.show();
    QApplication::setActiveWindow(&m_owner);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_owner));
    struct Row
    {
        QKeySequence keys;
        QString effect;
    };
    // Three kinds of effect share one column: window classes, the bracketed marks from the
    // context's callbacks, and calls noted by the access object, such as userManagement. Escape
    // only leaves "<close>" because closing is a callback here, so the rows after it still have a
    // window. "<end>" for F10 means afterChangeOfUser was told that nobody is logged in.
    const Row rows[] = {
        {QKeySequence(Qt::Key_F1), QStringLiteral("Tfrmcliente")},
        {QKeySequence(Qt::ALT | Qt::Key_S), QStringLiteral("Tfrmservico")},
        {QKeySequence(Qt::ALT | Qt::Key_F), QStringLiteral("Tfrmfornecedor")},
        {QKeySequence(Qt::ALT | Qt::Key_U), QStringLiteral("Tfrmfuncionario")},
        {QKeySequence(Qt::ALT | Qt::Key_B), QStringLiteral("Tfrmadmin_cartao")},
        {QKeySequence(Qt::ALT | Qt::Key_C), QStringLiteral("Tfrmcondpgto")},
        {QKeySequence(Qt::Key_F5), QStringLiteral("Tfrmvenda_inicio")},
        {QKeySequence(Qt::Key_Escape), QStringLiteral("<close>")},
        {QKeySequence(Qt::Key_F9), QStringLiteral("userManagement")},
        {QKeySequence(Qt::Key_F11), QStringLiteral("changePassword")},
        {QKeySequence(Qt::Key_F10), QStringLiteral("<end>")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.keys.toString().toStdString());
        m_opened.clear();
        m_access.calls.clear();
        QTest::keySequence(&m_owner, row.keys);
        // Joins both records into one list. logoff and login are left out as steps on the way to a
        // change of user, so each row can name a single effect.
        QStringList seen = m_opened;
        for (const QString &call : m_access.calls) {
            if (call != QLatin1String("logoff") && call != QLatin1String("login"))
                seen << call;
        }
        EXPECT_EQ(seen, QStringList{row.effect});
    }
}

// The function code is asked for on each run, so the same button is refused and then allowed
// without building the commands again.
TEST_F(CommandsTest, DeliveryControlAsksForItsFunctionCodeFirst)
{
    build();
    ASSERT_NE(m_commands->button(QStringLiteral("btn_Action6")), nullptr);
    m_access.acessoAnswer = QStringLiteral("NAO");
    {
        // The block ends the script before the permitted run, which is to open its window without
        // a message box.
        ScopedDialogScript script;
        script.answer(Button::Ok);
        run(QStringLiteral("Action6"));
        ASSERT_EQ(script.calls().size(), 1);
        EXPECT_EQ(script.calls()[0].text, QStringLiteral("Acesso não permitido!"));
        EXPECT_EQ(script.calls()[0].title, QStringLiteral("Atenção"));
    }
    EXPECT_TRUE(m_opened.isEmpty());
    // The request is recorded even when the answer is no, which shows that the refusal came from
    // this code, 03.08.
    EXPECT_TRUE(m_access.calls.contains(QStringLiteral("acesso 000001 03.08")));
    m_access.acessoAnswer = QStringLiteral("SIM");
    run(QStringLiteral("Action6"));
    EXPECT_EQ(m_opened, QStringList{QStringLiteral("Tfrmentrega")});
}

// The pump automation out of reach keeps the windows that read it shut, and only them: the
// pump register and the fuel products live in the shop's own database.
TEST_F(CommandsTest, FuelWindowsWaitForThePumpAutomationAndNothingElseDoes)
{
    build();
    // A text that is not empty means the automation can't be reached, and that same text is what
    // the user is shown.
    m_fuelProblem = QStringLiteral("A automação do posto em \"10.0.0.9\" não respondeu");
    ScopedDialogScript script;
    script.answer(Button::Ok);
    run(QStringLiteral("actbico"));
    EXPECT_TRUE(m_opened.isEmpty());
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.calls()[0].text, m_fuelProblem);

    run(QStringLiteral("Action9")); // customers
    // Run while the problem still stands: the pump register must open, although actbico was just
    // held back.
    run(QStringLiteral("actbomba"));
    EXPECT_EQ(m_opened,
              (QStringList{QStringLiteral("Tfrmcliente"), QStringLiteral("Tfrm_bomba")}));
    // Still the single box from actbico, so neither of these two commands raised a warning.
    EXPECT_EQ(script.calls().size(), 1);

    // An empty text means there is no problem. It is asked for again on each run, so actbico opens
    // at once without a rebuild.
    m_fuelProblem.clear();
    run(QStringLiteral("actbico"));
    EXPECT_EQ(m_opened.last(), QStringLiteral("Tfrm_bico"));
}
