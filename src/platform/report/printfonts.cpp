/*
 * Maps the font families a template asks for onto Liberation files that the process registers with
 * QFontDatabase itself. A name goes through a table to a file base name, then through the result
 * of the one-time load to the family that file declares, and a QFont is rebuilt around that
 * family. The load runs on the first call from outside, so a QGuiApplication must exist by then.
 */
#include "platform/report/printfonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QHash>
#include <QStringList>

#include <mutex>

namespace kd::report {

namespace {

// Where Debian's fonts-liberation puts its files.
constexpr const char *kFolder = "/usr/share/fonts/truetype/liberation";

struct Loaded
{
    // By the file's base name ("LiberationSans"): the family the file declares.
    QHash<QString, QString> families;
    // One missing style is enough to fill this, even when the other styles of the same base were
    // registered.
    QString problem;
};

const Loaded &loaded()
{
    static Loaded fonts;
    static std::once_flag once;
    // Concurrent first callers wait here until the registration is complete; after that the data
    // is only read.
    std::call_once(once, [] {
        const QDir folder(QString::fromLatin1(kFolder));
        const QStringList bases = {
            QStringLiteral("LiberationSans"), QStringLiteral("LiberationSansNarrow"),
            QStringLiteral("LiberationSerif"), QStringLiteral("LiberationMono")};
        const QStringList styles = {QStringLiteral("Regular"), QStringLiteral("Bold"),
                                    QStringLiteral("Italic"), QStringLiteral("BoldItalic")};
        QStringList missing;
        for (const QString &base : bases) {
            for (const QString &style : styles) {
                const QString file = folder.filePath(base + QLatin1Char('-') + style
                                                     + QStringLiteral(".ttf"));
                const int id = QFontDatabase::addApplicationFont(file);
                const QStringList families = QFontDatabase::applicationFontFamilies(id);
                // addApplicationFont gives -1 for a file it cannot load. The loop goes on, so that
                // the problem text names each missing path at once.
                if (id < 0 || families.isEmpty()) {
                    missing << file;
                    continue;
                }
                fonts.families.insert(base, families.first());
            }
        }
        if (!missing.isEmpty())
            fonts.problem = QStringLiteral(
                                "Fontes de impressão ausentes (instale fonts-liberation): "
                                "%1")
                                .arg(missing.join(QStringLiteral(", ")));
    });
    return fonts;
}

QString baseFor(const QString &asked)
{
    static const QHash<QString, QString> named = {
        {QStringLiteral("arial"), QStringLiteral("LiberationSans")},
        {QStringLiteral("helvetica"), QStringLiteral("LiberationSans")},
        {QStringLiteral("liberation sans"), QStringLiteral("LiberationSans")},
        {QStringLiteral("arial narrow"), QStringLiteral("LiberationSansNarrow")},
        {QStringLiteral("liberation sans narrow"), QStringLiteral("LiberationSansNarrow")},
        {QStringLiteral("times new roman"), QStringLiteral("LiberationSerif")},
        {QStringLiteral("times"), QStringLiteral("LiberationSerif")},
        {QStringLiteral("liberation serif"), QStringLiteral("LiberationSerif")},
        {QStringLiteral("courier new"), QStringLiteral("LiberationMono")},
        {QStringLiteral("courier"), QStringLiteral("LiberationMono")},
        {QStringLiteral("liberation mono"), QStringLiteral("LiberationMono")},
    };
    // Case and surrounding blanks do not count: " Arial Narrow " gives LiberationSansNarrow, while
    // "Verdana" is not in the table and gives LiberationSans.
    return named.value(asked.trimmed().toLower(), QStringLiteral("LiberationSans"));
}

} // namespace

QString printFamily(const QString &asked)
{
    const Loaded &fonts = loaded();
    const QString family = fonts.families.value(baseFor(asked));
    // With no file of that base loaded the asked name goes back unchanged, and Qt matches it in
    // its usual way.
    return family.isEmpty() ? asked : family;
}

QFont printFont(const QFont &asked)
{
    QFont font(printFamily(asked.family()));
    // A QFont holds its size in points or in pixels, and the unused one reads as -1; copying the
    // one that is set keeps the unit.
    if (asked.pointSizeF() > 0)
        font.setPointSizeF(asked.pointSizeF());
    else if (asked.pixelSize() > 0)
        font.setPixelSize(asked.pixelSize());
    font.setBold(asked.bold());
    font.setItalic(asked.italic());
    font.setUnderline(asked.underline());
    font.setStrikeOut(asked.strikeOut());
    font.setLetterSpacing(asked.letterSpacingType(), asked.letterSpacing());
    font.setWordSpacing(asked.wordSpacing());
    font.setCapitalization(asked.capitalization());
    // The file's own outlines, not the hinting the machine's font settings ask for: the same
    // widths on every screen, printer and PDF.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString printFontsProblem()
{
    return loaded().problem;
}

} // namespace kd::report
