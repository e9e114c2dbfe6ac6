// A counter workstation of the shop on a database server, run as a program of its own by the
// road of a server that goes away: the data module started from the program folder in
// KARDOMIR_HOME (its ini/com.ini names the server), the program's warnings in its
// logMANAGER.txt, every message relayed to the road ("message <title>|<text>", answered by a
// line "Ok", "Yes" or "No"). It reads one command a line:
//   sale <code>  opens the sale window with two lines typed, "F5 | Concluir" opens the
//                closing, says "closing" and waits for a line; then "F5 | Confirmar", Esc when
//                the closing stays open, "F9 | Cancelar" when the sale window stays open; says
//                "ended saved" or "ended cancelled"
//   quit
#include "../../sales/terminalprocess.h"
#include "frame/datamodule.h"
#include "frame/textlog.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialogbackend.h"
#include "platform/os/paths.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/guardedapplication.h"
#include "platform/ui/modalrunner.h"
#include "sales/closing/closingservices.h"
#include "sales/closing/tfrmvenda_fechamento.h"
#include "sales/counter/counterservices.h"
#include "sales/counter/saleworktable.h"
#include "sales/counter/tfrmvenda.h"
#include "salesdocs/printing/tfrmvenda_impressaocp.h"

#include <QPushButton>
#include <QTest>
#include <QTextStream>

namespace {

using kd::testing::say;

// One stream serves main, the dialogs and the sale. QTextStream reads ahead, so a second one on
// standard input could miss lines that the first has already buffered. It is set in main before a
// dialog can ask.
QTextStream *s_in = nullptr;

// The protocol is one message a line; a line break in a dialog's text would reach the road as a
// second message.
QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Every dialog goes to the road, which answers it.
class RelayedDialogs final : public kd::dialogs::DialogBackend
{
public:
    // Sends the message and blocks until the road answers, which holds the program as a modal box
    // would. An answer other than "Yes" or "No" counts as Ok, and so does the end of the input;
    // the buttons the request offers are not looked at.
    kd::dialogs::Button message(const kd::dialogs::MessageRequest &request) override
    {
        say(QStringLiteral("message ") + request.title + QLatin1Char('|') + oneLine(request.text));
        const QString answer = s_in->readLine().trimmed();
        if (answer == u"Yes")
            return kd::dialogs::Button::Yes;
        if (answer == u"No")
            return kd::dialogs::Button::No;
        return kd::dialogs::Button::Ok;
    }
    // The answer is read to keep question and reply in step, then dropped: the input always counts
    // as cancelled, and the caller's string stays as it was.
    bool input(const kd::dialogs::InputRequest &request, QString *) override
    {
        say(QStringLiteral("message input|") + oneLine(request.prompt));
        s_in->readLine();
        return false;
    }
    bool exibirDialogo(const QString &mensagem, const QString &caption,
                       kd::dialogs::TfrmDialogTipo) override
    {
        say(QStringLiteral("message ") + caption + QLatin1Char('|') + oneLine(mensagem));
        return s_in->readLine().trimmed() == u"Yes";
    }
    bool chooseFile(const kd::dialogs::FileRequest &, QString *) override { return false; }
    // Anything but "No" accepts here, the reverse of exibirDialogo, where only "Yes" does. An "Ok"
    // therefore passes a memo and refuses a dialogue.
    bool mensagemMemo(const kd::dialogs::MemoRequest &request) override
    {
        say(QStringLiteral("message ") + request.titulo + QLatin1Char('|')
            + oneLine(request.texto));
        return s_in->readLine().trimmed() != u"No";
    }
    // Waiting and status notes are not passed on, because the road answers what it reads and would
    // take them for messages out of turn.
    void aguarde(const kd::dialogs::WaitRequest &) override {}
    void status(const QString &, bool) override {}
};

void addLine(kd::sales::SaleWorkTable &table, const char *code, const char *name,
             const char *barcode, double qtde, double unitario)
{
    kd::sales::WorkLine w;
    w.codproduto = QString::fromLatin1(code);
    w.produto = QString::fromLatin1(name);
    w.codbarras = QString::fromLatin1(barcode);
    w.numeracao = QStringLiteral("UN");
    w.qtde = qtde;
    w.unitario = unitario;
    w.total = qtde * unitario;
    w.cst = QStringLiteral("000");
    w.aliquota = 17;
    w.piscofins = QStringLiteral("S");
    table.addLine(w);
}

// Runs one sale from the open window to its end and returns the line for main to say. The closing
// runs nested inside the click on "bfinalizar", and the messages of the sale are answered by the
// road while that click is still under way.
QString sell(kd::frame::Tfrmmodulo &modulo, kd::sales::CounterServices &counter,
             const QString &code)
{
    kd::db::Dataset &registers = *modulo.qrcaixa_operador;
    if (!registers.isOpen())
        registers.open();
    registers.locate(QStringLiteral("CODIGO"), QStringLiteral("000001"));
    kd::sales::Tfrmvenda sale(counter);
    kd::sales::SaleHeader &h = sale.session().header;
    h.vendaCodigo = code;
    h.vendaData = QDate::currentDate();
    h.caixaCodigo = QStringLiteral("000001");
    h.vendedorCodigo = QStringLiteral("000003");
    h.vendedorNome = QStringLiteral("MARTA");
    h.clienteCodigo = QStringLiteral("000001");
    h.clienteNome = QStringLiteral("PADARIA BOA VISTA");
    sale.show();
    sale.activateWindow();
    if (!QTest::qWaitForWindowActive(&sale))
        return QStringLiteral("not shown");
    // The window clears the terminal's lines as it opens: these are typed after.
    addLine(sale.workTable(), "000040", "FARINHA 5KG", "7890000000401", 3, 18.5);
    addLine(sale.workTable(), "000041", "FERMENTO 500G", "7890000000418", 2, 7.25);
    // The lines were put into the work table behind the window's back, so the window has to read
    // them again before the closing is asked for.
    sale.refreshLines();

    kd::ui::ModalRunner closing;
    kd::ui::ModalRunner receipt;
    // Both handlers must be armed before the click that opens their window, since that click does
    // not return while the window is up. The receipt's is therefore set inside the closing's,
    // ahead of the confirmation, and sends the receipt away with Esc.
    closing.whenShown<kd::sales::Tfrmvenda_fechamento>(
        [&](kd::sales::Tfrmvenda_fechamento &w) {
            receipt.whenShown<kd::salesdocs::Tfrmvenda_impressaoCP>(
                [](kd::salesdocs::Tfrmvenda_impressaoCP &r) {
                    QTest::keyClick(&r, Qt::Key_Escape);
                },
                60000);
            w.activateWindow();
            if (!QTest::qWaitForWindowActive(&w))
                say(QStringLiteral("closing not active"));
            say(QStringLiteral("closing"));
            // The road's moment to act on the server: the closing is open and nothing is confirmed
            // until its line arrives.
            s_in->readLine();
            QTest::mouseClick(w.bgravar(), Qt::LeftButton);
            // A closing that saved has gone by now. One still visible failed to save, and Esc
            // leads back to the sale window.
            if (w.isVisible())
                QTest::keyClick(&w, Qt::Key_Escape);
        },
        60000);
    QTest::mouseClick(sale.findChild<QPushButton *>(QStringLiteral("bfinalizar")), Qt::LeftButton);
    // After a stored sale the window has closed by itself; if it is still there, the sale is
    // cancelled, which brings the question the road answers with "Yes".
    if (sale.isVisible())
        QTest::mouseClick(sale.findChild<QPushButton *>(QStringLiteral("bcancelar")),
                          Qt::LeftButton);
    if (sale.isVisible())
        return QStringLiteral("ended open");
    // The window is closed but the object still lives in this function, so its session can tell a
    // stored sale from a cancelled one.
    return sale.session().vendaConcluida ? QStringLiteral("ended saved")
                                         : QStringLiteral("ended cancelled");
}

} // namespace

