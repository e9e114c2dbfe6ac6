/*
 * Holds the program's database connections, shared datasets and configuration values, and brings
 * them up at the start. DataModuleCreate reads the workstation settings, creates or completes the
 * database structure if needed, opens the main connection, copies its parameters into the
 * secondary ones and then loads configuration and issuer data from the tables. Later steps rely on
 * earlier ones, so their order matters. After the start, a lost main connection leads to a
 * question to the user and, once it is back, to a refresh of the other links and the loaded
 * values. Log and phone book entries go through the main connection during a transaction and
 * through a separate one otherwise.
 */
#include "frame/datamodule.h"

#include "frame/auditlog.h"
#include "frame/codifica.h"
#include "frame/phonebook.h"
#include "frame/schema/freshdatabase.h"
#include "frame/schema/schemaerror.h"
#include "frame/schema/schemaupdate.h"
#include "frame/shareddatasets.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/tkernel_mensagemmemo.h"
#include "platform/os/paths.h"
#include "platform/os/registry.h"

#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <optional>

namespace kd::frame {

Q_LOGGING_CATEGORY(lcStartup, "kardomir.startup")

namespace {

// Not owned: whoever calls setCurrent keeps the object alive, and the destructor clears the
// pointer if it still refers to the object going away.
Tfrmmodulo *s_current = nullptr;

const QString kAccountsKey = QStringLiteral("\\Software\\Varentis\\Kardomir\\BancoDados");

// Zero needs its own mask because the general form would end in a bare point. Three decimals give
// "###,###,##0.000".
QString maskWithDecimals(int decimals)
{
    if (decimals == 0)
        return QStringLiteral("###,###,##0");
    return QStringLiteral("###,###,##0.") + QString(decimals, QLatin1Char('0'));
}

bool isFirstParameterCompara(const QStringList &arguments)
{
    return !arguments.isEmpty() && arguments.first() == QLatin1String("-compara");
}

} // namespace

// An empty registry value leaves the account as DatabaseAccounts initialises it, so the registry
// needs to hold only what differs from the defaults.
DatabaseAccounts DatabaseAccounts::fromRegistry()
{
    DatabaseAccounts accounts;
    const os::Registry registry;
    auto read = [&](const char *name, QString &target) {
        const QString value = registry.readString(kAccountsKey, QString::fromLatin1(name));
        if (!value.isEmpty())
            target = value;
    };
    read("UsuarioFirebird", accounts.firebirdUser);
    read("SenhaFirebird", accounts.firebirdPassword);
    read("UsuarioMySql", accounts.mysqlUser);
    read("SenhaMySql", accounts.mysqlPassword);
    read("UsuarioGlobal", accounts.globalUser);
    read("SenhaGlobal", accounts.globalPassword);
    read("UsuarioPosto", accounts.postoUser);
    read("SenhaPosto", accounts.postoPassword);
    return accounts;
}

// True needs both writes; the password is not tried if the user name cannot be written. Only the
// registry changes here: a running module takes the new account through setFuelStationAccount.
bool DatabaseAccounts::saveFuelStation(const QString &user, const QString &password)
{
    os::Registry registry;
    return registry.writeString(kAccountsKey, QStringLiteral("UsuarioPosto"), user)
           && registry.writeString(kAccountsKey, QStringLiteral("SenhaPosto"), password);
}

// Accepts 2 to 7 decimals, and 0 for quantities only; any other number keeps the current format.
// For example, 3 gives the mask "###,###,##0.000", 3 places and a rounding digit of -3, while 1
// changes nothing.
DecimalFormat decimalFormatFor(int decimals, bool quantity, const DecimalFormat &current)
{
    if ((decimals >= 2 && decimals <= 7) || (quantity && decimals == 0))
        return {maskWithDecimals(decimals), decimals, -decimals};
    return current;
}

// The dataset pointers are shortcuts into m_datasets, which owns the objects, so they are valid
// only until the destructor resets it. The counter callback leads to codifica, which throws until
// openCodeServices has run; building the datasets this early is therefore possible, but drawing
// codes is not.
Tfrmmodulo::Tfrmmodulo(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("frmmodulo"));
    const SharedDatasetConnections connections{Conexao, conexao_adic, conexao_ecfserver,
                                               ConexaoLocal, Global};
    m_datasets = std::make_unique<SharedDatasets>(
        connections, [this](const QString &counter) { return codifica(counter); }, this);
    qrconfig = &dataset(QStringLiteral("qrconfig"));
    qrFilial = &dataset(QStringLiteral("qrFilial"));
    qremitente = &dataset(QStringLiteral("qremitente"));
    qrcliente = &dataset(QStringLiteral("qrcliente"));
    qrproduto = &dataset(QStringLiteral("qrproduto"));
    qrpreco = &dataset(QStringLiteral("qrpreco"));
    qrcaixa_operador = &dataset(QStringLiteral("qrcaixa_operador"));
    qrproduto_mov = &dataset(QStringLiteral("qrproduto_mov"));
    qrrelatorio = &dataset(QStringLiteral("qrrelatorio"));
    qragenda = &dataset(QStringLiteral("qragenda"));
    qr_global = &dataset(QStringLiteral("qr_global"));
}

