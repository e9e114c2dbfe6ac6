/*
 * Drives the real Qt windows behind the dialogs and checks their captions, colours, sizes, focus,
 * keys and answers. Some windows are built directly, prepared, shown and inspected through child
 * widgets found by object name. Backend calls that block in a modal loop are answered by an action
 * armed beforehand, because nothing after such a call runs until the dialog closes. The wait and
 * status windows reached through the backend are single shared instances, so their tests hide them
 * before ending, while the countdown tests use a window of their own and advance it by hand.
 */
#include "platform/dialogs/qtdialogbackend.h"
#include "platform/dialogs/tfaguarde.h"
#include "platform/dialogs/tfrmdialog.h"
#include "platform/dialogs/tfrmstatus.h"
#include "platform/dialogs/tkernel_mensagemmemo.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace kd::dialogs;

namespace {

// Acts on the next modal dialog once its event loop runs.
void whenModal(std::function<void(QWidget *)> act)
{
    // The modal dialog does not exist yet when this is called, so a repeating timer looks for it
    // every 10 ms from inside the loop that the dialog starts.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // Stopped before the action runs, since the action may process events and must not be
            // started twice. deleteLater is used because the timer is still emitting its own
            // signal here.
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

// Finds a widget by object name and names it in the failure when it is missing. EXPECT is used
// because gtest's ASSERT macros work only in functions that return void.
template<typename T>
T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace

TEST(TfrmDialogWindow, ConfirmCaptionAndCancelButtonFollowTheKind)
{
    struct Row
    {
        TfrmDialogTipo tipo;
        const char *confirm;
        bool cancelShown;
    };
    const Row rows[] = {
        {tdtPergunta, "(Enter)\nConfirmar", true},
        {tdtErro, "(Enter)\nSair", false},
        {tdtInfo, "(Enter)\nSair", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.tipo);
        TfrmDialog dialog;
        dialog.prepare("Confirma?", "ARROZ", row.tipo);
        // isVisible() is true only when the window itself is shown, so the cancel button can be
        // checked only after this.
        dialog.show();
        EXPECT_EQ(dialog.ICONE, row.tipo);
        EXPECT_EQ(dialog.windowTitle(), "ARROZ");
        EXPECT_EQ(child<QLabel>(&dialog, "lblmen")->text(), "Confirma?");
        EXPECT_EQ(child<QPushButton>(&dialog, "btnConfirmar")->text(), row.confirm);
        auto *cancel = child<QPushButton>(&dialog, "btnCancelar");
        EXPECT_EQ(cancel->isVisible(), row.cancelShown);
        EXPECT_EQ(cancel->text(), "(Esc)\nCancelar");
        // A short message leaves the dialog at its base size; the growth of long ones has its own
        // test.
        EXPECT_EQ(dialog.size(), QSize(TfrmDialog::kWidth, TfrmDialog::kHeight));
    }
}

TEST(TfrmDialogWindow, MessageIsShownAsPlainText)
{
    TfrmDialog dialog;
    dialog.prepare("<b>ARROZ</b> & <i>FEIJÃO</i>", "", tdtInfo);
    // With Qt's automatic format the tags would be taken as rich text and disappear. Plain text
    // shows a message or product name with "<" or "&" exactly as it is stored.
    EXPECT_EQ(child<QLabel>(&dialog, "lblmen")->textFormat(), Qt::PlainText);
}

TEST(TfrmDialogWindow, LongMessageGrowsTheDialogByTheLabelsGrowth)
{
    // Two shapes of overflow: a sentence that can wrap at its spaces, and 80 letters without a
    // space where it could break. Growth in either direction is accepted, as long as the window
    // grows by the same amount as the label.
    const QString longText = QString("Esta mensagem tem muitas palavras e não cabe. ").repeated(8);
    const QString longWord = QString("X").repeated(80);
    for (const QString &text : {longText, longWord}) {
        TfrmDialog dialog;
        dialog.prepare(text, "", tdtInfo);
        dialog.show();
        const QSize growth = dialog.labelGrowth();
        EXPECT_TRUE(growth.width() > 0 || growth.height() > 0);
        EXPECT_EQ(dialog.size(), QSize(TfrmDialog::kWidth, TfrmDialog::kHeight) + growth);
        // The message still lies inside the grown label.
        EXPECT_GE(child<QLabel>(&dialog, "lblmen")->height(),
                  dialog.height() - TfrmDialog::kHeight + 68);
    }
}

TEST(TfrmDialogWindow, EnterAndConfirmAnswerTrueEscAndCancelFalse)
{
    struct Row
    {
        const char *name;
        TfrmDialogTipo tipo;
        std::function<void(QWidget *)> act;
        bool expected;
    };
    // Both helpers return an action for whenModal, so that each row can hold its own key press or
    // click. Key_Return is the main Enter key and Key_Enter the keypad's; the rows use both.
    auto key = [](Qt::Key k) { return [k](QWidget *w) { QTest::keyClick(w, k); }; };
    auto click = [](const char *name) {
        return [name](QWidget *w) {
            QTest::mouseClick(w->findChild<QPushButton *>(name), Qt::LeftButton);
        };
    };
    const Row rows[] = {
        {"Enter on a question", tdtPergunta, key(Qt::Key_Return), true},
        {"Esc on a question", tdtPergunta, key(Qt::Key_Escape), false},
        {"Confirmar", tdtPergunta, click("btnConfirmar"), true},
        {"Cancelar", tdtPergunta, click("btnCancelar"), false},
        {"Enter on an error", tdtErro, key(Qt::Key_Enter), true},
        {"Esc on an error", tdtErro, key(Qt::Key_Escape), false},
        {"Sair on a notice", tdtInfo, click("btnConfirmar"), true},
        {"Esc on a notice", tdtInfo, key(Qt::Key_Escape), false},
    };
    QtDialogBackend qt;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Armed before exibirDialogo, which does not return until the action has closed the
        // dialog.
        whenModal(row.act);
        // Error and notice dialogs have only the Sair button, which answers true, yet Esc still
        // answers false for them.
        EXPECT_EQ(qt.exibirDialogo("Deseja excluir?", "", row.tipo), row.expected);
    }
}

TEST(MemoWindow, CaptionPictureAndTitleColourFollowTheKind)
{
    struct Row
    {
        TMyIconeMensagemMemo tipo;
        const char *caption;
        const char *image;
        QColor colour;
    };
    const Row rows[] = {
        {icInformacaomm, "Informação", "imgInformacao", QColor(0, 128, 0)},
        {icDeletarmm, "Exclusão", "imgDeletar", QColor(192, 192, 192)},
        {icQuestaomm, "Pergunta", "imgQuestao", QColor(0, 0, 255)},
        {icCuidadomm, "Atenção", "imgCuidado", QColor(0xFF, 0x56, 0x04)},
        {icErromm, "Erro", "imgErro", QColor(255, 0, 0)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.caption);
        TKernel_MensagemMemo window;
        window.prepare({"Falha na conexão", "linha 1\nlinha 2", row.tipo, {mbOkmm}});
        window.show();
        EXPECT_EQ(window.windowTitle(), row.caption);
        // All five pictures are checked for each kind, so exactly the expected one may be visible.
        for (const char *image :
             {"imgInformacao", "imgDeletar", "imgQuestao", "imgCuidado", "imgErro"})
            EXPECT_EQ(child<QLabel>(&window, image)->isVisible(), qstrcmp(image, row.image) == 0)
                << image;
        // Only an error offers to send its message, whatever buttons were asked for.
        EXPECT_EQ(child<QPushButton>(&window, "btEnviaErro")->isVisible(), row.tipo == icErromm);

        const QTextDocument *doc = child<QTextEdit>(&window, "RMensagem")->document();
        // The document holds the title, an empty block, then one block for each line of the text.
        // "linha 1\nlinha 2" therefore gives four blocks, which the next() calls below walk
        // through.
        const QTextBlock title = doc->firstBlock();
        EXPECT_EQ(title.text(), "Falha na conexão");
        // The character format is read from the first run of text in the title, since a block's
        // own format does not tell the colour of its letters.
        const QTextCharFormat chars = title.begin().fragment().charFormat();
        EXPECT_EQ(chars.foreground().color(), row.colour);
        EXPECT_EQ(chars.fontPointSize(), 15);
        EXPECT_EQ(title.blockFormat().lineHeight(), 150);
        EXPECT_EQ(title.next().text(), "");
        EXPECT_EQ(title.next().next().text(), "linha 1");
        EXPECT_EQ(title.next().next().next().text(), "linha 2");
        // The title's colour must not run on into the body.
        EXPECT_NE(title.next().next().begin().fragment().charFormat().foreground().color(),
                  row.colour);
    }
}

TEST(MemoWindow, ButtonPanelsCaptionsAndFocus)
{
    TKernel_MensagemMemo window;
    // Both button sets at once: both panels are visible and Ok takes the focus.
    window.prepare({"t", "x", icQuestaomm, {mbSimNaomm, mbOkmm}});
    window.show();
    EXPECT_TRUE(child<QWidget>(&window, "pnBtSimNao")->isVisible());
    EXPECT_TRUE(child<QWidget>(&window, "pnBtOK")->isVisible());
    EXPECT_EQ(child<QPushButton>(&window, "btSim")->text(), "&Sim");
    EXPECT_EQ(child<QPushButton>(&window, "btNao")->text(), "Esc | Não");
    EXPECT_EQ(child<QPushButton>(&window, "btOk")->text(), "&Ok");
    auto *enviar = child<QPushButton>(&window, "btEnviaErro");
    EXPECT_EQ(enviar->text(), "&Enviar    ");
    EXPECT_EQ(enviar->toolTip(), "Enviar mensagem de erro para o suporte.");
    EXPECT_EQ(window.focusWidget(), child<QPushButton>(&window, "btOk"));

    TKernel_MensagemMemo simNao;
    simNao.prepare({"t", "x", icQuestaomm, {mbSimNaomm}});
    simNao.show();
    EXPECT_FALSE(child<QWidget>(&simNao, "pnBtOK")->isVisible());
    // With only Sim and Não offered, the focus starts on Não, the answer that refuses.
    EXPECT_EQ(simNao.focusWidget(), child<QPushButton>(&simNao, "btNao"));

    // An empty list hides both panels; the window can then still be left with Esc, as the modal
    // test below does.
    TKernel_MensagemMemo none;
    none.prepare({"t", "x", icInformacaomm, {}});
    none.show();
    EXPECT_FALSE(child<QWidget>(&none, "pnBtSimNao")->isVisible());
    EXPECT_FALSE(child<QWidget>(&none, "pnBtOK")->isVisible());
}

TEST(MemoWindow, KeypadMinusHidesAndPlusShowsTheSendErrorButton)
{
    TKernel_MensagemMemo window;
    window.prepare({"Erro", "x", icErromm, {mbOkmm}});
    window.show();
    auto *enviar = child<QPushButton>(&window, "btEnviaErro");
    ASSERT_TRUE(enviar->isVisible());
    // The keypad modifier is what tells this key from the minus of the main keyboard, which has
    // the same key code.
    QTest::keyClick(&window, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_FALSE(enviar->isVisible());
    QTest::keyClick(&window, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_TRUE(enviar->isVisible());
    // The minus of the main keyboard is not the keypad's.
    QTest::keyClick(&window, Qt::Key_Minus);
    EXPECT_TRUE(enviar->isVisible());
}

TEST(MemoWindow, ModalAnswerByButton)
{
    struct Row
    {
        const char *name;
        QList<TMyButtons> botoes;
        const char *button; // nullptr: Esc
        bool expected;
    };
    const Row rows[] = {
        {"Sim", {mbSimNaomm}, "btSim", true},  {"Não", {mbSimNaomm}, "btNao", false},
        {"Esc", {mbSimNaomm}, nullptr, false}, {"Ok", {mbOkmm}, "btOk", true},
        {"Enviar", {}, "btEnviaErro", true},   {"Esc with no buttons", {}, nullptr, false},
    };
    QtDialogBackend qt;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Capturing the row by reference is enough, because the action runs before mensagemMemo
        // returns in the same pass of the loop.
        whenModal([&row](QWidget *w) {
            if (row.button)
                QTest::mouseClick(w->findChild<QPushButton *>(row.button), Qt::LeftButton);
            else
                QTest::keyClick(w, Qt::Key_Escape);
        });
        // Each row uses the error kind, since the "Enviar" row has to click a button that is
        // visible only for errors. That button closes the window with true even when no other
        // button was asked for.
        EXPECT_EQ(qt.mensagemMemo({"t", "x", icErromm, row.botoes}), row.expected);
    }
}

TEST(QtMessageBox, PortugueseCaptionsDefaultAndPlainText)
{
    MessageRequest request;
    request.icon = Icon::Warning;
    request.title = "Atenção";
    request.text = "<b>Existe um cliente cadastrado com este nome!</b>";
    request.buttons = Button::Yes | Button::No;
    request.defaultButton = Button::No;
    // The box is built without being run, so its contents can be read with no modal loop.
    auto box = QtDialogBackend::createMessageBox(request);
    EXPECT_EQ(box->windowTitle(), "Atenção");
    EXPECT_EQ(box->text(), request.text);
    // Plain text again, so the tags in the message are shown and not interpreted.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    ASSERT_EQ(box->buttons().size(), 2);
    EXPECT_EQ(box->button(QMessageBox::Yes)->text(), "&Sim");
    EXPECT_EQ(box->button(QMessageBox::No)->text(), "&Não");
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));