int main(int argc, char *argv[])
{
    kd::ui::GuardedApplication app(argc, argv);
    QTextStream in(stdin);
    s_in = &in;
    const kd::db::ConnectionParams params = kd::testing::readTerminalParams(in);
    // The terminal number comes on the line after the connection parameters, so the two reads must
    // keep this order.
    const QString terminal = in.readLine().trimmed();
    RelayedDialogs dialogs;
    kd::dialogs::setBackend(&dialogs);
    const kd::frame::TextLogWarnings textLog;

    kd::frame::Tfrmmodulo modulo;
    kd::frame::Tfrmmodulo::setCurrent(&modulo);
    kd::frame::DataModuleOptions options;
    options.programFolder = kd::os::sDiretorioAplicacao();
    // Only the account comes from the parameters; the server and database are left to the ini in
    // the program folder, as on a real workstation.
    if (params.isMySql()) {
        options.accounts.mysqlUser = params.user;
        options.accounts.mysqlPassword = params.password;
    } else {
        options.accounts.firebirdUser = params.user;
        options.accounts.firebirdPassword = params.password;
    }
    if (modulo.DataModuleCreate(options).endProgram) {
        // Said in place of "ready", so the road fails on it at once and does not sit out its
        // minute of silence.
        say(QStringLiteral("not started"));
        return 1;
    }
    modulo.numero_terminal = terminal;
    modulo.natoperacao = QStringLiteral("venda");

    kd::ui::FormRegistry forms;
    kd::sales::ClosingServices closingServices(modulo);
    closingServices.forms = &forms;
    closingServices.autentica = [](const QString &, int) { return true; };
    // The closing works on the sale window that opened it, so the owner must be a Tfrmvenda: the
    // cast is dereferenced as it is. The services are captured by reference and have to outlive
    // the forms built here.
    forms.add(kd::sales::Tfrmvenda::closingForm(), [&](QWidget *owner) -> QDialog * {
        auto *closing = new kd::sales::Tfrmvenda_fechamento(
            closingServices, *qobject_cast<kd::sales::Tfrmvenda *>(owner), owner);
        closing->setPrinter([](const kd::salesdocs::SalePrintContext &) {});
        return closing;
    });
    kd::sales::CounterServices counter(modulo);
    counter.forms = &forms;
    counter.autentica = [](const QString &, int) { return true; };

    say(QStringLiteral("ready"));
    for (;;) {
        // Any word other than "sale" ends the loop, and so does the end of the input, which reads
        // as an empty line. value() gives an empty string for a missing part, where an index would
        // be out of range.
        const QStringList command = in.readLine().trimmed().split(QLatin1Char(' '));
        if (command.value(0) == u"sale")
            say(sell(modulo, counter, command.value(1)));
        else
            break;
    }
    // The backend is a local of this function, so it is taken out before it is destroyed.
    kd::dialogs::setBackend(nullptr);
    return 0;
}
