/*
 * Turns the fixed-column text of the workstation file into a WorkstationSettings. load() decodes
 * the file and hands it to parse(), which splits it into lines, finds each line's key in kKeys,
 * cuts the value by that key's columns, checks it and lets apply() store it in its field. Lines
 * are taken in file order and later ones overwrite earlier ones. readKey() uses the same table and
 * cutting rule for one key, but leaves out the checks and the defaults.
 */
#include "frame/workstationsettings.h"

#include "platform/os/paths.h"
#include "platform/text/codepage.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace kd::frame {

namespace {

// Number and IgnoredNumber values must be whole numbers or the reading stops. The two ignored
// kinds are also put in "ignorados"; that does not keep apply() from giving some of them a field,
// as it does for "ecf_imp" and "lan-mcc".
enum class Kind { Text, Number, Ignored, IgnoredNumber };

// One row of the key table. A new setting needs a row here and, when it has a field, a branch in
// apply() under the same name.
struct Key
{
    const char *name; // matched on its own length from column 1
    int start;        // 0-based column of the value
    int width;
    bool trimmed;
    Kind kind;
};

// In the order the lines are tested; a line matches the first key that fits.
constexpr Key kKeys[] = {
    {"999-001", 8, 50, true, Kind::Text},
    {"999-002", 8, 50, true, Kind::Text},
    {"999-003", 8, 50, true, Kind::Text},
    {"999-004", 8, 50, true, Kind::Number},
    {"999-005", 8, 50, true, Kind::Number},
    {"loc-001", 8, 50, true, Kind::Text},
    {"loc-002", 8, 50, true, Kind::Text},
    {"img-001", 8, 50, true, Kind::Text},
    {"img-002", 8, 50, true, Kind::Text},
    {"tipo", 5, 50, true, Kind::Text},
    {"pdv-loj", 8, 1, false, Kind::Text},
    {"ver-dad", 8, 1, false, Kind::Text},
    {"aju-usu", 8, 1, true, Kind::Number},
    {"ver_deb", 8, 1, true, Kind::Text},
    {"alt_cus", 8, 1, true, Kind::Number},
    {"des_cli", 8, 1, true, Kind::Number},
    {"lan_tot", 8, 1, true, Kind::Number},
    {"imp-qnt", 8, 1, true, Kind::Number},
    {"cod_nfi", 8, 1, true, Kind::Number},
    {"usa-nfe", 8, 1, true, Kind::Text},
    {"usa-002", 8, 1, true, Kind::Text},
    // Read without an effect of their own; widths are not fixed, the line's rest is taken.
    {"000-000", 8, 50, true, Kind::Ignored},
    {"000-001", 8, 50, true, Kind::Ignored},
    {"000-002", 8, 50, true, Kind::Ignored},
    {"arq-001", 8, 50, true, Kind::Ignored},
    {"ecf-ser", 8, 50, true, Kind::Ignored},
    {"FDINHEI", 8, 50, true, Kind::Ignored},
    {"FCHEQAV", 8, 50, true, Kind::Ignored},
    {"FCHEQAP", 8, 50, true, Kind::Ignored},
    {"FCARTCR", 8, 50, true, Kind::Ignored},
    {"FCARTDB", 8, 50, true, Kind::Ignored},
    {"FPROMIS", 8, 50, true, Kind::Ignored},
    {"FCONVEO", 8, 50, true, Kind::Ignored},
    {"FCONVEV", 8, 50, true, Kind::Ignored},
    {"FFINANC", 8, 50, true, Kind::Ignored},
    {"PIC-R60", 8, 50, true, Kind::IgnoredNumber},
    {"PQC-R60", 8, 50, true, Kind::IgnoredNumber},
    {"PIR-R60", 8, 50, true, Kind::IgnoredNumber},
    {"PQR-R60", 8, 50, true, Kind::IgnoredNumber},
    {"ecf_imp", 8, 50, true, Kind::IgnoredNumber},
    {"abr-gav", 8, 50, true, Kind::IgnoredNumber},
    {"bem-yan", 8, 50, true, Kind::Ignored},
    {"ecf_cnf", 8, 50, true, Kind::Ignored},
    {"ecf_cnc", 8, 50, true, Kind::Ignored},
    {"bus-pre", 8, 50, true, Kind::Ignored},
    {"prg-bal", 8, 50, true, Kind::Ignored},
    {"log-mar", 8, 50, true, Kind::Ignored},
    {"log-sis", 8, 50, true, Kind::Ignored},
    {"btn-rec", 8, 50, true, Kind::Ignored},
    {"usa-tef", 8, 50, true, Kind::Ignored},
    {"usa-tec", 8, 50, true, Kind::Ignored},
    {"lan-mcc", 8, 50, true, Kind::Ignored},
    {"tim-tef", 8, 50, true, Kind::IgnoredNumber},
    {"ent-obr", 8, 50, true, Kind::Ignored},
    {"porta", 6, 50, true, Kind::IgnoredNumber},
    {"usuario", 8, 50, true, Kind::Ignored},
    {"senha", 6, 50, true, Kind::Ignored},
};

// "ali-001" to "ali-030", between "ent-obr" and "porta" in effect order: no other key
// begins with "ali-", so their place in the order changes nothing.
bool isAliKey(const QString &line)
{
    // The pattern lets "ali-000" to "ali-099" through; the range test below then drops 000 and
    // everything above 030.
    static const QRegularExpression re(QStringLiteral("^ali-(0[0-9][0-9])"));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch())
        return false;
    const int n = m.captured(1).toInt();
    return n >= 1 && n <= 30;
}

