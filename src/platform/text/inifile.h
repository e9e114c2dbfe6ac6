#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace kd::text {

// A settings file in the Windows INI form: "[Section]" lines and "Key=Value" lines.
// Sections and keys are found without regard to case; values are trimmed and lose one
// pair of enclosing quotes, as the Windows profile functions read them. Every other line
// (comments, blank lines, text of other readers) is kept in place when the file is saved.
// With a name twice, the first occurrence is the one read and written.
class IniFile
{
public:
    enum class Encoding { Windows1252, Utf8 };

    explicit IniFile(Encoding encoding = Encoding::Windows1252);

    // False when the file cannot be read (the content is then empty). A UTF-8 byte-order
    // mark selects UTF-8 whatever the encoding asked for.
    bool load(const QString &path);
    // Writes the whole file at once (never half written); false when it cannot be written.
    bool save(const QString &path) const;

    void setText(const QString &text);
    QString text() const;

    bool hasSection(const QString &section) const;
    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key,
                  const QString &defaultValue = QString()) const;
    // The value as a whole number; the default when absent or not a number.
    int intValue(const QString &section, const QString &key, int defaultValue) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // False, and nothing changed, for a name or value that one line cannot hold (line
    // breaks, "=" or a leading "[" or ";" in a key, "]" in a section name).
    bool setValue(const QString &section, const QString &key, const QString &value);
    // An empty section, when none of that name exists; false for a name a line cannot hold.
    bool addSection(const QString &section);
    void removeKey(const QString &section, const QString &key);
    void removeSection(const QString &section);

private:
    enum class Kind { Other, Section, Entry };
    struct Line
    {
        QString raw;
        Kind kind = Kind::Other;
        QString name; // section name, or the entry's key
        QString value;
        qsizetype section = -1; // index of the section header the line belongs to
    };

    static Line parse(const QString &raw);
    void reindex();
    qsizetype findSection(const QString &section) const;
    qsizetype findEntry(const QString &section, const QString &key) const;
    qsizetype sectionEnd(qsizetype header) const;

    Encoding m_encoding;
    bool m_bom = false;
    bool m_crlf = false;
    std::vector<Line> m_lines;
};

} // namespace kd::text