Tfrmmodulo::~Tfrmmodulo()
{
    if (s_current == this)
        s_current = nullptr;
    // Datasets go before the connections they run on.
    m_datasets.reset();
    // The phone books were built with *m_codifica, so they are released before it.
    m_phoneBook.reset();
    m_auditLog.reset();
    m_phoneBookInWork.reset();
    m_auditLogInWork.reset();
    m_codifica.reset();
    closeAll();
}

Tfrmmodulo *Tfrmmodulo::current()
{
    return s_current;
}

void Tfrmmodulo::setCurrent(Tfrmmodulo *modulo)
{
    s_current = modulo;
}

db::Dataset &Tfrmmodulo::dataset(const QString &name) const
{
    return m_datasets->get(name);
}

// The connection inside m_codifica is not in this list; callers that shut everything down reset
// m_codifica as well.
void Tfrmmodulo::closeAll()
{
    for (db::Connection *connection : {&Conexao, &econexao2, &ConexaoLocal, &conexao_adic,
                                       &conexao_ecfserver, &DB, &conn, &Global, &Conexao_Posto}) {
        connection->close();
    }
}

// Returns {true, 0} after a "-compara" run without failure, {true, 1} when the main database
// cannot be opened, and a default result when the module is ready. Just the main connection's
// db::Error becomes a return value; an error from the local, copied or cloud connections goes on
// to the caller.
StartupResult Tfrmmodulo::DataModuleCreate(const DataModuleOptions &options)
{
    m_options = options;
    if (m_options.programFolder.isEmpty())
        m_options.programFolder = os::sDiretorioAplicacao();
    // Paths below are made by plain joining, such as the folder plus "ini/com.ini", so the slash
    // has to be there.
    if (!m_options.programFolder.endsWith(QLatin1Char('/')))
        m_options.programFolder += QLatin1Char('/');

    usa_nfe = QStringLiteral("1");
    EMSincronizacaoMani = false;
    // Dates and numbers as the shop writes them.
    if (QLocale().dateFormat(QLocale::ShortFormat) != QLatin1String("dd/MM/yyyy"))
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    nivel_autorizacao = 4;
    pdv_loja = QStringLiteral("2");

    // The method may run again on the same object, so it takes down earlier state in the
    // destructor's order: datasets, then services, then connections.
    for (db::Dataset *ds : m_datasets->all())
        ds->close();
    m_phoneBook.reset();
    m_auditLog.reset();
    m_phoneBookInWork.reset();
    m_auditLogInWork.reset();
    m_codifica.reset();
    closeAll();

    m_settings = WorkstationSettings::load(
        os::resolveNoCase(m_options.programFolder + QStringLiteral("ini/com.ini")));
    applySettings();

    const DatabaseAccounts &accounts = m_options.accounts;
    db::ConnectionParams main;
    main.host = m_settings.conexao_hostname;
    main.database = m_settings.conexao_database;
    // Anything other than exactly "mysql" is treated as Firebird, an empty setting included.
    if (m_settings.protocolo != QLatin1String("mysql")) {
        main.protocol = QStringLiteral("firebird-2.5");
        main.user = accounts.firebirdUser;
        main.password = accounts.firebirdPassword;
    } else {
        main.protocol = QStringLiteral("mysql");
        main.user = accounts.mysqlUser;
        main.password = accounts.mysqlPassword;
    }
    Conexao.setParams(main);
    // The local database shares protocol and account with the main one; only host and database
    // name differ.
    db::ConnectionParams local = main;
    local.host = m_settings.local_hostname;
    local.database = m_settings.local_database;
    ConexaoLocal.setParams(local);

    // A fresh embedded installation: the database file is made here and brought up to the
    // catalogue, so that the first start finds what every window expects.
    const bool freshFile = !main.isMySql() && main.host.trimmed().isEmpty()
                           && !main.database.isEmpty() && !QFileInfo::exists(main.database);
    // A fresh file needs no check for missing parts, and the check is skipped below because it
    // would try to open a database that does not exist yet.
    bool updateNeeded = freshFile;

    const bool compara = isFirstParameterCompara(m_options.arguments);
    // A first start killed half-way leaves a file with part of the catalogue: every start
    // looks, and completes what is missing.
    if (!compara && !updateNeeded && schemaNeedsUpdate())
        updateNeeded = true;
    if (compara || updateNeeded) {
        dialogs::Aguarde(QStringLiteral("Aguarde"),
                         QStringLiteral("atualizando o banco de dados..."));
        // The text is kept until FechaAguarde has been called, so that the message does not appear
        // together with the waiting notice.
        std::optional<QString> failure;
        try {
            if (freshFile)
                schema::buildFreshDatabase(main);
            else
                atualizaEstrutura();
        } catch (const schema::SchemaError &error) {
            // The driver's words alone: the statement means nothing to the user.
            failure = error.driverText();
        } catch (const kd::Error &error) {
            failure = error.text();
        }
        dialogs::FechaAguarde();
        // A failed update does not end the start: after the message the code goes on to open the
        // database, even with "-compara". Only a "-compara" run without failure stops here.
        if (failure)
            dialogs::message(dialogs::Icon::None, QStringLiteral("Varentis Sistemas"), *failure);
        else if (compara)
            return {true, 0};
    }

    try {
        Conexao.open();
    } catch (const db::Error &error) {
        dialogs::TKernel_MensagemMemo::Mensagem(
            QStringLiteral("Kardomir"),
            QStringLiteral("Não foi possível conectar no banco de dados. ") + QLatin1Char('\n')
                + db::userMessage(error.text(), error.nativeCode()),
            dialogs::icErromm, {dialogs::mbOkmm});
        closeAll();
        dialogs::FechaAguarde();
        return {true, 1};
    }
    // A workstation without a local database keeps ConexaoLocal closed.
    if (!local.database.isEmpty())
        ConexaoLocal.open();

    // These copies take the parameters of Conexao, so they come after it has opened, and before
    // openCodeServices, which builds the log and the phone book on econexao2.
    copyMainInto(conexao_adic);
    copyMainInto(DB);
    VersaoBD = QStringLiteral(KARDOMIR_VERSION);
    copyMainInto(conexao_ecfserver);
    copyMainInto(econexao2);
    copyMainInto(conn);
    openCodeServices();

    // This connection is MySQL on the main host whatever the main protocol is. The parameters are
    // set in each start, but it is opened only when multiloja_nuvem is 1.
    db::ConnectionParams global;
    global.protocol = QStringLiteral("mysql");
    global.host = main.host;
    global.database = QStringLiteral("global");
    global.user = accounts.globalUser;
    global.password = accounts.globalPassword;
    Global.setParams(global);
    if (m_settings.multiloja_nuvem == 1)
        openCloudShop();

    // The configuration comes before the fuel station, which needs ramo_loja and the HOST_POSTO
    // field of the open qrconfig. The cloud shop comes earlier still, because it changes the
    // database Conexao points to.
    loadConfiguration();
    loadIssuer();
    connectFuelStation();
    // Installed last, because restoreSession reloads what the steps above have set up.
    watchLostLinks();
    return {};
}

