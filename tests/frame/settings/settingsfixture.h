#pragma once

// A workstation folder (KARDOMIR_HOME) holding ini/com.ini and a catalogue database, with
// the data module started on it, and helpers to write files and read rows back.

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/dialogs/scopeddialogscript.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kd::testing {

class SettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A file of the workstation folder with that text (Windows-1252 bytes).
    QString writeFile(const QString &name, const QString &text) const;
    QString path(const QString &name) const { return m_folder.path() + QLatin1Char('/') + name; }
    QVariant value(const QString &sql, const QVariantList &params = {});
    int count(const QString &sql, const QVariantList &params = {});
    void exec(const QString &sql, const QVariantList &params = {});
    // A stock movement as the other forms write it; the database moves the balance.
    void movement(const QString &code, const QString &product, int kind, double quantity);

    QTemporaryDir m_folder{QDir::tempPath() + QStringLiteral("/kds-XXXXXX")};
    QString m_database;
    kd::dialogs::ScopedDialogScript m_script;
    std::unique_ptr<kd::frame::Tfrmmodulo> m_modulo;
};

} // namespace kd::testing
