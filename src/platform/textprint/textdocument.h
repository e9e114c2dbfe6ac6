#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// A text printout as the printer receives it: lines of bytes, each a control prefix, the
// text in Windows-1252 and CR LF. Layouts build one as a pure function of their data; a
// print job then sends it line by line.
namespace kd::textprint {

class TextDocument
{
public:
    // Prefix, the text as Windows-1252 bytes, CR LF.
    void line(QByteArrayView prefix, const QString &text);
    // A line put together from bytes (codes switched inside the line), then CR LF.
    void rawLine(QByteArrayView bytes);
    // CR LF alone.
    void bare();
    // The form feed alone on its line.
    void formFeed();
    void append(const TextDocument &other);

    const QList<QByteArray> &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    QByteArray bytes() const;

private:
    QList<QByteArray> m_lines;
};

// Text to the printer's bytes (never UTF-8).
QByteArray printerBytes(const QString &text);

// Fixed-width columns through kd::text::texto_justifica (accents converted, longer texts cut).
QString zeroFilled(const QString &text, int width); // codes, instalment numbers
QString rightAligned(const QString &text, int width);
QString leftAligned(const QString &text, int width); // names, texts; width < 0 counts as 0
QString centred(const QString &text, int width);
// A formatted amount right-aligned; one wider than its column fills it with "*", so that a
// wrong amount is never printed.
QString amountField(const QString &formatted, int width);
QString dashes(int width);

} // namespace kd::textprint
