#include "frame/portuguese.h"

#include <QApplication>
#include <QByteArray>
#include <QLibraryInfo>
#include <QLocale>

namespace kd::frame {

namespace {

const QByteArray kBrazil = QByteArrayLiteral("pt_BR.UTF-8");

// Texts Qt's file chooser asks under a context its Portuguese translation does not hold yet.
class MissingQtTexts : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        if (qstrcmp(source, "Folder") == 0)
            return QStringLiteral("Pasta");
        if (qstrcmp(source, "Drive") == 0)
            return QStringLiteral("Unidade");
        if (qstrcmp(source, "File") == 0)
            return QStringLiteral("Arquivo");
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

void portugueseEnvironment()
{
    // LC_ALL would outweigh the categories set below: its value is spread over the
    // categories it stood for, so that only dates and messages change.
    const QByteArray all = qgetenv("LC_ALL");
    if (!all.isEmpty()) {
        for (const char *category : {"LC_CTYPE", "LC_NUMERIC", "LC_COLLATE", "LC_MONETARY"}) {
            if (qEnvironmentVariableIsEmpty(category))
                qputenv(category, all);
        }
        qunsetenv("LC_ALL");
    }
    qputenv("LC_TIME", kBrazil);
    qputenv("LC_MESSAGES", kBrazil);
    qputenv("LANGUAGE", QByteArrayLiteral("pt_BR:pt"));
}

QtPortuguese::QtPortuguese()
    : m_qt(std::make_unique<QTranslator>())
    , m_missing(std::make_unique<MissingQtTexts>())
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    m_qtLoaded = m_qt->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (m_qtLoaded)
        QCoreApplication::installTranslator(m_qt.get());
    QCoreApplication::installTranslator(m_missing.get());
    // A platform's own file chooser would speak the desktop's language, not ours.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

QtPortuguese::~QtPortuguese()
{
    QCoreApplication::removeTranslator(m_missing.get());
    if (m_qtLoaded)
        QCoreApplication::removeTranslator(m_qt.get());
}

} // namespace kd::frame
