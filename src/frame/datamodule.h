#pragma once

// The data module: the data layer of every window. It owns the database connections, the
// shared datasets, the configuration values loaded at start-up and the variables through
// which windows hand inputs and results to each other. One instance per run (app/ creates
// it; each test fixture creates its own); nothing of it lives in globals.

#include "frame/workstationsettings.h"
#include "platform/db/connection.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::frame {

class AuditLog;
class Codifica;
class PhoneBook;
class SharedDatasets;

// Database accounts of the installation. They are settings, never built in; by default
// read from the per-user settings file (readable by its user alone) under
// "\Software\Varentis\Kardomir\BancoDados".
struct DatabaseAccounts
{
    QString firebirdUser = QStringLiteral("sysdba");
    QString firebirdPassword;
    QString mysqlUser = QStringLiteral("brovast_web");
    QString mysqlPassword;
    QString globalUser; // cloud shop directory "global"
    QString globalPassword;
    QString postoUser; // pump automation "f_auto"
    QString postoPassword;

    static DatabaseAccounts fromRegistry();
    // Stores the pump automation's account in the per-user settings file; false when the
    // file cannot be written.
    static bool saveFuelStation(const QString &user, const QString &password);
};

struct DataModuleOptions
{
    // With a trailing "/"; empty: the program folder (KARDOMIR_HOME or the executable's).
    QString programFolder;
    // The command-line parameters after the program name.
    QStringList arguments;
    DatabaseAccounts accounts = DatabaseAccounts::fromRegistry();
};

// How the start-up ended: the program goes on, or ends at once with exitCode.
struct StartupResult
{
    bool endProgram = false;
    int exitCode = 0;
};

// Display mask, decimals and rounding position (minus the decimals) of money or quantity
// values, from the configuration's number of decimals.
struct DecimalFormat
{
    QString mascara;
    int casas = 0;
    int arredonda = 0;
};
// The format for `decimals`, or `current` when that number leaves it unchanged. Quantities
// accept 0 (no decimals) and 2 to 7; money values 2 to 7.
DecimalFormat decimalFormatFor(int decimals, bool quantity, const DecimalFormat &current);

// The pump automation's server as "Local Automação" gives it: "host", "host/port" or
// "host:port". Only host and port are set.
db::ConnectionParams fuelAutomationAddress(const QString &typed);

class Tfrmmodulo : public QObject
{
    Q_OBJECT

public:
    explicit Tfrmmodulo(QObject *parent = nullptr);
    ~Tfrmmodulo() override;

    // The instance registered by its owner (app/ or a test fixture); nullptr when none.
    static Tfrmmodulo *current();
    static void setCurrent(Tfrmmodulo *modulo);

    // Reads the settings, opens the connections (creating and updating an embedded
    // database file that does not exist yet), runs the schema update and asks to end on
    // "-compara", loads the configuration and the issuer. A missing settings file or a bad
    // numeric key throws SettingsError; a secondary connection that fails throws
    // kd::db::Error; a refused main connection is shown and ends the program.
    StartupResult DataModuleCreate(const DataModuleOptions &options = {});

    // Re-points the secondary connections after Conexao moved (branch switch, replay).
    void Recomunicar();

    // After the server came back (Conexao opened again on a lost link): the other
    // connections are brought back too, the configuration row and the issuer read again, and
    // then `action` runs (the main window reads the terminal and the logged user again).
    void setOnSessionRestored(std::function<void()> action)
    {
        m_onSessionRestored = std::move(action);
    }
    // Asked while the server does not answer: whether to try again. A "no" holds for a few
    // seconds, so that the windows the clerk leaves meanwhile do not ask again.
    bool askRetryLostServer(const db::Error &error);

    // Brings the main database up to the catalogue on a connection of its own. Throws
    // kd::schema::SchemaError or kd::db::Error.
    void atualizaEstrutura();
    // The schema's quick check (kd::schema::schemaIncomplete) on a connection of its own;
    // false when the database cannot be read (the main connection then says why).
    bool schemaNeedsUpdate();

