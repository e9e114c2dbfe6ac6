#pragma once

#include "boleto/tfisboleto.h"
#include "platform/text/money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>

namespace kd::receivables::boleto {

// The boleto component that billing accounts of kind "1" drive, as an object of ours with
// the properties and calls those accounts' runs make, in their order: the account settings,
// one document per slip (Add, its fields, CalcularDadosBoletos, read NossoNumero), then
// ImprimeBoletos and GravaArquivoRemessa. Built over the bank-slip model: every document
// is a title of the account's bank; printing goes through the slip printer; the remittance
// is the bank's CNAB 400 or 240 file.
class ContaCorrente
{
public:
    struct Documento
    {
        QString NumeroDocumento;
        QString NomeSacado;
        QString CPFSacado;
        QString EnderecoSacado;
        QString BairroSacado;
        QString CidadeSacado;
        QString EstadoSacado;
        QString CepSacado;
        QString DataDocumento;  // dd/MM/yyyy
        QString DataVencimento; // dd/MM/yyyy
        text::Money ValorDocumento;
        struct
        {
            QString Demonstrativo;
            QString InstrucoesCaixa;
        } PadroesBoleto;
        // Read after CalcularDadosBoletos.
        QString NossoNumero;
    };

    // `codigoBanco` picks the bank ("Banco sem layout de boleto: " + code for another).
    explicit ContaCorrente(const QString &codigoBanco,
                           kd::boleto::TFisBoleto::Relogio relogio = {});

    QString CodigoAgencia;
    QString AgenciaDigito;
    QString NumeroContaCorrente;
    QString ContaDigito;
    QString CodigoCedente;
    QString NomeCedente;
    QString CNPJCedente;
    QString InicioNossoNumero;
    QString FimNossoNumero;
    QString ProximoNossoNumero;
    QString OutroDadoConfiguracao1;
    struct
    {
        QString Layout;
        QString Arquivo;
        QString Diretorio;
        QString Sequencia;
    } ArquivoRemessa;
    struct
    {
        struct
        {
            QString ArquivoLogotipo;
            QString CaminhoImagensCodigoBarras;
            QString LayoutBoleto;
            int MargemSuperior = 0;
        } PadroesBoletoImpresso;
    } PadroesBoleto;
    // Where ImprimeBoletos writes its PDF; empty shows the print preview.
    QString ArquivoImpressao;
    QString ModeloImpressao;

    Documento &AdicionarDocumento();
    QList<Documento> &DocumentosCobranca() { return m_documentos; }

    // Gives every document without one its own number, from ProximoNossoNumero on; a number
    // past a non-empty FimNossoNumero is refused ("Faixa de Nosso Número esgotada: " + end).
    void CalcularDadosBoletos();
    void ImprimeBoletos();
    // The file, written whole, in Diretorio under Arquivo (the next free "_2", "_3" ... when
    // taken); answers its path.
    QString GravaArquivoRemessa();
    // The bytes GravaArquivoRemessa would write.
    QByteArray Remessa();

private:
    void montar(kd::boleto::TFisBoleto &boleto) const;

    kd::boleto::TFisBoleto::Relogio m_relogio;
    kd::boleto::TFisTipoCobranca m_banco;
    QList<Documento> m_documentos;
    int m_calculados = 0;
};

} // namespace kd::receivables::boleto
