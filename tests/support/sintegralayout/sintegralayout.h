#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// An independent reading of the Sintegra layout for the tests: it knows the file only from the
// shipped transcription (runtime/sintegra/records.tsv and the code tables of codes.md) and
// shares nothing with the program's writer, so a fault in the writer's tables shows here.
namespace kd::testsupport::sintegralayout {

struct LayoutField
{
    QString record; // "10", "60M", "61R", "88SME"
    QString field;  // "1", "4.3"
    QString name;
    int start = 0; // 1-based
    int width = 0;
    bool numeric = false;
    QString format;    // "AAAAMMDD", "MMAAAA" or empty
    int decimals = -1; // -1: not an amount
    QString constant;
    QString note;
};

class SintegraLayout
{
public:
    // Reads a records.tsv; throws std::runtime_error when it cannot be read or does not add up.
    explicit SintegraLayout(const QString &recordsTsv);
    // The copy shipped in runtime/sintegra.
    static const SintegraLayout &shipped();

    const QList<LayoutField> *fields(const QString &record) const;

    // Every fault of the file, one text each ("line 3: ..."); empty when the file passes.
    QStringList check(const QByteArray &file) const;

private:
    QHash<QString, QList<LayoutField>> m_records;
};

// For EXPECT_TRUE: passes when the shipped layout finds no fault in the file.
::testing::AssertionResult isSintegraFile(const QByteArray &file);

} // namespace kd::testsupport::sintegralayout
