#pragma once

// What the roads share: a clerk's steps on a shown window (bring it up, click, type and
// Enter), the report services a road's windows ask for, and the reading of what they printed.
// Plain inline functions in a namespace of their own, so that two roads meeting in one unity
// file share them instead of clashing.

#include "platform/dialogs/scripteddialogs.h"
#include "registers/lookups/reportwindow.h"
#include "support/workstation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace kd::testing::roads {

// A window shown and brought to the front, as the window manager would on a click.
inline void showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

inline void click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Focus, the field's text selected so that the keys replace it, the keys, Enter.
inline void typeAndEnter(QWidget *field, const QString &text)
{
    ASSERT_NE(field, nullptr);
    field->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// The folder a road leaves its documents in, made on the first ask.
inline QString artifactFolder(const QString &test)
{
    const QString folder = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/") + test;
    QDir().mkpath(folder);
    return folder;
}

// pdftotext's text of a PDF (poppler-utils, from scripts/setup).
inline QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000)) << "pdftotext did not run";
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every text the message boxes showed, in their order.
inline QStringList shownTexts(const dialogs::ScriptedDialogs &script)
{
    QStringList out;
    for (const auto &call : script.calls())
        out << call.text;
    return out;
}

// The slip template where the installed program keeps it: rel/ in the program folder.
inline void installSlipTemplate(const QString &programFolder)
{
    const QString rel = programFolder + QStringLiteral("/rel");
    QDir().mkpath(rel);
    QFile::copy(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/rel/Boleto de Cobrança.xml"),
                rel + QStringLiteral("/Boleto de Cobrança.xml"));
}

// The report services of the installed program, with every right granted and no log kept.
class RoadReports : public lookups::ReportServices
{
public:
    QString programFolder() const override
    {
        return QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
    }
    void writeUserLog(const QString &, int) override {}
    bool authorise(const QString &, int) override { return true; }
    bool openForm(const QString &, QWidget *) override { return false; }
};

// A workstation on the database the program itself made. A road sets its shop up in
// setUpRoad, which runs only once the workstation stands.
class ProgramMadeRoad : public WorkstationTest
{
protected:
    bool programCreatedDatabase() const override { return true; }

    void SetUp() final
    {
        WorkstationTest::SetUp();
        if (HasFatalFailure())
            return;
        setUpRoad();
    }

    virtual void setUpRoad() {}
};

} // namespace kd::testing::roads
