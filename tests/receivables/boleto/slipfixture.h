/*
 * Prepares a workstation for issuing bank slips inside a temporary program folder, with the
 * database rows, the report template and the options a run needs. SetUp() fills the database and
 * the folder, opcoes() points a run at that folder and at a fixed clock, and TearDown() copies the
 * files produced to the build tree before the base class finishes. The free functions around the
 * class read files, fetch the expected ones and turn a thrown error into text that can be
 * compared.
 */
#pragma once

// A workstation with one Bradesco billing account of kind "3" (carteira 09, next own
// number 99, remittance sequence 12), two customers and five open receivables of one sale
// that alternate between them, the clock fixed on 07/12/2026 10:15.

#include "platform/db/query.h"
#include "platform/error/error.h"
#include "receivables/boleto/boletorun.h"
#include "support/workstation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace kd::receivables::boleto::testing {

// A plain function, so it can be assigned as the run's clock in opcoes(). Dates and times that
// come from that clock are then equal from one run to the next.
inline QDateTime agoraFixo()
{
    return QDateTime(QDate(2026, 12, 7), QTime(10, 15));
}

// build/test-artifacts/<suite>.<test>/, made.
inline QString pastaArtefatos()
{
    // There is a current test only while one is running, SetUp() and TearDown() included, so this
    // must not be called from static initialisation.
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString nome = QString::fromLatin1(info->test_suite_name()) + u'.'
                   + QString::fromLatin1(info->name());
    // Parameterised tests have slashes in their names, which would otherwise create nested
    // folders.
    nome.replace(u'/', u'_');
    const QString pasta = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/") + nome;
    QDir().mkpath(pasta);
    return pasta;
}

// Copies a file into the test's artifacts, under its own name unless comNome gives another. A
// later file of the same name replaces the earlier one.
inline void guardar(const QString &arquivo, const QString &comNome = {})
{
    const QString destino = pastaArtefatos() + u'/'
                            + (comNome.isEmpty() ? QFileInfo(arquivo).fileName() : comNome);
    // QFile::copy() does not overwrite, so without the removal the result of an earlier run would
    // stay.
    QFile::remove(destino);
    QFile::copy(arquivo, destino);
}