    // Record codes (c000000) on a connection of their own; see Codifica.
    QString codifica(const QString &tabela);
    QStringList codificaVarios(const QString &tabela, int count);
    bool devolveCodigo(const QString &tabela, const QString &codigo);

    // Audit row (c000101) and phone-book row (c000034). Inside a unit of work open on
    // Conexao they are written in it, so they are kept exactly when the work is; otherwise
    // they are committed at once on econexao2.
    void log(const QString &codusuario, const QString &tabela, const QString &hISTORICO,
             const QString &funcao, const QString &codregistro);
    QString agenda(const QString &vsituacao, const QString &vtipo, const QString &vtipoi,
                   const QString &vhomepage, const QString &vfax, const QString &vemail,
                   const QString &vcelular, const QString &vtelefone3, const QString &vtelefone2,
                   const QString &vtelefone1, const QString &vnome);

    // A shared dataset by name (case-insensitive); throws kd::db::Error when unknown.
    db::Dataset &dataset(const QString &name) const;
    SharedDatasets &datasets() const { return *m_datasets; }
    const WorkstationSettings &settings() const { return m_settings; }
    // The pump-automation database of a fuel station, the last step of the start. Its
    // failure does not stop the program: the clerk's text is kept (fuelStationProblem, the
    // engine's words going to the log) and only the fuel windows wait for it. Tried again
    // when a fuel window opens or the settings change; reconnect closes an open connection
    // first. Empty when reached or when the shop is not a fuel station.
    QString connectFuelStation(bool reconnect = false);
    const QString &fuelStationProblem() const { return m_fuelProblem; }
    // The automation database's account, as the settings window stores it.
    void setFuelStationAccount(const QString &user, const QString &password);

    // Caption that the 999-002 line gives the main window.
    const QString &caption() const { return m_settings.caption; }

    // Connections.
    db::Connection Conexao{QStringLiteral("Conexao")};
    db::Connection econexao2{QStringLiteral("econexao2")};
    db::Connection ConexaoLocal{QStringLiteral("ConexaoLocal")};
    db::Connection conexao_adic{QStringLiteral("conexao_adic")};
    db::Connection conexao_ecfserver{QStringLiteral("conexao_ecfserver")};
    db::Connection DB{QStringLiteral("DB")};
    db::Connection conn{QStringLiteral("conn")};
    db::Connection Global{QStringLiteral("Global")};
    db::Connection Conexao_Posto{QStringLiteral("Conexao_Posto")};

    // The shared datasets most windows use (all of them: dataset()).
    db::Dataset *qrconfig = nullptr;
    db::Dataset *qrFilial = nullptr;
    db::Dataset *qremitente = nullptr;
    db::Dataset *qrcliente = nullptr;
    db::Dataset *qrproduto = nullptr;
    db::Dataset *qrpreco = nullptr;
    db::Dataset *qrcaixa_operador = nullptr;
    db::Dataset *qrproduto_mov = nullptr;
    db::Dataset *qrrelatorio = nullptr;
    db::Dataset *qragenda = nullptr;
    db::Dataset *qr_global = nullptr;

    // Public fields.
    int ecf_impressao = 0;
    QString oslibera;
    bool usou_produto = false;
    QString cod_orcamento, cod_cli_orc, orc_cliente;
    QString vnossonumero;
    int importando_orcamento = 0;
    int autentica_estoque_negativo = 0;
    int imprimir_orcamento_auto = 0;
    QString VersaoBD;
    QString natoperacao;
    int gera_nf = 0;
    bool bcontinua_venda = false;
    bool cancelou_venda_nf = false;
    QString NUMERO_CUPOM_FISCAL;
    QString cod_produto, tipo_preco;
    bool lanca_mov_cartao_aut = false;
    QString tipo_conexao;
    bool EMSincronizacaoMani = false;
    QString sCNPJEmpresa;
    int tipo_msg = 0;
    int top_forms = 0;
    int pgpdf = 0;
    int gera_venda = 0;
    QString cod_usuario;
    bool bSupervisor_autenticado = false;
    bool finalizar_fechamento = false;
    QString codvenda_agenda;
    bool finalizou_venda = false;
    QString codconteiner;
    bool erro_gerarCte = false;

