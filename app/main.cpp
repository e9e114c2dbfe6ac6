// The program body. For now it finds the program folder, reads the workstation settings
// and shows which database it would open; the log-in window takes this place later.
#include "frame/workstationsettings.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/fileversion.h"
#include "platform/os/paths.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

bool quitAfterStart()
{
    return qEnvironmentVariable("KARDOMIR_QUIT_AFTER_START") == u"1";
}

// Scripted checks must never wait on a window: close whatever is shown once it is up.
void closeSoon()
{
    if (!quitAfterStart())
        return;
    QTimer::singleShot(0, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        QApplication::quit();
    });
}

QString databaseText(const kd::frame::WorkstationSettings &s)
{
    if (s.conexao_hostname.isEmpty())
        return s.conexao_database;
    return s.conexao_hostname + u':' + s.conexao_database;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varentis Sistemas"));
    QApplication::setApplicationVersion(kd::os::programVersion());

    // QApplication has taken its own options out of argv by now.
    if (argc > 1) {
        QStringList args;
        for (int i = 1; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        std::printf("Kardomir %s: %s\n", qPrintable(kd::os::programVersion()),
                    qPrintable(args.join(u' ')));
        return 0;
    }

    const QString settingsPath = kd::frame::WorkstationSettings::defaultPath();
    kd::frame::WorkstationSettings settings;
    try {
        settings = kd::frame::WorkstationSettings::load(settingsPath);
    } catch (const kd::frame::SettingsError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        closeSoon();
        kd::dialogs::error(QStringLiteral("Varentis Sistemas"), QString::fromUtf8(e.what()));
        return 1;
    }

    QWidget window;
    window.setObjectName(QStringLiteral("frmPrincipal"));
    window.setWindowTitle(settings.caption.isEmpty() ? QStringLiteral("Varentis Sistemas")
                                                     : settings.caption);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Kardomir %1 iniciado.")
                                     .arg(kd::os::programVersion())));
    auto *database = new QLabel(QStringLiteral("Banco de dados: ") + databaseText(settings));
    database->setObjectName(QStringLiteral("lbanco"));
    database->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(database);
    layout->addWidget(new QLabel(QStringLiteral("Pasta do programa: ")
                                 + kd::os::sDiretorioAplicacao()));
    auto *close = new QPushButton(QStringLiteral("Fechar"));
    close->setObjectName(QStringLiteral("bfechar"));
    QObject::connect(close, &QPushButton::clicked, &window, &QWidget::close);
    layout->addWidget(close);
    window.show();
    std::printf("Kardomir started; database %s\n", qPrintable(databaseText(settings)));
    std::fflush(stdout);
    closeSoon();
    return app.exec();
}