// Answers whether to try the server again. A refusal holds for five seconds, so a burst of failing
// queries does not ask each time: after a "no", an error 3 seconds later returns false at once,
// while one 6 seconds later asks again.
bool Tfrmmodulo::askRetryLostServer(const db::Error &error)
{
    if (m_retryRefused.isValid() && m_retryRefused.msecsTo(QDateTime::currentDateTimeUtc()) < 5000)
        return false;
    const bool again = dialogs::question(
                           QStringLiteral("Atenção"),
                           error.text()
                               + QStringLiteral("\n\nO servidor do banco de dados não responde. "
                                                "Verifique se ele está ligado e se a rede "
                                                "desta estação funciona.\n\nTentar "
                                                "novamente?"))
                       == dialogs::Button::Yes;
    // The time is taken after the dialog closes, so the wait for an answer does not use up the
    // five seconds. A "yes" clears the earlier refusal.
    m_retryRefused = again ? QDateTime() : QDateTime::currentDateTimeUtc();
    return again;
}

void Tfrmmodulo::watchLostLinks()
{
    Conexao.setAskRetry([this](const db::Error &error) { return askRetryLostServer(error); });
    Conexao.setOnReconnected([this] { restoreSession(); });
}

// Runs once Conexao itself is back, which is why it is absent from the list; Global and
// Conexao_Posto are not recovered here either. The callback comes last, so that it finds the
// configuration and issuer fields already reloaded.
void Tfrmmodulo::restoreSession()
{
    // Each of them asks the server whether its own link survived, and opens again if not.
    for (db::Connection *connection :
         {&econexao2, &ConexaoLocal, &conexao_adic, &conexao_ecfserver, &DB, &conn})
        connection->recoverIfLost();
    // Codifica was built from parameters and has a connection of its own, which the loop above
    // does not reach.
    if (m_codifica)
        m_codifica->connection().recoverIfLost();
    loadConfiguration();
    loadIssuer();
    if (m_onSessionRestored)
        m_onSessionRestored();
}

