#pragma once

#include "catalogue/variants/boundproductregister.h"

class QTableView;

namespace kd::catalogue {

// The auto-parts product register " PRODUTOS AUTO | Ficha de Cadastro": the part's
// reference, application, complement and shelf location, the vehicle flag (CODRECEITA
// "SIM" / "NAO") with the vehicle's data, and the serials with their write-off and return.
// The save writes no user-log entry; a deletion writes its audit row once committed.
class Tfrmproduto_auto : public BoundProductRegister
{
    Q_OBJECT

public:
    Tfrmproduto_auto(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                     ui::FormRegistry *forms = nullptr, QWidget *owner = nullptr);
    ~Tfrmproduto_auto() override;

    bool sairReferencia() override;
    bool sairDescricao() override;
    // "Utilizar controle de seriais" clicked.
    void usarSerial(bool on);
    void baixarRetornarSerial();

protected:
    void buildHeader(QGridLayout *grid) override;
    void buildStockFields(QGridLayout *grid) override;
    void addPages() override;
    bool pharmacy() const override { return false; }
    void refreshPage(QWidget *page) override;
    QString defaultTipo() const override { return QStringLiteral("VENDA"); }
    bool setsDefaultGroup() const override { return false; }
    bool logsChanges() const override { return false; }
    bool beforePost() override;
    void afterDeleted(const QString &code, const QString &name) override;
    void locate() override;
    void modeChanged(Mode mode) override;

private:
    QWidget *buildSerialPage();
    QWidget *buildVehiclePage();
    void loadSerials();

    db::Dataset *m_qrserial = nullptr;
    QWidget *m_serialPage = nullptr;
    QCheckBox *m_cserial = nullptr;
    QTableView *m_serialView = nullptr;
    QWidget *m_bbaixar = nullptr;
};

} // namespace kd::catalogue
