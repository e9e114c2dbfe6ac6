#pragma once

#include "devices/ports/fisdevice.h"

#include <QStringList>

#include <functional>

namespace kd::devices {

// Serial line on termios: raw, no flow control unless asked.
class TFisDeviceSerial final : public TFisDeviceClass
{
public:
    explicit TFisDeviceSerial(TFisDevice *AOwner);
    ~TFisDeviceSerial() override;

    void Conectar(const QString &APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros) override;
    void EnviaString(const QByteArray &AString) override;
    void Limpar() override;

    bool InstanceActive() const { return m_fd >= 0; }
    int DeadlockTimeout() const { return m_deadlockTimeout; }
    void setDeadlockTimeout(int ms) { m_deadlockTimeout = ms; }

    int fsBaud = 9600;
    int fsData = 8;
    char fsParity = 'N';
    int fsStop = 0;
    TFisHandShake fsHandShake = hsNenhum;
    bool fsSoftFlow = false;
    bool fsHardFlow = false;

private:
    int m_fd = -1;
    int m_deadlockTimeout = 1000;
};

// "TCP:host[:port]", port 9100 by default.
class TFisDeviceTCP final : public TFisDeviceClass
{
public:
    explicit TFisDeviceTCP(TFisDevice *AOwner);
    ~TFisDeviceTCP() override;

    void Conectar(const QString &APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros) override;
    void EnviaString(const QByteArray &AString) override;

    QString IP() const { return fsIP; }
    QString PortaTCP() const { return fsPorta; }

private:
    QString fsIP;
    QString fsPorta;
    int m_fd = -1;
    int m_timeout = 3000;
};

// Parallel ports and files: a file is emptied at Conectar and every job appended; a device
// node is opened anew for every job.
class TFisDeviceLPT final : public TFisDeviceClass
{
public:
    using TFisDeviceClass::TFisDeviceClass;

    void Conectar(const QString &APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros) override;
    void EnviaString(const QByteArray &AString) override;

    // The file or device node the port names.
    QString Target() const;

private:
    int m_timeout = 3000;
};

// "DLL" ports: no hooks are installed, so every job is dropped.
class TFisDeviceHook final : public TFisDeviceClass
{
public:
    using TFisDeviceClass::TFisDeviceClass;

    std::function<void(const QString &)> HookAtivar;
    std::function<void()> HookDesativar;
    std::function<void(const QByteArray &)> HookEnviaString;

    void Conectar(const QString &APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros) override;
    void EnviaString(const QByteArray &AString) override;
};

// The installed printers: the CUPS destinations of the workstation's server.
struct PrinterList
{
    QStringList names;
    int defaultIndex = -1;
};

// Printers, one raw CUPS job per EnviaString.
class TFisDeviceRaw final : public TFisDeviceClass
{
public:
    using TFisDeviceClass::TFisDeviceClass;

    void Conectar(const QString &APorta, int ATimeOutMilissegundos) override;
    void EnviaString(const QByteArray &AString) override;

    // Position of the name among the installed printers, without regard to case; -1 if none.
    int GetLabelPrinterIndex(const QString &APrinterName) const;
    // The queue the port names; throws when there is none.
    QString FindPrinter(const QString &APorta) const;

    static PrinterList installedPrinters();
};

} // namespace kd::devices