// Copies in one direction: a later change to one of these fields does not reach m_settings. It
// must follow the loading of the settings, and it replaces the values DataModuleCreate gave to
// usa_nfe, nivel_autorizacao and pdv_loja.
void Tfrmmodulo::applySettings()
{
    const WorkstationSettings &s = m_settings;
    pasta_foto_produto = s.pasta_foto_produto;
    pasta_foto_cliente = s.pasta_foto_cliente;
    tipo_conexao = s.tipo_conexao;
    pdv_loja = s.pdv_loja;
    nivel_autorizacao = s.nivel_autorizacao;
    verifica_debito = s.verifica_debito;
    altera_custo = s.altera_custo;
    config_des_cli = s.config_des_cli;
    lancar_pelo_total = s.lancar_pelo_total;
    etiqueta_qtde_modo = s.etiqueta_qtde_modo;
    config_cod_nfi = s.config_cod_nfi;
    usa_nfe = s.usa_nfe;
    oslibera = s.oslibera;
    ecf_impressao = s.ecf_impressao;
    lanca_mov_cartao_aut = s.lanca_mov_cartao_aut;
}

void Tfrmmodulo::copyMainInto(db::Connection &connection)
{
    connection.close();
    connection.open(Conexao.params());
}

// Makes two sets over one Codifica. The plain pair works on econexao2, outside the main
// connection's transactions; the "InWork" pair works on Conexao and so takes part in them. log and
// agenda choose between them at each call. m_codifica comes first because both phone books receive
// it.
void Tfrmmodulo::openCodeServices()
{
    m_codifica = std::make_unique<Codifica>(Conexao.params());
    m_auditLog = std::make_unique<AuditLog>(econexao2);
    m_phoneBook = std::make_unique<PhoneBook>(econexao2, *m_codifica);
    m_auditLogInWork = std::make_unique<AuditLog>(Conexao);
    m_phoneBookInWork = std::make_unique<PhoneBook>(Conexao, *m_codifica);
}

