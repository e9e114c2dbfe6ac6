#pragma once

#include "boleto/cedente.h"
#include "boleto/tfisbanco.h"
#include "boleto/tfisboletofc.h"
#include "boleto/tipos.h"
#include "boleto/titulo.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

namespace kd::boleto {

// The bank-slip component: owns the beneficiary, the bank facade and the titles of a run,
// and writes the run's CNAB 400 or 240 remittance file. Every "now" (processing dates,
// header dates, the default file name) comes from the clock it is given.
//
// Errors are kd::Error with the messages the users know: "Lista de Boletos está vazia",
// "Banco não definido, impossivel listar boleto", the five mandatory-data messages,
// "Diretório inválido:" CR LF folder, "Nenhum componente "FisBoletoFC" associado", and the
// refusals of the bank writers. A run that fails writes nothing; a file is replaced whole.
class TFisBoleto
{
public:
    using Relogio = std::function<QDateTime()>;

    explicit TFisBoleto(Relogio relogio = {});
    ~TFisBoleto();
    TFisBoleto(const TFisBoleto &) = delete;
    TFisBoleto &operator=(const TFisBoleto &) = delete;

    TFisBanco &Banco() { return m_banco; }
    const TFisBanco &Banco() const { return m_banco; }
    TFisCedente &Cedente() { return m_cedente; }
    const TFisCedente &Cedente() const { return m_cedente; }
    TListadeBoletos &ListadeBoletos() { return m_lista; }
    const TListadeBoletos &ListadeBoletos() const { return m_lista; }

    TFisBoletoFCClass *FisBoletoFC() const { return m_fc; }
    void setFisBoletoFC(TFisBoletoFCClass *fc);

    QDateTime Agora() const { return m_relogio(); }

    QString DirArqRemessa;
    QString NomeArqRemessa;
    TFisLayoutRemessa LayoutRemessa = TFisLayoutRemessa::c400;
    bool ImprimirMensagemPadrao = true;
    bool Homologacao = false;

    // A new title, already the last of the list.
    TFisTitulo &CriarTituloNaLista();
    void ChecarDadosObrigatorios() const;
    // Writes the file (its folder made with its parents) and returns its path.
    QString GerarRemessa(int NumeroRemessa);
    // The same bytes into `stream`; returns the path the file would have.
    QString GerarRemessaStream(int NumeroRemessa, QIODevice &stream);
    void Imprimir();
    // The standard instruction texts of a title, appended to `linhas`.
    void AdicionarMensagensPadroes(const TFisTitulo &titulo, QStringList &linhas) const;

private:
    void checarRemessa() const;
    QString montarRemessa(int numeroRemessa, QByteArray &bytes);
    QString caminhoRemessa() const;
    friend class TFisBoletoFCClass;

    Relogio m_relogio;
    TFisBanco m_banco;
    TFisCedente m_cedente;
    TListadeBoletos m_lista;
    TFisBoletoFCClass *m_fc = nullptr;
};

} // namespace kd::boleto
