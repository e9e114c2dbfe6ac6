#pragma once

#include "devices/ports/fisdevice.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

// USB devices found in sysfs, named by a small ID table.
namespace kd::devices {

// Vendor and product names, kinds and protocols by USB identifiers: FisUSBID.ini beside
// the program, else the built-in table.
class TFisUSBIDDataBase
{
public:
    TFisUSBIDDataBase();

    QString FileName() const { return FFileName; }
    void setFileName(const QString &f)
    {
        FFileName = f;
        FLoaded = false;
    }
    void Load();

    struct Entry
    {
        QString VendorName;
        QString ProductModel;
        TFisUSBHardwareType DeviceKind = htUnknown;
        int FisProtocol = 0;
    };
    Entry FindDeviceByID(const QString &VendorID, const QString &ProductID);

private:
    QString FFileName;
    bool FLoaded = false;
    // section (lower case) -> key (lower case) -> value
    QHash<QString, QHash<QString, QString>> m_ini;
};

class TFisUSBWinDevice
{
public:
    TFisUSBWinDevice(TFisUSBIDDataBase *db, const QString &VendorID, const QString &ProductID);

    QString VendorID() const { return FVendorID; }
    QString ProductID() const { return FProductID; }
    QString ClassGUID, DeviceInterface, USBPort, GUID, FrendlyName, HardwareID;

    QString VendorName();
    QString ProductModel();
    TFisUSBHardwareType DeviceKind();
    int FisProtocol();
    QString DeviceFisName();
    QString DeviceName();

private:
    void loadDescriptions();

    TFisUSBIDDataBase *m_db;
    QString FVendorID, FProductID;
    TFisUSBIDDataBase::Entry m_entry;
    bool FDescriptionsLoaded = false;
};

class TFisUSBWinDeviceList
{
public:
    TFisUSBWinDevice &New(const QString &VendorID, const QString &ProductID);
    int Count() const { return int(m_items.size()); }
    TFisUSBWinDevice &operator[](int i) { return *m_items[size_t(i)]; }
    void Delete(int i) { m_items.erase(m_items.begin() + i); }
    void Clear() { m_items.clear(); }
    int FindDeviceByDescription(const QString &Name);
    TFisUSBIDDataBase &Database() { return FDataBase; }

private:
    std::vector<std::unique_ptr<TFisUSBWinDevice>> m_items;
    TFisUSBIDDataBase FDataBase;
};

// A serial port name given in parentheses in a device name ("(COM3)", "(/dev/ttyUSB0)").
QString serialPortInName(const QString &name);
// The serial port name in parentheses replaced by "VCOM" wherever it occurs.
QString withVirtualCom(const QString &name);

class TFisUSBWinDeviceAPI
{
public:
    TFisUSBWinDeviceAPI();
    ~TFisUSBWinDeviceAPI();

    // Where sysfs and the device nodes are (tests point them at a fake tree).
    QString SysfsRoot = QStringLiteral("/sys");
    QString DevRoot = QStringLiteral("/dev");

    TFisUSBHardwareType HardwareType = htUnknown;
    int TimeOut = 1000;

    TFisUSBWinDeviceList &DeviceList() { return FDeviceList; }
    int FindUSBPrinters();
    int FindUSBKnownDevices();
    void Connect(const QString &APorta);
    void Close();
    void SendData(const QByteArray &AData, int ATimeOut, const TFisDevice &device);
    bool Active() const { return m_fd >= 0; }
    int DeviceIndex() const { return FDeviceIndex; }
    void setDeviceIndex(int i);
    QString InterfaceName() const { return FInterfaceName; }

private:
    void enumerate(bool printers);

    TFisUSBWinDeviceList FDeviceList;
    int m_fd = -1;
    QString FInterfaceName;
    int FDeviceIndex = -1;
};

class TFisDeviceWinUSB final : public TFisDeviceClass
{
public:
    using TFisDeviceClass::TFisDeviceClass;

    void Conectar(const QString &APorta, int ATimeOutMilissegundos) override;
    void Desconectar(bool IgnorarErros) override;
    void EnviaString(const QByteArray &AString) override;
    void DetectarTipoEProtocoloDispositivoUSB(const QString &APorta,
                                              TFisUSBHardwareType &TipoHardware,
                                              int &ProtocoloFis);

    TFisUSBWinDeviceAPI &WinUSB() { return fsWinUSB; }

private:
    TFisUSBWinDeviceAPI fsWinUSB;
};

} // namespace kd::devices
