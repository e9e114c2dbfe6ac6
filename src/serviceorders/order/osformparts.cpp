/*
 * Gives an order window its building blocks: a code for a new order, product and service entries,
 * the checks before closing, and the save. The functions tell the user themselves what is wrong
 * and answer with an empty optional, false or a refusal, so that the caller can simply stop.
 * chooseProductLine asks for product and quantity and hands them to productLine, which reads the
 * record, has a serial or grid cell chosen and works out the total. saveOpenOrder puts a question
 * in front of writeOpenOrder, which does the writing.
 */
#include "serviceorders/order/osformparts.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "platform/text/numberformat.h"
#include "platform/ui/codefield.h"
#include "platform/ui/formregistry.h"
#include "sales/counter/tfrmvenda_grade.h"
#include "sales/counter/tfrmvenda_serial.h"
#include "serviceorders/order/oswriter.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace kd::serviceorders {

namespace {
const QString kPartsAtencao = QStringLiteral("Atenção");
} // namespace

// makeWindow has to return a window that keeps the working set alive until finished is emitted,
// since the handler still reads it through a plain pointer. An order that is still new at that
// moment gives its code back to the counter.
QDialog *newOrderWindow(frame::Tfrmmodulo &modulo,
                        const std::function<QDialog *(std::unique_ptr<OsWorkingSet>)> &makeWindow)
{
    const QString code = modulo.codifica(QStringLiteral("000051"));
    auto set = std::make_unique<OsWorkingSet>(OsWorkingSet::include(code, QDate::currentDate()));
    const OsWorkingSet *order = set.get();
    QDialog *window = makeWindow(std::move(set));
    frame::Tfrmmodulo *counters = &modulo;
    QObject::connect(window, &QDialog::finished, window, [counters, order, code] {
        if (order->isNew())
            counters->devolveCodigo(QStringLiteral("000051"), code);
    });
    // Deletion on close is deferred to the event loop, so the handler above runs while the window
    // and its order still exist.
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

std::optional<OsService> serviceByCode(db::Connection &connection, const QString &code)
{
    std::optional<OsService> service
        = ServiceOrderReads(connection).service(ui::zeroFill(code.trimmed()));
    if (!service)
        dialogs::message(dialogs::Icon::Warning, kPartsAtencao,
                         QStringLiteral("Serviço não encontrado!"));
    return service;
}

// An empty answer means that no lookup form is registered or that nothing was chosen. The clearing
// keeps the choice of an earlier lookup from being returned.
QString lookedUpServiceCode(QWidget *owner, frame::Tfrmmodulo &modulo, ui::FormRegistry *forms)
{
    if (!forms || !forms->contains(QStringLiteral("Tfrmxloc_servico")))
        return {};
    modulo.loc_retorno1.clear();
    forms->open(QStringLiteral("Tfrmxloc_servico"), owner);
    return modulo.loc_retorno1;
}

QString quantityPrompt()
{
    return QStringLiteral("Quantidade:");
}

// pickProduct, when set, stands in for the lookup form. With neither, or with nothing chosen, the
// code stays empty and the function ends without a message. productLine does not test the
// quantity, so the test for a number above zero has to happen here.
std::optional<OsProductLine> chooseProductLine(QWidget *owner, frame::Tfrmmodulo &modulo,
                                               const OsWorkingSet &set,
                                               const ProductPickers &pickers)
{
    QString code;
    if (pickers.pickProduct) {
        code = pickers.pickProduct(owner);
    } else if (pickers.forms) {
        modulo.loc_retorno1.clear();
        pickers.forms->open(QStringLiteral("Tfrmxloc_produto"), owner);
        code = modulo.loc_retorno1;
    }
    if (code.isEmpty())
        return std::nullopt;
    const QString typed = dialogs::inputBox(QStringLiteral("Produto"), quantityPrompt(),
                                            QStringLiteral("1"));
    const std::optional<double> quantity = text::parseFloat(typed);
    if (!quantity || *quantity <= 0.0) {
        dialogs::message(dialogs::Icon::Warning, kPartsAtencao,
                         QStringLiteral("Quantidade inválida!"));
        return std::nullopt;
    }
    return productLine(owner, modulo.Conexao, set, code, *quantity, pickers);
}

std::optional<OsProductLine> productLine(QWidget *owner, db::Connection &connection,
                                         const OsWorkingSet &set, const QString &code,
                                         double quantity, const ProductPickers &pickers)
{
    const ServiceOrderReads reads(connection);
    const std::optional<QVariantMap> found = reads.product(code);
    if (!found) {
        dialogs::message(dialogs::Icon::Warning, kPartsAtencao,
                         QStringLiteral("Produto não encontrado!"));
        return std::nullopt;
    }
    const QVariantMap &product = *found;
    OsProductLine line;
    line.codproduto = product.value(QStringLiteral("CODIGO")).toString();
    line.produto = product.value(QStringLiteral("PRODUTO")).toString();
    line.unidade = product.value(QStringLiteral("UNIDADE")).toString();
    line.cst = product.value(QStringLiteral("CST")).toString();
    line.aliquota = product.value(QStringLiteral("ALIQUOTA")).toDouble();
    line.unitario = product.value(QStringLiteral("PRECOVENDA")).toDouble();
    line.qtde = quantity;
    // The serial goes before the grid: a product marked for both gets a serial and is not asked
    // for a grid cell.
    if (product.value(QStringLiteral("USA_SERIAL")).toInt() == 1) {
        QList<QVariantMap> serials = reads.freeSerials(line.codproduto);
        // A serial already on a line of this order is not offered again.
        serials.erase(std::remove_if(serials.begin(), serials.end(),
                                     [&](const QVariantMap &s) {
                                         return set.holdsSerial(
                                             line.codproduto,
                                             s.value(QStringLiteral("SERIAL")).toString());
                                     }),
                      serials.end());
        // Empty also when the free serials are all on this order already, as they were taken out
        // just above.
        if (serials.isEmpty()) {
            dialogs::message(
                dialogs::Icon::Warning, kPartsAtencao,
                QStringLiteral("Produto utiliza controle de serial mas não tem nenhum "
                               "serial cadastrado!"));
            return std::nullopt;
        }
        // The choice is an index into the shortened list, so that same list must be shown and
        // read. The range test covers an answer outside it, and leaving without a choice ends the
        // function without a message.
        const std::optional<int> chosen = pickers.pickSerial
                                              ? pickers.pickSerial(owner, serials)
                                              : sales::Tfrmvenda_serial::escolher(owner, serials);
        if (!chosen || *chosen < 0 || *chosen >= serials.size())
            return std::nullopt;
        line.serial = serials.at(*chosen).value(QStringLiteral("SERIAL")).toString();
        // One serial is one piece.
        line.qtde = 1.0;
    } else if (product.value(QStringLiteral("USA_GRADE")).toInt() == 1) {
        const QList<QVariantMap> cells = reads.gridCells(line.codproduto);
        if (cells.isEmpty()) {
            dialogs::message(
                dialogs::Icon::Warning, kPartsAtencao,
                QStringLiteral("Não foi encontrado nenhum registro de grade para este "
                               "produto!"));
            return std::nullopt;
        }
        const std::optional<int> chosen = pickers.pickCell
                                              ? pickers.pickCell(owner, cells)
                                              : sales::Tfrmvenda_grade::escolher(owner, cells);
        if (!chosen || *chosen < 0 || *chosen >= cells.size())
            return std::nullopt;
        line.codgrade = cells.at(*chosen).value(QStringLiteral("CODIGO")).toString();
    }
    // Computed last, because the serial branch may have set the quantity to 1: a price of 9.90
    // with 3 typed gives 9.90 with a serial and 29.70 without. Rounding to two places turns 1.99 ×
    // 0.333 = 0.66267 into 0.66.
    line.total = text::Arredondar(2, line.unitario * line.qtde);
    return line;
}

// True means that the row took the value. A refused amount leaves the old one, but an unknown
// technician empties code and name, so a false answer does not mean an unchanged row.
bool editServiceCell(db::Connection &connection, OsService &service, ServiceCell cell,
                     const QString &typed)
{
    if (cell == ServiceCell::Valor) {
        // A refused value leaves the row's value as it was.
        try {
            service.valor = text::readMoney(typed, QStringLiteral("Valor")).toDouble();
        } catch (const kd::Error &e) {
            dialogs::message(dialogs::Icon::Warning, kPartsAtencao, e.text());
            return false;
        }
        return true;
    }
    if (cell == ServiceCell::Complemento) {
        service.complemento = typed.left(50);
        return true;
    }
    // An empty text is a valid entry that removes the technician; it skips the search and reaches
    // the assignments below, which set code and name together.
    const QString code = typed.trimmed().isEmpty() ? QString() : ui::zeroFill(typed.trimmed());
    QString name;
    if (!code.isEmpty()) {
        name = ServiceOrderReads(connection).technicianName(code);
        if (name.isEmpty()) {
            dialogs::message(dialogs::Icon::Warning, kPartsAtencao,
                             QStringLiteral("Técnico não encontrado!"));
            service.codtecnico.clear();
            service.tecnico.clear();
            return false;
        }
    }
    service.codtecnico = code;
    service.tecnico = name;
    return true;
}

bool codeFoundOrSaid(db::Connection &connection, OsRegister which, const QString &code)
{
    const bool found = ServiceOrderReads(connection).exists(which, code);
    if (!found)
        dialogs::warning(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
    return found;
}

bool hasAttendantAndCustomer(const OsWorkingSet &set)
{
    // Blanks count as missing. The customer is looked at when the attendant is there, so one
    // message appears at a time.
    if (set.text(QStringLiteral("CODATENDENTE")).trimmed().isEmpty()) {
        dialogs::message(dialogs::Icon::Warning, kPartsAtencao,
                         QStringLiteral("Não foi informado o atendente!"));
        return false;
    }
    if (set.customer().trimmed().isEmpty()) {
        dialogs::message(dialogs::Icon::Warning, kPartsAtencao,
                         QStringLiteral("Não foi informado o cliente!"));
        return false;
    }
    return true;
}

std::optional<QDateTime> openGeneralCashDay(db::Connection &connection)
{
    std::optional<QDateTime> day = ServiceOrderReads(connection).openGeneralCashDay();
    if (!day)
        dialogs::message(dialogs::Icon::Critical, kPartsAtencao,
                         QStringLiteral("O caixa do sistema está fechado! Favor verificar!"));
    return day;
}

// The conclusion date comes first and has its own answer, so the caller can tell it from a refusal
// and the log-in is not asked for in vain. The operator's dataset is looked at after the log-in.
ClosingCheck checkClosing(QWidget *owner, frame::Tfrmmodulo &modulo, const OsWorkingSet &set,
                          const CashLogIn &autenticaCaixa)
{
    if (!set.value(QStringLiteral("CONCLUSAO_DATA")).toDateTime().isValid()) {
        dialogs::message(dialogs::Icon::Warning, kPartsAtencao,
                         QStringLiteral("Favor informar a data da conclusão!"));
        return ClosingCheck::NoConclusionDate;
    }
    if (!autenticaCaixa || !autenticaCaixa(owner, QStringLiteral("Fechamento O.S."), 0)) {
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Aviso"),
                         QStringLiteral("Não autorizado!"));
        return ClosingCheck::Refused;
    }
    db::Dataset *operador = modulo.qrcaixa_operador;
    // Null, closed and empty are ruled out before field is read; the order of these tests matters.
    if (!operador || !operador->isOpen() || operador->isEmpty()
        || operador->field(QStringLiteral("SITUACAO")).asInt() != 1) {
        dialogs::message(dialogs::Icon::Warning, kPartsAtencao,
                         QStringLiteral("Este caixa está fechado! Favor verificar..."));
        return ClosingCheck::Refused;
    }
    return ClosingCheck::Allowed;
}

QString closingQuestion()
{
    return QStringLiteral("Confirma o encerramento desta O.S.?");
}

bool saveOpenOrder(frame::Tfrmmodulo &modulo, OsWorkingSet &saving)
{
    if (dialogs::question(kPartsAtencao, closingQuestion()) != dialogs::Button::Yes)
        return false;
    return writeOpenOrder(modulo, saving);
}

bool writeOpenOrder(frame::Tfrmmodulo &modulo, OsWorkingSet &saving)
{
    // The number in ST follows the text in SITUACAO: 3 for executando, 2 for anything else. Even a
    // closed order would thus become 2, so this is for open orders. The value stays in saving when
    // the save fails.
    saving.setValue(QStringLiteral("ST"),
                    saving.text(QStringLiteral("SITUACAO")) == OsWorkingSet::executando() ? 3 : 2);
    try {
        // The lookups are refreshed before the order is written, and inside the try, so a failure
        // there is reported in the same way and nothing is saved.
        saving.refreshLookups(modulo.Conexao);
        OsWriter(modulo.Conexao, [&modulo](const QString &counter) {
            return modulo.codifica(counter);
        }).save(saving);
    } catch (const SerialTaken &taken) {
        dialogs::message(dialogs::Icon::Critical, kPartsAtencao, taken.text());
        return false;
    } catch (const Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    return true;
}

bool confirmCancel()
{
    // An answer other than Yes keeps the order, and No is preset, so a hasty Enter cancels
    // nothing.
    return dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção!"),
                            QStringLiteral("Tem certeza que deseja cancelar esta Ordem de "
                                           "Serviço?"),
                            dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
           == dialogs::Button::Yes;
}

// Gives the line edit in which Enter was pressed, or null when the event does not concern the
// caller. enovo_servico is left out, and so is the inner edit of an editable combo box, recognised
// by its parent.
QLineEdit *enteredField(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return nullptr;
    const int key = static_cast<QKeyEvent *>(event)->key();
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || !edit
        || edit->objectName() == QLatin1String("enovo_servico")
        || qobject_cast<QComboBox *>(edit->parent()))
        return nullptr;
    return edit;
}

} // namespace kd::serviceorders
