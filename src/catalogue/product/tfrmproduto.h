#pragma once

#include "catalogue/product/priceformation.h"
#include "catalogue/product/productrules.h"
#include "platform/ui/numberboxes.h"
#include "platform/ui/registerwindow.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QRadioButton;
class QTimeEdit;
class QWidget;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSqlQuery;
class QTabWidget;
class QTableView;

namespace kd::db {
class Connection;
class Dataset;
class Transaction;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class CodeField;
class DataGrid;
class DateBox;
class FormRegistry;
} // namespace kd::ui

namespace kd::catalogue {

class ProductRegister;

// The standard product register "PRODUTOS | Ficha de Cadastro" over its own `qrproduto`
// (c000025): the record with its taxes, the price-formation sheet (c000026), the grid
// cells, the serials, the stock position and the entry and exit lists.
//
// No transaction is held while a product is edited: the product, its price sheet and
// nutrition facts, the opening stock (a code-0 movement), the price-history row and the
// serials written off or returned meanwhile are written by the save in one short unit of
// work (ProductRegister), or forgotten by the cancel. Grid cells, yield rows and serials
// deleted are each written when asked for, and the cancel takes them back. A failed save is
// shown and the record stays in edit with what was typed.
//
// Only a window of the catalogue is held in memory (by description), so the register
// opens and locates at once over any number of products.
class Tfrmproduto : public ui::RegisterWindow
{
    Q_OBJECT

public:
    Tfrmproduto(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                ui::FormRegistry *forms = nullptr, QWidget *owner = nullptr);
    ~Tfrmproduto() override;

    // The item types of the NORMAL register, stored as the whole text.
    static QStringList itemTypes();

    // Field rules, public so that they run without a screen; false keeps the focus.
    bool sairCodbarra();
    bool sairDescricao();
    // A tax field (CST, CLASSIFICACAO_FISCAL, CSOSN) was left.
    void taxFieldLeft(const QString &column);
    // The deletion with several branches: the branch selection over owner with the
    // deletion of the product (by CODIGO) and then of its extra barcodes (by CODPRODUTO)
    // queued, replayed in every branch ticked there. False when the shop has one branch:
    // the product is then deleted here at once.
    using BranchDeletion = std::function<bool(QWidget *owner, db::Dataset &product,
                                              db::Dataset &barcodes, const QString &code)>;
    void setBranchDeletion(BranchDeletion deletion) { m_branchDeletion = std::move(deletion); }

    // The button of "Tributos:": the tax-group picker, then its chosen group's taxation
    // copied into the product without a question.
    void tributosClick();
    // The button of "Cód.Alíquota:": the rate list, then its row's code.
    void blocaliquotaClick();
    // The price sheet: a field of c000026 was left.
    void precoCampoSaiu(const QString &column);
    void novoPrecoEntrou();
    void novoPrecoSaiu();
    void custoSaiu();
    void vendaSaiu();
    void criarCalculo();
    void atualizarPrecos();
    // Grid, serials, stock.
    void usarGrade(bool on);
    void gerarGrade();
    void limparGrade();
    void baixarRetornarSerial();
    void incluirSerial();
    void excluirSerial();
    void filtrarEntradas();
    void filtrarSaidas();
    void criarNutricional();
    // The picture: a file scaled to 260 x 260 into FOTO, or none.
    bool inserirFoto(const QString &file);
    void excluirFoto();
    void movimentarEstoque();
    void balancearEstoque();
    // Moves to the product of that code (loading its part of the catalogue).
    bool posicionar(const QString &codigo);
    // The code fields of the additional page by product column (CODGRUPO...).
    ui::CodeField *picker(const QString &column) const { return m_pickers.value(column); }

    // Flash promotion: an editable copy of the product shown as a new product with its own
    // code and barcode and the "Data Fim Promo:" group.
    void promocaoRelampago();
    // Leaving "Fim:" of the promotion: false (the message shown) when it is before "Início:".
    bool fimPromocaoSaiu();
    // The yield split (c000078): its rows are written at once; a cancel takes them back.
    void usarRentabilidade(bool on);
    void rentabilidadeProduto();
    void rentabilidadePerda();
    // Enter in the receiving product's code box; false keeps the focus there.
    bool rentabilidadeCodigo();
    void gravarRentabilidade();
    void excluirRentabilidade();
    void limparRentabilidade();
    double totalRentabilidade() const { return m_totalRentabilidade; }
    db::Dataset &qrrentabilidade() const { return *m_qrrentabilidade; }

