/*
 * Declares the device facade, TFisDevice, and the base class its back-ends override. TFisDevice
 * owns one back-end of each kind and forwards calls to the one chosen by the port. Each back-end
 * keeps a pointer to its owner and reads the pacing, document name and device type from it.
 * Options are set first, then the port, then Ativar, EnviaString and Desativar.
 */
#pragma once

#include "platform/error/error.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Carries bytes from the program to a device named by one port string.
namespace kd::devices {

enum TFisDeviceType {
    dtNenhum,
    dtFile,
    dtSerial,
    dtParallel,
    dtTCP,
    dtRawPrinter,
    dtHook,
    dtUSB,
    dtBlueTooth
};
enum TFisSerialParity { pNone, pOdd, pEven, pMark, pSpace };
// The values index the stop-bit texts in DeviceToString and are compared with 0 for a single stop
// bit, so their order is fixed.
enum TFisSerialStop { s1, s1eMeio, s2 };
enum TFisHandShake { hsNenhum, hsXON_XOFF, hsRTS_CTS, hsDTR_DSR };
// The ID database stores these as numbers, and its range check relies on htUnknown being the first
// and htFiscal the last.
enum TFisUSBHardwareType { htUnknown, htPOSPrinter, htLabelPrinter, htFiscal };

class TFisDevice;
class TFisDeviceSerial;
class TFisDeviceTCP;
class TFisDeviceLPT;
class TFisDeviceHook;
class TFisDeviceRaw;
class TFisDeviceWinUSB;
class TFisUSBWinDeviceAPI;

// Base of every back-end; by itself the null device, which drops what it is sent.
class TFisDeviceClass
{
public:
    explicit TFisDeviceClass(TFisDevice *AOwner);
    virtual ~TFisDeviceClass() = default;
    // Not copyable: a copied back-end would share the descriptor, and both would close it.
    TFisDeviceClass(const TFisDeviceClass &) = delete;
    TFisDeviceClass &operator=(const TFisDeviceClass &) = delete;

    virtual int MaxSendBandwidth() const { return 0; }
    virtual void Conectar(const QString &APorta, int ATimeOutMilissegundos);
    virtual void Desconectar(bool IgnorarErros);
    virtual void EnviaString(const QByteArray &AString);
    virtual void Limpar() {}

    QString Porta() const { return fpPorta; }
    TFisDevice *Owner() const { return fpOwner; }

protected:
    // Not null once constructed, and not owned: the back-ends are members of the device they point
    // to.
    TFisDevice *fpOwner;
    // The port of the last Conectar, stored even if that attempt then failed.
    QString fpPorta;
};

class TFisDevice
{
public:
    TFisDevice();
    ~TFisDevice();
    // A copy's back-ends would still point to the first device.
    TFisDevice(const TFisDevice &) = delete;
    TFisDevice &operator=(const TFisDevice &) = delete;

    QString Porta() const { return fsPorta; }
    void setPorta(const QString &Value);
    TFisDeviceType DeviceType() const { return fsDeviceType; }
    bool Ativo() const { return fsAtivo; }
    void Ativar();
    void Desativar();
    void EnviaString(const QByteArray &AString);
    QString DeviceToString(bool OnlyException) const;
    void DetectarTipoEProtocoloDispositivoUSB(TFisUSBHardwareType &TipoHardware,
                                              int &ProtocoloFis);
    bool IsTXTFilePort() const { return fsDeviceType == dtFile; }

    QString NomeDocumento();
    void setNomeDocumento(const QString &v) { fsNomeDocumento = v; }
    int TimeOutMilissegundos() const { return fsTimeOutMilissegundos; }
    // In milliseconds, and handed over by Ativar; a change while active waits for the next
    // activation.
    void setTimeOutMilissegundos(int v) { fsTimeOutMilissegundos = v; }
    int SendBytesCount() const { return fsSendBytesCount; }
    void setSendBytesCount(int v) { fsSendBytesCount = v; }
    int SendBytesInterval() const { return fsSendBytesInterval; }
    void setSendBytesInterval(int v) { fsSendBytesInterval = v; }

    // Line settings reach the port only in Conectar, so they have to be set before Ativar.
    TFisDeviceSerial &Serial() { return *fsDeviceSerial; }
    TFisUSBWinDeviceAPI &WinUSB();
    TFisDeviceRaw &Raw() { return *fsDeviceRaw; }
    TFisDeviceTCP &TCP() { return *fsDeviceTCP; }

    // The port kind a port string names (first matching rule wins).
    TFisDeviceType DeduzirTipoPorta(const QString &APorta) const;

private:
    TFisDeviceClass &backEndOf(TFisDeviceType t);

    QString fsPorta;
    // Starts in step with the null back-end chosen by the constructor. setPorta relies on this, as
    // it replaces the back-end only when the type changes.
    TFisDeviceType fsDeviceType = dtNenhum;
    bool fsAtivo = false;
    int fsTimeOutMilissegundos = 3000;
    // Bytes per piece in writeBounded; 0 sends the job in one piece.
    int fsSendBytesCount = 0;
    // Milliseconds to wait after each piece; 0 means no wait.
    int fsSendBytesInterval = 0;
    QString fsNomeDocumento;

    std::unique_ptr<TFisDeviceClass> fsDeviceNenhum;
    std::unique_ptr<TFisDeviceSerial> fsDeviceSerial;
    std::unique_ptr<TFisDeviceTCP> fsDeviceTCP;
    std::unique_ptr<TFisDeviceLPT> fsDeviceLPT;
    std::unique_ptr<TFisDeviceHook> fsDeviceHook;
    std::unique_ptr<TFisDeviceRaw> fsDeviceRaw;
    std::unique_ptr<TFisDeviceWinUSB> fsDeviceWinUSB;
    // Points to one of the back-ends above without owning it.
    TFisDeviceClass *fsDeviceAtivo = nullptr;
};

// Writes all of `bytes` to a non-blocking descriptor in pieces of the device's
// SendBytesCount, each write bounded by `timeoutMs`; `timeoutMessage` on a stalled device.
void writeBounded(int fd, const QByteArray &bytes, const TFisDevice &device, int timeoutMs,
                  const QString &timeoutMessage);

} // namespace kd::devices
