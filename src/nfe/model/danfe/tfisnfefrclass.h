#pragma once

#include "nfe/model/danfe/datasetdanfe.h"

#include <QString>

#include <memory>
#include <vector>

namespace kd::report {
class Report;
}
namespace kd::nfe::document {
struct TNFe;
}

// The data a DANFE template reads: the eighteen named datasets and their filling from one
// note and the options of the DANFE component that owns this class.
namespace kd::nfe::danfe {

class TFisNFeDANFEClass;

class TFisNFeFRClass
{
public:
    // The owner is required: its options and text rules drive the filling.
    explicit TFisNFeFRClass(TFisNFeDANFEClass *AOwner);
    ~TFisNFeFRClass();
    TFisNFeFRClass(const TFisNFeFRClass &) = delete;
    TFisNFeFRClass &operator=(const TFisNFeFRClass &) = delete;

    TFisNFeDANFEClass &DANFEClassOwner() const { return *m_owner; }
    const document::TNFe *NFe = nullptr; // the note being printed, not owned
    // Appended to the status mark of the DANFE ("Mensagem0").
    QString MarcaDaguaMSG;

    TDataSetDANFE cdsIdentificacao;
    TDataSetDANFE cdsEmitente;
    TDataSetDANFE cdsDestinatario;
    TDataSetDANFE cdsDadosProdutos;
    TDataSetDANFE cdsParametros;
    TDataSetDANFE cdsDuplicatas;
    TDataSetDANFE cdsCalculoImposto;
    TDataSetDANFE cdsTransportador;
    TDataSetDANFE cdsVeiculo;
    TDataSetDANFE cdsVolumes;
    TDataSetDANFE cdsEventos;
    TDataSetDANFE cdsISSQN;
    TDataSetDANFE cdsFatura;
    TDataSetDANFE cdsLocalRetirada;
    TDataSetDANFE cdsLocalEntrega;
    TDataSetDANFE cdsInformacoesAdicionais;
    TDataSetDANFE cdsPagamento;
    TDataSetDANFE cdsInutilizacao;

    // The datasets in the order a report receives them.
    std::vector<TDataSetDANFE *> DataSetsDoRelatorio();
    // Replaces the report's datasets by exactly these eighteen.
    void SetDataSetsToFrxReport(report::Report &relatorio);
    // Clears and redefines the load-time fields of the events and the voiding.
    void DefinirCamposEventos();
    void DefinirCamposInutilizacao();

    // Fills the sixteen NF-e datasets from NFe, in their fixed order.
    void CarregaDadosNFe();

private:
    void CarregaParametros();
    void CarregaIdentificacao();
    void CarregaEmitente();
    void CarregaDestinatario();
    void CarregaDadosProdutos();
    void CarregaCalculoImposto();
    void CarregaTransportador();
    void CarregaVeiculo();
    void CarregaVolumes();
    void CarregaDuplicatas();
    void CarregaISSQN();
    void CarregaLocalRetirada();
    void CarregaLocalEntrega();
    void CarregaFatura();
    void CarregaPagamento();
    void CarregaInformacoesAdicionais();

    TFisNFeDANFEClass *m_owner;
};

// The municipality name as the DANFE prints it: capitals without accents ("Embu-Guaçu"
// gives "EMBU-GUACU"); other punctuation is dropped.
QString TratarNomeMunicipio(const QString &nome);
// Splits at ";" outside double quotes, which are removed; blanks do not split.
QStringList DividirInformacoes(const QString &texto);

} // namespace kd::nfe::danfe