    db::Dataset &qrpreco() const { return *m_qrpreco; }
    db::Dataset &qrinfnutricional() const { return *m_qrinfnutricional; }

protected:
    QString codeCounter() const override { return QStringLiteral("000025"); }
    bool givesCodeBack() const override { return !m_keepCode; }
    void openDataset() override;
    void newRecord() override;
    void inclusionStarted() override;
    bool validate() override;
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
    QWidget *buildStockPage();
    QWidget *buildPricePage();
    QWidget *buildGridPage();
    QWidget *buildSerialPage();
    QWidget *buildMovementPage(bool entries);
    QWidget *buildAdditionalPage();
    QWidget *buildPriceTablePage();
    QWidget *buildCompositionPage();
    QWidget *buildNutritionPage();
    QWidget *buildYieldPage();
    QWidget *buildFlashPromotionBox();
    void addPromotionGroup(QGridLayout *grid, int row);
    void loadYield();
    void showYieldTotal();
    // A code field of the product's column with its look-up over a shared list.
    ui::CodeField *addPicker(QGridLayout *grid, int row, const QString &caption,
                             const QString &column, const QString &list, const QString &nameColumn,
                             const QString &lookUp, const QString &notFound);
    void reloadReferenceLists();
    void showPickerNames();
    void enableWindowButtons();
    void offerGroupTaxation(const QString &column, const QString &code);
    QString code() const;
    void loadWindowAround(const QString &produto, const QString &codigo);
    void extendWindow(bool forward);
    void refreshPages();
    void showStock();
    void loadPriceSheet();
    void openSheet();
    bool ensureEditing();
    // The configuration's line of business is the supermarket (2).
    bool supermarket() const;
    // A column of the configuration row, 0 when it cannot be read.
    int configValue(const QString &column) const;
    void filtrar(bool entries);
    void applyTaxProfile(const ColumnValues &profile, bool onlyGaps = false);
    void reloadSideLists();
    void loadComposition();
    void loadNutrition();
    void showPicture();
    PriceFormation sheet() const;
    void setSheet(const PriceFormation &sheet);
    bool sheetEditing() const;
    // Money and quantities by the configuration's masks, browsing and editing.
    void showAmountsByTheMasks();
    QString moneyMask() const;
    void showMarkup();
    bool gridCheck();
    // The register's own rules (ProductRegister::check): false after saying why.
    bool passesRegisterRules();
    void open(const QString &className);

    frame::Tfrmmodulo &m_modulo;
    ui::FormRegistry *m_forms;
    BranchDeletion m_branchDeletion;
    std::unique_ptr<db::Dataset> m_qrpreco;
    db::Dataset *m_qrgrade = nullptr;
    db::Dataset *m_qrserial = nullptr;
    std::unique_ptr<db::Dataset> m_qrmov_entrada;
    std::unique_ptr<db::Dataset> m_qrmov_saida;
    std::unique_ptr<db::Dataset> m_qrinfnutricional;
    std::unique_ptr<db::Dataset> m_qrcomposicao;
    std::unique_ptr<db::Dataset> m_qrrentabilidade;
    std::unique_ptr<ProductRegister> m_register;
    ui::NumberBoxes m_numbers;
    QHash<QString, QLineEdit *> m_priceEdits;
    // What only an inclusion or change may touch, outside the edit area.
    QList<QWidget *> m_editables;
    QHash<QString, ui::CodeField *> m_pickers;
    QHash<QString, QLabel *> m_pickerNames;
    QTabWidget *m_pageView1 = nullptr;
    QTabWidget *m_pageView2 = nullptr;
    // Takes a code typed by hand while a new product is included.
    QLineEdit *m_ecodigo = nullptr;
    QLineEdit *m_ecodbarra = nullptr;
    QLineEdit *m_eproduto = nullptr;
    QComboBox *m_combo_tipo = nullptr;
    QLineEdit *m_ecusto = nullptr;
    QLineEdit *m_evenda = nullptr;
    QLineEdit *m_edtlucro = nullptr;
    QLineEdit *m_eestoque = nullptr;
    QLabel *m_lestoque_inicial_caption = nullptr;
    QLabel *m_lultima_compra = nullptr;
    QLabel *m_lnota = nullptr;
    QLabel *m_lultima_venda = nullptr;
    QLabel *m_lestoque_inicial = nullptr;
    QLabel *m_lentradas = nullptr;
    QLabel *m_lsaidas = nullptr;
    QLabel *m_lestoque_atual = nullptr;
    QWidget *m_ptampapreco = nullptr;
    QWidget *m_ptamponutricional = nullptr;
    QLabel *m_foto = nullptr;
    QLineEdit *m_bnovo_preco_venda = nullptr;
    QCheckBox *m_cgrade = nullptr;
    QCheckBox *m_cserial = nullptr;
    ui::DataGrid *m_gridView = nullptr;
    QTableView *m_serialView = nullptr;
    QComboBox *m_combo_entrada = nullptr;
    QComboBox *m_combo_saida = nullptr;
    QDateEdit *m_di_entrada = nullptr;
    QDateEdit *m_df_entrada = nullptr;
    QDateEdit *m_di_saida = nullptr;
    QDateEdit *m_df_saida = nullptr;
    QLabel *m_eentrada = nullptr;
    QLabel *m_esaida = nullptr;
    QWidget *m_gpromo_relampago = nullptr;
    ui::DateBox *m_dtpdatapromo = nullptr;
    QTimeEdit *m_dtptimepromo = nullptr;
    ui::DateBox *m_dinicio_promocao = nullptr;
    ui::DateBox *m_dfim_promocao = nullptr;
    QCheckBox *m_check_rentabilidade = nullptr;
    QRadioButton *m_radioProduto = nullptr;
    QRadioButton *m_radioPerda = nullptr;
    QLineEdit *m_elocproduto = nullptr;
    QLineEdit *m_edescricao_rent = nullptr;
    QLineEdit *m_erentabilidade = nullptr;
    QLabel *m_ltotal_rent = nullptr;
    double m_totalRentabilidade = 0.0;
    bool m_syncingPromo = false;
    double m_novoVendaAoEntrar = 0.0;
    double m_custoEmEdicao = 0.0;
    double m_precoAntes = 0.0;
    bool m_calculoCriado = false;
    bool m_keepCode = false;
    // The code the counter proposed to the inclusion under way.
    QString m_codigoProposto;
    bool m_closeAfter = false;
    bool m_moreAfter = false;
    bool m_moreBefore = false;
    bool m_leaving = false;
    // The default-taxation question was answered in this edit.
    bool m_taxationAsked = false;
    int m_rowPressed = 0;
};

} // namespace kd::catalogue