// Finds the shop's database name in the "global" database and moves the main connection there. An
// id_cliente_nuvem of 7 limits the search to that client; 0 means no filter, and the first row the
// server returns decides.
void Tfrmmodulo::openCloudShop()
{
    Global.open();
    qr_global->close();
    if (m_settings.id_cliente_nuvem != 0) {
        qr_global->setSql(QStringLiteral("Select * from lojas where id_cliente=:id"));
        qr_global->setParam(QStringLiteral("id"), m_settings.id_cliente_nuvem);
    } else {
        qr_global->setSql(QStringLiteral("Select * from lojas"));
    }
    qr_global->open();
    qr_global->first();
    const QString shopDatabase = qr_global->field(QStringLiteral("BD_REF")).asString();
    // Only the main connection moves now; Recomunicar takes the others along later.
    Conexao.repoint(Conexao.params().host, shopDatabase);
    // Reopened after the move, so that its rows are read anew and not kept from before it.
    qrFilial->close();
    qrFilial->open();
}

// Looks through a temporary connection, because Conexao has its parameters by now but is not open
// yet. False therefore means either complete or not determinable.
bool Tfrmmodulo::schemaNeedsUpdate()
{
    try {
        db::Connection check(QStringLiteral("ORM"), Conexao.params());
        check.open();
        return schema::schemaIncomplete(check);
    } catch (const kd::Error &) {
        // A database that cannot be reached is reported when the main connection opens.
        return false;
    }
}

// Errors are not caught here: DataModuleCreate turns them into the message shown to the user.
void Tfrmmodulo::atualizaEstrutura()
{
    db::Connection update(QStringLiteral("ORM"), Conexao.params());
    update.open();
    schema::updateSchema(update);
}

// Used at the start and again after a lost connection. The dataset is closed first, so that the
// values are read afresh. Conexao_Posto is not touched, even if ramo_loja or the station's address
// has changed.
void Tfrmmodulo::loadConfiguration()
{
    qrconfig->close();
    qrconfig->open();
    auto value = [this](const char *name) { return qrconfig->field(QString::fromLatin1(name)); };
    modelo_ecf = value("ecf_modelo").asString();
    imprime_duplicata = value("IMPRIME_DUPLICATA").asString();
    ramo_loja = value("RAMO_ATIVIDADE").asInt();
    porta_impressora = value("VENDA_PORTA_IMPRESSORA").asString();
    estoque_negativo = value("ESTOQUE_NEGATIVO").asInt() == 1;

    // The current values go in as the fallback, so an unsupported number of decimals keeps the
    // format in force. The flag makes the difference at 0: quantities become "###,###,##0", while
    // money keeps its earlier mask.
    const DecimalFormat quantity = decimalFormatFor(value("CASAS_DECIMAIS_qtde").asInt(), true,
                                                    {mascara_qtde, casas_qtde, arredonda_qtde});
    mascara_qtde = quantity.mascara;
    casas_qtde = quantity.casas;
    arredonda_qtde = quantity.arredonda;
    const DecimalFormat money = decimalFormatFor(value("CASAS_DECIMAIS_valor").asInt(), false,
                                                 {mascara_valor, casas_valor, arredonda_valor});
    mascara_valor = money.mascara;
    casas_valor = money.casas;
    arredonda_valor = money.arredonda;

    // The masks must be settled before this point, because the datasets receive the text of the
    // mask as it is now; a later change needs these loops again.
    for (const char *field : {"ESTOQUE", "ESTOQUEMINIMO"})
        qrproduto->setDisplayFormat(QString::fromLatin1(field), mascara_qtde);
    for (const char *field :
         {"PRECOCUSTO", "PRECOVENDA", "PRECOCUSTO_ANTERIOR", "PRECOVENDA_ANTERIOR", "CUSTOMEDIO"})
        qrproduto->setDisplayFormat(QString::fromLatin1(field), mascara_valor);
    for (const char *field : {"CUSTO_COMPRA", "VALOR_ULTIMA_COMPRA", "PRECO_VENDA", "LUCRO"})
        qrpreco->setDisplayFormat(QString::fromLatin1(field), mascara_valor);

    if (value("IMPRIMI_ORCAMENTO_AUTO").asInt() == 1)
        imprimir_orcamento_auto = 1;
}

