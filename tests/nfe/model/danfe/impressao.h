/*
 * Lets a test print into a folder of its own and then look at the result from outside. The fixture
 * wires component and printer together, notaAutorizada() supplies a note to print, and the path of
 * the PDF goes to helpers that run command-line programs and return their standard output as text.
 * A program that cannot start yields empty text rather than an error. The program folder is an
 * environment variable, thus shared by the whole process, and is put back after the test.
 */
#pragma once

// What the printout tests share: the DANFE printer linked to a real NF-e component, the
// program folder set to the repository's runtime (so "nfe\danfe\DANFE.fr3" finds our
// templates), a PDF folder per test, and the outside tools that read the PDFs.
#include "../xml/notasdeteste.h"
#include "nfe/model/danfe/tfisnfedanfefr.h"
#include "nfe/model/document/tnfe.h"
#include "nfe/services/tfisnfe.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace kd::nfe::danfe::teste {

// Holds state 35, year and month 1905, the CNPJ, model 55, series 001 and number 000000123.
// Expected values in the tests are slices of it.
inline const std::string ChaveFixa = "35190511222333000181550010000001231102938471";

// The text of what the action raised, or "(nada)".
inline std::string falhaDe(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const std::exception &e) {
        // Catches what derives from std::exception; anything else goes on to the test framework.
        return e.what();
    }
    return "(nada)";
}

inline QString executar(const QString &programa, const QStringList &argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    // Waits two minutes at most. The exit code is not looked at, and what the program writes to
    // standard error is not part of the result.
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString textoDoPdf(const QString &pdf)
{
    // With -layout the lines of the page stay separate lines of text, which checks for line breaks
    // rely on. The final dash sends the text to standard output.
    return executar(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

inline QString infoDoPdf(const QString &pdf)
{
    return executar(QStringLiteral("pdfinfo"), {pdf});
}

// The codes zbarimg reads on the first page rendered at 300 dpi, as "TYPE:data".
inline QStringList codigosDoPdf(const QString &pdf, int pagina = 1)
{
    const QString base = pdf + QStringLiteral(".pagina");
    // With -singlefile the image is called exactly base plus .png, without a page number, and that
    // is the name zbarimg is given below.
    executar(QStringLiteral("pdftoppm"),
             {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
              QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"),
              QString::number(pagina), QStringLiteral("-l"), QString::number(pagina), pdf, base});
    return executar(QStringLiteral("zbarimg"),
                    {QStringLiteral("-q"), base + QStringLiteral(".png")})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// build/test-artifacts/<suite>.<test>/ with a copy of the file.
inline void guardarCopia(const QString &arquivo)
{
    // There is a current test only while one is running, so this must be called from within a
    // test.
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString pasta = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
                          + QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.')
                          + QString::fromLatin1(info->name());
    QDir().mkpath(pasta);
    const QString destino = pasta + QLatin1Char('/') + QFileInfo(arquivo).fileName();
    // QFile::copy does not overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(destino);
    QFile::copy(arquivo, destino);
}

// Gives the complete sample note the fixed key and an authorisation with status 100. The key is
// set in both the identifier and the protocol so that the two agree. Returned by value, so a test
// may change its note freely.
inline document::TNFe notaAutorizada()
{
    document::TNFe nfe = xml::teste::notaCompleta();
    nfe.infNFe.ID = "NFe" + ChaveFixa;
    nfe.procNFe.cStat = 100;
    nfe.procNFe.nProt = "135190000000001";
    nfe.procNFe.dhRecbto = document::DateTime::fromDateTime(2019, 5, 1, 10, 1, 0);
    nfe.procNFe.chNFe = ChaveFixa;
    return nfe;
}

class Impressao : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A null value records that the variable was not set at all, which TearDown tells apart
        // from a variable set to empty text.
        m_home = qgetenv("KARDOMIR_HOME");
        qputenv("KARDOMIR_HOME", QByteArrayLiteral(KARDOMIR_SOURCE_DIR "/runtime"));
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        QString base = qEnvironmentVariable("KARDOMIR_TEST_TMP");
        if (base.isEmpty())
            base = QDir::tempPath() + QStringLiteral("/kardomir-danfe-tests");
        pasta = base + QStringLiteral("/danfe/") + QString::fromLatin1(info->name());
        // Removes the files of an earlier run, so a PDF found here was made by this test.
        QDir(pasta).removeRecursively();
        fis.Configuracoes().Arquivos().setIniServicos(
            QStringLiteral(KARDOMIR_FIXTURES "/nfe/notes/FisNFeServicos.ini"));
        danfe.LigarFisNFe(&fis);
        danfe.setFastFile(QStringLiteral("nfe\\danfe\\DANFE.fr3"));
        danfe.setPathPDF(pasta);
        // The option is on by default; the tests have to run without a preview.
        danfe.MostraPreview = false;
    }
    void TearDown() override
    {
        if (m_home.isNull())
            qunsetenv("KARDOMIR_HOME");
        else
            qputenv("KARDOMIR_HOME", m_home);
    }

    // Declared before the printer linked to it, and therefore destroyed after it.
    services::TFisNFe fis;
    TFisNFeDANFEFR danfe;
    QString pasta;

private:
    QByteArray m_home;
};

} // namespace kd::nfe::danfe::teste
