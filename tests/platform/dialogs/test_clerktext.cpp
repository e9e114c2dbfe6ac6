/*
 * Checks that clerkText turns English causes from libraries and the database engine into
 * Portuguese sentences that say what to do, and returns Portuguese text unchanged. One table pairs
 * each English message with a piece of the expected sentence, and a pattern of English words
 * guards the rest of it. The last test goes through the error dialog with a scripted answer and a
 * temporary Qt message handler, to see that the box and the log get different texts.
 */
#include "platform/dialogs/clerktext.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/scopeddialogscript.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using kd::dialogs::clerkText;

// Words of the libraries' and the engine's English that must never reach a clerk.
const QRegularExpression kEnglish(
    QStringLiteral("\\b(the|not|found|failed|unable|error|could|couldn't|such|file|connection|"
                   "database|invalid|field|host|resolve|denied|request|value|unknown)\\b"),
    QRegularExpression::CaseInsensitiveOption);

// A row names only a piece of the sentence, so the whole result is also searched for English
// words. Rows with a prefix, such as "Erro ao gravar /tmp/x/a.txt:", check that the prefix
// survives and only the cause after it is replaced. Names are carried over: "Column unknown"
// followed by TIPO_ITEM on the next line gives "O campo TIPO_ITEM não existe".
TEST(ClerkText, EnglishCausesBecomePortugueseWithWhatToDoNext)
{
    struct Row
    {
        const char *english;
        const char *portuguese; // a piece of what the clerk reads
    };
    const Row rows[] = {
        {"Não foi possível enviar o e-mail: Couldn't resolve host name",
         "Não foi possível enviar o e-mail: O endereço do servidor não foi encontrado: confira"},
        {"Could not resolve host: nfe.fazenda.gov.br",
         "O endereço do servidor não foi encontrado"},
        {"Failed to connect to 127.0.0.1 port 25: Connection refused",
         "O servidor não aceitou a conexão"},
        {"Timeout was reached", "demorou demais para responder"},
        {"Erro ao gravar /tmp/x/a.txt: No such file or directory",
         "Erro ao gravar /tmp/x/a.txt: Arquivo ou pasta não encontrado: confira o caminho"},
        {"Permission denied", "Sem permissão para usar o arquivo ou a pasta"},
        {"Field TIPO not found", "O campo TIPO não existe no banco de dados: atualize"},
        {"Dynamic SQL Error\nSQL error code = -206\nColumn unknown\nTIPO_ITEM",
         "O campo TIPO_ITEM não existe no banco de dados"},
        {"'17-019' is not a valid integer value", "\"17-019\" não é um número inteiro: corrija"},
        {"Unable to complete network request to host \"servidor\".",
         "O servidor do banco de dados não respondeu"},
        {"lock conflict on no wait transaction", "Outro computador está alterando"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.english);
        const QString shown = clerkText(QString::fromUtf8(row.english));
        EXPECT_TRUE(shown.contains(QString::fromUtf8(row.portuguese))) << shown.toStdString();
        // The pattern matches whole words in any case, so one leftover "file" or "Error" fails the
        // row even when the expected piece is there.
        EXPECT_FALSE(kEnglish.match(shown).hasMatch()) << shown.toStdString();
    }
}

TEST(ClerkText, PortugueseTextIsLeftAsItIs)
{
    // The last entry checks that an empty message comes back empty instead of gaining a sentence.
    for (const char *text : {"Registro não encontrado!", "Arquivo salvo em /srv/rps.txt",
                             "Deseja gerar remessa?", ""}) {
        EXPECT_EQ(clerkText(QString::fromUtf8(text)), QString::fromUtf8(text));
    }
}

// The message box shows the sentence; the log keeps what the library said.
TEST(ClerkText, TheMessageBoxShowsTheSentenceAndTheLogTheOriginal)
{
    kd::dialogs::ScopedDialogScript script;
    script.answer(kd::dialogs::Button::Ok);
    // The Qt message handler is a plain function pointer, so the lambda cannot capture; it can
    // reach a static list. The list outlives the test, so it is cleared for repeated runs.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { logged << text; });
    kd::dialogs::error(QStringLiteral("Erro"), QStringLiteral("Couldn't resolve host name"));
    // The previous handler goes back before the first ASSERT, which would otherwise leave the test
    // with this one still installed.
    qInstallMessageHandler(previous);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains(QStringLiteral("Couldn't resolve host name")));
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_TRUE(script.calls().first().text.startsWith(
        QStringLiteral("O endereço do servidor não foi encontrado")));
}

} // namespace
