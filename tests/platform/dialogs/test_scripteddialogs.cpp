/*
 * Checks the scripted dialog backend, which lets tests answer dialogs without a person at the
 * screen. Answers are queued beforehand and taken in order, one for each dialog that asks
 * something, and each such call is recorded with its texts, icon, buttons and outcome. A dialog
 * with no answer left, or with one it cannot take, becomes a problem that also goes to the failure
 * handler. Wait and status windows are kept in a list of their own and use up no answer. The
 * fixture gathers the reports so that the tests can count them.
 */
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/dialogs/tkernel_mensagemmemo.h"

#include <gtest/gtest.h>

using namespace kd::dialogs;

namespace {

// A script whose problems are collected here instead of warned about.
class Script : public ::testing::Test
{
protected:
    Script()
    {
        script.setFailureHandler([this](const QString &p) { reported << p; });
    }

    ScopedDialogScript script;
    QStringList reported;
};

} // namespace

TEST_F(Script, AnswersAreConsumedInOrderAndEachCallIsRecordedExactly)
{
    // The queue must follow the order of the dialogs below: No for the message, Ok for the notice,
    // "002" for the input box.
    script.answer(Button::No);
    script.answer(Button::Ok);
    script.answerText("002");

    EXPECT_EQ(message(Icon::Critical, "Atenção", "Caixa não cadastrado!\nDeseja tentar outra vez?",
                      Button::Yes | Button::No),
              Button::No);
    information("Aviso!", "Caminho Criado com Sucesso!");
    QString terminal = "001";
    EXPECT_TRUE(inputText("Config. Terminal", "Nº Terminal (3 Digitos)", &terminal));
    EXPECT_EQ(terminal, "002");

    ASSERT_EQ(script.calls().size(), 3);
    const DialogCall &first = script.calls()[0];
    EXPECT_EQ(first.kind, DialogCall::Kind::Message);
    EXPECT_EQ(first.title, "Atenção");
    EXPECT_EQ(first.text, "Caixa não cadastrado!\nDeseja tentar outra vez?");
    EXPECT_EQ(first.icon, Icon::Critical);
    EXPECT_EQ(first.buttons, Button::Yes | Button::No);
    const DialogCall &second = script.calls()[1];
    EXPECT_EQ(second.icon, Icon::Information);
    // A notice offers Ok alone, although its caller never names a button.
    EXPECT_EQ(second.buttons, Buttons(Button::Ok));
    const DialogCall &third = script.calls()[2];
    EXPECT_EQ(third.kind, DialogCall::Kind::Input);
    EXPECT_EQ(third.title, "Config. Terminal");
    EXPECT_EQ(third.text, "Nº Terminal (3 Digitos)");
    // The record keeps the default that the dialog was opened with, "001", and not the "002" that
    // answered it.
    EXPECT_EQ(third.value, "001");
    EXPECT_TRUE(script.problems().isEmpty()) << script.problems().join('\n').toStdString();
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(Script, QuestionKeepsItsDefaultButtonAndWarningAndErrorTheirIcons)
{
    script.answer(Button::Yes);
    script.answer(Button::Ok);
    script.answer(Button::Ok);
    EXPECT_EQ(question("Aviso", "Tem certeza que deseja zerar o estoque?",
                       Button::Yes | Button::No, Button::No),
              Button::Yes);
    warning("Aviso", "w");
    error("Erro!", "Acesso não permitido!");
    ASSERT_EQ(script.calls().size(), 3);
    EXPECT_EQ(script.calls()[0].icon, Icon::Question);
    // The default button is recorded as asked for, regardless of the Yes that was scripted.
    EXPECT_EQ(script.calls()[0].defaultButton, Button::No);
    EXPECT_EQ(script.calls()[1].icon, Icon::Warning);
    EXPECT_EQ(script.calls()[2].icon, Icon::Critical);
    EXPECT_EQ(script.calls()[2].title, "Erro!");
}

TEST_F(Script, UnansweredDialogIsReportedAndAnsweredAsEscape)
{
    // Nothing is queued here. Each dialog then gets what Esc would give: No from a Yes/No message,
    // false from ExibirDialogo, and false with the value untouched from an input box.
    EXPECT_EQ(message(Icon::Question, "t", "Deseja continuar?", Button::Yes | Button::No),
              Button::No);
    EXPECT_FALSE(ExibirDialogo("Confirma?", "", tdtPergunta));
    QString value = "30";
    EXPECT_FALSE(inputText("Serviços Periódicos", "Quantidade de Dias:", &value));
    EXPECT_EQ(value, "30");

    ASSERT_EQ(script.unanswered().size(), 3);
    EXPECT_EQ(script.unanswered()[0].text, "Deseja continuar?");
    // The same three dialogs appear as unanswered, as problems and as reports to the handler, one
    // report for each.
    EXPECT_EQ(reported.size(), 3);
    EXPECT_EQ(script.problems().size(), 3);
    EXPECT_TRUE(reported[0].contains("Deseja continuar?")) << reported[0].toStdString();
}

TEST_F(Script, AnswerThatDoesNotFitTheDialogIsAProblem)
{
    // Each row pairs a queued answer with a dialog that cannot take it: a button that is not
    // offered, text where buttons are expected, or a confirmation where there is nothing to
    // confirm with.
    struct Row
    {
        const char *name;
        std::function<void(ScriptedDialogs &)> scriptIt;
        std::function<void()> ask;
    };
    const Row rows[] = {
        {"button not offered", [](ScriptedDialogs &s) { s.answer(Button::Yes); },
         [] { information("t", "only OK"); }},
        {"text for a message", [](ScriptedDialogs &s) { s.answerText("x"); },
         [] { information("t", "x"); }},
        {"accept for a message", [](ScriptedDialogs &s) { s.accept(); },
         [] { information("t", "x"); }},
        {"text for ExibirDialogo", [](ScriptedDialogs &s) { s.answerText("x"); },
         [] { ExibirDialogo("m", "", tdtInfo); }},
        {"Sim where only Ok is shown", [](ScriptedDialogs &s) { s.answer(Button::Yes); },
         [] { TKernel_MensagemMemo::Mensagem("t", "x", icInformacaomm, {mbOkmm}); }},
        {"confirm a memo with no buttons", [](ScriptedDialogs &s) { s.accept(); },
         [] { TKernel_MensagemMemo::Mensagem("t", "x", icCuidadomm, {}); }},
        {"Yes for an input box", [](ScriptedDialogs &s) { s.answer(Button::Yes); },
         [] { inputBox("t", "p", "d"); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one fixture, so the script and the collected reports both start empty
        // each time. Otherwise the counts below would add up over the rows.
        script.clear();
        reported.clear();
        row.scriptIt(script);
        row.ask();
        ASSERT_EQ(script.calls().size(), 1);
        EXPECT_FALSE(script.calls()[0].answered);
        EXPECT_TRUE(script.calls()[0].problem.contains("does not fit"));
        EXPECT_EQ(reported.size(), 1);
        // The answer that did not fit is used up all the same, so it cannot slip on to the next
        // dialog.
        EXPECT_EQ(script.pendingAnswers(), 0);
    }
}

TEST(ScopedScript, RestoresThePreviousBackendAndReportsUnusedAnswers)
{
    QStringList reported;
    // Set before either script is built, so that a report made while a script is being destroyed
    // reaches this list.
    ScopedDialogScript::setDefaultFailureHandler([&](const QString &p) { reported << p; });
    {
        ScopedDialogScript outer;
        {
            ScopedDialogScript inner;
            // The newest script becomes the active backend, and the outer one takes over again
            // when the inner one is destroyed.
            EXPECT_EQ(&backend(), &inner);
            inner.answer(Button::Ok);
            // The notice below takes the Ok, which leaves this reject unused. It is reported when
            // the inner scope ends, and it is the only report, since the outer script was given no
            // answers.
            inner.reject();
            information("t", "x");
        }
        EXPECT_EQ(&backend(), &outer);
        EXPECT_TRUE(outer.calls().isEmpty());
    }
    // The handler refers to the local list, so it is removed before the list goes out of scope.
    ScopedDialogScript::setDefaultFailureHandler(nullptr);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0], "answer never used: reject");
}

TEST_F(Script, InputBoxKeepsItsDefaultWhenCancelledOrAcceptedAsIs)
{
    // The four answers serve the four input boxes below in turn: reject and accept both return
    // "NF123.txt", the text replaces it, and the Cancel button makes inputText return false.
    script.reject();
    script.accept();
    script.answerText("Relatorio.txt");
    script.answer(Button::Cancel);
    EXPECT_EQ(inputBox("NFe", "Nome do Arquivo", "NF123.txt"), "NF123.txt");
    EXPECT_EQ(inputBox("NFe", "Nome do Arquivo", "NF123.txt"), "NF123.txt");
    EXPECT_EQ(inputBox("NFe", "Nome do Arquivo", "NF123.txt"), "Relatorio.txt");
    QString password = "old";
    EXPECT_FALSE(inputText("Senha", "Informe a senha", &password, Echo::Password));
    EXPECT_EQ(password, "old");
    EXPECT_EQ(script.calls()[3].echo, Echo::Password);
    EXPECT_TRUE(script.problems().isEmpty()) << script.problems().join('\n').toStdString();
}

TEST_F(Script, FileChoosersAnswerAPathOrNothingAndRecordWhatTheyAsked)
{
    script.answerText("/tmp/notas.pdf");
    script.reject();
    script.answerText("/srv/fotos");
    // An input box can accept its default, but a file chooser has no path to accept. This answer
    // therefore gives an empty path and the single report counted at the end.
    script.accept();
    EXPECT_EQ(saveFile("Salvar como PDF", "relatorio.pdf", "PDF (*.pdf)"), "/tmp/notas.pdf");
    // A cancelled chooser returns an empty path.
    EXPECT_EQ(openFile("Selecione o Arquivo"), "");
    EXPECT_EQ(chooseFolder("Pasta das fotos", "/srv"), "/srv/fotos");
    EXPECT_EQ(openFile("Logo", "", "Bitmaps (*.bmp)"), "") << "no path a test could mean";

    ASSERT_EQ(script.calls().size(), 4);
    const DialogCall &pdf = script.calls()[0];
    EXPECT_EQ(pdf.kind, DialogCall::Kind::File);
    EXPECT_EQ(pdf.fileKind, FileRequest::Kind::Save);
    EXPECT_EQ(pdf.title, "Salvar como PDF");
    // For a chooser, the recorded value is the file name suggested to the user and not the path
    // that was answered.
    EXPECT_EQ(pdf.value, "relatorio.pdf");
    EXPECT_EQ(pdf.filter, "PDF (*.pdf)");
    EXPECT_EQ(script.calls()[1].fileKind, FileRequest::Kind::Open);
    EXPECT_EQ(script.calls()[2].fileKind, FileRequest::Kind::Folder);
    EXPECT_EQ(reported.size(), 1);
    script.clear();
}

TEST_F(Script, ExibirDialogoAnswersForItsThreeKinds)
{
    struct Row
    {
        TfrmDialogTipo tipo;
        bool confirm;
        bool expected;
        Icon icon;
        Buttons buttons;
    };
    // A question offers Yes and Cancel, while errors and notices offer Yes alone. Rejecting is
    // still a valid answer to those, as Esc is in the real window, so the rows with false must
    // cause no report.
    const Row rows[] = {
        {tdtPergunta, true, true, Icon::Question, Button::Yes | Button::Cancel},
        {tdtPergunta, false, false, Icon::Question, Button::Yes | Button::Cancel},
        {tdtErro, true, true, Icon::Critical, Button::Yes},
        {tdtErro, false, false, Icon::Critical, Button::Yes},
        {tdtInfo, true, true, Icon::Information, Button::Yes},
        {tdtInfo, false, false, Icon::Information, Button::Yes},
    };
    for (const Row &row : rows) {
        // Streamed into one message so that a failure names both the kind and the answer of its
        // row.
        SCOPED_TRACE(testing::Message() << "kind " << row.tipo << " confirm " << row.confirm);
        script.clear();
        if (row.confirm)
            script.accept();
        else
            script.reject();
        EXPECT_EQ(ExibirDialogo("Deseja excluir o item?", "ARROZ 5KG", row.tipo), row.expected);
        ASSERT_EQ(script.calls().size(), 1);
        const DialogCall &call = script.calls()[0];
        EXPECT_EQ(call.kind, DialogCall::Kind::Dialogo);
        EXPECT_EQ(call.dialogoTipo, row.tipo);
        EXPECT_EQ(call.text, "Deseja excluir o item?");
        EXPECT_EQ(call.title, "ARROZ 5KG");
        EXPECT_EQ(call.icon, row.icon);
        EXPECT_EQ(call.buttons, row.buttons);
        EXPECT_TRUE(reported.isEmpty());
    }
}

TEST_F(Script, ExibirDialogoLiftsAnInputBlock)
{
    // With input blocked nobody could answer a dialog, so ExibirDialogo has to lift the block.
    // This holds for the scripted backend too.
    bloquearEntrada();
    ASSERT_TRUE(entradaBloqueada());
    script.accept();
    ExibirDialogo("m", "", tdtInfo);
    EXPECT_FALSE(entradaBloqueada());
}

TEST_F(Script, MensagemRecordsItsParametersAndAnswersByButtonSet)
{
    struct Row
    {
        const char *name;
        TMyIconeMensagemMemo tipo;
        QList<TMyButtons> botoes;
        Button answer; // NoButton: Esc
        bool expected;
        Buttons offered;
    };
    // The offered buttons do not depend on the list alone. With an empty list, an error still
    // offers Ok, which stands for its send button, while icCuidadomm offers nothing and can only
    // be left with Esc. Asking for both sets offers Yes, No and Ok together.
    const Row rows[] = {
        {"Sim", icQuestaomm, {mbSimNaomm}, Button::Yes, true, Button::Yes | Button::No},
        {"Não", icQuestaomm, {mbSimNaomm}, Button::No, false, Button::Yes | Button::No},
        {"Esc", icQuestaomm, {mbSimNaomm}, Button::NoButton, false, Button::Yes | Button::No},
        {"Ok", icInformacaomm, {mbOkmm}, Button::Ok, true, Button::Ok},
        {"Enviar of an error", icErromm, {}, Button::Ok, true, Button::Ok},
        {"no buttons, Esc", icCuidadomm, {}, Button::NoButton, false, Buttons()},
        {"both, Ok",
         icDeletarmm,
         {mbSimNaomm, mbOkmm},
         Button::Ok,
         true,
         Button::Yes | Button::No | Button::Ok},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        script.clear();
        // NoButton marks the rows left with Esc. They are scripted with reject(), because there is
        // no button to name.
        if (row.answer == Button::NoButton)
            script.reject();
        else
            script.answer(row.answer);
        EXPECT_EQ(TKernel_MensagemMemo::Mensagem("Rejeição 539", "Duplicidade de NF-e", row.tipo,
                                                 row.botoes),
                  row.expected);
        ASSERT_EQ(script.calls().size(), 1);
        const DialogCall &call = script.calls()[0];
        EXPECT_EQ(call.kind, DialogCall::Kind::Memo);
        EXPECT_EQ(call.title, "Rejeição 539");
        EXPECT_EQ(call.text, "Duplicidade de NF-e");
        EXPECT_EQ(call.memoTipo, row.tipo);
        // The list is recorded as the caller gave it, next to the buttons worked out from it.
        EXPECT_EQ(call.memoBotoes, row.botoes);
        EXPECT_EQ(call.buttons, row.offered);
        EXPECT_TRUE(reported.isEmpty()) << reported.join('\n').toStdString();
    }
}

TEST_F(Script, WaitAndStatusWindowsAreRecordedWithoutAnswers)
{
    Aguarde("Aguarde", "atualizando o banco de dados...");
    EXPECT_TRUE(script.waitVisible());
    FechaAguarde();
    EXPECT_FALSE(script.waitVisible());
    // A three-second countdown that does not ask to be shown still counts as visible, as it does
    // in the real window.
    Aguarde("Aguarde", "x", 3, false, true);
    EXPECT_TRUE(script.waitVisible());
    mostraStatus("Enviando lote...");
    fechaStatus();

    // Five entries: the first wait window, its closing, the countdown, the status text and the
    // closing of the status window.
    ASSERT_EQ(script.windowCalls().size(), 5);
    const WaitRequest &first = script.windowCalls()[0].wait;
    EXPECT_EQ(first.titulo, "Aguarde");
    EXPECT_EQ(first.texto, "atualizando o banco de dados...");
    EXPECT_TRUE(first.mostra);
    EXPECT_FALSE(first.fechaAutomatico);
    // FechaAguarde is recorded as a wait request with empty texts and both flags off, which is how
    // a closing is told from an opening.
    const WaitRequest &closing = script.windowCalls()[1].wait;
    EXPECT_TRUE(closing.titulo.isEmpty() && closing.texto.isEmpty());
    EXPECT_FALSE(closing.mostra || closing.fechaAutomatico);
    EXPECT_EQ(script.windowCalls()[2].wait.timeOut, 3);
    EXPECT_EQ(script.windowCalls()[3].kind, WindowCall::Kind::Status);
    EXPECT_EQ(script.windowCalls()[3].statusText, "Enviando lote...");
    EXPECT_TRUE(script.windowCalls()[3].statusVisible);
    EXPECT_FALSE(script.windowCalls()[4].statusVisible);
    // None of these windows asks anything, so no dialog call is recorded and the empty answer
    // queue is not a problem.
    EXPECT_TRUE(script.calls().isEmpty());
    EXPECT_TRUE(script.problems().isEmpty());
}
