#pragma once

// What the purchase windows get from the frame when they are registered.

#include <QDate>
#include <QString>

#include <functional>

class QDialog;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::purchasing {

class PurchaseNoteWriter;
struct PurchaseNote;
struct PurchaseItem;

struct PurchaseServices
{
    explicit PurchaseServices(frame::Tfrmmodulo &m)
        : modulo(m)
    {
    }

    frame::Tfrmmodulo &modulo;
    // A new log-in of a user holding the level (the deletion's "Exluir NF", 4).
    std::function<bool(const QString &funcao, int nivel)> autentica;
    // Look-ups and other windows opened by class name; they answer in loc_retorno1...
    ui::FormRegistry *forms = nullptr;
    // registerControl(group, name, caption): listed in the rights tree; answers whether the
    // user may use it. Empty: every control enabled.
    std::function<bool(const QString &, const QString &, const QString &)> registerControl;
    // The item form: edits the item of the document (a new one when include); false when
    // the user cancelled it. Empty: no item form is installed.
    std::function<bool(QDialog *owner, PurchaseNote &note, PurchaseItem &item, bool include)>
        itemEditor;
    // Adds the item form's part to each writer the windows make. Empty: none.
    std::function<void(PurchaseNoteWriter &)> writerParts;
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    // Shows a window modally; empty: exec().
    std::function<int(QDialog &)> runDialog;
};

} // namespace kd::purchasing