    // Configuration and issuer values loaded at start-up.
    QString mascara_valor;
    int casas_valor = 0;
    int arredonda_valor = 0;
    QString mascara_qtde;
    int casas_qtde = 0;
    int arredonda_qtde = 0;
    QString porta_impressora;
    QString modelo_ecf;
    int ramo_loja = 0;
    bool estoque_negativo = false;
    QString imprime_duplicata;
    QString emitente_nome, emitente_fantasia, emitente_endereco, emitente_cidade, emitente_cep,
        emitente_telefone, emitente_cnpj, emitente_ie;

    // Workstation values.
    QString numero_terminal;
    // The logged-in user's code: his id zero-filled to six digits (userCode), as the
    // records' CODUSUARIO and the audit rows keep it; empty while nobody is logged in.
    QString codigo_usuario;
    static QString userCode(int userId)
    {
        return userId > 0 ? QStringLiteral("%1").arg(userId, 6, 10, QLatin1Char('0')) : QString();
    }
    QString pasta_foto_produto, pasta_foto_cliente;
    QString pdv_loja = QStringLiteral("2");
    QString verifica_debito;
    int altera_custo = 0;
    int config_des_cli = 0;
    int lancar_pelo_total = 0;
    int etiqueta_qtde_modo = 0;
    int config_cod_nfi = 0;
    QString usa_nfe = QStringLiteral("1");
    int nivel_autorizacao = 4;

    // What windows hand each other.
    QString loc_sql;
    QString loc_retorno1, loc_retorno2, loc_retorno3, loc_retorno4, loc_retorno5, loc_retorno6,
        loc_retorno7, loc_retorno8, loc_retorno9, loc_retorno10;
    // The amount loc_retorno5 shows, as a number, from a look-up that hands one (the
    // product look-up's sale price); nothing from one that hands only the text.
    std::optional<double> loc_valor5;
    QString lanc_codigo, lanc_codbanco, lanc_bordero, lanc_proposta, lanc_data_pgto, lanc_nome,
        lanc_data, lanc_codcliente, lanc_valor, lanc_obs, lanc_codvenda, lanc_comissao,
        lanc_liquido;
    QString cheque_codcliente, cheque_coddocumento;
    QString numero_cupom, numero_cupom_os, numero_nf, codigo_nf_cupom, numero_cupom_nf;
    double total_venda = 0.0;
    double saldo_limite = 0.0;
    int venda_iniciada = 0;
    QString codigo_item_grade, codigo_venda_prevenda, codigo_produto_loc, codigo_produto_editar,
        modo_cadastro_produto;
    bool abrir_no_registro = false;
    bool produto_alterado = false;
    bool flag_pecas_aplicacao = false;
    QString serial_modo;
    bool altera_unitario = false;
    double icms_entrada = 0.0, pis_entrada = 0.0, cofins_entrada = 0.0;
    QString obs_nf1, obs_nf2, obs_nf3;
    bool exporta_produto = false;

private:
    void closeAll();
    void applySettings();
    void copyMainInto(db::Connection &connection);
    void openCodeServices();
    void openCloudShop();
    void loadConfiguration();
    void loadIssuer();
    void openFuelStation();
    void watchLostLinks();
    void restoreSession();

    WorkstationSettings m_settings;
    DataModuleOptions m_options;
    QString m_fuelProblem;
    std::unique_ptr<Codifica> m_codifica;
    std::unique_ptr<AuditLog> m_auditLog;
    std::unique_ptr<PhoneBook> m_phoneBook;
    // The same rows inside a unit of work open on Conexao.
    std::unique_ptr<AuditLog> m_auditLogInWork;
    std::unique_ptr<PhoneBook> m_phoneBookInWork;
    std::unique_ptr<SharedDatasets> m_datasets;
    std::function<void()> m_onSessionRestored;
    QDateTime m_retryRefused;
};

} // namespace kd::frame