QString valueOf(const QString &line, int start, int width, bool trimmed)
{
    // The cut comes before the trim. With start 8 and width 1, "aju-usu 3" gives "3", but a second
    // blank before the 3 gives only that blank, which trims to an empty text. A line that ends
    // before the start column gives an empty value.
    const QString v = line.mid(start, width);
    return trimmed ? v.trimmed() : v;
}

// A database path longer than its columns would be cut and the cut path opened, another
// file or none: such a line stops the reading instead.
void refuseCutPath(const Key &key, const QString &line)
{
    const QLatin1String name(key.name);
    if (name != "999-001" && name != "loc-001")
        return;
    // The rest of the line is measured without its outer blanks, so a path of 50 characters
    // followed by blanks passes and one of 51 is refused.
    const QString whole = line.mid(key.start).trimmed();
    if (whole.size() <= key.width)
        return;
    throw SettingsError(
        QStringLiteral(u"O caminho do banco de dados da linha %1 do arquivo ini/com.ini tem %2 "
                       u"caracteres; o limite é %3. Mova o banco de dados para um caminho mais "
                       u"curto.")
            .arg(name)
            .arg(whole.size())
            .arg(key.width));
}

// Returns a pointer into the static table, valid for the whole run, or null when no key fits. The
// test is a plain prefix match, so a new key that begins with another key's name must stand before
// it.
const Key *keyOf(const QString &line)
{
    for (const Key &k : kKeys) {
        if (line.startsWith(QLatin1String(k.name)))
            return &k;
    }
    return nullptr;
}

// The pattern comes first because toInt alone would also take surrounding blanks. "ok" stays false
// when the pattern fails and turns false on overflow, so an empty value, "1,5" and "3000000000"
// all throw, while "-2" and "+2" are accepted.
int wholeNumber(const QString &value, const char *key)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    const int n = re.match(value).hasMatch() ? value.toInt(&ok) : 0;
    if (!ok)
        throw SettingsError(QStringLiteral(u"'%1' não é um valor inteiro válido (chave %2)")
                                .arg(value, QLatin1String(key)));
    return n;
}

QStringList linesOf(const QString &content)
{
    QString c = content;
    // The pairs go first; otherwise each "\r\n" would become two line ends and leave an empty line
    // between settings. A lone "\r" ends a line too.
    c.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    c.replace(u'\r', u'\n');
    return c.split(u'\n');
}

// An empty optional means the file could not be opened, which differs from an empty file: load()
// throws for the first and gives the defaults for the second.
std::optional<QString> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return kd::text::fromWindows1252(file.readAll());
}

