/*
 * Keeps window factories by class name and runs their windows modally on request. open() takes a
 * new window from create(), records it and hands it to the runner; opening a class again replaces
 * the record without freeing the earlier window.
 */
#include "platform/ui/formregistry.h"

#include <QDialog>

namespace kd::ui {

DuplicateFormError::DuplicateFormError(const QString &className)
    : kd::Error(QStringLiteral("The window class \"%1\" is registered twice").arg(className))
    , m_className(className)
{
}

FormRegistry::FormRegistry()
    : m_runner([](QDialog &form) { return form.exec(); })
{
}

void FormRegistry::add(const QString &className, Factory factory, Kind kind)
{
    if (className.isEmpty() || !factory)
        throw std::invalid_argument("A window needs a class name and a factory");
    if (m_factories.contains(className))
        throw DuplicateFormError(className);
    m_factories.insert(className, std::move(factory));
    // A hash has no dependable order, so this list keeps the order of registration.
    m_order << className;
    if (kind == Kind::Register)
        m_registers << className;
}

bool FormRegistry::contains(const QString &className) const
{
    return m_factories.contains(className);
}

QStringList FormRegistry::classNames() const
{
    return m_order;
}

QStringList FormRegistry::registerClassNames() const
{
    return m_registers;
}

QDialog *FormRegistry::create(const QString &className, QWidget *owner) const
{
    const auto it = m_factories.constFind(className);
    if (it == m_factories.constEnd())
        return nullptr;
    QDialog *form = (*it)(owner);
    // A name the factory gave is kept.
    if (form && form->objectName().isEmpty())
        form->setObjectName(className);
    return form;
}

bool FormRegistry::open(const QString &className, QWidget *owner, int *result)
{
    QDialog *form = create(className, owner);
    if (!form)
        return false;
    // Recorded before the runner starts, so instance() already answers while the window is shown.
    // The guarded pointer turns null if the window frees itself.
    m_instances.insert(className, form);
    // The window may free itself while it closes, so the runner's answer is all we keep.
    const int answer = m_runner(*form);
    if (result)
        *result = answer;
    return true;
}

QDialog *FormRegistry::instance(const QString &className) const
{
    return m_instances.value(className).data();
}

void FormRegistry::release(const QString &className)
{
    const QPointer<QDialog> form = m_instances.take(className);
    // The record is already gone when the window is destroyed; deleting a null pointer does
    // nothing.
    delete form.data();
}

void FormRegistry::setModalRunner(ModalRunner runner)
{
    // An empty runner brings exec() back, so m_runner can be called without a check.
    m_runner = runner ? std::move(runner) : ModalRunner([](QDialog &form) { return form.exec(); });
}

} // namespace kd::ui