void Tfrmmodulo::loadIssuer()
{
    qremitente->close();
    qremitente->open();
    qremitente->first();
    auto text = [this](const char *name) {
        return qremitente->field(QString::fromLatin1(name)).asString();
    };
    emitente_nome = text("nome");
    emitente_fantasia = text("fantasia");
    // The separators are added even when a part is empty. "Rua A" and "Centro" give "Rua A -
    // Centro"; without a district the text ends in " - ".
    emitente_endereco = text("endereco") + QStringLiteral(" - ") + text("bairro");
    emitente_cidade = text("cidade") + QLatin1Char('/') + text("uf");
    emitente_cep = text("cep");
    emitente_telefone = text("telefone");
    emitente_cnpj = text("cnpj");
    emitente_ie = text("ie");
}

db::ConnectionParams fuelAutomationAddress(const QString &typed)
{
    db::ConnectionParams address;
    address.host = typed.trimmed();
    // "host/port" as the main database's address takes it (the connection splits it), or
    // "host:port" as typed for a MySQL server.
    static const QRegularExpression colonPort(QStringLiteral("^([^:/\\s]+):(\\d{1,5})$"));
    // "servidor:3307" becomes host "servidor" and port 3307. "servidor/3307" does not match and
    // stays whole in the host, as does a text with more than one colon; the port then keeps its
    // initial value.
    if (const auto m = colonPort.match(address.host); m.hasMatch()) {
        address.host = m.captured(1);
        address.port = m.captured(2).toInt();
    }
    return address;
}

// Needs ramo_loja and an open qrconfig. The old link is closed before anything else, so a shop
// whose ramo_loja is not 4 ends up without one. A failed open throws, and connectFuelStation turns
// that into text.
void Tfrmmodulo::openFuelStation()
{
    Conexao_Posto.close();
    if (ramo_loja != 4)
        return;
    db::ConnectionParams posto;
    posto.protocol = QStringLiteral("mysql");
    const db::ConnectionParams address = fuelAutomationAddress(
        qrconfig->field(QStringLiteral("HOST_POSTO")).asString());
    posto.host = address.host;
    posto.port = address.port;
    posto.database = QStringLiteral("f_auto");
    posto.user = m_options.accounts.postoUser;
    posto.password = m_options.accounts.postoPassword;
    Conexao_Posto.open(posto);
}

// Returns an empty text when the link is up or not needed, otherwise the explanation for the user,
// which also stays in m_fuelProblem. A db::Error is not passed on, so a station that does not
// answer cannot stop the start.
QString Tfrmmodulo::connectFuelStation(bool reconnect)
{
    m_fuelProblem.clear();
    if (ramo_loja != 4) {
        Conexao_Posto.close();
        return {};
    }
    // An open link is left alone unless the caller asks for a new one, which is what makes a
    // changed address or account take effect.
    if (Conexao_Posto.isOpen() && !reconnect)
        return {};
    const QString host = qrconfig->field(QStringLiteral("HOST_POSTO")).asString().trimmed();
    const QString where = QStringLiteral(" Confira o endereço (\"Local Automação\"), o usuário "
                                         "e a senha da automação em Configurações, página "
                                         "Geral, quadro Posto.");
    if (host.isEmpty()) {
        Conexao_Posto.close();
        m_fuelProblem = QStringLiteral("O endereço da automação do posto não está "
                                       "informado: as janelas do Posto ficam indisponíveis até "
                                       "ele ser informado; o resto do programa funciona.")
                        + where;
        return m_fuelProblem;
    }
    try {
        openFuelStation();
    } catch (const db::Error &error) {
        qCWarning(lcStartup).noquote()
            << "automação do posto em" << host << ":" << error.engineText();
        // Which step failed, by the server's error number.
        const QString code = error.nativeCode().trimmed();
        // These are MySQL error numbers. Any other, such as 2003 for a server that cannot be
        // reached, gets the last text.
        QString what;
        if (code == QLatin1String("1045"))
            what = QStringLiteral("recusou o usuário ou a senha");
        else if (code == QLatin1String("1049"))
            what = QStringLiteral("respondeu, mas não tem o banco f_auto");
        else if (code == QLatin1String("2005"))
            what = QStringLiteral("não foi encontrada: o nome do computador não é conhecido na "
                                  "rede");
        else
            what = QStringLiteral("não respondeu no endereço e porta informados");
        // Both values go in with one arg call, so a "%2" inside the typed host is not taken for a
        // placeholder.
        m_fuelProblem = QStringLiteral("A automação do posto em \"%1\" %2: as janelas do Posto "
                                       "que a leem ficam indisponíveis até a conexão voltar; o "
                                       "resto do programa funciona.")
                            .arg(host, what)
                        + where;
    }
    return m_fuelProblem;
}

