#pragma once

#include "platform/error/error.h"

#include <QMap>
#include <QString>

#include <stdexcept>

namespace kd::frame {

// A settings file that cannot be opened, or a numeric key that is not a whole number.
class SettingsError : public kd::Error
{
public:
    using kd::Error::Error;
};

// The workstation settings file ini/com.ini: one setting a line, the key in columns 1 to 7
// (case matters), the value from column 9, cut to the key's width and, for most keys,
// trimmed; "tipo" is matched on columns 1 to 4 with its value from column 6, "porta" and
// "senha" on 1 to 5 from column 7. The last occurrence of a key wins; lines that match no
// key (the INI section "Email" among them) are passed over. A database path (999-001,
// loc-001) longer than its 50 columns is refused, never cut. The file is read in the
// Windows-1252 code page and never written here.
struct WorkstationSettings
{
    QString conexao_database;               // 999-001: path of the main database
    QString conexao_hostname;               // 999-002: its host
    QString protocolo;                      // 999-003: "mysql", or Firebird for anything else
    int multiloja_nuvem = 0;                // 999-004: 1 = cloud multi-shop mode
    int id_cliente_nuvem = 0;               // 999-005: customer id in the shop directory, 0 = all
    QString local_database;                 // loc-001
    QString local_hostname;                 // loc-002
    QString pasta_foto_produto;             // img-001
    QString pasta_foto_cliente;             // img-002
    QString tipo_conexao;                   // tipo
    QString pdv_loja = QStringLiteral("2"); // pdv-loj, not trimmed
    QString ver_dad;                        // ver-dad, not trimmed; no visible effect
    int nivel_autorizacao = 4;              // aju-usu
    QString verifica_debito;                // ver_deb
    int altera_custo = 0;                   // alt_cus
    int config_des_cli = 0;                 // des_cli
    int lancar_pelo_total = 0;              // lan_tot
    int etiqueta_qtde_modo = 0;             // imp-qnt
    int config_cod_nfi = 0;                 // cod_nfi
    QString usa_nfe = QStringLiteral("1");  // usa-nfe
    QString oslibera;                       // usa-002
    int ecf_impressao = 0;                  // ecf_imp
    bool lanca_mov_cartao_aut = false;      // lan-mcc = "1"

    // The main window's caption set by the 999-002 line; empty when there is none.
    QString caption;

    // Keys read without effect of their own, by key, trimmed ("prg-bal" has its default).
    // The "senha" value is not kept: it serves nothing and must not linger in memory.
    QMap<QString, QString> ignorados;

    // Reads the whole file. Throws SettingsError for a missing file, a numeric key that is
    // not a whole number or a database path that does not fit its columns.
    static WorkstationSettings load(const QString &path);
    static WorkstationSettings parse(const QString &content);

    // One key alone, as the main window (999-002) and the log-in (999-004, 999-005) read
    // it: the last occurrence, cut and trimmed by the key's rule, not converted. Empty when
    // the file or the key is missing.
    static QString readKey(const QString &path, const QString &key);

    // "SISTEMA KARDOMIR | ENTERPRISE ..." for "LOCALHOST" (exactly), else the client
    // caption naming the host.
    static QString captionFor(const QString &host);

    // "ini/com.ini" in the program folder.
    static QString defaultPath();
};

} // namespace kd::frame
