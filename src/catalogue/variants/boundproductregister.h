#pragma once

#include "platform/ui/numberboxes.h"
#include "platform/ui/registerwindow.h"

#include <QHash>
#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class CodeField;
class DateBox;
class FormRegistry;
} // namespace kd::ui

namespace kd::catalogue {

class ProductRegister;
struct ProductFound;
struct SimplePrice;

// What the auto-parts and pharmacy registers share: boxes bound to their own `qrproduto`
// (c000025) with the "Referência" box copied into CODBARRA by the save, the stock page
// (position, entries, exits), the simple price sheet (c000026), the picture path, the
// " Tabelas" menu and the save, cancel and deletion.
//
// As in the other product registers no transaction is held while a product is edited: the
// price sheet, the serials written off or returned meanwhile, the product, the opening stock
// (a code-0 movement) and the user-log entry are written by the save in one short unit of
// work (ProductRegister), or forgotten by the cancel. A failed save is shown and the edit stays with what was typed. A
// product with movements is never deleted; the user may inactivate it instead.
class BoundProductRegister : public ui::RegisterWindow
{
    Q_OBJECT

public:
    ~BoundProductRegister() override;

    // Field rules, public so that they run without a screen; false keeps the focus.
    virtual bool sairReferencia() = 0;
    virtual bool sairDescricao() = 0;
    bool sairUnidade();
    bool sairAliquota();
    // Enter in the CST box.
    void cstEnter();
    // The price sheet.
    void criarCalculo();
    // The purchase value or the extras were left.
    void custoCompraSaiu();
    // One of the six percentages was left.
    void percentualSaiu();
    void atualizarPrecoVenda();
    // The entries or exits of the filter's choice; a database failure throws kd::db::Error.
    void filtrarEntradas();
    void filtrarSaidas();
    // The picture: the file's path goes into FOTO of the product being edited.
    void inserirFoto(const QString &file);
    void excluirFoto();
    void movimentarEstoque();
    // Moves to the product of that code.
    bool posicionar(const QString &codigo);

    db::Dataset &qrpreco() const { return *m_qrpreco; }
    db::Dataset &qrmov_entrada() const { return *m_qrmov_entrada; }
    db::Dataset &qrmov_saida() const { return *m_qrmov_saida; }
    QMenu *tabelas() const { return m_popmenu1; }
    QTabWidget *pages() const { return m_pageView1; }
    ui::CodeField *picker(const QString &column) const { return m_pickers.value(column); }

protected:
    BoundProductRegister(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                         ui::FormRegistry *forms, QWidget *owner, const QString &registerName);

    // Built once by the subclass's constructor.
    void buildWindow();
    // The header boxes of the edit area (grid of six columns).
    virtual void buildHeader(QGridLayout *grid) = 0;
    // The register's own boxes of the stock page's position sub-page.
    virtual void buildStockFields(QGridLayout *grid) = 0;
    // Pages after "Cálculo Preço".
    virtual void addPages() = 0;
    // The pharmacy's own entries and captions (tools menu, laboratory).
    virtual bool pharmacy() const = 0;
    // A page of the subclass became current or its product changed.
    virtual void refreshPage(QWidget *) {}
    virtual QString defaultTipo() const = 0;
    // The pharmacy sets the group of a new product; the auto-parts register does not.
    virtual bool setsDefaultGroup() const = 0;
    // Whether the save and the deletion write user-log entries.
    virtual bool logsChanges() const = 0;
    // Before the product is posted; false stops the save (its message shown).
    virtual bool beforePost() { return true; }
    // After a deletion was committed.
    virtual void afterDeleted(const QString &, const QString &) {}

