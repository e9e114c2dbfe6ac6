#pragma once

#include "cenario.h"

#include "boleto/tfisboleto.h"
#include "boleto/titulo.h"
#include "platform/error/error.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// A remittance run of one bank against the fixture beneficiary, its file read back as lines.
namespace kd::boleto::testing {

class RemessaDoBanco : public ::testing::Test
{
protected:
    explicit RemessaDoBanco(TFisTipoCobranca banco)
    {
        const QString raiz = qEnvironmentVariable("KARDOMIR_TEST_TMP", QDir::tempPath());
        QDir().mkpath(raiz);
        m_tmp = std::make_unique<QTemporaryDir>(raiz + QStringLiteral("/boleto-XXXXXX"));
        m_boleto.Banco().setTipoCobranca(banco);
        preencherCedente(m_boleto);
        m_boleto.DirArqRemessa = m_tmp->path() + QStringLiteral("/remessa");
    }

    // The run's file (left with the test's artifacts, its slips in boletos.tsv) as its lines
    // without CR LF; every line is checked to end with CR LF.
    QList<QByteArray> gerar(int numero = 1)
    {
        const QString caminho = m_boleto.GerarRemessa(numero);
        guardarRemessa(caminho);
        for (int i = 0; i < m_boleto.ListadeBoletos().Count(); ++i) {
            TFisTitulo &t = m_boleto.ListadeBoletos().Objects(i);
            const QString barras = m_boleto.Banco().MontarCodigoBarras(t);
            registrarBoleto(t, barras, m_boleto.Banco().MontarLinhaDigitavel(barras, t));
        }
        QByteArray bytes = lerArquivo(caminho);
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        QList<QByteArray> linhas = bytes.split('\n');
        linhas.removeLast();
        for (QByteArray &l : linhas) {
            EXPECT_TRUE(l.endsWith('\r'));
            l.chop(1);
        }
        return linhas;
    }

    // The slip of a title, left in boletos.tsv.
    QString codigoBarras(TFisTitulo &t)
    {
        const QString barras = m_boleto.Banco().MontarCodigoBarras(t);
        registrarBoleto(t, barras, m_boleto.Banco().MontarLinhaDigitavel(barras, t));
        return barras;
    }

    bool semArquivo() const { return QDir(m_boleto.DirArqRemessa).isEmpty(); }

    static QString erro(const std::function<void()> &acao)
    {
        try {
            acao();
        } catch (const kd::Error &e) {
            return e.text();
        }
        return QStringLiteral("aceito");
    }

    // Positions de..ate (from 1) of a record.
    static QByteArray campo(const QByteArray &linha, int de, int ate)
    {
        return linha.mid(de - 1, ate - de + 1);
    }

    std::unique_ptr<QTemporaryDir> m_tmp;
    TFisBoleto m_boleto{agoraFixo};
};

} // namespace kd::boleto::testing
