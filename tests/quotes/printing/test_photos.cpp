// The "Fotos" page of the quote window: photos from files and from the camera (a still-image
// device here) join the edit as "Foto n", removal takes the selected one only, "F2 | Gravar"
// writes what is left and cancelling a new quote leaves none.
#include "platform/camera/camera.h"
#include "printtest.h"
#include "quotes/mail/photospage.h"
#include "quotes/mail/registerforms.h"
#include "support/windowdriver.h"

#include <QBuffer>
#include <QImage>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

// Writes a 32 x 24 image of a single colour, so any one pixel tells which picture it came from.
// The path is returned so that a call can fill a member directly.
QString writeImage(const QString &path, const QColor &colour, const char *format)
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, format));
    return path;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PhotosTest : public PrintTest
{
public:
    void SetUp() override
    {
        // The base set-up comes first: m_modulo, m_folder and m_forms are used right after it.
        PrintTest::SetUp();
        m_modulo->imprimir_orcamento_auto = 1;
        // Three colours and three formats let the test tell the stored pictures apart by their
        // content.
        m_first = writeImage(m_folder.filePath(QStringLiteral("frente.jpg")), Qt::red, "JPG");
        m_second = writeImage(m_folder.filePath(QStringLiteral("lado.png")), Qt::green, "PNG");
        m_still = writeImage(m_folder.filePath(QStringLiteral("camera.bmp")), Qt::blue, "BMP");
        quotes::mail::QuoteMailServices mail;
        mail.modulo = m_modulo.get();
        // The blue still takes the place of the camera device, so it must be on disk before a test
        // starts the camera.
        quotes::mail::addForms(m_forms, mail, m_still);
        addQuote(QStringLiteral("000100"), {{QStringLiteral("000123"), 1, 10}},
                 {{QStringLiteral("DINHEIRO"), 10, 0}});
    }
    static quotes::mail::QuotePhotosPage &page(quotes::TfrmOrcamento &w)
    {
        auto *p = w.findChild<quotes::mail::QuotePhotosPage *>();
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // The captions in list order; a window without the list gives an empty result.
    static QStringList entries(quotes::TfrmOrcamento &w)
    {
        QStringList out;
        auto *list = w.findChild<QListWidget *>(QStringLiteral("lstFotos"));
        for (int i = 0; list && i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    QString m_first, m_second, m_still;
};

TEST_F(PhotosTest, FilesAndTheCameraJoinTheEditAndGravarWritesWhatIsLeft)
{
    auto w = quoteWindow();
    WindowDriver d(*w, &m_script);
    d.click(QStringLiteral("balterar"));
    ASSERT_TRUE(w->isEditing());
    quotes::mail::QuotePhotosPage &p = page(*w);
    // The file question is asked during the click, so its answer is queued before each one.
    m_script.answerText(m_first);
    d.click(QStringLiteral("btnAddFoto"));
    m_script.answerText(m_second);
    d.click(QStringLiteral("btnAddFoto"));
    // First click previews and hides the other buttons; the second grabs the frame.
    d.click(QStringLiteral("btnTiraFoto"));
    // isHidden() reports whether the widget itself was hidden, whereas isVisible() would also be
    // false when the page around it is not showing.
    EXPECT_TRUE(d.child<QPushButton>(QStringLiteral("btnAddFoto"))->isHidden());
    EXPECT_FALSE(d.child<QWidget>(QStringLiteral("VideoCap1"))->isHidden());
    d.click(QStringLiteral("btnTiraFoto"));
    EXPECT_FALSE(d.child<QPushButton>(QStringLiteral("btnAddFoto"))->isHidden());
    EXPECT_EQ(entries(*w), (QStringList{"Foto 1", "Foto 2", "Foto 3"}));

    // Nothing selected: nothing removed.
    p.removeSelected();
    EXPECT_EQ(entries(*w).size(), 3);
    // Row 1 is the green PNG. The entries left are numbered again, so "Foto 2" is now the camera's
    // picture; the captions alone can't show which one went, and the stored images are checked for
    // that below.
    w->findChild<QListWidget *>(QStringLiteral("lstFotos"))->setCurrentRow(1);
    d.click(QStringLiteral("btnRemoveFoto"));
    EXPECT_EQ(entries(*w), (QStringList{"Foto 1", "Foto 2"}));
    // Adding and removing touch only the edit; no row is written before "F2 | Gravar".
    EXPECT_EQ(count(QStringLiteral("c000140")), 0);

    d.click(QStringLiteral("bgravar"));
    EXPECT_FALSE(w->isEditing());
    const QStringList stored = rows(QStringLiteral("select CODREF, TABELA from c000140"));
    // Each photo row names its quote and the table the quote lives in.
    EXPECT_EQ(stored, (QStringList{"000100|000056", "000100|000056"}));
    // Ordered by code so that the images can be matched by position: the file first, then the
    // capture.
    QSqlQuery q = db::exec(db(), QStringLiteral("select IMG from c000140 order by CODIGO"));
    QList<QByteArray> images;
    while (q.next())
        images << q.value(0).toByteArray();
    ASSERT_EQ(images.size(), 2);
    // A photo from a file is stored byte for byte, not encoded again.
    EXPECT_EQ(images.at(0), fileBytes(m_first));
    // The camera's frame is stored as PNG although the still behind it is a BMP.
    EXPECT_TRUE(images.at(1).startsWith("\x89PNG"));
    QImage capture;
    ASSERT_TRUE(capture.loadFromData(images.at(1)));
    // The removed photo was a PNG as well, so only the colour proves that the blue capture was
    // kept and the green file was not.
    EXPECT_EQ(capture.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(entries(*w), (QStringList{"Foto 1", "Foto 2"}));
}

TEST_F(PhotosTest, CancellingANewQuoteLeavesNoPhoto)
{
    auto w = quoteWindow();
    WindowDriver d(*w, &m_script);
    d.click(QStringLiteral("bincluir"));
    m_script.answerText(m_first);
    d.click(QStringLiteral("btnAddFoto"));
    EXPECT_EQ(entries(*w), QStringList{"Foto 1"});
    // Cancelling asks for confirmation during the click, so the Yes is queued first.
    d.answer(dialogs::Button::Yes);
    d.click(QStringLiteral("bcancelar"));
    // The new quote was never saved, so its photo must be gone both from the table and from the
    // list on the page.
    EXPECT_EQ(count(QStringLiteral("c000140")), 0);
    EXPECT_TRUE(entries(*w).isEmpty());
}

TEST(StillCamera, AMissingDeviceSaysSoAndAnImageServesAsTheCamera)
{
    camera::Camera missing(QStringLiteral("/nao/existe.png"));
    // A device path that does not exist makes start() return false and leaves a reason in
    // errorString(); grab() then gives a null image, which callers can test for.
    EXPECT_FALSE(missing.start());
    EXPECT_FALSE(missing.errorString().isEmpty());
    EXPECT_TRUE(missing.grab().isNull());
}

} // namespace
} // namespace kd::testing
