#pragma once

// Qt's own dialogs (the file chooser, the standard buttons, the calendar) in Portuguese
// whatever the machine's locale and language: a shop's machine may be left at "C".
//
//   frame::portugueseEnvironment();   // before the application object exists
//   QApplication app(argc, argv);
//   frame::QtPortuguese portuguese;   // while the application lives
//
// The file chooser's dates follow Qt's system locale, which Qt reads from the environment
// once, so the environment is set first; its texts come from Debian's Qt translation, which
// lacks the few the chooser asks under a newer context ("Folder"), given here.

#include <QTranslator>

#include <memory>

namespace kd::frame {

// Dates and messages of Qt's system locale are Brazilian ones; the machine's other
// categories (numbers, characters) are left as they are.
void portugueseEnvironment();

class QtPortuguese
{
public:
    QtPortuguese();
    ~QtPortuguese();
    QtPortuguese(const QtPortuguese &) = delete;
    QtPortuguese &operator=(const QtPortuguese &) = delete;

    // Whether Qt's own translation was found (Debian's qt6-translations-l10n).
    bool qtTranslationLoaded() const { return m_qtLoaded; }

private:
    std::unique_ptr<QTranslator> m_qt;
    std::unique_ptr<QTranslator> m_missing;
    bool m_qtLoaded = false;
};

} // namespace kd::frame
