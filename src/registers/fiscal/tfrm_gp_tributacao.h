#pragma once

#include "platform/ui/registerwindow.h"
#include "registers/fiscal/taxgroupregister.h"

#include <memory>

class QComboBox;
class QGroupBox;
class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::fiscal {

// The tax-group register ("Cadastro Tributações") over its own query qr_trib of c000143.
// A tax group bound to a product group or subgroup writes its code into that group's
// COD_TRIB in the same commit as the tax group (TaxGroupRegister). The product group and
// subgroup searches belong to the catalogue and are opened through the form registry.
class Tfrm_gp_tributacao : public ui::RegisterWindow
{
    Q_OBJECT

public:
    Tfrm_gp_tributacao(ui::RegisterServices &services, frame::Tfrmmodulo &modulo,
                       ui::FormRegistry *forms = nullptr, QWidget *owner = nullptr);
    ~Tfrm_gp_tributacao() override;

    db::Dataset &qr_trib() const { return dataset(); }
    QGroupBox *combustiveis() const { return m_combustiveis; }

    // "F2 | Gravar".
    void gravarTributacao() { gravar(); }
    // The "..." of "Entrada", by the kind chosen.
    void escolheGrupo();
    void pesquisaCst();
    void pesquisaCsosn();
    void pesquisaNcm();

protected:
    QString codeCounter() const override { return QStringLiteral("000143"); }
    bool givesCodeBack() const override { return false; }
    void openDataset() override;
    void newRecord() override;
    QString userLogText(int kind) const override;
    void writeWithRecord(bool inserting) override;
    QString deleteAuthorisationText() const override;
    void currentRecordChanged() override;

private:
    Tfrm_gp_tributacao(std::unique_ptr<db::Dataset> query, ui::RegisterServices &services,
                       frame::Tfrmmodulo &modulo, ui::FormRegistry *forms, QWidget *owner);
    void build();
    void editIfBrowsing();
    void lockDescription();

    std::unique_ptr<db::Dataset> m_query;
    frame::Tfrmmodulo &m_modulo;
    ui::FormRegistry *m_forms;
    TaxGroupRegister m_register;
    QComboBox *m_tipo = nullptr;
    QLineEdit *m_descricao = nullptr;
    QGroupBox *m_combustiveis = nullptr;
};

} // namespace kd::fiscal
