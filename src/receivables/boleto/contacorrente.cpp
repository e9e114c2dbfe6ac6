/*
 * Turns an account's settings and a list of documents into numbered bank slips, printed output and
 * a remittance file. CalcularDadosBoletos numbers the documents in list order, and montar then
 * copies the account and its documents into a fresh TFisBoleto for each print or remittance, so no
 * model outlives a call. Numbers must be calculated before printing or writing, because montar
 * passes on whatever NossoNumero a document holds. The clock chosen at construction is handed to
 * each of those models.
 */
#include "receivables/boleto/contacorrente.h"

#include "boleto/print/tfisboletofcfr.h"
#include "boleto/titulo.h"
#include "boleto/valores.h"
#include "platform/error/error.h"
#include "receivables/boleto/billingaccount.h"
#include "receivables/boleto/boletorun.h"

#include <QBuffer>
#include <QDir>

namespace kd::receivables::boleto {

using kd::boleto::TFisBoleto;

ContaCorrente::ContaCorrente(const QString &codigoBanco, TFisBoleto::Relogio relogio)
    : m_relogio(relogio ? std::move(relogio) : [] { return QDateTime::currentDateTime(); })
{
    // A bank without a slip layout stops here, so an object that finishes construction has its
    // m_banco set.
    const auto banco = cobrancaDoBanco(codigoBanco);
    if (!banco)
        throw kd::Error(QStringLiteral("Banco sem layout de boleto: ") + codigoBanco);
    m_banco = *banco;
}

ContaCorrente::Documento &ContaCorrente::AdicionarDocumento()
{
    // The returned reference points into the list, and a later append may move its elements, so
    // one document is filled before the next is added.
    m_documentos.append(Documento{});
    return m_documentos.last();
}

void ContaCorrente::CalcularDadosBoletos()
{
    // A throwaway model: its titles only give each number the form NossoNumero() answers for this
    // bank and carteira.
    TFisBoleto prova(m_relogio);
    prova.Banco().setTipoCobranca(m_banco);
    const QString proximo = kd::boleto::somenteDigitos(ProximoNossoNumero);
    // Text that somenteDigitos alters, or that has no digits, is refused rather than repaired.
    if (proximo.isEmpty() || proximo != ProximoNossoNumero.trimmed())
        throw kd::Error(QStringLiteral("Nosso Número inválido: ") + ProximoNossoNumero);
    const qint64 base = proximo.toLongLong();
    const QString fim = FimNossoNumero.trimmed();
    for (; m_calculados < m_documentos.size(); ++m_calculados) {
        // The offset is the document's place in the whole list, not in this call, so
        // ProximoNossoNumero must stay unchanged between calls. With "0120" the first three
        // documents get 120, 121 and 122, whether numbered together or one call at a time.
        const qint64 numero = base + m_calculados;
        // The end number itself may be used: with an end of 125, 125 passes and 126 throws.
        // m_calculados moves on only after a document is numbered, so earlier documents keep their
        // numbers and this one stays pending.
        if (!fim.isEmpty() && numero > fim.toLongLong())
            throw kd::Error(QStringLiteral("Faixa de Nosso Número esgotada: ") + fim);
        auto &t = prova.CriarTituloNaLista();
        t.setCarteira(OutroDadoConfiguracao1);
        t.setNossoNumero(QString::number(numero));
        m_documentos[m_calculados].NossoNumero = t.NossoNumero();
    }
}

void ContaCorrente::montar(TFisBoleto &boleto) const
{
    boleto.Banco().setTipoCobranca(m_banco);
    auto &c = boleto.Cedente();
    c.TipoInscricao = kd::boleto::TFisPessoa::pOutras;
    c.setAgencia(CodigoAgencia);
    c.AgenciaDigito = AgenciaDigito;
    c.setConta(NumeroContaCorrente);
    c.ContaDigito = ContaDigito;
    c.CodigoCedente = CodigoCedente;
    c.Nome = NomeCedente;
    c.setCNPJCPF(CNPJCedente);
    for (const Documento &d : m_documentos) {
        auto &t = boleto.CriarTituloNaLista();
        // Text that doesn't match the pattern gives an invalid QDate, not an error.
        t.setVencimento(QDate::fromString(d.DataVencimento, QStringLiteral("dd/MM/yyyy")));
        t.DataDocumento = QDate::fromString(d.DataDocumento, QStringLiteral("dd/MM/yyyy"));
        t.DataProcessamento = boleto.Agora();
        t.EspecieMod = QStringLiteral("R$");
        t.NumeroDocumento = d.NumeroDocumento;
        t.setCarteira(OutroDadoConfiguracao1);
        t.setNossoNumero(d.NossoNumero);
        t.setValorDocumento(d.ValorDocumento);
        t.Sacado.NomeSacado = d.NomeSacado;
        t.Sacado.CNPJCPF = kd::boleto::somenteDigitos(d.CPFSacado);
        // Kind from the document: 11 digits a person, 14 a company.
        t.Sacado.Pessoa = kd::boleto::pessoaEfetiva(kd::boleto::TFisPessoa::pOutras,
                                                    t.Sacado.CNPJCPF);
        t.Sacado.Logradouro = d.EnderecoSacado;
        t.Sacado.Bairro = d.BairroSacado;
        t.Sacado.Cidade = d.CidadeSacado;
        t.Sacado.UF = d.EstadoSacado;
        t.Sacado.CEP = d.CepSacado;
        // Each piece between breaks becomes one message line and blank pieces vanish, so a leading
        // or doubled break adds no empty message.
        for (QString linha : d.PadroesBoleto.InstrucoesCaixa.split(QStringLiteral("<br>"))) {
            linha = linha.trimmed();
            if (!linha.isEmpty())
                t.Mensagem << linha;
        }
    }
}

void ContaCorrente::ImprimeBoletos()
{
    TFisBoleto boleto(m_relogio);
    montar(boleto);
    kd::boleto::TFisBoletoFCFR impressora;
    boleto.setFisBoletoFC(&impressora);
    impressora.FastReportFile = ModeloImpressao;
    impressora.setDirLogo(PadroesBoleto.PadroesBoletoImpresso.CaminhoImagensCodigoBarras);
    impressora.MostrarSetup = false;
    impressora.MostrarProgresso = false;
    if (ArquivoImpressao.isEmpty()) {
        impressora.Filtro = kd::boleto::TFisBoletoFCFiltro::fiNenhum;
    } else {
        impressora.Filtro = kd::boleto::TFisBoletoFCFiltro::fiPDF;
        impressora.MostrarPreview = false;
        impressora.setNomeArquivo(ArquivoImpressao);
    }
    impressora.Imprimir();
}

QByteArray ContaCorrente::Remessa()
{
    TFisBoleto boleto(m_relogio);
    montar(boleto);
    boleto.LayoutRemessa = layoutDaRemessa(ArquivoRemessa.Layout);
    boleto.DirArqRemessa = ArquivoRemessa.Diretorio;
    boleto.NomeArqRemessa = ArquivoRemessa.Arquivo;
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    // The sequence is kept as text with leading zeros: "00012" becomes 12 here, and text that
    // isn't a number becomes 0.
    boleto.GerarRemessaStream(ArquivoRemessa.Sequencia.toInt(), bytes);
    return bytes.data();
}

QString ContaCorrente::GravaArquivoRemessa()
{
    // The bytes are made before the folder is touched, so a remittance that can't be generated
    // leaves nothing on disk.
    const QByteArray bytes = Remessa();
    const QString pasta = QDir::cleanPath(ArquivoRemessa.Diretorio);
    if (!QDir().mkpath(pasta))
        throw kd::Error(QStringLiteral("Diretório inválido:\r\n") + pasta);
    const QString caminho = pasta + u'/' + proximoNomeLivre(pasta, ArquivoRemessa.Arquivo);
    gravarInteiro(caminho, bytes);
    return caminho;
}

} // namespace kd::receivables::boleto
