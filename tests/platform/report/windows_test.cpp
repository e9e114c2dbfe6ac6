/*
 * Drives the report preview window and the template editor through their own widgets, looked up by
 * object name, and checks what the user would see. A shared fixture loads one template, binds
 * three row sets to it and prepares it, so a test starts from a report of three pages. The windows
 * take the address of that report, so they are created inside a test and go away before the
 * fixture does. Dialogs are answered from a script that also records what was asked, so nothing
 * waits for a person.
 */
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/report/previewwindow.h"
#include "platform/report/report.h"
#include "platform/report/rowset.h"
#include "platform/report/templateeditor.h"

#include "reporttools.h"
#include "support/qtprinters.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kd::report;
using namespace kd::report::testing;

namespace {

class Windows : public ::testing::Test
{
protected:
    // The datasets are bound before prepare(), which lays out the pages from them. A failed
    // assertion here is fatal, and googletest then skips the test body, so no test runs on a
    // half-built report.
    void SetUp() override
    {
        ASSERT_TRUE(report.load(fixture("lista.xml")));
        report.setDataset("fxcliente", &rows);
        report.setDataset("fxrelatorio", &header);
        report.setDataset("fxemitente", &issuer);
        ASSERT_TRUE(report.prepare());
    }

    // The number of rows matters: the tests rely on 100 customers filling exactly three pages and
    // on customer 99 landing on the last one.
    RowSet rows = customers(100);
    RowSet header = oneRow({"LINHA1"}, {QStringLiteral("RELAÇÃO DE CLIENTES")});
    RowSet issuer = oneRow({"NOME"}, {QStringLiteral("LOJA EXEMPLO LTDA")});
    // Declared after the row sets, so it is destroyed before them. setDataset() is given their
    // addresses, and this order keeps those valid for the report's whole life.
    Report report;
};

} // namespace

TEST_F(Windows, PreviewNavigatesZoomsAndFinds)
{
    PreviewWindow preview(&report);
    preview.resize(800, 900);
    preview.show();
    auto *next = preview.findChild<QPushButton *>("bproxima");
    auto *last = preview.findChild<QPushButton *>("bultima");
    auto *first = preview.findChild<QPushButton *>("bprimeira");
    auto *pageBox = preview.findChild<QSpinBox *>("epagina");
    ASSERT_TRUE(next && last && first && pageBox);
    // The label and the page box count from 1, while currentPage() counts from 0. After one click
    // on next, currentPage() is 1 and the box shows 2.
    EXPECT_EQ(preview.findChild<QLabel *>("ltotal")->text(), "de 3");
    EXPECT_FALSE(first->isEnabled());

    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_EQ(pageBox->value(), 2);
    QTest::mouseClick(last, Qt::LeftButton);
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_FALSE(next->isEnabled());
    // The key goes to the window itself, not to a child widget, and steps back one page, from
    // index 2 to 1.
    QTest::keyClick(&preview, Qt::Key_PageUp);
    EXPECT_EQ(preview.currentPage(), 1);
    // Setting the box from code turns the page too: value 1 is page index 0.
    pageBox->setValue(1);
    EXPECT_EQ(preview.currentPage(), 0);

    auto *zoom = preview.findChild<QComboBox *>("czoom");
    zoom->setCurrentIndex(0);
    // Kept as the base for comparison: in a window of 800 by 900, fitting the width must give a
    // larger scale than the first entry of the list.
    const double whole = preview.scale();
    zoom->setCurrentIndex(1);
    EXPECT_EQ(preview.zoomMode(), PreviewWindow::PageWidth);
    EXPECT_GT(preview.scale(), whole);
    zoom->setCurrentIndex(zoom->findText("200%"));
    // The scale is in pixels per millimetre, as an inch is 25.4 mm. At 96 dpi, 200% is 96 / 25.4 *
    // 2, about 7.56.
    EXPECT_NEAR(preview.scale(), preview.logicalDpiX() / 25.4 * 2, 1e-6);

    // From here on dialogs go to the script. A search that succeeds must not raise one, so the
    // list of calls is still empty after the first search.
    kd::dialogs::ScopedDialogScript script;
    auto *findEdit = preview.findChild<QLineEdit *>("elocalizar");
    QTest::keyClicks(findEdit, "cliente 99");
    QTest::mouseClick(preview.findChild<QPushButton *>("blocalizar"), Qt::LeftButton);
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_TRUE(script.calls().isEmpty());
    // The answer is queued before the click, because the message is raised and answered while the
    // click is being handled.
    script.answer(kd::dialogs::Button::Ok);
    findEdit->setText("inexistente");
    QTest::mouseClick(preview.findChild<QPushButton *>("blocalizar"), Qt::LeftButton);
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.calls()[0].text, QStringLiteral("Texto não encontrado."));
    EXPECT_EQ(script.calls()[0].title, QStringLiteral("Visualização"));

    const QString pdf = scratch("preview") + "/visualizado.pdf";
    EXPECT_TRUE(preview.savePdf(pdf));
    EXPECT_EQ(pdfPages(pdf).size(), 3);

    // "Salvar como PDF" asks where, suggesting the report's name in the program folder's
    // "PDF", which it makes when missing.
    const QString home = scratch("preview-home");
    // Saved so that the variable can be put back. That happens before the assertions below, since
    // a failing ASSERT leaves the test at once and later tests would see the changed folder.
    const QByteArray savedHome = qgetenv("KARDOMIR_HOME");
    qputenv("KARDOMIR_HOME", home.toUtf8());
    const QString chosen = scratch("preview") + "/escolhido.pdf";
    // Without this, a file left by an earlier run could satisfy the page count at the end.
    QFile::remove(chosen);
    // Forgets the "not found" message, so that the single call expected below is the one asking
    // for the file.
    script.clear();
    script.answerText(chosen);
    QTest::mouseClick(preview.findChild<QPushButton *>("bpdf"), Qt::LeftButton);
    if (savedHome.isEmpty())
        qunsetenv("KARDOMIR_HOME");
    else
        qputenv("KARDOMIR_HOME", savedHome);
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.calls()[0].title, QStringLiteral("Salvar como PDF"));
    // The recorded value is the path the dialog suggested. The script answers with another one,
    // and the PDF must go to the answer, not to the suggestion.
    EXPECT_EQ(script.calls()[0].value,
              QDir(QDir(home).absolutePath()).filePath(QStringLiteral("PDF/lista.pdf")));
    EXPECT_TRUE(QFileInfo(home + "/PDF").isDir());
    EXPECT_EQ(pdfPages(chosen).size(), 3);
}

