/*
 * Takes a run from the titles in the list to the bytes of a file or stream, and keeps the two-way
 * link between the component and its printing object. Both output methods use one builder, which
 * checks the data, asks the bank object for header, titles and trailer in that order, and turns
 * the records into bytes; no output is written until all records exist. The link is a pointer on
 * each side, and setFisBoletoFC sets the two together.
 */
#include "boleto/tfisboleto.h"

#include "boleto/textoremessa.h"
#include "platform/error/error.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>

namespace kd::boleto {

// Whichever side is destroyed first clears the other's pointer, so neither is left pointing at a
// dead object.
TFisBoletoFCClass::~TFisBoletoFCClass()
{
    if (m_boleto && m_boleto->m_fc == this)
        m_boleto->m_fc = nullptr;
}

// Leaves the change to setFisBoletoFC, which updates both sides; null detaches from the present
// component.
void TFisBoletoFCClass::setFisBoleto(TFisBoleto *boleto)
{
    if (boleto == m_boleto)
        return;
    if (boleto)
        boleto->setFisBoletoFC(this);
    else if (m_boleto)
        m_boleto->setFisBoletoFC(nullptr);
}

TFisBoleto::TFisBoleto(Relogio relogio)
    : m_relogio(relogio ? std::move(relogio)
                        : Relogio([] { return QDateTime::currentDateTime(); }))
    , m_banco(*this)
    , m_cedente(*this)
{
}

TFisBoleto::~TFisBoleto()
{
    setFisBoletoFC(nullptr);
}

void TFisBoleto::setFisBoletoFC(TFisBoletoFCClass *fc)
{
    if (fc == m_fc)
        return;
    if (m_fc && m_fc->m_boleto == this)
        m_fc->m_boleto = nullptr;
    m_fc = fc;
    if (m_fc) {
        // An object taken from another component is unhooked there first, so two components never
        // share one.
        if (m_fc->m_boleto && m_fc->m_boleto != this)
            m_fc->m_boleto->m_fc = nullptr;
        m_fc->m_boleto = this;
    }
}

TFisTitulo &TFisBoleto::CriarTituloNaLista()
{
    auto titulo = std::make_unique<TFisTitulo>(*this);
    // Taken before the move, which gives up titulo's ownership; the title itself stays in place on
    // the heap.
    TFisTitulo &ref = *titulo;
    m_lista.Add(std::move(titulo));
    return ref;
}

void TFisBoleto::ChecarDadosObrigatorios() const
{
    const TFisCedente &c = m_cedente;
    if (c.Nome.trimmed().isEmpty())
        throw kd::Error(QStringLiteral("Nome do cedente não informado"));
    if (c.Conta().trimmed().isEmpty())
        throw kd::Error(QStringLiteral("Conta não informada"));
    if (c.ContaDigito.trimmed().isEmpty())
        throw kd::Error(QStringLiteral("Dígito da conta não informado"));
    if (c.Agencia().trimmed().isEmpty())
        throw kd::Error(QStringLiteral("Agência não informada"));
    const TFisTipoCobranca tipo = m_banco.TipoCobranca();
    // These banks may go without an agency digit; the account digit above is asked of every bank.
    const bool semDigitoAgencia = tipo == TFisTipoCobranca::cobCaixaEconomica
                                  || tipo == TFisTipoCobranca::cobItau
                                  || tipo == TFisTipoCobranca::cobBanrisul;
    if (!semDigitoAgencia && c.AgenciaDigito.trimmed().isEmpty())
        throw kd::Error(QStringLiteral("Dígito da agência não informado"));
}

QString TFisBoleto::caminhoRemessa() const
{
    return m_banco.CalcularNomeArquivoRemessa();
}

void TFisBoleto::checarRemessa() const
{
    if (m_lista.Count() == 0)
        throw kd::Error(QStringLiteral("Lista de Boletos está vazia"));
    // With no bank a file of bare headers and trailers would be reported as written.
    if (m_banco.Numero() == 0)
        throw kd::Error(QStringLiteral("Banco não definido, impossivel listar boleto"));
    ChecarDadosObrigatorios();
}

QString TFisBoleto::montarRemessa(int numeroRemessa, QByteArray &bytes)
{
    checarRemessa();
    const QString caminho = caminhoRemessa();

    QStringList remessa;
    // Only a capacity hint: the 240 layout appends count + 2 entries, since one entry can hold
    // several records.
    remessa.reserve(m_lista.Count() * 2 + 2);
    if (LayoutRemessa == TFisLayoutRemessa::c240) {
        remessa.append(m_banco.GerarRegistroHeader240(numeroRemessa));
        for (int i = 0; i < m_lista.Count(); ++i)
            remessa.append(m_banco.GerarRegistroTransacao240(m_lista.Objects(i)));
        // The argument is evaluated before append runs, so the trailer sees just the headers and
        // titles, and numbers them in place.
        remessa.append(m_banco.GerarRegistroTrailler240(remessa));
    } else {
        m_banco.GerarRegistroHeader400(numeroRemessa, remessa);
        for (int i = 0; i < m_lista.Count(); ++i)
            m_banco.GerarRegistroTransacao400(m_lista.Objects(i), remessa);
        m_banco.GerarRegistroTrailler400(remessa);
    }
    bytes = bytesRemessa(remessa, LayoutRemessa == TFisLayoutRemessa::c240 ? 240 : 400);
    return caminho;
}

QString TFisBoleto::GerarRemessaStream(int NumeroRemessa, QIODevice &stream)
{
    QByteArray bytes;
    const QString caminho = montarRemessa(NumeroRemessa, bytes);
    // A stream that is not open for writing gives -1 and ends here too. After a short write, the
    // bytes already taken stay in the stream.
    if (stream.write(bytes) != bytes.size())
        throw kd::Error(stream.errorString());
    return caminho;
}

QString TFisBoleto::GerarRemessa(int NumeroRemessa)
{
    // Checked before the folder is made, so a run with no titles leaves no new folder behind.
    // montarRemessa repeats the check because GerarRemessaStream enters there.
    checarRemessa();
    if (DirArqRemessa.trimmed().isEmpty())
        throw kd::Error(QStringLiteral("Unable to create directory"));
    const QString pasta = pastaRemessa(DirArqRemessa);
    if (!QDir(pasta).exists() && !QDir().mkpath(pasta))
        throw kd::Error(QStringLiteral("Diretório inválido:\r\n") + DirArqRemessa);
    if (!QDir(pasta).exists())
        throw kd::Error(QStringLiteral("Diretório inválido:\r\n") + DirArqRemessa);

    QByteArray bytes;
    const QString caminho = montarRemessa(NumeroRemessa, bytes);
    // Written beside the target and renamed over it: an older file stays whole until then.
    QSaveFile arquivo(caminho);
    // The tests stop at the first failure, and without a commit the temporary file is discarded
    // when arquivo is destroyed.
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size()
        || !arquivo.commit())
        throw kd::Error(arquivo.errorString());
    return caminho;
}

void TFisBoleto::Imprimir()
{
    if (!m_fc)
        throw kd::Error(QStringLiteral("Nenhum componente \"FisBoletoFC\" associado"));
    if (m_banco.Numero() == 0)
        throw kd::Error(QStringLiteral("Banco não definido, impossivel listar boleto"));
    // The empty list is not tested here; TFisBoletoFCClass::Imprimir does that.
    ChecarDadosObrigatorios();
    m_fc->Imprimir();
}

} // namespace kd::boleto
