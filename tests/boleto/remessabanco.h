#pragma once

#include "cenario.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kd::boleto::testing {

// A remittance run of one bank in a temporary folder: the fixture beneficiary, the files and
// slips of every run left as artifacts, the lines read back for field checks.
class RemessaBancoTest : public ::testing::Test
{
protected:
    explicit RemessaBancoTest(TFisTipoCobranca banco)
        : m_tmp(std::make_unique<QTemporaryDir>(
            qEnvironmentVariable("KARDOMIR_TEST_TMP", QDir::tempPath())
            + QStringLiteral("/boleto-banco-XXXXXX")))
    {
        m_boleto.Banco().setTipoCobranca(banco);
        preencherCedente(m_boleto);
        m_boleto.DirArqRemessa = m_tmp->path() + QStringLiteral("/remessa");
    }

    // The file's lines without their CR LF; the bytes stay in m_bytes.
    QList<QByteArray> gerar()
    {
        const QString caminho = m_boleto.GerarRemessa(1);
        guardarRemessa(caminho);
        for (int i = 0; i < m_boleto.ListadeBoletos().Count(); ++i) {
            TFisTitulo &t = m_boleto.ListadeBoletos().Objects(i);
            const QString barras = m_boleto.Banco().MontarCodigoBarras(t);
            registrarBoleto(t, barras, m_boleto.Banco().MontarLinhaDigitavel(barras, t));
        }
        m_bytes = lerArquivo(caminho);
        QList<QByteArray> linhas = m_bytes.split('\n');
        linhas.removeLast();
        for (QByteArray &l : linhas)
            l.chop(1);
        return linhas;
    }

    static QByteArray campo(const QByteArray &linha, int de, int ate)
    {
        return linha.mid(de - 1, ate - de + 1);
    }

    // Sequence number and segment of each CNAB 240 detail record, as "00001P".
    static QList<QByteArray> segmentos(const QList<QByteArray> &linhas)
    {
        QList<QByteArray> s;
        for (const QByteArray &l : linhas)
            if (campo(l, 8, 8) == "3")
                s << campo(l, 9, 14);
        return s;
    }

    std::unique_ptr<QTemporaryDir> m_tmp;
    TFisBoleto m_boleto{agoraFixo};
    QByteArray m_bytes;
};

} // namespace kd::boleto::testing
