/*
 * Gives each printing test a slip component, a printer linked to it that writes into the test's
 * own scratch folder, and helpers to add titles, capture error texts and read the output back. A
 * test adds titles, calls Imprimir, then inspects the file, the printer's tables or its report.
 * The program folder travels through the KARDOMIR_HOME environment variable, which belongs to the
 * whole process, so SetUp saves it and TearDown puts it back.
 */
#pragma once

#include "boleto/cenario.h"
#include "boleto/print/tfisboletofcfr.h"
#include "platform/error/error.h"
#include "platform/report/reporttools.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// A Bradesco component of the slip tests' beneficiary linked to a printer that writes a PDF
// without dialogs, the program folder being runtime/ (where the template lives) unless a
// test makes its own.
namespace kd::boleto::testing {

class ImpressaoBoleto : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must be read before usarPastaDoPrograma overwrites the variable.
        m_home = qgetenv("KARDOMIR_HOME");
        usarPastaDoPrograma(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime"));
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        pasta = report::testing::scratch(QStringLiteral("boleto-print/")
                                         + QString::fromLatin1(info->name()));
        prepararBradesco(boleto);
        impressora.setFisBoleto(&boleto);
        impressora.FastReportFile = QStringLiteral("rel\\Boleto de Cobrança.fr3");
        impressora.Filtro = TFisBoletoFCFiltro::fiPDF;
        impressora.MostrarSetup = false;
        impressora.MostrarProgresso = false;
        impressora.SoftwareHouse = QStringLiteral("Varentis Sistemas");
        impressora.setNomeArquivo(pasta + QStringLiteral("/boletos.pdf"));
        // registrarBoleto adds lines to this file, so rows left by an earlier run would mix with
        // the new ones.
        QFile::remove(pastaArtefatos() + QStringLiteral("/boletos.tsv"));
    }
    void TearDown() override
    {
        // Null means the variable was not set at all; it is removed again rather than left behind
        // with an empty value.
        if (m_home.isNull())
            qunsetenv("KARDOMIR_HOME");
        else
            qputenv("KARDOMIR_HOME", m_home);
    }

    static void usarPastaDoPrograma(const QString &pasta)
    {
        qputenv("KARDOMIR_HOME", pasta.toUtf8());
    }

    // The figures of the Bradesco barcode tests: carteira 09, due 19/05/2022, 150,00.
    TFisTitulo &titulo(int nossoNumero, const QString &carteira = QStringLiteral("09"))
    {
        // The title lives in the list of boleto and the caller gets a reference to it, so a test
        // can still change fields before printing. Dates are fixed because the page text is
        // compared with a stored file.
        TFisTitulo &t = boleto.CriarTituloNaLista();
        t.setVencimento(QDate(2022, 5, 19));
        t.DataDocumento = QDate(2022, 5, 10);
        t.DataProcessamento = agoraFixo();
        t.NumeroDocumento = QStringLiteral("000123-%1").arg(nossoNumero);
        t.setCarteira(carteira);
        t.setNossoNumero(QString::number(nossoNumero));
        t.setValorDocumento(150.00);
        t.PercentualMulta = 2;
        t.ValorMoraJuros = 0.05;
        t.DataMoraJuros = QDate(2022, 5, 20);
        t.LocalPagamento = QStringLiteral("Pagável preferencialmente na rede Bradesco");
        t.Sacado.NomeSacado = QStringLiteral("Maria da Conceição %1").arg(nossoNumero);
        t.Sacado.CNPJCPF = QStringLiteral("123.456.789-09");
        t.Sacado.Logradouro = QStringLiteral("Rua das Flores");
        t.Sacado.Numero = QStringLiteral("100");
        t.Sacado.Bairro = QStringLiteral("Centro");
        t.Sacado.Cidade = QStringLiteral("São Paulo");
        t.Sacado.UF = QStringLiteral("SP");
        t.Sacado.CEP = QStringLiteral("01310-100");
        t.Mensagem << QStringLiteral("Referente à compra %1").arg(nossoNumero);
        return t;
    }
    void tresTitulos()
    {
        for (int n = 1; n <= 3; ++n)
            titulo(n);
    }

    // The message of the failure, or "(nada)".
    template<typename F>
    static QString falha(F &&acao)
    {
        // Only kd::Error is turned into text; another exception type escapes and fails the test.
        try {
            acao();
        } catch (const kd::Error &e) {
            return e.text();
        }
        return QStringLiteral("(nada)");
    }

    // A copy of a written file under build/test-artifacts/<test>/.
    static void guardar(const QString &arquivo)
    {
        const QString destino = pastaArtefatos() + u'/' + QFileInfo(arquivo).fileName();
        // QFile::copy does not overwrite an existing file, so a stale copy has to go first.
        QFile::remove(destino);
        QFile::copy(arquivo, destino);
    }
    // The PDF, with the slips' boletos.tsv.
    void guardarPdf(const QString &arquivo)
    {
        guardar(arquivo);
        // Row i of the last run is paired with title i of the list, so call this after Imprimir
        // and before the list changes.
        const report::RowSet &t = impressora.TabelaTitulo();
        for (int i = 0; i < t.rowCount(); ++i)
            registrarBoleto(boleto.ListadeBoletos().Objects(i), t.at(i, "CodBarras").toString(),
                            t.at(i, "LinhaDigitavel").toString());
    }

    // What zbarimg reads on each page of the PDF, rendered at 200 dpi.
    QList<QStringList> codigosPorPagina(const QString &pdf, int paginas)
    {
        QList<QStringList> lidos;
        for (int p = 1; p <= paginas; ++p) {
            const QString prefixo = pasta + QStringLiteral("/pagina%1").arg(p);
            // Equal -f and -l values render one page, and -singlefile keeps the page number out of
            // the name, so the picture is exactly the prefix plus .png.
            report::testing::run("pdftoppm",
                                 {"-r", "200", "-gray", "-png", "-singlefile", "-f",
                                  QString::number(p), "-l", QString::number(p), pdf, prefixo});
            // zbarimg prints one symbol per line, so each page becomes a list of symbols; page 1
            // is at index 0.
            lidos << report::testing::run("zbarimg", {"-q", prefixo + ".png"})
                         .split(u'\n', Qt::SkipEmptyParts);
        }
        return lidos;
    }

    // Declared before impressora, which is linked to it, so the printer is destroyed first.
    TFisBoleto boleto{agoraFixo};
    TFisBoletoFCFR impressora;
    QString pasta;

private:
    QByteArray m_home;
};

} // namespace kd::boleto::testing