// The whole of a file, empty when it cannot be read.
inline QByteArray conteudo(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A golden file of tests/fixtures/receivables/boleto.
inline QByteArray ouro(const char *nome)
{
    const QByteArray golden = conteudo(QStringLiteral(KARDOMIR_FIXTURES "/receivables/boleto/")
                                       + QLatin1String(nome));
    // An empty result means a missing or unreadable file. It fails the test here with the file's
    // name, and the caller still gets the empty bytes to compare.
    EXPECT_FALSE(golden.isEmpty()) << nome;
    return golden;
}

// Runs the action and returns the text of the kd::Error it throws. "(nada)" marks an action that
// threw nothing, so a missing refusal shows plainly in a comparison. Exceptions of other types
// pass through and fail the test.
template<typename F>
QString falha(F &&acao)
{
    try {
        acao();
    } catch (const kd::Error &e) {
        return e.text();
    }
    return QStringLiteral("(nada)");
}

class SlipWorkstation : public kd::testing::WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        programa = m_folder.path();
        // The run looks for its template under the program folder, so the real one is copied there
        // and the source tree is not written to.
        QDir().mkpath(programa + QStringLiteral("/rel"));
        QFile::copy(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/rel/Boleto de Cobrança.xml"),
                    programa + QStringLiteral("/rel/Boleto de Cobrança.xml"));
        sql(QStringLiteral("INSERT INTO C000041 (CODIGO, CONTA, CODBANCO, AGENCIA, NOME_AGENCIA, "
                           "TITULAR, CONTADIG, AGENCIADIG) VALUES ('000001', '12345', '237', "
                           "'1234', 'BRADESCO CENTRO', 'LOJA EXEMPLO', '6', '5')"));
        // CODCONTA holds the account number 12345 of the row above, not its key 000001; the two
        // rows must keep the same number.
        sql(QStringLiteral(
            "INSERT INTO C000064 (CODIGO, DESCRICAO, CODCONTA, CODIGO_CEDENTE, CNPJ, TIPO, "
            "NOSSONUMERO_INICIO, NOSSONUMERO_FIM, NOSSONUMERO_PROXIMO, VARIACAO_MODALIDADE, "
            "REMESSA_UTILIZA, REMESSA_SEQUENCIA, REMESSA_LAYOUT, INSTRUCOES_1, INSTRUCOES_2, "
            "INSTRUCOES_3) VALUES ('000001', 'LOJA EXEMPLO COMERCIO LTDA', '12345', '4567890', "
            "'11.222.333/0001-81', '3', '1', '', '0099', '09', 1, 12, 'CNAB400', "
            "'NAO RECEBER APOS 30 DIAS', 'MULTA DE 2%', 'JUROS DE 0,33% AO DIA')"));
        sql(QStringLiteral("INSERT INTO C000007 (CODIGO, NOME, CPF, ENDERECO, NUMERO, BAIRRO, "
                           "CIDADE, UF, CEP) VALUES ('000101', 'MARIA DA CONCEICAO', "
                           "'123.456.789-09', 'RUA DAS FLORES', '100', 'CENTRO', 'SAO PAULO', "
                           "'SP', '01310-100')"));
        sql(QStringLiteral("INSERT INTO C000007 (CODIGO, NOME, CPF, ENDERECO, NUMERO, BAIRRO, "
                           "CIDADE, UF, CEP) VALUES ('000102', 'JOAO PEREIRA', "
                           "'987.654.321-00', 'AV BRASIL', '2000', 'JARDIM', 'CAMPINAS', 'SP', "
                           "'13010-000')"));
        // Odd numbers go to 000101 and even ones to 000102, so three slips belong to the first
        // customer and two to the second. Number 1 is 000501/01, worth 101 and due on 1 January
        // 2027; number 5 is worth 105 and due on 1 May.
        for (int n = 1; n <= 5; ++n) {
            const QString codigo = QStringLiteral("000501/%1").arg(n, 2, 10, QLatin1Char('0'));
            codigos << codigo;
            sql(QStringLiteral("INSERT INTO C000049 (CODIGO, CODVENDA, CODCLIENTE, CODCAIXA, "
                               "DATA_EMISSAO, DATA_VENCIMENTO, VALOR_ORIGINAL, VALOR_ATUAL, "
                               "SITUACAO, FILTRO) VALUES (?, '000501', ?, '000099', ?, ?, ?, ?, "
                               "1, 0)"),
                {codigo, n % 2 ? QStringLiteral("000101") : QStringLiteral("000102"),
                 QDate(2026, 12, 1).startOfDay(), QDate(2026, 12, 1).addMonths(n).startOfDay(),
                 100.0 + n, 100.0 + n});
        }
    }

    // Every PDF, remittance and printer file the test made stays under its artifacts.
    void TearDown() override
    {
        const QStringList filtros{QStringLiteral("*.pdf"), QStringLiteral("*.REM"),
                                  QStringLiteral("*.txt"), QStringLiteral("*.prn")};
        // The empty entry is the program folder itself. A folder the test did not create lists no
        // files, so nothing has to be checked first.
        for (const QString &sub : {QString(), QStringLiteral("/pdf"), QStringLiteral("/remessa"),
                                   QStringLiteral("/cob")}) {
            const QDir d(programa + sub);
            for (const QString &f : d.entryList(filtros, QDir::Files))
                guardar(d.filePath(f));
        }
        // Comes last, because the temporary folder belongs to the base class and the files must be
        // copied while it is still there.
        WorkstationTest::TearDown();
    }

    BoletoModelRun::Opcoes opcoes() const
    {
        BoletoModelRun::Opcoes o;
        o.relogio = agoraFixo;
        // Replaces the whole set of folders, so the remittance folder has to be set after it or
        // would be lost.
        o.pastas = carregarConfigCob(programa);
        o.pastas.remessa = programa + QStringLiteral("/remessa");
        o.pastaPdf = programa + QStringLiteral("/pdf");
        return o;
    }

    // Names alone, sorted, so that a comparison does not depend on the order of the file system. A
    // folder that does not exist gives an empty list.
    QStringList arquivos(const QString &sub) const
    {
        return QDir(programa + u'/' + sub).entryList(QDir::Files, QDir::Name);
    }

    QString programa;
    // The codes in the order of insertion: the first is 000501/01 and the last 000501/05.
    QStringList codigos;
};

} // namespace kd::receivables::boleto::testing
