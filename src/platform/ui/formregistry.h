#pragma once

#include "platform/error/error.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class QDialog;
class QWidget;

namespace kd::ui {

// A second registration under a class name already taken. Raised at start-up, while the
// subsystems register their windows, so that a clash never reaches a user's click.
class DuplicateFormError : public kd::Error
{
public:
    explicit DuplicateFormError(const QString &className);
    const QString &className() const { return m_className; }

private:
    QString m_className;
};

// The windows of every subsystem by class name ("Tfrmcliente"), so that the main window
// opens them without including their headers. Each subsystem registers its windows in one
// registerForms(FormRegistry &) called from app/.
//
// open() behaves as the main window's commands expect: it creates the window with the
// given owner, keeps it as the class's current instance, shows it modally and returns when
// it closes. It does not free the window: a window that wants to go sets
// Qt::WA_DeleteOnClose itself; one that does not stays owned by its owner.
class FormRegistry
{
public:
    using Factory = std::function<QDialog *(QWidget *owner)>;
    // Shows a window modally and answers its result; tests replace it to act on the window
    // instead of waiting for a person.
    using ModalRunner = std::function<int(QDialog &form)>;

    FormRegistry();

    // A register window lists its controls for the rights tree; the tree builds registers
    // (hidden) to learn them, and only those, since other windows may prompt or write when
    // they are built.
    enum class Kind { Window, Register };

    // Throws DuplicateFormError when className is taken, std::invalid_argument when it is
    // empty or the factory is empty.
    void add(const QString &className, Factory factory, Kind kind = Kind::Window);
    bool contains(const QString &className) const;
    QStringList classNames() const;
    QStringList registerClassNames() const;

    // A new window of the class, not shown; nullptr when the class is not registered.
    QDialog *create(const QString &className, QWidget *owner) const;

    // Creates and shows the window modally. Answers false (and opens nothing) when the
    // class is not registered; the window's result is in *result when given.
    bool open(const QString &className, QWidget *owner, int *result = nullptr);

    // The window last opened of the class while it still exists (the unit's instance
    // variable); nullptr otherwise.
    QDialog *instance(const QString &className) const;
    // Frees the current instance of the class, if any, and forgets it.
    void release(const QString &className);

    void setModalRunner(ModalRunner runner);

private:
    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QDialog>> m_instances;
    QStringList m_order;
    QStringList m_registers;
    ModalRunner m_runner;
};

} // namespace kd::ui