    // This second box covers the captions of the remaining buttons; its other properties are not
    // checked again.
    request.buttons = Button::Ok | Button::Cancel | Button::Abort | Button::Retry | Button::Ignore
                      | Button::Close;
    box = QtDialogBackend::createMessageBox(request);
    EXPECT_EQ(box->button(QMessageBox::Ok)->text(), "OK");
    EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), "Cancelar");
    EXPECT_EQ(box->button(QMessageBox::Abort)->text(), "&Anular");
    EXPECT_EQ(box->button(QMessageBox::Retry)->text(), "&Repetir");
    EXPECT_EQ(box->button(QMessageBox::Ignore)->text(), "&Ignorar");
    EXPECT_EQ(box->button(QMessageBox::Close)->text(), "&Fechar");
}

// The box has no Cancel button for Esc to fall on, so Esc has to count as No. The same request is
// shown twice, once for each way of answering.
TEST(QtMessageBox, AnswersTheButtonPressedAndEscapeAsNo)
{
    QtDialogBackend qt;
    MessageRequest request;
    request.title = "Aviso";
    request.text = "Confirma o encerramento do Sistema?";
    request.buttons = Button::Yes | Button::No;
    whenModal([](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    EXPECT_EQ(qt.message(request), Button::Yes);
    whenModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(qt.message(request), Button::No);
}

TEST(QtInputBox, ShowsPromptDefaultAndEchoAndAnswersTheTypedText)
{
    InputRequest request{"Config. Terminal", "Nº Terminal (3 Digitos)", "001", Echo::Password};
    // As with the message box, the dialog is built but not run, so the prompt, default and echo
    // mode can be read directly.
    auto dialog = QtDialogBackend::createInputDialog(request);
    EXPECT_EQ(dialog->windowTitle(), "Config. Terminal");
    EXPECT_EQ(dialog->labelText(), "Nº Terminal (3 Digitos)");
    EXPECT_EQ(dialog->textValue(), "001");
    EXPECT_EQ(dialog->textEchoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog->okButtonText(), "OK");
    EXPECT_EQ(dialog->cancelButtonText(), "Cancelar");

    QtDialogBackend qt;
    request.echo = Echo::Normal;
    whenModal([](QWidget *w) {
        auto *edit = w->findChild<QLineEdit *>();
        // The field starts with "001"; selecting it all makes the typed digits replace the
        // default.
        edit->selectAll();
        QTest::keyClicks(edit, "007");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QString value;
    EXPECT_TRUE(qt.input(request, &value));
    EXPECT_EQ(value, "007");
    whenModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
    // A marker different from both the default and the typed text shows that cancelling leaves the
    // caller's variable alone.
    value = "unchanged";
    EXPECT_FALSE(qt.input(request, &value));
    EXPECT_EQ(value, "unchanged");
}

TEST(WaitWindow, ShowsReusesAndHidesTheOneWindow)
{
    QtDialogBackend qt;
    // An empty request means close. Sent first, it must leave the window hidden.
    qt.aguarde({}); // FechaAguarde before any Aguarde
    TFAguarde *window = TFAguarde::instance();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Aguarde");

    qt.aguarde({"Aguarde", "atualizando o banco de dados...", 0, true, false});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(child<QLabel>(window, "lbTitulo")->text(), "Aguarde");
    EXPECT_EQ(child<QLabel>(window, "lbTexto")->text(), "atualizando o banco de dados...");
    qt.aguarde({"Importação", "Importando Itens 12", 0, true, false});
    // A second request while the window is open only changes its texts; it must not make another
    // window.
    EXPECT_EQ(TFAguarde::instance(), window);
    EXPECT_EQ(child<QLabel>(window, "lbTitulo")->text(), "Importação");
    EXPECT_EQ(child<QLabel>(window, "lbTexto")->text(), "Importando Itens 12");
    // Neither request asks for automatic closing, so no countdown may be running.
    EXPECT_FALSE(window->Timer1.isActive());

    qt.aguarde({});
    EXPECT_FALSE(window->isVisible());
    // Closing hides the window and keeps the instance for the next request.
    EXPECT_EQ(TFAguarde::instance(), window);
}

TEST(WaitWindow, CountdownShowsTheSecondsLeftAndHidesAtZero)
{
    // The countdown shows the window even when the request does not ask for it to be shown, so
    // both values must behave alike.
    for (const bool mostra : {true, false}) {
        SCOPED_TRACE(mostra ? "shown" : "not asked to show");
        TFAguarde window;
        window.aguarde({"Aguarde", "x", 3, mostra, true});
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.windowTitle(), "Aguarde");
        EXPECT_TRUE(window.Timer1.isActive());
        EXPECT_EQ(window.Timer1.interval(), 1000);
        // tick() is called by hand, so the test need not wait for the one-second timer. From 3,
        // the first tick shows 2 and the second shows 1 with the window still open; the third,
        // below, shows 0, hides it and stops the timer.
        for (const char *expected : {"Aguarde:. 2", "Aguarde:. 1"}) {
            window.tick();
            EXPECT_EQ(window.windowTitle(), expected);
            EXPECT_TRUE(window.isVisible());
        }
        window.tick();
        EXPECT_EQ(window.windowTitle(), "Aguarde:. 0");
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.Timer1.isActive());
    }
}

TEST(WaitWindow, HidingStopsACountdownSoTheNextShowingStays)
{
    TFAguarde window;
    window.aguarde({"Aguarde", "x", 2, true, true});
    // Closing early has to stop the timer too. If the two-second countdown went on, it would hide
    // the next message, which asked for no countdown.
    window.aguarde({});
    EXPECT_FALSE(window.Timer1.isActive());
    window.aguarde({"Aguarde", "y", 0, true, false});
    EXPECT_FALSE(window.Timer1.isActive());
    EXPECT_TRUE(window.isVisible());

    // Esc also hides a wait window that has no countdown.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST(StatusWindow, ShowsTheTextAndHides)
{
    QtDialogBackend qt;
    qt.status("Enviando lote...", true);
    TfrmStatus *window = TfrmStatus::instance();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "NFe");
    EXPECT_EQ(window->lblStatus->text(), "Enviando lote...");
    EXPECT_EQ(child<QLabel>(window, "lblTitulo")->text(), "Status da NFe");
    // Hiding the shared instance here keeps it from staying open during later tests.
    qt.status(QString(), false);
    EXPECT_FALSE(window->isVisible());
}
