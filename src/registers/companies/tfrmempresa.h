#pragma once

#include "frame/branchswitch.h"
#include "platform/ui/registerwindow.h"
#include "registers/companies/companyregister.h"

#include <QList>

#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::companies {

// The company and issuer register ("EMPRESAS/EMITENTES | Ficha de Cadastro") over the data
// module's qrFilial (c000004), with the logo of the issuer row. The save is CompanyRegister's:
// the issuer row of the company's own database, and a database of its own for a new company
// with a CNPJ. In the per-branch mode the register works on the directory database.
class Tfrmempresa : public ui::RegisterWindow
{
    Q_OBJECT

public:
    Tfrmempresa(ui::RegisterServices &services, frame::Tfrmmodulo &modulo, BranchMode mode,
                QWidget *owner = nullptr);
    ~Tfrmempresa() override;

    CompanyRegister &companyRegister() { return *m_register; }
    frame::BranchSwitch &branchSwitch() { return m_switch; }
    QTabWidget *pages() const { return m_pages; }

    // The city searches beside the two "Cidade:" fields.
    void pesquisaCidade();
    void pesquisaCidadeContador();
    // "Incluir" and "Deletar" of the logo; loadLogo takes the chosen file.
    void loadLogo(const QString &file);
    void deleteLogo();
    // The regime choice ("CRT").
    void crtChanged(int index);
    // Leaving "CNPJ Escritório:": false (and the focus stays) when the CNPJ is invalid.
    bool leaveContadorCnpj();
    // The company's CNPJ, when valid and typed as digits, in its printed form.
    void formatCnpj();

protected:
    QString codeCounter() const override { return QStringLiteral("000004"); }
    // The code that Incluir took is not given back.
    bool givesCodeBack() const override { return false; }
    void openDataset() override;
    void newRecord() override;
    bool validate() override;
    bool saveRecord() override;
    void afterSaved(bool inserted) override;
    QString deleteAuthorisationText() const override;
    void locate() override;
    QWidget *firstField() const override;
    void modeChanged(Mode mode) override;
    void currentRecordChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPages();
    QWidget *buildCompanyPage();
    QWidget *buildAccountantPage();
    QLineEdit *addEdit(QGridLayout *grid, int row, int column, const QString &caption,
                       const QString &field, int maxLength, bool upper, int mask = 0,
                       int span = 1);
    QComboBox *addCombo(QGridLayout *grid, int row, int column, const QString &caption,
                        const QString &field, const QStringList &items, int span = 1);
    void citySearch(bool accountant);
    void showLogo();
    void zeroFillOnLeave(QLineEdit *edit);

    frame::Tfrmmodulo &m_modulo;
    frame::BranchSwitch m_switch;
    std::unique_ptr<CompanyRegister> m_register;
    QTabWidget *m_pages = nullptr;
    QLineEdit *m_nome = nullptr;
    QLineEdit *m_cidade = nullptr;
    QLineEdit *m_contadorCidade = nullptr;
    QLineEdit *m_contadorCnpj = nullptr;
    QLineEdit *m_cnpj = nullptr;
    QComboBox *m_crt = nullptr;
    QCheckBox *m_permiteCredito = nullptr;
    QLabel *m_logo = nullptr;
    QList<QLineEdit *> m_zeroFilled;
};

} // namespace kd::companies
