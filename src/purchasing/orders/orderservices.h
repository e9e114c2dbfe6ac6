#pragma once

// What the purchase-order windows get from the frame when they are registered.

#include <QDate>
#include <QString>

#include <functional>

class QDialog;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::purchasing::orders {

struct OrderServices
{
    explicit OrderServices(frame::Tfrmmodulo &m)
        : modulo(m)
    {
    }

    frame::Tfrmmodulo &modulo;
    // A new log-in of a user holding the level ("Excluir Pedido", 4...).
    std::function<bool(const QString &funcao, int nivel)> autentica;
    // Look-ups opened by class name (TfrmLoc_fornecedor, Tfrmxloc_produto).
    ui::FormRegistry *forms = nullptr;
    // logUC(text, kind): joins the writer's transaction on the main connection.
    std::function<void(const QString &text, int kind)> userLog;
    // The program's text log (Logtxt).
    std::function<void(const QString &text)> textLog;
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    // The program folder, where rel/ and PDF/ are.
    QString programFolder;
    // Authorities of the mail server's certificate besides the system's (a PEM file).
    QString mailCaFile;
    // Shows a child window modally; empty: exec(). Tests act on the window here.
    std::function<int(QDialog &)> runDialog;
    // Shows a prepared report; empty: the modal preview.
    std::function<void(report::Report &)> preview;
};

} // namespace kd::purchasing::orders
