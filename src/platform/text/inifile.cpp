/*
 * Keeps INI text as a list of lines, each with its raw text beside the name and value parsed from
 * it, so a save writes unedited lines back as they stood. load() decodes the bytes for setText(),
 * which splits and parses them; the getters scan the list, and save() joins the raw texts again.
 * An entry knows its section by the index of the header line; those indexes hold only until lines
 * are inserted or erased, and reindex() rebuilds them.
 */
#include "platform/text/inifile.h"

#include "platform/text/codepage.h"

#include <QFile>
#include <QSaveFile>

namespace kd::text {

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString &s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

// Takes off one pair, and only when both ends are the same mark: 'a' gives a, while 'a" stays
// whole. The size test keeps a lone quote from counting as both ends.
QString unquote(const QString &v)
{
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

} // namespace

IniFile::IniFile(Encoding encoding)
    : m_encoding(encoding)
{
}

bool IniFile::load(const QString &path)
{
    m_lines.clear();
    m_bom = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    QString content;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // Remembered so that save() writes the mark and UTF-8 again, even for an object made with
        // Windows1252.
        m_bom = true;
        content = QString::fromUtf8(bytes.mid(3));
    } else if (m_encoding == Encoding::Utf8) {
        content = QString::fromUtf8(bytes);
    } else {
        content = fromWindows1252(bytes);
    }
    setText(content);
    return true;
}

bool IniFile::save(const QString &path) const
{
    const QString content = text();
    QByteArray bytes;
    if (m_bom)
        bytes = QByteArray("\xEF\xBB\xBF") + content.toUtf8();
    else
        bytes = m_encoding == Encoding::Utf8 ? content.toUtf8() : toWindows1252(content);
    // The bytes go to a temporary file that takes the old one's place only at commit(), so the
    // early returns below leave the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

void IniFile::setText(const QString &text)
{
    m_lines.clear();
    // One CR LF anywhere makes text() end every line with CR LF, so mixed endings come out
    // uniform. A last line without a break gains one.
    m_crlf = text.contains(QStringLiteral("\r\n"));
    QStringList raws = text.split(u'\n');
    if (!raws.isEmpty() && raws.back().isEmpty())
        raws.removeLast(); // the final line break ends the last line; it opens no new one
    for (QString raw : raws) {
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        m_lines.push_back(parse(raw));
    }
    reindex();
}

QString IniFile::text() const
{
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString out;
    for (const Line &line : m_lines)
        out += line.raw + eol;
    return out;
}

// A line that is neither a header nor an entry stays Kind::Other with only its raw text set: it is
// saved again, but no lookup finds it.
IniFile::Line IniFile::parse(const QString &raw)
{
    Line line;
    line.raw = raw;
    const QString t = raw.trimmed();
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        line.kind = Kind::Section;
        line.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
        return line;
    }
    if (t.startsWith(u';'))
        return line;
    const qsizetype eq = t.indexOf(u'=');
    // A line starting with "=" has no key. Only the first "=" divides: "a=b=c" is key a with value
    // b=c.
    if (eq <= 0)
        return line;
    line.kind = Kind::Entry;
    line.name = t.left(eq).trimmed();
    line.value = unquote(t.mid(eq + 1).trimmed());
    return line;
}

// Lines before the first header get -1, and findEntry() and keys() pass over them.
void IniFile::reindex()
{
    qsizetype current = -1;
    for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
        if (m_lines[i].kind == Kind::Section)
            current = i;
        m_lines[i].section = current;
    }
}

qsizetype IniFile::findSection(const QString &section) const
{
    for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
        if (m_lines[i].kind == Kind::Section && sameName(m_lines[i].name, section))
            return i;
    }
    return -1;
}

// Compares the name of the owning header instead of searching one block, so when a section appears
// twice, a key that stands only in the second block is still found.
qsizetype IniFile::findEntry(const QString &section, const QString &key) const
{
    const QString k = key.trimmed();
    for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
        const Line &line = m_lines[i];
        if (line.kind != Kind::Entry || line.section < 0 || !sameName(line.name, k))
            continue;
        if (sameName(m_lines[line.section].name, section))
            return i;
    }
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype header) const
{
    qsizetype end = header + 1;
    while (end < qsizetype(m_lines.size()) && m_lines[end].kind != Kind::Section)
        ++end;
    return end;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) >= 0;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return findEntry(section, key) >= 0;
}

