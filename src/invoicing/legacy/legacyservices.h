#pragma once

// What the legacy invoice windows need of the program: the data module (connection, record
// codes, the look-ups' hand-over fields), the form registry, the supervisor's authorisation,
// and the save that writes the draft (the instalments, payments and the one unit of work
// live with it).

#include <QDialog>
#include <QString>

#include <functional>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::invoicing {

class Tfrmnotafiscal;

struct LegacyInvoiceServices
{
    frame::Tfrmmodulo &modulo;
    ui::FormRegistry *forms = nullptr;
    // autentica(funcao, nivel): a supervisor's new log-in. Empty: refused.
    std::function<bool(const QString &funcao, int nivel)> autentica;
    // "F2 | Gravar": writes the form's draft; true closes the form. Empty: nothing is saved.
    std::function<bool(Tfrmnotafiscal &form)> save;
    // Shows the item editor and its pickers modally (a test steers them). Empty: exec().
    std::function<int(QDialog &dialog)> showModal;
    // Where rel/f000150 is (empty: the program folder) and how a report is shown (empty: the
    // modal preview; a test exports it).
    QString programFolder;
    std::function<void(report::Report &)> preview;
    // The print of a stored invoice (its print window); empty: nothing is printed.
    std::function<void(Tfrmnotafiscal &form)> print;

    int run(QDialog &dialog) const { return showModal ? showModal(dialog) : dialog.exec(); }
};

} // namespace kd::invoicing
