/*
 * Rewrites technical English in a message, line by line, into sentences a clerk can act on.
 * clerkText() splits the text, tries each line against the table from translations() and puts the
 * sentence of the first match in its place. Once something was translated, a second pass removes
 * the lines contextLine() recognises and the original goes to the log. The table and the patterns
 * are built on first use and then shared by later calls.
 */
#include "platform/dialogs/clerktext.h"

#include <QList>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringList>

Q_LOGGING_CATEGORY(clerkLog, "kardomir.dialogs.original")

namespace kd::dialogs {

namespace {

// One table entry: what to look for and what to say instead. A placeholder in the sentence needs a
// capture group of the same number in the pattern.
struct Translation
{
    QRegularExpression english;
    // %1 .. %n are the pattern's captures.
    QString portuguese;
};

// Case is ignored because libraries and their versions differ in capitals. The text is read as
// Latin-1, so a pattern with characters outside that set would not survive.
QRegularExpression pattern(const char *text)
{
    return QRegularExpression(QString::fromLatin1(text),
                              QRegularExpression::CaseInsensitiveOption);
}

const QList<Translation> &translations()
{
    // Order decides, since the first matching entry ends the search. "Failed to connect to srv:
    // Connection refused" takes the "failed to connect to" sentence, not the later "connection
    // refused" one, so a new entry that overlaps an old one must be placed with care.
    static const QList<Translation> list = {
        // libcurl
        {pattern("could(?:n't| not) resolve proxy(?: name)?"),
         QStringLiteral("O endereço do proxy não foi encontrado: confira o proxy informado nas "
                        "Configurações.")},
        {pattern("could(?:n't| not) resolve host(?: name)?(?::\\s*(\\S+))?"),
         QStringLiteral("O endereço do servidor não foi encontrado: confira a conexão com a "
                        "internet e o endereço informado nas Configurações.")},
        {pattern("(?:couldn't connect to server|failed to connect to)"),
         QStringLiteral("O servidor não aceitou a conexão: confira a conexão com a internet e "
                        "tente de novo em alguns minutos.")},
        {pattern("(?:timeout was reached|operation timed out|connection timed out)"),
         QStringLiteral("O servidor demorou demais para responder: confira a conexão com a "
                        "internet e tente de novo em alguns minutos.")},
        {pattern("(?:SSL connect error|SSL peer certificate|peer certificate cannot be "
                 "authenticated|SSL certificate problem)"),
         QStringLiteral("A conexão segura com o servidor falhou: confira o certificado digital "
                        "e a data e a hora deste computador.")},
        {pattern("(?:login denied|login failed|authentication failed)"),
         QStringLiteral("O servidor recusou o usuário ou a senha: confira-os nas "
                        "Configurações.")},
        {pattern("(?:failure when receiving data from the peer|server returned nothing|"
                 "failed sending data to the peer|send failure)"),
         QStringLiteral("A conexão com o servidor caiu no meio da operação: tente de novo.")},
        // The system
        {pattern("no such file or directory"),
         QStringLiteral("Arquivo ou pasta não encontrado: confira o caminho informado.")},
        {pattern("permission denied"),
         QStringLiteral("Sem permissão para usar o arquivo ou a pasta: escolha outra pasta ou "
                        "peça a permissão ao responsável por este computador.")},
        {pattern("no space left on device"),
         QStringLiteral("O disco está cheio: libere espaço e tente de novo.")},
        {pattern("read-only file system"),
         QStringLiteral("A pasta não aceita gravação: escolha outra pasta.")},
        {pattern("connection refused"),
         QStringLiteral("O servidor recusou a conexão: confira se ele está ligado e o endereço "
                        "informado nas Configurações.")},
        {pattern("(?:network is unreachable|no route to host)"),
         QStringLiteral("A rede não alcança o servidor: confira o cabo ou o Wi-Fi deste "
                        "computador.")},
        // The database engine and its driver
        {pattern("field\\s+\"?([A-Za-z0-9_]+)\"?\\s+not found"),
         QStringLiteral("O campo %1 não existe no banco de dados: atualize a estrutura do banco "
                        "(Atualização) ou avise o suporte.")},
        {pattern("column unknown\\s*\\n?\\s*([A-Za-z0-9_.]*)"),
         QStringLiteral("O campo %1 não existe no banco de dados: atualize a estrutura do banco "
                        "(Atualização) ou avise o suporte.")},
        {pattern("table unknown\\s*\\n?\\s*([A-Za-z0-9_]*)"),
         QStringLiteral("A tabela %1 não existe no banco de dados: atualize a estrutura do banco "
                        "(Atualização) ou avise o suporte.")},
        {pattern("'([^']*)' is not a valid integer value"),
         QStringLiteral("\"%1\" não é um número inteiro: corrija o valor informado.")},
        {pattern("'([^']*)' is not a valid (?:floating point|float|numeric) value"),
         QStringLiteral("\"%1\" não é um número: corrija o valor informado.")},
        {pattern("'([^']*)' is not a valid date(?: and time)?"),
         QStringLiteral("\"%1\" não é uma data válida: informe-a como dd/mm/aaaa.")},
        {pattern("the database is not open"),
         QStringLiteral("O banco de dados não está aberto: feche o programa e abra-o de novo.")},
        {pattern("unable to complete network request to host(?: \"([^\"]*)\")?"),
         QStringLiteral("O servidor do banco de dados não respondeu: confira se ele está ligado "
                        "e a rede deste computador.")},
        {pattern("(?:lock conflict on no wait transaction|deadlock|update conflicts with "
                 "concurrent update)"),
         QStringLiteral("Outro computador está alterando o mesmo registro: aguarde um instante "
                        "e tente de novo.")},
        {pattern("violation of (?:PRIMARY or UNIQUE KEY|unique) constraint"),
         QStringLiteral("Já existe um registro com este código: confira o código informado.")},
        {pattern("string right truncation"),
         QStringLiteral("Um texto informado é maior do que o campo aceita: encurte-o.")},
        {pattern("(?:I/O error during|unable to open database|can't connect to (?:local )?"
                 "(?:MySQL|MariaDB) server)"),
         QStringLiteral("O banco de dados não pôde ser aberto: confira o caminho e o servidor "
                        "informados nas Configurações.")},
        {pattern("driver not loaded"),
         QStringLiteral("O componente de acesso ao banco de dados não está instalado: instale "
                        "o programa de novo.")},
    };
    return list;
}

// The engine's context lines say nothing to a clerk once their cause is translated.
const QRegularExpression &contextLine()
{
    // Anchored at both ends, so a line goes only when it is context as a whole: "SQL error code =
    // -204" or a bare "-204" matches. The "unable to ..." form stops at a colon, which keeps a
    // line such as "Unable to execute statement: reason".
    static const QRegularExpression line = pattern(
        "^\\s*(?:dynamic SQL error|SQL error code\\s*=.*|unable to (?:execute|prepare|fetch|"
        "commit|begin|rollback)[^:]*|engine code\\s*=.*|-?\\d+)\\s*$");
    return line;
}

} // namespace

// Trace: "Dynamic SQL Error", "SQL error code = -204", "Table unknown", "C000999" on four lines.
// The first two match no entry and are copied; the third matches together with the fourth and
// becomes the sentence about table C000999; the filter at the end then drops the first two,
// leaving a single line.
QString clerkText(const QString &text)
{
    if (text.isEmpty())
        return text;
    QStringList lines = text.split(u'\n');
    bool changed = false;
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Some causes name their object on the next line ("Table unknown" / "C000999").
        const QString withNext = i + 1 < lines.size() ? line + u'\n' + lines[i + 1] : line;
        bool done = false;
        for (const Translation &t : translations()) {
            // Looks for a backslash followed by n in the pattern's source, not for a real line
            // break. An entry written to span lines must therefore spell out \n; the others see
            // one line, so their \s cannot reach into the next.
            const bool twoLines = t.english.pattern().contains(QLatin1String("\\n"));
            const QRegularExpressionMatch m = t.english.match(twoLines ? withNext : line);
            // A match that starts beyond this line belongs to the next one and is left for the
            // next turn. Otherwise "SQL error code = -204" would claim the "Table unknown" below
            // it.
            if (!m.hasMatch() || m.capturedStart() >= line.size())
                continue;
            QString sentence = t.portuguese;
            // Stops when no placeholder is left, because arg() on a text without one logs a
            // warning. The host name entry captures a name its sentence does not use. An optional
            // group that took no part gives an empty text.
            for (int c = 1; c <= t.english.captureCount() && sentence.contains(u'%'); ++c)
                sentence = sentence.arg(m.captured(c).trimmed());
            // What stood before the match stays and what followed it is dropped: "Backup:
            // Permission denied (13)" keeps "Backup: " and loses "(13)".
            out << line.left(m.capturedStart()) + sentence;
            // The match ran past the line break, so the next line is already used up and must not
            // be shown again. With "Table unknown C000999" on one line the match ends within it
            // and the next line is still processed.
            if (twoLines && m.capturedEnd() > line.size())
                ++i;
            done = changed = true;
            break;
        }
        if (!done)
            out << line;
    }
    // Without a translation the context lines stay too, as they may be the only clue to the cause.
    if (!changed)
        return text;
    QStringList kept;
    for (const QString &line : out)
        if (!contextLine().match(line).hasMatch())
            kept << line;
    // The log keeps the full original, including the lines and details removed above, for whoever
    // has to find the cause.
    qCWarning(clerkLog).noquote() << "mensagem original:" << text;
    return kept.join(u'\n');
}

} // namespace kd::dialogs
