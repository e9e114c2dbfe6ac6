#include "cenario.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <map>
#include <sstream>
#include <tuple>
#include <vector>

namespace kd::boleto::testing {

void prepararBradesco(TFisBoleto &boleto)
{
    boleto.Banco().setTipoCobranca(TFisTipoCobranca::cobBradesco);
    preencherCedente(boleto);
}

void preencherCedente(TFisBoleto &boleto)
{
    TFisCedente &c = boleto.Cedente();
    c.TipoInscricao = TFisPessoa::pOutras;
    c.Nome = QStringLiteral("Loja Exemplo Comércio Ltda");
    c.setCNPJCPF(QStringLiteral("11.222.333/0001-81"));
    c.setAgencia(QStringLiteral("1234"));
    c.AgenciaDigito = QStringLiteral("5");
    c.setConta(QStringLiteral("12345"));
    c.ContaDigito = QStringLiteral("6");
    c.CodigoCedente = QStringLiteral("4567890");
}

TFisTitulo &tituloPessoa(TFisBoleto &boleto)
{
    TFisTitulo &t = boleto.CriarTituloNaLista();
    t.setVencimento(QDate(2022, 5, 19));
    t.DataDocumento = QDate(2022, 5, 10);
    t.NumeroDocumento = QStringLiteral("000123-1");
    t.SeuNumero = QStringLiteral("REC000123");
    t.setCarteira(QStringLiteral("9"));
    t.setNossoNumero(QStringLiteral("2"));
    t.setValorDocumento(150.00);
    t.PercentualMulta = 2;
    t.ValorMoraJuros = 0.05;
    t.DataMoraJuros = QDate(2022, 5, 20);
    t.Sacado.NomeSacado = QStringLiteral("Maria da Conceição");
    t.Sacado.CNPJCPF = QStringLiteral("12345678909");
    t.Sacado.Logradouro = QStringLiteral("Rua das Flores");
    t.Sacado.Numero = QStringLiteral("100");
    t.Sacado.Complemento = QStringLiteral("Apto 5\r\nFundos");
    t.Sacado.Bairro = QStringLiteral("Centro");
    t.Sacado.Cidade = QStringLiteral("São Paulo");
    t.Sacado.UF = QStringLiteral("SP");
    t.Sacado.CEP = QStringLiteral("01310-100");
    t.Mensagem << QStringLiteral("Referente à compra 123");
    return t;
}

TFisTitulo &tituloEmpresa(TFisBoleto &boleto)
{
    TFisTitulo &t = boleto.CriarTituloNaLista();
    t.DiasDeProtesto = 5;
    t.setVencimento(QDate(2022, 6, 20));
    t.DataDocumento = QDate(2022, 5, 10);
    t.NumeroDocumento = QStringLiteral("000124-1");
    t.EspecieDoc = QStringLiteral("dm");
    t.setCarteira(QStringLiteral("09"));
    t.setNossoNumero(QStringLiteral("3"));
    t.setValorDocumento(2.675);
    t.ValorDesconto = 0.5;
    t.DataDesconto = QDate(2022, 6, 10);
    t.Sacado.Pessoa = TFisPessoa::pJuridica;
    t.Sacado.NomeSacado = QStringLiteral("Padaria Pão Quente Ltda");
    t.Sacado.CNPJCPF = QStringLiteral("11.222.333/0001-81");
    t.Sacado.Logradouro = QStringLiteral("Av. Afonso Pena");
    t.Sacado.Numero = QStringLiteral("1500");
    t.Sacado.Bairro = QStringLiteral("Centro");
    t.Sacado.Cidade = QStringLiteral("Belo Horizonte");
    t.Sacado.UF = QStringLiteral("MG");
    t.Sacado.CEP = QStringLiteral("30130-010");
    t.Mensagem << QStringLiteral("Pedido 77");
    return t;
}

QString golden(const QString &nome)
{
    return QStringLiteral(KARDOMIR_FIXTURES "/boleto/") + nome;
}

QByteArray lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

namespace {

struct Campo
{
    int de;
    int ate;
    std::string nome;
};

std::map<std::string, std::vector<Campo>> lerCampos(const QString &arquivo)
{
    std::map<std::string, std::vector<Campo>> campos;
    const QStringList linhas = QString::fromUtf8(lerArquivo(golden(arquivo))).split(u'\n');
    for (const QString &linha : linhas) {
        if (linha.startsWith(u'#') || linha.trimmed().isEmpty())
            continue;
        const QStringList p = linha.split(u'\t');
        if (p.size() == 4)
            campos[p[0].toStdString()].push_back(
                {p[1].toInt(), p[2].toInt(), p[3].trimmed().toStdString()});
    }
    return campos;
}

std::string tipoRegistro(const QByteArray &linha)
{
    if (linha.size() == 240) {
        std::string tipo(1, linha.at(7));
        if (tipo == "3")
            tipo += linha.at(13);
        return tipo;
    }
    return std::string(1, linha.isEmpty() ? '?' : linha.at(0));
}

} // namespace

std::string diferencasPosicionais(const QByteArray &esperado, const QByteArray &obtido,
                                  const QString &campos)
{
    if (esperado == obtido)
        return std::string();
    const auto tabela = lerCampos(campos);
    const QList<QByteArray> e = esperado.split('\n');
    const QList<QByteArray> o = obtido.split('\n');
    std::ostringstream out;
    if (e.size() != o.size())
        out << "linhas: esperadas " << e.size() - 1 << ", obtidas " << o.size() - 1 << "\n";
    for (qsizetype i = 0; i < std::min(e.size(), o.size()); ++i) {
        if (e[i] == o[i])
            continue;
        const QByteArray le = e[i];
        const QByteArray lo = o[i];
        const std::string tipo = tipoRegistro(le);
        out << "linha " << i + 1 << " (registro " << tipo << ")";
        if (le.size() != lo.size())
            out << ": tamanho esperado " << le.size() << ", obtido " << lo.size();
        out << "\n";
        const auto it = tabela.find(tipo);
        if (it == tabela.end())
            continue;
        for (const Campo &c : it->second) {
            const QByteArray ce = le.mid(c.de - 1, c.ate - c.de + 1);
            const QByteArray co = lo.mid(c.de - 1, c.ate - c.de + 1);
            if (ce != co)
                out << "  " << c.nome << " (" << c.de << "-" << c.ate << "): esperado ["
                    << QString::fromLatin1(ce).toStdString() << "] obtido ["
                    << QString::fromLatin1(co).toStdString() << "]\n";
        }
    }
    return out.str();
}

QString pastaArtefatos()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString nome = QString::fromLatin1(info->test_suite_name()) + u'.'
                   + QString::fromLatin1(info->name());
    nome.replace(u'/', u'_');
    const QString pasta = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/") + nome;
    QDir().mkpath(pasta);
    return pasta;
}

void guardarRemessa(const QString &caminho)
{
    const QString destino = pastaArtefatos() + u'/' + QFileInfo(caminho).fileName();
    QFile::remove(destino);
    QFile::copy(caminho, destino);
}

void registrarBoleto(const TFisTitulo &titulo, const QString &codigoBarras, const QString &linha)
{
    QFile f(pastaArtefatos() + QStringLiteral("/boletos.tsv"));
    const bool novo = !f.exists();
    if (!f.open(QIODevice::Append))
        return;
    if (novo)
        f.write("banco\tnosso_numero\tvencimento\tvalor\tcodigo_de_barras\tlinha_digitavel\n");
    const QString valor = QString::fromStdString(titulo.ValorDocumento().toString(2));
    const QString l = QStringList{QStringLiteral("%1").arg(titulo.FisBoleto().Banco().Numero(), 3,
                                                           10, QLatin1Char('0')),
                                  titulo.NossoNumero(),
                                  titulo.Vencimento().toString(Qt::ISODate),
                                  valor,
                                  codigoBarras,
                                  QString(linha).remove(u' ').remove(u'.')}
                          .join(u'\t');
    f.write(l.toUtf8() + '\n');
}

} // namespace kd::boleto::testing
