/*
 * Supplies the form registry with factories that build the receivables document windows on demand,
 * each called with the widget that asks for it. A factory returns nullptr when its owner is
 * unsuitable, when there is nothing to work on or when a log-in is refused. The marked and current
 * rows are read when a factory or handler runs, not at registration. The factories keep pointers
 * to the services and some to the registry, so both have to outlive them. The tipoboleto window
 * goes back through the registry, opening most choices by name with the receivables window as
 * owner.
 */
#include "receivables/documents/documentforms.h"

#include "frame/commands.h"
#include "frame/datamodule.h"
#include "frame/startup.h"
#include "frame/userlog.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/ui/formregistry.h"
#include "receivables/documents/tfrmcontasreceber_duplicata.h"
#include "receivables/documents/tfrmcontasreceber_ficha_varios.h"
#include "receivables/documents/tfrmcontasreceber_impressao.h"
#include "receivables/documents/tfrmcontasreceber_renegociar.h"
#include "receivables/documents/tfrmcontasreceber_tipoboleto.h"
#include "receivables/documents/tradebills.h"
#include "receivables/tfrmcontasreceber.h"

#include <QLineEdit>
#include <QSqlQuery>

namespace kd::receivables::documents {

namespace {

int currentRowOf(const Tfrmcontasreceber &window)
{
    return window.currentRow();
}

// The debt statement of the customer the window is on: her rows of the list, the company
// header and the feed; refused (nullptr, with a message) while the list is of every customer.
QDialog *statementWindow(frame::Tfrmmodulo &modulo, Tfrmcontasreceber &receivables)
{
    const auto *code = receivables.findChild<QLineEdit *>(QStringLiteral("Edit3"));
    const auto *typed = receivables.findChild<QLineEdit *>(QStringLiteral("edit1"));
    const bool everybody = typed && typed->text().trimmed() == QLatin1String("*");
    // Either field may be absent. Without Edit3, or with "*" in edit1, the customer stays empty
    // and no query is run.
    const QString customer = code && !everybody ? code->text().trimmed() : QString();
    QSqlQuery c = customer.isEmpty()
                      ? QSqlQuery()
                      : db::exec(modulo.Conexao,
                                 QStringLiteral("SELECT CODIGO, NOME, CPF, RG FROM C000007 "
                                                "WHERE CODIGO = ?"),
                                 {customer});
    // The empty test comes first, so next() is not called on the blank query. A code without a
    // C000007 row gets the same message.
    if (customer.isEmpty() || !c.next()) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Informe o cliente para imprimir o extrato!"));
        return nullptr;
    }
    DebtStatement header;
    header.codigo = c.value(0).toString().trimmed();
    header.nome = c.value(1).toString().trimmed();
    header.cpf = c.value(2).toString().trimmed();
    header.rg = c.value(3).toString().trimmed();
    header.fantasia = modulo.emitente_fantasia;
    header.endereco = modulo.emitente_endereco;
    header.cidade = modulo.emitente_cidade;
    header.cep = modulo.emitente_cep;
    header.telefone = modulo.emitente_telefone;
    header.emissao = QDate::currentDate();
    QSqlQuery config = db::exec(modulo.Conexao,
                                QStringLiteral("SELECT EXTRATO_TIPONOTA, BOBINA_SUBIRPAPEL "
                                               "FROM C000001"));
    int model = 0;
    // Without a C000001 row both the model and the feed stay 0. A stored feed is held to 0..50, so
    // 80 becomes 50 and -3 becomes 0.
    if (config.next()) {
        model = config.value(0).toInt();
        header.feedLines = qBound(0, config.value(1).toInt(), 50);
    }
    QList<StatementRow> rows;
    for (const ListedRow &r : receivables.list().rows()) {
        // Both sides are trimmed, so padding in the stored codes cannot keep a customer's rows
        // out. A customer with no listed rows is not refused; the window just gets an empty list.
        if (r.row.codcliente.trimmed() != header.codigo)
            continue;
        // Rows are passed on whatever their filtro; the flag only tells the window which of them
        // have filtro 1.
        rows << StatementRow{
            r.filtro == 1, {r.row.dataEmissao, r.row.dataVencimento, r.figures.dias, r.restante}};
    }
    return new Tfrmcontasreceber_impressao(modulo, header, rows, model, &receivables);
}

} // namespace

