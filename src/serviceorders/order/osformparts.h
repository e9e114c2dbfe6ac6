#pragma once

// What the general and the workshop's service-order forms do alike: a new order's window, the
// service found by code, a service cell typed, the attendant and customer asked for, the general cash and the
// cash operator's log-in before a closing, the open save, the cancel question and Enter as
// Tab. Each shows its own message and answers whether the form may go on.

#include "serviceorders/order/osworkingset.h"
#include "serviceorders/order/serviceorderreads.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QEvent;
class QLineEdit;
class QObject;
class QWidget;

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::serviceorders {

// A window over a new order of today, made by `makeWindow` over the order it is handed and keeps
// while it lives: the order's code is drawn from its counter and given back when the window
// closes with the order never written. The window is deleted on close.
QDialog *newOrderWindow(frame::Tfrmmodulo &modulo,
                        const std::function<QDialog *(std::unique_ptr<OsWorkingSet>)> &makeWindow);

// The service of that code as a new row of the order; none after "Serviço não encontrado!".
std::optional<OsService> serviceByCode(db::Connection &connection, const QString &code);

// The services look-up (Tfrmxloc_servico of forms) after a code that is no service: the code
// chosen, empty when none was or the look-up is not there.
QString lookedUpServiceCode(QWidget *owner, frame::Tfrmmodulo &modulo, ui::FormRegistry *forms);

// A typed cell of a service row: its value, its complement, or its technician by code (false
// after "Técnico não encontrado!", the technician then cleared; false after a value that is no
// amount or is negative, the value then left as it was).
enum class ServiceCell { Valor, Complemento, Tecnico };
bool editServiceCell(db::Connection &connection, OsService &service, ServiceCell cell,
                     const QString &typed);

// What "F9 | Incluir" of an order asks for: the product (by default the product look-up
// Tfrmxloc_produto of forms), its serial and its grid cell (by default the counter's pickers).
struct ProductPickers
{
    ui::FormRegistry *forms = nullptr;
    std::function<QString(QWidget *owner)> pickProduct;
    std::function<std::optional<int>(QWidget *owner, const QList<QVariantMap> &rows)> pickSerial;
    std::function<std::optional<int>(QWidget *owner, const QList<QVariantMap> &rows)> pickCell;
};

QString quantityPrompt();

// "F9 | Incluir": the product chosen, its quantity asked ("Quantidade:"), and its line as
// productLine makes it; none when nothing was chosen or after the message that says why.
std::optional<OsProductLine> chooseProductLine(QWidget *owner, frame::Tfrmmodulo &modulo,
                                               const OsWorkingSet &set,
                                               const ProductPickers &pickers);

// The order's line of that product and quantity at its sale price: a product with serials
// takes one free serial that no line of the order holds (one piece), a product with a grid
// one of its cells; none after "Produto não encontrado!" or when no serial or cell was
// picked.
std::optional<OsProductLine> productLine(QWidget *owner, db::Connection &connection,
                                         const OsWorkingSet &set, const QString &code,
                                         double quantity, const ProductPickers &pickers);

// Whether the register holds the code; "Registro não encontrado!!" when not.
bool codeFoundOrSaid(db::Connection &connection, OsRegister which, const QString &code);

// The attendant and the customer a save needs.
bool hasAttendantAndCustomer(const OsWorkingSet &set);

// The general cash register's day when it is open; none after its message.
std::optional<QDateTime> openGeneralCashDay(db::Connection &connection);

// The conclusion date, the cash operator's log-in and an open register before a closing.
enum class ClosingCheck { Allowed, NoConclusionDate, Refused };
using CashLogIn = std::function<bool(QWidget *owner, const QString &funcao, int nivel)>;
ClosingCheck checkClosing(QWidget *owner, frame::Tfrmmodulo &modulo, const OsWorkingSet &set,
                          const CashLogIn &autenticaCaixa);

// "Confirma o encerramento desta O.S.?" and the open order's write in its own unit of work
// (ST 2 or 3 first): false, with the reason shown, when it was not written.
bool saveOpenOrder(frame::Tfrmmodulo &modulo, OsWorkingSet &saving);
// The open order's write alone, without the question.
bool writeOpenOrder(frame::Tfrmmodulo &modulo, OsWorkingSet &saving);
QString closingQuestion();

// "Tem certeza que deseja cancelar esta Ordem de Serviço?"
bool confirmCancel();

// The line edit Enter was pressed in, when it moves on to the next field (not a drop-down's,
// not the new-service code); none for any other event.
QLineEdit *enteredField(QObject *watched, QEvent *event);

} // namespace kd::serviceorders
