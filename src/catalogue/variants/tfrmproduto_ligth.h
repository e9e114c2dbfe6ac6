#pragma once

#include "platform/ui/numberboxes.h"
#include "platform/ui/registerwindow.h"

#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;

namespace kd::db {
class Dataset;
class Transaction;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DateBox;
class DataGrid;
class FormRegistry;
} // namespace kd::ui

namespace kd::catalogue {

class ProductRegister;

// The supermarket product register "PRODUTO SUPER | Ficha de Cadastro". Its boxes are not
// bound to the record: the display routine (bcadastroClick) copies the product on which
// `qrproduto` stands into them, the save copies them back and posts.
//
// As in the standard register no transaction is held while a product is edited: the
// product with its picture path, the opening stock (a code-0 movement) and the user-log
// entry are written by the save in one short unit of work (ProductRegister). An extra
// barcode is written when it is added or deleted; the cancel takes it back. A failed save is
// shown and the edit stays with what was typed.
class Tfrmproduto_ligth : public ui::RegisterWindow
{
    Q_OBJECT

public:
    Tfrmproduto_ligth(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                      ui::FormRegistry *forms = nullptr, QWidget *owner = nullptr);
    ~Tfrmproduto_ligth() override;

    // The display routine: the current product into the boxes.
    void bcadastroClick();
    // Enter in the search box.
    void pesquisar();
    // Field rules, public so that they run without a screen; false keeps the focus.
    bool sairCodbarra();
    bool sairDescricao();
    bool sairUnidade();
    bool sairAliquota();
    void sairCst();
    void sairSubgrupo();
    void sairFornecedor();
    void sairPromocao();
    bool sairFimPromocao();
    // Extra barcodes (only while the barcode box holds "VARIOS").
    void verCodigos();
    // Adds an extra barcode to the product being edited; false when refused (message shown).
    bool incluirCodigo(const QString &barcode);
    void excluirCodigo();
    // The picture: the file's path is kept with the edit and stored with the product.
    void inserirFoto(const QString &file);
    void excluirFoto();
    const QString &fotoPath() const { return m_fotoPath; }
    void filtrarEntradas();
    void filtrarSaidas();
    void movimentarEstoque();

    db::Dataset &qrcodbarra() const { return *m_qrcodbarra; }
    db::Dataset &qroperator() const { return *m_qroperator; }
    QMenu *funcoes() const { return m_popupMenu1; }

protected:
    QString codeCounter() const override { return QStringLiteral("000025"); }
    void openDataset() override;
    void newRecord() override;
    void inclusionStarted() override;
    bool validate() override;
    // The register's own rules (ProductRegister::check): false after saying why.
    bool passesRegisterRules();
    bool saveRecord() override;
    void afterSaved(bool inserted) override;
    void afterCancelled(bool wasInsert, const QString &code) override;
    QString userLogText(int kind) const override;
    QString deleteAuthorisationText() const override;
    bool mayDelete() override;
    bool removeRecord() override;
    void locate() override;
    void reports() override;
    QWidget *firstField() const override;
    void modeChanged(Mode mode) override;
    void currentRecordChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    QWidget *buildRecordPage();
    QWidget *buildPhotoPage();
    QWidget *buildHistoryPage();
    QWidget *buildMovementPage(bool entries);
    void buildFunctionsMenu();
    void addFunction(const QString &caption, const QString &className);
    void updateFunctions();
    void open(const QString &className);
    QString code() const;
    void afterSearch();
    void showNames();
    void showStock();
    void showPicture();
    void copyBoxesToRecord(bool inserting);
    void filtrar(bool entries);
    void hideBarcodes();

    frame::Tfrmmodulo &m_modulo;
    ui::FormRegistry *m_forms;
    std::unique_ptr<db::Dataset> m_qrcodbarra;
    std::unique_ptr<db::Dataset> m_qroperator;
    std::unique_ptr<db::Dataset> m_qrmov_entrada;
    std::unique_ptr<db::Dataset> m_qrmov_saida;
    std::unique_ptr<ProductRegister> m_register;
    ui::NumberBoxes m_numbers;
    QTabWidget *m_pageView = nullptr;
    QTabWidget *m_historyPages = nullptr;
    QLineEdit *m_elocalizar = nullptr;
    QComboBox *m_combo_referencia = nullptr;
    QLineEdit *m_ecodigo = nullptr;
    QComboBox *m_combocodbarra = nullptr;
    QComboBox *m_combo_tipo = nullptr;
    ui::DateBox *m_edata_cadastro = nullptr;
    QLineEdit *m_eproduto = nullptr;
    QLineEdit *m_eunidade = nullptr;
    QLineEdit *m_ecst = nullptr;
    QLineEdit *m_enome_cst = nullptr;
    QLineEdit *m_ealiq = nullptr;
    QLineEdit *m_esubgrupo = nullptr;
    QLineEdit *m_enome_subgrupo = nullptr;
    QLineEdit *m_efornecedor = nullptr;
    QLineEdit *m_enome_fornecedor = nullptr;
    QComboBox *m_episcofins = nullptr;
    QLineEdit *m_ecusto = nullptr;
    QLineEdit *m_evenda = nullptr;
    QLineEdit *m_epreco_promocao = nullptr;
    ui::DateBox *m_einicio_promocao = nullptr;
    ui::DateBox *m_efim_promocao = nullptr;
    QCheckBox *m_ebalanca = nullptr;
    QLineEdit *m_evalidade = nullptr;
    QLineEdit *m_ereceita = nullptr;
    QGroupBox *m_gestoque = nullptr;
    QLineEdit *m_eestoque = nullptr;
    QCheckBox *m_rsituacao = nullptr;
    QLabel *m_ldata_compra = nullptr;
    QLabel *m_lnf = nullptr;
    QLabel *m_ldata_venda = nullptr;
    QLabel *m_rinicial = nullptr;
    QLabel *m_rentrada = nullptr;
    QLabel *m_rsaida = nullptr;
    QLabel *m_restoque = nullptr;
    QWidget *m_panel1 = nullptr;
    ui::DataGrid *m_codigosGrid = nullptr;
    QLineEdit *m_enovo_codigo = nullptr;
    QWidget *m_bcodigo = nullptr;
    QWidget *m_pfoto = nullptr;
    QLabel *m_foto = nullptr;
    QComboBox *m_combo_entrada = nullptr;
    QComboBox *m_combo_saida = nullptr;
    QLineEdit *m_di_entrada = nullptr;
    QLineEdit *m_df_entrada = nullptr;
    QLineEdit *m_di_saida = nullptr;
    QLineEdit *m_df_saida = nullptr;
    QLabel *m_eentrada = nullptr;
    QLabel *m_esaida = nullptr;
    QMenu *m_popupMenu1 = nullptr;
    QString m_fotoPath;
    QString m_barcodeAtChange;
    bool m_closeAfter = false;
    bool m_leaving = false;
    int m_recNo = 0;
};

} // namespace kd::catalogue
