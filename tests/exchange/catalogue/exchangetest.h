/*
 * Lets a test write exchange files from a few column values, run the export or import window on
 * them and read the results back as bytes. Both windows share the workstation's connection and the
 * folder in m_exchange, so what the exporter writes the importer can pick up in the same test.
 * SetUp() must have run first, because the window builders and the file writers take the folder
 * from it. The clocks of both windows stand at 5 March 2024.
 */
#pragma once

// A shop whose catalogue travels: the catalogue tables emptied, the two windows over the
// workstation's database, an exchange folder, and builders of exchange lines and files.

#include "support/workstation.h"

#include "exchange/catalogue/exchangelayout.h"
#include "exchange/catalogue/exchangetext.h"
#include "exchange/catalogue/tfrmproduto_exportar.h"
#include "exchange/catalogue/tfrmproduto_importar.h"

#include "platform/db/query.h"
#include "platform/text/codepage.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace kd::testing {

class ExchangeTest : public WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        // A failed ASSERT in the base set-up leaves just that function. Without this check the
        // deletes would go on with a workstation that was not fully built.
        if (HasFatalFailure())
            return;
        for (const char *table :
             {"c000025", "c000007", "c000022", "c000021", "c000017", "c000018", "c000020",
              "c000055", "c000019", "c000009", "c000032", "c000100", "c000058"})
            sql(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        // Ends in a separator, because file names are appended to it directly.
        m_exchange = m_folder.path() + QStringLiteral("/troca/");
        QDir().mkpath(m_exchange);
    }

    QString programFolder() const { return m_folder.path() + QLatin1Char('/'); }

    std::unique_ptr<exchange::catalogue::Tfrmproduto_exportar> exporter()
    {
        auto w = std::make_unique<exchange::catalogue::Tfrmproduto_exportar>(
            exchange::catalogue::ExportWindowServices{m_modulo->Conexao, programFolder(),
                                                      [] { return QDate(2024, 3, 5); }});
        // Set after construction, so it replaces whatever destination the window put in the box
        // itself.
        w->findChild<QLineEdit *>(QStringLiteral("edestino"))->setText(m_exchange);
        return w;
    }

    std::unique_ptr<exchange::catalogue::Tfrmproduto_importar> importer()
    {
        // The counter function keeps this plain pointer, so the module must outlive the window
        // returned.
        frame::Tfrmmodulo *modulo = m_modulo.get();
        auto w = std::make_unique<exchange::catalogue::Tfrmproduto_importar>(
            exchange::catalogue::ImportServices{
                m_modulo->Conexao, m_exchange, programFolder(),
                [modulo](const QString &counter) { return modulo->codifica(counter); },
                [] { return QDateTime(QDate(2024, 3, 5), QTime(9, 0)); }});
        return w;
    }

    // Ticks exactly the boxes named (object names).
    template<typename Window>
    static void tick(Window &w, const QStringList &names)
    {
        // Boxes not named are cleared, whatever their state was. A name that matches no box is
        // passed over without a failure.
        for (QCheckBox *box : w.template findChildren<QCheckBox *>())
            box->setChecked(names.contains(box->objectName()));
    }
    template<typename Window>
    static bool ticked(Window &w, const QString &name)
    {
        // The name must belong to a box of the window, since the result of the search is used
        // without a test for null.
        return w.template findChild<QCheckBox *>(name)->isChecked();
    }

    // A line of a layout from some of its columns' texts; the others as empty fields.
    static QString line(exchange::catalogue::ExchangeFile file,
                        std::initializer_list<std::pair<const char *, QString>> values)
    {
        const auto &l = exchange::catalogue::layout(file);
        QString out;
        // The layout decides order and width, so the values may be given in any order. If a column
        // is given twice the last text wins, and one the layout lacks is ignored.
        for (const auto &f : l.fields()) {
            QString text;
            for (const auto &[column, value] : values)
                if (f.column == QLatin1String(column))
                    text = value;
            out += exchange::catalogue::justify(text, f.width, f.align);
        }
        return out;
    }

    void writeFile(const QString &name, const QStringList &lines)
    {
        QByteArray bytes;
        // Windows-1252 has one byte for a character, which keeps the column widths in the file.
        // The last line ends in CR LF too, and an empty list gives an empty file.
        for (const QString &l : lines)
            bytes += text::toWindows1252(l) + "\r\n";
        writeBytes(name, bytes);
    }
    // Replaces a file of the same name. The file is closed on return, so a window opened
    // afterwards reads the full content.
    void writeBytes(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_exchange + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A missing file gives empty bytes, the same as an empty one.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A copy of a file the test produced under build/test-artifacts/<suite>.<test>/.
    static void keepArtifact(const QString &path)
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString target = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/%1.%2")
                                   .arg(QLatin1String(info->test_suite_name()),
                                        QLatin1String(info->name()));
        QDir().mkpath(target);
        const QString copy = target + QLatin1Char('/') + QFileInfo(path).fileName();
        // QFile::copy() does not overwrite, so the copy of an earlier run has to go first.
        QFile::remove(copy);
        QFile::copy(path, copy);
    }

    QString m_exchange;
};

} // namespace kd::testing
