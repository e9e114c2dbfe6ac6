#include "platform/ui/guardedapplication.h"

#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"

#include <QLoggingCategory>

#include <exception>

namespace kd::ui {

namespace {

Q_LOGGING_CATEGORY(guardLog, "kardomir.ui.unexpected")

QString title()
{
    return QApplication::applicationDisplayName();
}

void reportUnexpected(const QString &what)
{
    qCCritical(guardLog).noquote() << GuardedApplication::unexpectedErrorText() << what;
    dialogs::error(title(), GuardedApplication::unexpectedErrorText());
}

} // namespace

QString GuardedApplication::unexpectedErrorText()
{
    return QStringLiteral("Ocorreu um erro inesperado. A operação não foi concluída.");
}

GuardedApplication::GuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    // Qt cannot carry an exception through its own frames: whatever a handler throws is
    // caught here, at the last frame of ours, and the event ends as handled.
    try {
        return QApplication::notify(receiver, event);
    } catch (const kd::Error &error) {
        dialogs::error(title(), error.text());
    } catch (const std::exception &error) {
        reportUnexpected(QString::fromUtf8(error.what()));
    } catch (...) {
        reportUnexpected(QStringLiteral("(exceção desconhecida)"));
    }
    return true;
}

} // namespace kd::ui
