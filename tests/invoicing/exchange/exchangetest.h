#pragma once

// A workstation with the files the exports write in a folder of their own; each file a test
// checks is copied under build/test-artifacts/<suite>.<test>/ and compared with its golden
// file byte for byte.

#include "support/rows.h"
#include "support/workstation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>

namespace kd::testing {

class ExchangeTest : public WorkstationTest
{
protected:
    QString out(const QString &name) const { return QDir(m_folder.path()).filePath(name); }

    static QByteArray bytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The file as written, kept for a reader of the test's outcome.
    static void keep(const QString &path)
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto folder = std::filesystem::path(KARDOMIR_BINARY_DIR) / "test-artifacts"
                            / (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::create_directories(folder);
        const QString target = QString::fromStdString(
            (folder / QFileInfo(path).fileName().toStdString()).string());
        QFile::remove(target);
        QFile::copy(path, target);
    }

    static QByteArray golden(const QString &name)
    {
        return bytes(QStringLiteral(KARDOMIR_SOURCE_DIR "/tests/fixtures/invoicing/txt/") + name);
    }

    // Lines of a written file as text, without their CR LF.
    static QStringList lines(const QString &path)
    {
        QString text = QString::fromLatin1(bytes(path));
        if (text.endsWith(QLatin1String("\r\n")))
            text.chop(2);
        return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
    }

    QStringList messages() const
    {
        QStringList texts;
        for (const auto &call : m_script.calls())
            texts << call.text;
        return texts;
    }
};

} // namespace kd::testing