QString IniFile::value(const QString &section, const QString &key,
                       const QString &defaultValue) const
{
    const qsizetype i = findEntry(section, key);
    return i < 0 ? defaultValue : m_lines[i].value;
}

int IniFile::intValue(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // An absent key gives an empty string, which toInt() refuses as it does text or a number
    // beyond int, so one test covers all three.
    const int v = value(section, key).toInt(&ok);
    return ok ? v : defaultValue;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Line &line : m_lines) {
        if (line.kind != Kind::Section)
            continue;
        bool seen = false;
        for (const QString &s : out)
            seen = seen || sameName(s, line.name);
        if (!seen)
            out << line.name;
    }
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    for (const Line &line : m_lines) {
        if (line.kind != Kind::Entry || line.section < 0)
            continue;
        if (!sameName(m_lines[line.section].name, section))
            continue;
        bool seen = false;
        for (const QString &k : out)
            seen = seen || sameName(k, line.name);
        if (!seen)
            out << line.name;
    }
    return out;
}

bool IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    // Tested before anything changes. On reading, a key with "=" would be split too early, and a
    // leading "[" or ";" would make the line a header or a comment.
    if (hasLineBreak(s) || s.contains(u']') || hasLineBreak(value) || hasLineBreak(k)
        || k.isEmpty() || k.contains(u'=') || k.startsWith(u'[') || k.startsWith(u';')) {
        return false;
    }
    // Blanks at the ends, or quotes of its own, would be lost on reading: quote the value.
    QString written = value;
    // A value "a" that has its own quotes is written ""a"", and reading takes off just the outer
    // pair.
    if (value != value.trimmed() || unquote(value) != value)
        written = u'"' + value + u'"';
    const qsizetype at = findEntry(s, k);
    if (at >= 0) {
        // The key keeps the spelling it has in the file. No line moves, so the section indexes
        // stay right without reindex().
        Line &line = m_lines[at];
        line.raw = line.name + u'=' + written;
        line.value = value;
        return true;
    }
    Line entry = parse(k + u'=' + written);
    entry.value = value;
    const qsizetype header = findSection(s);
    if (header < 0) {
        // The new header becomes the last line, so the entry appended next falls under it. The
        // name has already passed the test addSection() makes.
        addSection(s);
        m_lines.push_back(entry);
    } else {
        // After the section's last entry, so trailing blank lines stay between sections.
        qsizetype pos = sectionEnd(header);
        // With the header at 0, an entry at 1, a blank at 2 and the next header at 3, pos goes
        // from 3 to 2. It stops right below the header when the section holds only blank lines.
        while (pos > header + 1 && m_lines[pos - 1].raw.trimmed().isEmpty())
            --pos;
        m_lines.insert(m_lines.begin() + pos, entry);
    }
    reindex();
    return true;
}

bool IniFile::addSection(const QString &section)
{
    const QString s = section.trimmed();
    if (hasLineBreak(s) || s.contains(u']'))
        return false;
    if (findSection(s) >= 0)
        return true;
    if (!m_lines.empty() && !m_lines.back().raw.trimmed().isEmpty())
        m_lines.push_back(parse(QString()));
    m_lines.push_back(parse(u'[' + s + u']'));
    reindex();
    return true;
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    qsizetype at;
    while ((at = findEntry(section, key)) >= 0)
        m_lines.erase(m_lines.begin() + at);
    reindex();
}

// Removes every block of that name, comments included. The searches here go by kind and name, not
// by section index, so reindex() can wait until the loop ends.
void IniFile::removeSection(const QString &section)
{
    qsizetype header;
    while ((header = findSection(section)) >= 0)
        m_lines.erase(m_lines.begin() + header, m_lines.begin() + sectionEnd(header));
    reindex();
}

} // namespace kd::text