// Changes only the stored account; an open link keeps the old one until connectFuelStation(true)
// opens it again.
void Tfrmmodulo::setFuelStationAccount(const QString &user, const QString &password)
{
    m_options.accounts.postoUser = user;
    m_options.accounts.postoPassword = password;
}

// Brings the secondary connections to the host and database Conexao uses now, for instance after
// openCloudShop has moved it. Each is closed before it is repointed and opened afterwards.
// ConexaoLocal, Global and Conexao_Posto have targets of their own and stay where they are.
void Tfrmmodulo::Recomunicar()
{
    const QString host = Conexao.params().host;
    const QString database = Conexao.params().database;
    for (db::Connection *connection :
         {&conexao_adic, &DB, &conexao_ecfserver, &econexao2, &conn}) {
        connection->close();
        connection->repoint(host, database);
        connection->open();
    }
    if (m_codifica)
        m_codifica->repoint(host, database);
}

// The datasets' counter callback ends here as well. The code services exist only after
// openCodeServices, so an earlier call throws instead of using a null pointer.
QString Tfrmmodulo::codifica(const QString &tabela)
{
    if (!m_codifica)
        throw db::Error(QStringLiteral("The database is not open"));
    return m_codifica->codifica(tabela);
}

QStringList Tfrmmodulo::codificaVarios(const QString &tabela, int count)
{
    if (!m_codifica)
        throw db::Error(QStringLiteral("The database is not open"));
    return m_codifica->codificaVarios(tabela, count);
}

bool Tfrmmodulo::devolveCodigo(const QString &tabela, const QString &codigo)
{
    if (!m_codifica)
        throw db::Error(QStringLiteral("The database is not open"));
    return m_codifica->devolve(tabela, codigo);
}

void Tfrmmodulo::log(const QString &codusuario, const QString &tabela, const QString &hISTORICO,
                     const QString &funcao, const QString &codregistro)
{
    // Testing one log is enough, because both are made and released together.
    if (!m_auditLog)
        throw db::Error(QStringLiteral("The database is not open"));
    // Inside a unit of work the row belongs to it: committed with it or not at all.
    AuditLog &audit = Conexao.inTransaction() ? *m_auditLogInWork : *m_auditLog;
    audit.log(codusuario, tabela, hISTORICO, funcao, codregistro);
}

// The arguments run from vsituacao to vnome, with the name last. All are texts, so the compiler
// does not notice two swapped ones.
QString Tfrmmodulo::agenda(const QString &vsituacao, const QString &vtipo, const QString &vtipoi,
                           const QString &vhomepage, const QString &vfax, const QString &vemail,
                           const QString &vcelular, const QString &vtelefone3,
                           const QString &vtelefone2, const QString &vtelefone1,
                           const QString &vnome)
{
    if (!m_phoneBook)
        throw db::Error(QStringLiteral("The database is not open"));
    // Same choice as in log: during a transaction the entry is written on Conexao and shares its
    // outcome, otherwise it goes through econexao2.
    PhoneBook &book = Conexao.inTransaction() ? *m_phoneBookInWork : *m_phoneBook;
    return book.agenda(vsituacao, vtipo, vtipoi, vhomepage, vfax, vemail, vcelular, vtelefone3,
                       vtelefone2, vtelefone1, vnome);
}

} // namespace kd::frame