// Receives every line that matched the table, with the value both as text and as a number; n is 0
// for the text kinds. Keys without a branch, such as "ecf-ser", fall through and change no field.
void apply(WorkstationSettings &s, const char *name, const QString &v, int n)
{
    const QLatin1String key(name);
    if (key == "999-001") {
        s.conexao_database = v;
    } else if (key == "999-002") {
        s.conexao_hostname = v;
        // The caption follows the host here, so a file without a 999-002 line leaves it empty.
        s.caption = WorkstationSettings::captionFor(v);
    } else if (key == "999-003") {
        s.protocolo = v;
    } else if (key == "999-004") {
        s.multiloja_nuvem = n;
    } else if (key == "999-005") {
        s.id_cliente_nuvem = n;
    } else if (key == "loc-001") {
        s.local_database = v;
    } else if (key == "loc-002") {
        s.local_hostname = v;
    } else if (key == "img-001") {
        s.pasta_foto_produto = v;
    } else if (key == "img-002") {
        s.pasta_foto_cliente = v;
    } else if (key == "tipo") {
        s.tipo_conexao = v;
    } else if (key == "pdv-loj") {
        s.pdv_loja = v;
    } else if (key == "ver-dad") {
        s.ver_dad = v;
    } else if (key == "aju-usu") {
        s.nivel_autorizacao = n;
    } else if (key == "ver_deb") {
        s.verifica_debito = v;
    } else if (key == "alt_cus") {
        s.altera_custo = n;
    } else if (key == "des_cli") {
        s.config_des_cli = n;
    } else if (key == "lan_tot") {
        s.lancar_pelo_total = n;
    } else if (key == "imp-qnt") {
        s.etiqueta_qtde_modo = n;
    } else if (key == "cod_nfi") {
        s.config_cod_nfi = n;
    } else if (key == "usa-nfe") {
        s.usa_nfe = v;
    } else if (key == "usa-002") {
        s.oslibera = v;
    } else if (key == "ecf_imp") {
        s.ecf_impressao = n;
    } else if (key == "lan-mcc") {
        // Compared as text, since this key is not a numeric kind: "1" turns it on, while "01" or
        // "S" leaves it off and raises no error.
        s.lanca_mov_cartao_aut = v == u"1";
    }
}

} // namespace

WorkstationSettings WorkstationSettings::load(const QString &path)
{
    const std::optional<QString> content = readFile(path);
    if (!content) {
        throw SettingsError(QStringLiteral(u"Não foi possível abrir o arquivo \"%1\".").arg(path));
    }
    return parse(*content);
}

WorkstationSettings WorkstationSettings::parse(const QString &content)
{
    WorkstationSettings s;
    // Set before the lines are read, so a "prg-bal" line in the file replaces it, even one with an
    // empty value.
    s.ignorados.insert(QStringLiteral("prg-bal"), QStringLiteral("\\Filizola\\TSC\\TSC.exe"));
    for (const QString &line : linesOf(content)) {
        const Key *key = keyOf(line);
        if (!key) {
            // The "ali-" keys have no row in the table, so they are recognised only after keyOf()
            // finds nothing. They are stored under their first seven characters, for example
            // "ali-007".
            if (isAliKey(line))
                s.ignorados.insert(line.left(7), valueOf(line, 8, 50, true));
            continue;
        }
        const QString v = valueOf(line, key->start, key->width, key->trimmed);
        // Needs the full line, because v has already been cut to the key's width and no longer
        // shows that a path was too long.
        refuseCutPath(*key, line);
        const bool numeric = key->kind == Kind::Number || key->kind == Kind::IgnoredNumber;
        // Ignored numeric keys are converted too, so a bad "tim-tef" or "porta" stops the reading
        // just as a bad "aju-usu" does.
        const int n = numeric ? wholeNumber(v, key->name) : 0;
        if (key->kind == Kind::Ignored || key->kind == Kind::IgnoredNumber) {
            if (QLatin1String(key->name) != "senha")
                s.ignorados.insert(QLatin1String(key->name), v);
        }
        apply(s, key->name, v, n);
    }
    return s;
}

// Values come back unchecked: a numeric key may hold any text and a long database path comes back
// cut. A key that is not in the table, "ali-001" for instance, gives an empty text, and so does an
// absent "pdv-loj", whose default belongs to the struct.
QString WorkstationSettings::readKey(const QString &path, const QString &key)
{
    const std::optional<QString> content = readFile(path);
    if (!content)
        return QString();
    QString found;
    for (const QString &line : linesOf(*content)) {
        const Key *k = keyOf(line);
        // The loop runs on after a match, so that the last occurrence wins as it does in parse().
        if (k && key == QLatin1String(k->name))
            found = valueOf(line, k->start, k->width, k->trimmed);
    }
    return found;
}

QString WorkstationSettings::captionFor(const QString &host)
{
    if (host == u"LOCALHOST")
        return QStringLiteral("SISTEMA KARDOMIR | ENTERPRISE                 [ SERVIDOR LOCAL ]");
    return QStringLiteral("SISTEMA KARDOMIR  | CLIENTE                 [ SERVIDOR: ") + host
           + QStringLiteral(" ]");
}

QString WorkstationSettings::defaultPath()
{
    return kd::os::programPath(QStringLiteral("ini/com.ini"));
}

} // namespace kd::frame
