/*
 * Declares the command list and the label printer object built on it. TFisETQ owns one language
 * driver and one device: settings pass through to the driver, the commands it returns gather in
 * the list, and Imprimir sends them on. A model has to be chosen while the object is inactive,
 * because setModelo refuses a change afterwards.
 */
#pragma once

#include "devices/labels/etqclass.h"
#include "devices/ports/fisdevice.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace kd::devices {

// The commands of the job being built, in sending order; empty commands never enter it.
class TFisETQCmdList
{
public:
    int Add(const QByteArray &S);
    void Insert(int Index, const QByteArray &S);
    void Clear() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    // i must lie between 0 and Count() - 1.
    const QByteArray &operator[](int i) const { return m_items[i]; }
    // Every entry followed by CR LF.
    QByteArray Text() const;

private:
    QList<QByteArray> m_items;
};

using TFisGravarLog = std::function<void(const QString &ALogLine, bool &Tratado)>;

// Drives a label printer: collects a job's commands from the language driver chosen by
// Modelo and sends the finished job to its device in one call.
class TFisETQ
{
public:
    TFisETQ();
    ~TFisETQ();
    // The driver is constructed with this object's address, so a copy would need a driver of its
    // own.
    TFisETQ(const TFisETQ &) = delete;
    TFisETQ &operator=(const TFisETQ &) = delete;

    TFisETQModelo Modelo() const { return fsModelo; }
    void setModelo(TFisETQModelo V);
    QString ModeloStr() const { return fsETQ->ModeloStr(); }

    // This and the accessors down to Avanco act directly on the current driver object.
    TFisETQPaginaCodigo PaginaDeCodigo() const { return fsETQ->fPaginaDeCodigo; }
    void setPaginaDeCodigo(TFisETQPaginaCodigo v) { fsETQ->fPaginaDeCodigo = v; }
    TFisETQUnidade Unidade() const { return fsETQ->fUnidade; }
    void setUnidade(TFisETQUnidade v) { fsETQ->fUnidade = v; }
    TFisETQBackFeed BackFeed() const { return fsETQ->fpBackFeed; }
    void setBackFeed(TFisETQBackFeed v) { fsETQ->fpBackFeed = v; }
    bool LimparMemoria() const { return fsETQ->fpLimparMemoria; }
    void setLimparMemoria(bool v) { fsETQ->fpLimparMemoria = v; }
    int Temperatura() const { return fsETQ->fTemperatura; }
    void setTemperatura(int v) { fsETQ->fTemperatura = v; }
    int Velocidade() const { return fsETQ->fVelocidade; }
    void setVelocidade(int v) { fsETQ->fVelocidade = v; }
    TFisETQOrigem Origem() const { return fsETQ->fpOrigem; }
    void setOrigem(TFisETQOrigem v) { fsETQ->fpOrigem = v; }
    TFisETQDPI DPI() const { return fsETQ->fDPI; }
    void setDPI(TFisETQDPI v) { fsETQ->fDPI = v; }
    int Avanco() const { return fsETQ->fAvanco; }
    void setAvanco(int v) { fsETQ->fAvanco = v; }
    // Kept here and not in the driver, so a model change leaves it as it is.
    int MargemEsquerda() const { return fsMargemEsquerda; }
    void setMargemEsquerda(int v) { fsMargemEsquerda = v; }

    QString Porta() const { return fsDevice->Porta(); }
    void setPorta(const QString &p) { fsDevice->setPorta(p); }
    bool Ativo() const { return fsAtivo; }
    void setAtivo(bool v) { v ? Ativar() : Desativar(); }

    // Called with each log line before the file is written; Tratado set to true means the line
    // needs no file entry.
    TFisGravarLog OnGravarLog;
    // An empty path turns the file log off.
    QString ArqLOG;

    TFisDevice &Device() { return *fsDevice; }
    // Valid until the model changes, which Ativar can also cause after detection, so do not keep
    // the reference.
    TFisETQClass &ETQ() { return *fsETQ; }
    // Empty again after an Imprimir that got past activation, even if sending failed.
    const TFisETQCmdList &ListaCmd() const { return fsListaCmd; }
    bool EtqInicializada() const { return fsEtqInicializada; }
    bool EtqFinalizada() const { return fsEtqFinalizada; }

    void Ativar();
    void Desativar();
    void IniciarEtiqueta();
    // Opens a label first when none is open.
    void FinalizarEtiqueta(int Copias = 1, int AvancoEtq = 0);
    void Imprimir(int Copias = 1, int AvancoEtq = 0);
    void ImprimirTexto(TFisETQOrientacao Orientacao, int Fonte, int MultiplicadorH,
                       int MultiplicadorV, int Vertical, int Horizontal, const QString &Texto,
                       int SubFonte = 0, bool ImprimirReverso = false);
    void ImprimirTexto(TFisETQOrientacao Orientacao, const QString &Fonte, int MultiplicadorH,
                       int MultiplicadorV, int Vertical, int Horizontal, const QString &Texto,
                       int SubFonte = 0, bool ImprimirReverso = false);
    void GravarLog(const QByteArray &aString, bool Traduz = false);

    // The printed text in the printer's code page; pceNone folds accents and blanks what
    // a label cannot print.
    QByteArray TextoNaPagina(const QString &Texto) const;

private:
    void novoEstado();

    bool fsAtivo = false;
    std::unique_ptr<TFisETQClass> fsETQ;
    std::unique_ptr<TFisDevice> fsDevice;
    TFisETQCmdList fsListaCmd;
    TFisETQModelo fsModelo = etqNenhum;
    // Copies and feed of the label last finished, held until its closing command is written.
    int fsCopias = 1;
    int fsAvancoEtq = 0;
    // At most one of these two flags is true; both false means no label was opened since the last
    // reset.
    bool fsEtqInicializada = false;
    bool fsEtqFinalizada = false;
    // Added to Horizontal in ImprimirTexto.
    int fsMargemEsquerda = 0;
};

} // namespace kd::devices