void registerDocumentForms(ui::FormRegistry &forms, frame::FrameServices &services,
                           DocumentFormOptions options)
{
    frame::FrameServices *frame = &services;
    // userLog is tested at each call, so a log attached after registration is still used, and
    // having none is not an error.
    auto logUC = [frame](const QString &text, int kind) {
        if (frame->userLog)
            frame->userLog->logUC(text, kind);
    };
    const QString folder = options.programFolder.isEmpty() ? os::sDiretorioAplicacao()
                                                           : options.programFolder;
    const auto preview = options.preview;
    // The renegotiations: the marked rows (the current one when none is), after a log-in.
    auto renegotiation = [frame, logUC, folder, preview](const QString &funcao, bool bills) {
        // Captures by value because the returned factory outlives this call; references to funcao,
        // bills or the folder would dangle.
        return [=](QWidget *owner) -> QDialog * {
            auto *receivables = qobject_cast<Tfrmcontasreceber *>(owner);
            if (!receivables || receivables->list().rows().isEmpty())
                return nullptr;
            // Has to come before renegotiationInput, which collects marked rows only.
            if (receivables->list().rselecao() == 0)
                receivables->toggleCurrent();
            if (!frame->access.autentica(funcao, 3)) {
                dialogs::error(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
                return nullptr;
            }
            // The window gets copies of the rows as listed now. Renegotiation::save compares them
            // with the database later, so a change made meanwhile is noticed there.
            RenegotiationInput input = renegotiationInput(receivables->list(),
                                                          currentRowOf(*receivables));
            Tfrmcontasreceber_renegociar *window = nullptr;
            if (bills) {
                // Kept under its own type first, because the preview runner is set on the
                // trade-bill window and not through the base pointer.
                auto *d = new Tfrmcontasreceber_duplicata(
                    frame->modulo, std::move(input), RenegotiationServices{logUC}, folder, owner);
                d->setPreviewRunner(preview);
                window = d;
            } else {
                window = new Tfrmcontasreceber_renegociar(frame->modulo, std::move(input),
                                                          RenegotiationServices{logUC}, owner);
            }
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        };
    };
    forms.add(QStringLiteral("Tfrmcontasreceber_renegociar"),
              renegotiation(QStringLiteral("Renegociar Prestações"), false));
    forms.add(QStringLiteral("Tfrmcontasreceber_duplicata"),
              renegotiation(QStringLiteral("Duplicata"), true));
    ui::FormRegistry *boletos = &forms;
    forms.add(
        QStringLiteral("Tfrmcontasreceber_tipoboleto"),
        [frame, boletos, folder, preview](QWidget *owner) -> QDialog * {
            auto *receivables = qobject_cast<Tfrmcontasreceber *>(owner);
            if (!receivables)
                return nullptr;
            auto *window = new Tfrmcontasreceber_tipoboleto(owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            // finished is emitted before the dialog is destroyed, so choice() still reads a live
            // window. Naming receivables as the context object drops the connection if that window
            // goes first.
            QObject::connect(window, &QDialog::finished, receivables, [=] {
                switch (window->choice()) {
                case 1:
                    boletos->open(QStringLiteral("Tfrmcontasreceber_cedente"), receivables);
                    break;
                case 2:
                    // The log-in is asked for here, before the registry is called; choice 4 leaves
                    // it to the factory it opens.
                    if (!frame->access.autentica(QStringLiteral("Boleto Prestações"), 3))
                        dialogs::error(QStringLiteral("Atenção"),
                                       QStringLiteral("Acesso não permitido!"));
                    else
                        boletos->open(QStringLiteral("Tfrmcontasreceber_boleto"), receivables);
                    break;
                case 3: {
                    QList<ListedRow> marked;
                    for (int index : receivables->list().marked())
                        marked << receivables->list().rows().at(index);
                    QString failure;
                    // A kd::Error becomes a message here because Qt does not support exceptions
                    // leaving a slot. previewTradeBills reports through its returned text, so both
                    // kinds of failure end in the same dialog and an empty text shows nothing.
                    try {
                        report::RowSet bills = individualTradeBills(frame->modulo, marked);
                        failure = previewTradeBills(bills, folder, preview, receivables);
                    } catch (const kd::Error &e) {
                        failure = e.text();
                    }
                    if (!failure.isEmpty())
                        dialogs::error(QStringLiteral("Atenção"), failure);
                    break;
                }
                case 4:
                    // Runs the factory registered above, which asks for the "Duplicata" log-in
                    // itself and marks the current row if none is marked.
                    boletos->open(QStringLiteral("Tfrmcontasreceber_duplicata"), receivables);
                    break;
                default:
                    break;
                }
            });
            return window;
        });
    forms.add(QStringLiteral("Tfrmcontasreceber_impressao"), [frame](QWidget *owner) -> QDialog * {
        auto *receivables = qobject_cast<Tfrmcontasreceber *>(owner);
        if (!receivables)
            return nullptr;
        // May be nullptr, after statementWindow has already told the user why.
        QDialog *window = statementWindow(frame->modulo, *receivables);
        if (window)
            window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    ui::FormRegistry *registry = &forms;
    forms.add(QStringLiteral("Tfrmcontasreceber_ficha_varios"),
              [frame, registry](QWidget *owner) -> QDialog * {
                  // An unset autentica_caixa refuses in the same way as a failed log-in; testing
                  // it first also avoids calling an empty function.
                  if (!frame->autentica_caixa
                      || !frame->autentica_caixa(owner, QStringLiteral("Incluir Conta"), 0))
                      return nullptr;
                  // The window's log-in callback holds this pointer into services, not a copy, so
                  // services must outlive the window.
                  frame::MainWindowAccess *access = &frame->access;
                  auto *window = new Tfrmcontasreceber_ficha_varios(
                      frame->modulo,
                      [access](const QString &funcao, int nivel) {
                          return access->autentica(funcao, nivel);
                      },
                      registry, owner);
                  window->setAttribute(Qt::WA_DeleteOnClose);
                  return window;
              });
}

} // namespace kd::receivables::documents
