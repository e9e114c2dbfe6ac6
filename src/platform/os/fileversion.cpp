#include "platform/os/fileversion.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstring>

#ifndef KARDOMIR_VERSION
#define KARDOMIR_VERSION "0.0.0.0"
#endif

// Kept in the binary even when unused, so VersaoExe finds it in every program of ours.
extern "C" {
[[gnu::used]] const char kardomir_file_version_marker[]
    = "KARDOMIR-FILE-VERSION:" KARDOMIR_VERSION;
}

namespace kd::os {

namespace {

constexpr char kPrefix[] = "KARDOMIR-FILE-VERSION:";
constexpr qsizetype kPrefixSize = sizeof(kPrefix) - 1;

// Four numbers joined by points right after the prefix; false when they are not there
// (the prefix alone also appears in this very file, as the text searched for).
bool readNumbers(const char *p, const char *end, long long numbers[4])
{
    for (int i = 0; i < 4; ++i) {
        if (p >= end || *p < '0' || *p > '9')
            return false;
        long long n = 0;
        int digits = 0;
        while (p < end && *p >= '0' && *p <= '9') {
            n = n * 10 + (*p - '0');
            if (++digits > 9)
                return false;
            ++p;
        }
        numbers[i] = n;
        if (i < 3) {
            if (p >= end || *p != '.')
                return false;
            ++p;
        }
    }
    return true;
}

} // namespace

QString programVersion()
{
    return QString::fromLatin1(kardomir_file_version_marker + kPrefixSize);
}

QString VersaoExe(const QString &Filename)
{
    QFile file(Filename);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return QString();
    const qint64 size = file.size();
    const uchar *data = file.map(0, size);
    QByteArray copy;
    if (!data) {
        copy = file.readAll();
        data = reinterpret_cast<const uchar *>(copy.constData());
    }
    const QByteArrayView all(data, size);
    qsizetype at = 0;
    while ((at = all.indexOf(QByteArrayView(kPrefix, kPrefixSize), at)) >= 0) {
        const char *p = all.data() + at + kPrefixSize;
        long long n[4];
        if (readNumbers(p, all.data() + all.size(), n))
            return QString::asprintf("%d.%d.%d.%d", int(n[0]), int(n[1]), int(n[2]), int(n[3]));
        at += kPrefixSize;
    }
    return QString();
}

int compareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.split(u'.');
    const QStringList pb = b.split(u'.');
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const long long x = i < pa.size() ? pa.at(i).toLongLong() : 0;
        const long long y = i < pb.size() ? pb.at(i).toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QDateTime DataDeCriacao(const QString &Arq)
{
    const QFileInfo info(Arq);
    if (!info.exists())
        return QDateTime();
    const QDateTime t = info.lastModified().toLocalTime();
    const QTime time = t.time();
    // The DOS date and time form keeps even seconds only.
    return QDateTime(t.date(), QTime(time.hour(), time.minute(), time.second() & ~1));
}

} // namespace kd::os