    // The common pages a subclass places among its own.
    QWidget *buildPhotoPage();
    QWidget *buildNotesPage();
    // Helpers of the subclasses' pages.
    QLineEdit *boundEdit(QWidget *parent, const char *name, const QString &column,
                         bool upper = false);
    QCheckBox *boundCheck(QWidget *parent, const char *name, const QString &caption,
                          const QString &column, const QVariant &on, const QVariant &off);
    // A day box; an empty date stores none.
    ui::DateBox *boundDate(QWidget *parent, const char *name, const QString &column,
                           const QString &caption);
    QComboBox *boundList(QWidget *parent, const char *name, const QString &column,
                         const QStringList &items);
    ui::CodeField *addPicker(QGridLayout *grid, int row, int column, const QString &caption,
                             const QString &field, const QString &list, const QString &nameColumn,
                             const QString &lookUp, const QString &notFound);
    void addTabela(const QString &caption, const QString &className);
    void addTabelas(bool pharmacy);
    // What only an inclusion or change may touch, outside the edit area.
    void addEditable(QWidget *widget) { m_editables << widget; }
    // The first rows of the header: code, reference, the type list, date, "Inativo", name
    // and unit. Answers the type list.
    QComboBox *buildCommonHeader(QGridLayout *grid, const QStringList &tipos);
    // Enter in these boxes moves on only once the product has a name.
    void requireNameOnEnter(std::initializer_list<QLineEdit *> boxes);
    void open(const QString &className);
    QString code() const;
    bool ensureEditing();
    // Another product sharing the name typed (none: none).
    std::optional<ProductFound> sameName(const QString &name) const;
    // The duplicate-name question; true: go on.
    bool askDuplicateName(const ProductFound &other) const;
    // Another product with that barcode (empty: none).
    QString otherWithBarcode(const QString &barcode) const;
    // An empty reference becomes the code without leading zeros.
    void fillEmptyReference();
    bool configFlag(const char *column) const;
    void cancelInsertOn(const QString &codigo);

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
    void reports() override;
    QWidget *firstField() const override;
    void modeChanged(Mode mode) override;
    void currentRecordChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    frame::Tfrmmodulo &m_modulo;
    ui::FormRegistry *m_forms;
    std::unique_ptr<db::Dataset> m_qrpreco;
    std::unique_ptr<db::Dataset> m_qrmov_entrada;
    std::unique_ptr<db::Dataset> m_qrmov_saida;
    std::unique_ptr<ProductRegister> m_register;
    ui::NumberBoxes m_numbers;
    QTabWidget *m_pageView1 = nullptr;
    QTabWidget *m_pageView2 = nullptr;
    // Takes a code typed by hand while a new product is included.
    QLineEdit *m_ecodigo = nullptr;
    QComboBox *m_combocodbarra = nullptr;
    QLineEdit *m_eproduto = nullptr;
    QLineEdit *m_eunidade = nullptr;
    QLineEdit *m_ecst = nullptr;
    QLineEdit *m_ealiquota = nullptr;
    QLineEdit *m_ecusto = nullptr;
    QLineEdit *m_evenda = nullptr;
    QLineEdit *m_eestoque = nullptr;
    QLabel *m_lestoque_inicial_caption = nullptr;
    QWidget *m_stockPage = nullptr;
    QWidget *m_pricePage = nullptr;
    QWidget *m_photoPage = nullptr;
    QWidget *m_ptampapreco = nullptr;
    QWidget *m_batualizar = nullptr;
    QMenu *m_popmenu1 = nullptr;
    double m_precoAntes = 0.0;
    // The code the counter proposed to the inclusion under way.
    QString m_codigoProposto;
    bool m_closeAfter = false;
    bool m_leaving = false;

private:
    QWidget *buildStockPage();
    QWidget *buildMovementPage(bool entries);
    QWidget *buildPricePage();
    void reloadReferenceLists();
    void narrowSubgroups();
    void showPickerNames();
    void refreshPages();
    void showStock();
    void loadPriceSheet();
    void showPicture();
    void filtrar(bool entries);
    SimplePrice sheet() const;
    void setSheet(const SimplePrice &sheet);
    bool sheetEditing() const;

    QHash<QString, QLineEdit *> m_priceEdits;
    QList<QWidget *> m_editables;
    QHash<QString, ui::CodeField *> m_pickers;
    QHash<QString, QLabel *> m_pickerNames;
    QHash<QString, QString> m_pickerLists;
    QLabel *m_lultima_compra = nullptr;
    QLabel *m_lnota = nullptr;
    QLabel *m_lultima_venda = nullptr;
    QLabel *m_lestoque_inicial = nullptr;
    QLabel *m_lentradas = nullptr;
    QLabel *m_lsaidas = nullptr;
    QLabel *m_restoque = nullptr;
    QLabel *m_foto = nullptr;
    QComboBox *m_combo_entrada = nullptr;
    QComboBox *m_combo_saida = nullptr;
    QLineEdit *m_di_entrada = nullptr;
    QLineEdit *m_df_entrada = nullptr;
    QLineEdit *m_di_saida = nullptr;
    QLineEdit *m_df_saida = nullptr;
    QLabel *m_eentrada = nullptr;
    QLabel *m_esaida = nullptr;
};

} // namespace kd::catalogue