// Opened as a report opens it (sized in its constructor, then shown), the whole page fills
// the height the window has for it, not the size its area had before it was laid out.
TEST_F(Windows, PreviewOpensWithTheWholePageFillingItsRoom)
{
    PreviewWindow preview(&report);
    preview.show();
    // The final sizes are known only once the window is really on screen and its layout has run.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    auto *area = preview.findChild<QScrollArea *>("rolagem");
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->widget(), nullptr);
    const QSize room = area->viewport()->size();
    const QSize page = area->widget()->size();
    // A page shown whole is limited by one side only, so reaching 90% of either is enough. A page
    // of 565x800 in a room of 700x800 passes by its height, though its width is below 630.
    EXPECT_TRUE(page.height() >= room.height() * 0.9 || page.width() >= room.width() * 0.9)
        << "page " << page.width() << "x" << page.height() << " in " << room.width() << "x"
        << room.height();
}

TEST_F(Windows, EditorChecksPreviewsAndSavesTheTemplate)
{
    // The editor saves over the file it opened, so it works on a copy and the fixture stays as it
    // is. QFile::copy() does not overwrite, so the target must not exist yet.
    const QString path = scratch("editor") + "/F000001.xml";
    ASSERT_TRUE(QFile::copy(fixture("lista.xml"), path));
    TemplateEditor editor(&report);
    ASSERT_TRUE(editor.openFile(path));
    auto *tree = editor.findChild<QTreeWidget *>("estrutura");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_GE(tree->topLevelItem(0)->childCount(), 4);

    QString text = editor.text();
    // QString::replace() changes the text in place, so the variable now holds the misspelt
    // element, and the correction further down starts from it.
    editor.setText(text.replace("<summary", "<sumario"));
    EXPECT_FALSE(editor.preview(false));
    EXPECT_TRUE(editor.message().contains("unknown element <sumario>"))
        << editor.message().toStdString();
    // A template that does not pass the check is not written to disk either.
    EXPECT_FALSE(editor.save());

    editor.setText(text.replace("<sumario", "<summary").replace("Kardomir", "Loja"));
    ASSERT_TRUE(editor.preview(false)) << editor.message().toStdString();
    EXPECT_EQ(report.pageCount(), 3);
    ASSERT_TRUE(editor.save());
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Read back from disk rather than from the editor. The angle brackets show that the new word
    // is the whole text of an element.
    EXPECT_TRUE(saved.readAll().contains(">Loja<"));
}
