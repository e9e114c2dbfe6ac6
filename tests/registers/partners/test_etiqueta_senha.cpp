/*
 * Checks barcode labels by what can be read from them: a label is prepared, its report exported to
 * PDF, the page rendered to an image and the bars decoded by external programs. The employee
 * window test puts functions doing the same in place of the printer and the preview, then compares
 * what each received. Decoding needs pdftoppm and zbarimg; when they are absent the reason goes to
 * KARDOMIR_MISSING.
 */
#include "funcionariofixture.h"
#include "support/missing.h"

#include "frame/cript.h"
#include "platform/dialogs/dialogs.h"
#include "registers/partners/etiqueta_senha.h"
#include "registers/partners/funcionario.h"
#include "support/testdatabase.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

namespace {

using kd::partners::EtiquetaSenha;

// What a barcode reader finds on the first page of the PDF; empty when nothing.
QString decodePdf(const QString &pdf, QString *skip)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    // Absent tools and an unread barcode both return an empty string; skip is set only here, so a
    // caller can tell the two apart.
    if (pdftoppm.isEmpty() || zbarimg.isEmpty()) {
        *skip = QStringLiteral("pdftoppm or zbarimg is not installed");
        return {};
    }
    // Drops ".pdf". With -singlefile pdftoppm adds no page number, so "etiqueta_12.pdf" gives
    // exactly "etiqueta_12.png", the name handed to zbarimg below.
    const QString base = pdf.chopped(4);
    QProcess render;
    render.start(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("300"),
                            QStringLiteral("-singlefile"), pdf, base});
    if (!render.waitForFinished(30000) || render.exitCode() != 0)
        return {};
    QProcess read;
    read.start(zbarimg, {QStringLiteral("--quiet"), QStringLiteral("--raw"),
                         base + QStringLiteral(".png")});
    read.waitForFinished(30000);
    return QString::fromUtf8(read.readAllStandardOutput()).trimmed();
}

QString scratchPdf(const QString &name)
{
    const QString folder = kd::testing::scratchFolder() + QStringLiteral("/etiqueta_senha");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
}

TEST(EtiquetaSenhaTest, LabelPdfHoldsABarcodeThatReadsBackAsTheText)
{
    // The texts mix odd and even lengths, letters and leading zeros: "000012" and "12" must read
    // back as different texts.
    for (const char *text : {"123", "654321", "000012", "12", "AB12"}) {
        SCOPED_TRACE(text);
        EtiquetaSenha etiqueta;
        ASSERT_TRUE(etiqueta.preparar(QString::fromLatin1(text))) << etiqueta.erro().toStdString();
        ASSERT_EQ(etiqueta.report().pageCount(), 1);
        const auto &page = etiqueta.report().pages().first();
        EXPECT_NEAR(page.size.width(), 95, 0.01);
        EXPECT_NEAR(page.size.height(), 50, 0.01);
        const QString pdf = scratchPdf(QStringLiteral("etiqueta_%1").arg(QLatin1String(text)));
        ASSERT_TRUE(etiqueta.report().exportPdf(pdf));
        QString skip;
        const QString decoded = decodePdf(pdf, &skip);
        if (!skip.isEmpty())
            KARDOMIR_MISSING(skip);
        EXPECT_EQ(decoded, QString::fromLatin1(text));
    }
}

TEST(EtiquetaSenhaTest, BarcodeIsCentredInsideTheMargins)
{
    EtiquetaSenha etiqueta;
    ASSERT_TRUE(etiqueta.preparar(QStringLiteral("123456")));
    const auto &items = etiqueta.report().pages().first().items;
    ASSERT_EQ(items.size(), 1);
    const QRectF box = items.first().rect;
    // On a page 95 wide, margins of 10 leave 10 to 85; the centre is 95 / 2 = 47.5 across and 50 /
    // 2 = 25 down.
    EXPECT_GE(box.left(), 10);
    EXPECT_LE(box.right(), 85);
    EXPECT_NEAR(box.center().x(), 47.5, 0.05);
    EXPECT_NEAR(box.center().y(), 25, 0.05);
    EXPECT_FALSE(items.first().image.isNull());
}

TEST(EtiquetaSenhaTest, EmptyTextPreparesNothing)
{
    EtiquetaSenha etiqueta;
    EXPECT_FALSE(etiqueta.preparar(QString()));
    EXPECT_FALSE(etiqueta.erro().isEmpty());
}

class EtiquetaFuncionarioTest : public kd::testing::CadastroFixture
{};

TEST_F(EtiquetaFuncionarioTest, PasswordGoesToThePrinterAndTheCodeToThePreview)
{
    // The password is stored as Cript returns it for "C", yet the label must read plain 735, so
    // the window has to turn it back before printing.
    sql(QStringLiteral("insert into c000008 (codigo, nome, funcao, senha) values ('000042', "
                       "'ANA', 'CAIXA', ?)"),
        {kd::frame::Cript()(QStringLiteral("C"), QStringLiteral("735"))});
    kd::partners::Tfrmfuncionario window(*m_modulo, *m_services, &m_forms);
    window.start();
    QStringList printed, previewed;
    auto readBack = [](QStringList &into, const QString &name) {
        return [&into, name](kd::report::Report &report) {
            const QString pdf = scratchPdf(name);
            EXPECT_TRUE(report.exportPdf(pdf));
            QString skip;
            into << decodePdf(pdf, &skip);
            return true;
        };
    };
    window.setLabelPrinter(readBack(printed, QStringLiteral("senha")));
    window.setLabelPreview(readBack(previewed, QStringLiteral("codigo")));
    window.findChild<QPushButton *>(QStringLiteral("balterar"))->click();

    // Answers are queued before each click. Refusing must print nothing, and the three clicks
    // leave three recorded questions, the one about the code being calls()[2].
    m_script.reject();
    window.findChild<QPushButton *>(QStringLiteral("bimprimir_senha"))->click();
    EXPECT_TRUE(printed.isEmpty());
    m_script.accept();
    window.findChild<QPushButton *>(QStringLiteral("bimprimir_senha"))->click();
    m_script.accept();
    window.findChild<QPushButton *>(QStringLiteral("bimprimir_codigo"))->click();

    ASSERT_EQ(m_script.calls().size(), 3);
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Deseja Imprimir a senha?"));
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Kardomir"));
    EXPECT_EQ(m_script.calls()[2].text, QStringLiteral("Deseja Imprimir o código?"));
    // The dialogues are checked before this, so they are covered even where the labels cannot be
    // read.
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        KARDOMIR_MISSING("zbarimg is not installed");
    EXPECT_EQ(printed, QStringList{QStringLiteral("735")});
    EXPECT_EQ(previewed, QStringList{QStringLiteral("000042")});
}

} // namespace
