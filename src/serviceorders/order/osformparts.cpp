#include "serviceorders/order/osformparts.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "platform/text/numberformat.h"
#include "platform/ui/codefield.h"
#include "serviceorders/order/oswriter.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>

namespace kd::serviceorders {

namespace {
const QString kPartsAtencao = QStringLiteral("Atenção");
} // namespace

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
    if (!operador || !operador->isOpen() || operador->isEmpty()
        || operador->field(QStringLiteral("SITUACAO")).asInt() != 1) {
        dialogs::message(dialogs::Icon::Warning, kPartsAtencao,
                         QStringLiteral("Este caixa está fechado! Favor verificar..."));
        return ClosingCheck::Refused;
    }
    return ClosingCheck::Allowed;
}

bool saveOpenOrder(frame::Tfrmmodulo &modulo, OsWorkingSet &saving)
{
    if (dialogs::question(kPartsAtencao, QStringLiteral("Confirma o encerramento desta O.S.?"))
        != dialogs::Button::Yes)
        return false;
    saving.setValue(QStringLiteral("ST"),
                    saving.text(QStringLiteral("SITUACAO")) == OsWorkingSet::executando() ? 3 : 2);
    try {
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
    return dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção!"),
                            QStringLiteral("Tem certeza que deseja cancelar esta Ordem de "
                                           "Serviço?"),
                            dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
           == dialogs::Button::Yes;
}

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
