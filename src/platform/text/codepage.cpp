/*
 * Converts text between Unicode and single-byte code pages: Windows-1252 and 437 both ways, and
 * 850 or 860 for printer output only. Encoding runs through encode(), which is given a function
 * from character to byte and writes '?' where that function returns -1. Decoding indexes the
 * upper-half tables by byte minus 0x80. Only the printer path tries the plain base letter before
 * giving up.
 */
#include "platform/text/codepage.h"

#include <array>

namespace kd::text {

namespace {

// 0x80..0x9F of Windows-1252; the rest of the upper half is Latin-1.
constexpr std::array<char16_t, 32> kWin1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// 0x80..0xFF of code page 437; the lower half is ASCII.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

int win1252Byte(char16_t c)
{
    // These characters equal their byte. 0x80 to 0x9F are left out because there the table
    // decides.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        // The position in the table gives the byte: 0x20AC is entry 0 and becomes 0x80. Entries
        // such as 0x0081 stand for themselves, so those bytes survive a round trip.
        if (kWin1252High[i] == c)
            return 0x80 + i;
    }
    return -1;
}

// Returns -1 for a character the page lacks, which lets each caller choose its own fallback.
int cp437Byte(char16_t c)
{
    if (c < 0x80)
        return c;
    for (int i = 0; i < 128; ++i) {
        if (kCp437High[i] == c)
            return 0x80 + i;
    }
    return -1;
}

// The upper-half bytes of the Latin letters and ordinals Portuguese uses, on the pages that
// 437 does not already cover.
struct PageByte
{
    char16_t ch;
    uchar byte;
};

// A partial list: a character not in it, such as 'ñ', goes on to plainLetter() and prints as "n".
constexpr PageByte kCp850[] = {
    {u'Ç', 0x80}, {u'ü', 0x81}, {u'é', 0x82}, {u'â', 0x83}, {u'à', 0x85}, {u'ç', 0x87},
    {u'ê', 0x88}, {u'É', 0x90}, {u'ô', 0x93}, {u'Ü', 0x9A}, {u'á', 0xA0}, {u'í', 0xA1},
    {u'ó', 0xA2}, {u'ú', 0xA3}, {u'ª', 0xA6}, {u'º', 0xA7}, {u'Á', 0xB5}, {u'Â', 0xB6},
    {u'À', 0xB7}, {u'ã', 0xC6}, {u'Ã', 0xC7}, {u'Ê', 0xD2}, {u'Í', 0xD6}, {u'Ó', 0xE0},
    {u'Ô', 0xE2}, {u'õ', 0xE4}, {u'Õ', 0xE5}, {u'Ú', 0xE9},
};

// The same letter can have another byte here: 'ã' is 0x84 on this page and 0xC6 on 850. The page
// chosen must therefore be the one the printer is set to.
constexpr PageByte kCp860[] = {
    {u'Ç', 0x80}, {u'ü', 0x81}, {u'é', 0x82}, {u'â', 0x83}, {u'ã', 0x84}, {u'à', 0x85},
    {u'Á', 0x86}, {u'ç', 0x87}, {u'ê', 0x88}, {u'Ê', 0x89}, {u'Í', 0x8B}, {u'Ô', 0x8C},
    {u'Ã', 0x8E}, {u'Â', 0x8F}, {u'É', 0x90}, {u'À', 0x91}, {u'ô', 0x93}, {u'õ', 0x94},
    {u'Ú', 0x96}, {u'Õ', 0x99}, {u'Ü', 0x9A}, {u'Ó', 0x9F}, {u'á', 0xA0}, {u'í', 0xA1},
    {u'ó', 0xA2}, {u'ú', 0xA3}, {u'ª', 0xA6}, {u'º', 0xA7},
};

// Taking the array by reference lets N be deduced, so tables of different lengths share this
// search.
template<std::size_t N>
int pageByte(const PageByte (&table)[N], char16_t c)
{
    if (c < 0x80)
        return c;
    for (const PageByte &p : table) {
        if (p.ch == c)
            return p.byte;
    }
    return -1;
}

// "ã" to "a", "Â" to "A": the base letter of a decomposable character when it is ASCII.
int plainLetter(char16_t c)
{
    // Compatibility decompositions count too, so a no-break space, absent from the 850 and 860
    // lists, prints as an ordinary space. A character without a decomposition, such as 'ß', gives
    // -1.
    const QString d = QChar(c).decomposition();
    if (!d.isEmpty() && d.at(0).unicode() < 0x80)
        return d.at(0).unicode();
    return -1;
}

// Writes one byte per character, so the output is never longer than the text's UTF-16 length and
// the reserved size is enough. `byteOf` must return a byte value or a negative number.
template<typename ByteOf>
QByteArray encode(const QString &text, ByteOf byteOf)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A surrogate pair is one character that no single-byte page holds.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append('?');
            // Skips the low half, so the pair yields one '?' and not two.
            ++i;
            continue;
        }
        const int b = byteOf(ch.unicode());
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

} // namespace

// Defined for every byte: those outside 0x80 to 0x9F are their own code point.
QChar windows1252Char(uchar byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(kWin1252High[byte - 0x80]);
    return QChar(char16_t(byte));
}

QByteArray toWindows1252(const QString &text)
{
    return encode(text, win1252Byte);
}

QString fromWindows1252(const QByteArray &bytes)
{
    // The characters start out uninitialized, so the loop has to fill every one.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = windows1252Char(uchar(bytes.at(i)));
    return out;
}

// Has no base-letter fallback: 'ã', which 437 lacks, becomes '?' here but "a" through
// toPrinterCodePage().
QByteArray toCp437(const QString &text)
{
    return encode(text, cp437Byte);
}

QString fromCp437(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and
        // pass the ASCII test below.
        const uchar b = uchar(bytes.at(i));
        d[i] = b < 0x80 ? QChar(char16_t(b)) : QChar(kCp437High[b - 0x80]);
    }
    return out;
}

int printerCodePage(const QString &setting)
{
    // Text that is not a number reads as 0 and so ends at 437, as does an empty setting or any
    // other page; " 850 " gives 850.
    const int page = setting.trimmed().toInt();
    return page == 850 || page == 860 ? page : 437;
}

// Tries the exact byte first, then the base letter, then '?'. The 'ã' of "São" becomes 0xC6 on
// 850, 0x84 on 860 and a plain "a" on 437. Any page other than 850 and 860 is treated as 437.
QByteArray toPrinterCodePage(const QString &text, int page)
{
    return encode(text, [page](char16_t c) {
        int b = -1;
        if (page == 850)
            b = pageByte(kCp850, c);
        else if (page == 860)
            b = pageByte(kCp860, c);
        else
            b = cp437Byte(c);
        return b >= 0 ? b : plainLetter(c);
    });
}

} // namespace kd::text
