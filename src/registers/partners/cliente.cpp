/*
 * Runs the customer register window. It builds a header and eight tabbed pages in code, binds most
 * fields to the customer dataset, and keeps buyers and pictures in a CustomerRegister until the
 * record is saved. A change of row goes through currentRecordChanged, which refreshes lists,
 * names, attachments and the page in front. Leaving a watched field during an edit goes through
 * eventFilter to the field's rule. The kind and situation lists are unbound, so validate has to
 * copy them into the dataset before saveRecord runs. The flags m_loading and m_leaving keep these
 * handlers from setting each other off.
 */
#include "registers/partners/cliente.h"

#include "frame/datamodule.h"
#include "frame/shareddatasets.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/dates.h"
#include "platform/text/numberformat.h"
#include "platform/text/text.h"
#include "platform/ui/codefield.h"
#include "platform/ui/databinding.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datebox.h"
#include "platform/ui/fieldfactory.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/maskededit.h"
#include "registers/lookups/postcodecheck.h"
#include "registers/lookups/tfrmxloc_cliente.h"
#include "registers/partners/cliente_inicio.h"
#include "registers/partners/customerregister.h"
#include "registers/partners/partnerchecks.h"

#include <QAbstractTableModel>
#include <QBuffer>
#include <QCamera>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace kd::partners {

namespace {

// One mask for the money fields, the grids and the totals, so an amount reads the same wherever
// the window shows it.
const QString kMoney = QStringLiteral("###,###,##0.00");

// The 27 federal units. The lists built from them work on copies and append what each needs: EX
// for the address, FN for the identity card, and both for the responsible persons.
const QStringList kStates = {
    QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"),
    QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
    QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MG"), QStringLiteral("MS"),
    QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PE"),
    QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
    QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"),
    QStringLiteral("SE"), QStringLiteral("SP"), QStringLiteral("TO")};

// The position carries the meaning: currentRecordChanged shows a stored SITUACAO of 1 to 5 as
// entry 0 to 4, and situacaoColor switches on the same index. A stored 3, for example, reads as
// entry 2, CADASTRO BLOQUEADO, so inserting or reordering entries would change what existing rows
// say.
const QStringList kSituacoes = {
    QStringLiteral("CADASTRO APROVADO"), QStringLiteral("CADASTRO EM OBSERVAÇÃO"),
    QStringLiteral("CADASTRO BLOQUEADO"), QStringLiteral("INATIVO"), QStringLiteral("SPC")};

const QStringList kOrgaos = {
    QStringLiteral("SSP"),   QStringLiteral("PMMG"),   QStringLiteral("PCMG"),
    QStringLiteral("CNT"),   QStringLiteral("DIC"),    QStringLiteral("CTPS"),
    QStringLiteral("FGTS"),  QStringLiteral("IFP"),    QStringLiteral("IPF"),
    QStringLiteral("IML"),   QStringLiteral("MTE"),    QStringLiteral("MMA"),
    QStringLiteral("MAE"),   QStringLiteral("MEX"),    QStringLiteral("POF"),
    QStringLiteral("POM"),   QStringLiteral("SES"),    QStringLiteral("SSP"),
    QStringLiteral("SJS"),   QStringLiteral("SJTS"),   QStringLiteral("COREN"),
    QStringLiteral("CRA"),   QStringLiteral("CRAS"),   QStringLiteral("CRB"),
    QStringLiteral("CRC"),   QStringLiteral("CRE"),    QStringLiteral("CREA"),
    QStringLiteral("CRECI"), QStringLiteral("CREFIT"), QStringLiteral("CRF"),
    QStringLiteral("CRM"),   QStringLiteral("CRN"),    QStringLiteral("CRO"),
    QStringLiteral("CRP"),   QStringLiteral("CRPRE"),  QStringLiteral("CRQ"),
    QStringLiteral("CRRC"),  QStringLiteral("CRMV"),   QStringLiteral("DPF"),
    QStringLiteral("EST"),   QStringLiteral("ICLA"),   QStringLiteral("OAB"),
    QStringLiteral("OMB"),   QStringLiteral("IFP"),    QStringLiteral("OUT")};

// Suggestions only: buildAutorizados joins them into the grid's tooltip, and the buyers' model
// takes whatever text is typed.
const QStringList kParentescos = {
    QStringLiteral("AMIGO(A)"), QStringLiteral("AVO"),         QStringLiteral("COLEGA TRABALHO"),
    QStringLiteral("CONJUGE"),  QStringLiteral("CUNHADO(A)"),  QStringLiteral("FILHO(A)"),
    QStringLiteral("IRMA(O)"),  QStringLiteral("MAE"),         QStringLiteral("NETO(A)"),
    QStringLiteral("PAI"),      QStringLiteral("SOBRINHO(A)"), QStringLiteral("SOGRO(A)"),
    QStringLiteral("TIO(A)"),   QStringLiteral("VIZINHO(A)")};

// The cases follow the order of kSituacoes. Other indexes, including the -1 of a list without a
// choice, give an invalid QColor, which colorirSituacao takes as the sign to go back to the
// default palette.
QColor situacaoColor(int index)
{
    switch (index) {
    case 0:
        return QColor(0xC6, 0xFF, 0xC6);
    case 1:
        return QColor(0x87, 0xCE, 0xEB);
    case 2:
        return QColor(0xFF, 0xAA, 0xAA);
    case 3:
        return QColor(0xCD, 0x9B, 0xFF);
    case 4:
        return QColor(0xFF, 0xD2, 0xD2);
    default:
        return {};
    }
}

QString money(double value)
{
    return text::formatFloat(kMoney, value);
}

// Display formatter of the customer and financial datasets. Dates are tested first so that they
// are not tried as numbers. Whatever converts to a number then takes the mask, even a text such as
// "15", and the rest is shown as it is. An invalid date comes out as an empty text.
QString moneyFormatter(const QVariant &value, const QString &mask)
{
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? text::formatFloat(mask, number) : value.toString();
}

using ui::FieldKind;
using ui::TextCase;

// The buyers' grid: Enter moves to the next cell, Insert or Down past the last row adds a
// buyer.
class BuyersGrid : public QTableView
{
public:
    using QTableView::QTableView;

protected:
    // The model decides whether a row may be added, so while browsing the keys that add a buyer
    // are swallowed without effect. Keys not handled here go to QTableView, which does the usual
    // movement and editing.
    void keyPressEvent(QKeyEvent *event) override
    {
        QAbstractItemModel *rows = model();
        const QModelIndex at = currentIndex();
        // With no current cell the grid counts as standing on its last row, so Down adds a buyer
        // then too. An empty grid fails the row count test below and takes Insert only.
        const bool lastRow = !at.isValid() || at.row() == rows->rowCount() - 1;
        if (event->key() == Qt::Key_Insert
            || (event->key() == Qt::Key_Down && lastRow && rows->rowCount() > 0)) {
            // Asks for the position after the last row, the one place insertRows accepts. With two
            // buyers it passes 2, and on success the cursor goes to row 2, column 0.
            if (rows->insertRow(rows->rowCount()))
                setCurrentIndex(rows->index(rows->rowCount() - 1, 0));
            return;
        }
        // Enter in row 0 goes through columns 0, 1 and 2 and then to row 1, column 0. In the last
        // cell of the last row it stays where it is, and the key is still consumed.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && at.isValid()) {
            const bool lastColumn = at.column() == rows->columnCount() - 1;
            if (!lastColumn)
                setCurrentIndex(rows->index(at.row(), at.column() + 1));
            else if (!lastRow)
                setCurrentIndex(rows->index(at.row() + 1, 0));
            return;
        }
        QTableView::keyPressEvent(event);
    }
};

// The callers test the answer for null before using it, and do without the list in that case.
db::Dataset *sharedDataset(frame::Tfrmmodulo &modulo, const QString &name)
{
    return modulo.datasets().dataset(name);
}

} // namespace

// The authorised buyers of the customer being edited, as the register keeps them until
// the save.
class CustomerBuyersModel : public QAbstractTableModel
{
public:
    // Keeps a reference to the register and no rows of its own. The register must therefore exist
    // first, and a change made to its list from elsewhere has to be followed by reload.
    CustomerBuyersModel(CustomerRegister &customer, QObject *parent)
        : QAbstractTableModel(parent)
        , m_customer(customer)
    {
    }

    // A bare reset is enough because the rows are read from the register on demand. It makes the
    // grid drop its old row count and selection after CustomerRegister::load has replaced the
    // list.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
    // Read by flags, setData and insertRows. modeChanged keeps it in step with the window's mode.
    void setEditable(bool editable) { m_editable = editable; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // The table is flat, so a valid parent answers no rows, as Qt expects of a table model.
        return parent.isValid() ? 0 : int(m_customer.buyers().size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : 3;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The edit role gives the same text as the display role, so a cell editor opens with the
        // present value instead of blank.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        const CustomerBuyer &buyer = m_customer.buyers().at(index.row());
        switch (index.column()) {
        case 0:
            return buyer.nome;
        case 1:
            return buyer.parentesco;
        default:
            return buyer.telefone;
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        const char *titles[] = {"NOME", "PARENTESCO", "TELEFONE"};
        return QString::fromLatin1(titles[section]);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags flags = QAbstractTableModel::flags(index);
        if (m_editable)
            flags |= Qt::ItemIsEditable;
        return flags;
    }
    // Copies the buyer, changes the one member its column stands for and hands the whole buyer
    // back through setBuyer. Column 0 is the name, 1 the kinship, and the remaining one, 2, the
    // telephone.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole || !m_editable)
            return false;
        CustomerBuyer buyer = m_customer.buyers().at(index.row());
        const QString text = value.toString();
        if (index.column() == 0)
            buyer.nome = text;
        else if (index.column() == 1)
            buyer.parentesco = text;
        else
            buyer.telefone = text;
        m_customer.setBuyer(index.row(), buyer);
        // Announces the whole row, columns 0 to 2. The this-> is needed because the parameter
        // named index hides the member function.
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 2));
        return true;
    }
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override
    {
        // New buyers go at the end.
        if (parent.isValid() || count < 1 || row != rowCount() || !m_editable)
            return false;
        // The begin and end calls must enclose the register's change and name the exact rows, or
        // the attached grid keeps a count that no longer matches. Adding one buyer to three
        // announces rows 3 to 3.
        beginInsertRows(parent, row, row + count - 1);
        for (int i = 0; i < count; ++i)
            m_customer.addBuyer();
        endInsertRows();
        return true;
    }
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override
    {
        if (parent.isValid() || row < 0 || count < 1 || row + count > rowCount())
            return false;
        beginRemoveRows(parent, row, row + count - 1);
        // Each removal closes the gap, so the same position is removed count times. With A, B, C,
        // D, row 1 and count 2, B goes first and then C, which has moved up to 1.
        for (int i = 0; i < count; ++i)
            m_customer.removeBuyer(row);
        endRemoveRows();
        return true;
    }

private:
    CustomerRegister &m_customer;
    bool m_editable = false;
};

Tfrmcliente::Tfrmcliente(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                         ui::FormRegistry *forms, QWidget *owner)
    : ui::RegisterWindow(services, *modulo.qrcliente, QStringLiteral("Clientes"), owner)
    , m_modulo(modulo)
    , m_forms(forms)
{
    // Both must exist before buildWindow: the pages create their fields through m_factory, the
    // buyers' model keeps a reference to the register, and the purchase page reads the payment
    // conditions from it.
    m_register = std::make_unique<CustomerRegister>(modulo, services);
    m_factory = std::make_unique<ui::FieldFactory>(dataset());
    setObjectName(QStringLiteral("frmcliente"));
    setWindowTitle(QStringLiteral("CLIENTES | Ficha de Cadastro"));
    dataset().setFormatter(moneyFormatter);
    dataset().setDisplayFormat(QStringLiteral("LIMITE"), kMoney);
    dataset().setDisplayFormat(QStringLiteral("RENDA"), kMoney);
    buildWindow();

    // A shop screen of 1366x768 holds it whole; a smaller one gets it bounded (fitScreen).
    resize(1340, 720);
}

// The datasets behind the grids are members and go as soon as this body ends, while child widgets
// are deleted later, in the QWidget base. That is why the grids are deleted by hand here. Deleting
// a grid that was not made is harmless, as the pointer is null.
Tfrmcliente::~Tfrmcliente()
{
    if (m_camera)
        m_camera->stop();
    // Nothing the children say while they go may reach this half-destroyed window.
    for (QObject *child : findChildren<QObject *>())
        child->blockSignals(true);
    // The grids go before the datasets they show.
    for (ui::DataGrid *grid : {m_gvendas, m_gprodutos, m_greceber, m_grecebidas, m_gservicos})
        delete grid;
}

// The key for loading whatever hangs on the customer: buyers, pictures, sales and services. It is
// empty when no edit is running and the dataset is closed or has no current row.
QString Tfrmcliente::codigoAtual() const
{
    // A row being included has no position yet, but has its code.
    if (!dataset().isEditing() && (!dataset().isOpen() || dataset().recNo() <= 0))
        return {};
    return dataset().field(QStringLiteral("CODIGO")).asString();
}

// A field has to be registered here for the enter and leave rules in eventFilter to see it, so a
// new rule there needs a call to this as well.
void Tfrmcliente::watchLeave(QWidget *field)
{
    field->installEventFilter(this);
}

QWidget *Tfrmcliente::field(const char *column) const
{
    return m_factory->field(QString::fromLatin1(column));
}

// Works from the top down: header, page list, tabs, page keys and menu. The header fields come
// before those of the pages because the order in which the factory makes fields is also the order
// Enter follows.
void Tfrmcliente::buildWindow()
{
    auto *layout = new QVBoxLayout(pficha());
    layout->setContentsMargins(0, 0, 0, 0);

    // Header: code, name, kind and the situation caption.
    m_pcabecalho = new QWidget(pficha());
    m_pcabecalho->setObjectName(QStringLiteral("pcabecalho"));
    auto *header = new QHBoxLayout(m_pcabecalho);
    m_ecodigo = m_factory->add(m_pcabecalho, {QStringLiteral("Código:"), QStringLiteral("CODIGO"),
                                              0, TextCase::AsTyped, FieldKind::ReadOnly});
    m_ecodigo->setFocusPolicy(Qt::NoFocus);
    m_ecodigo->setMaximumWidth(80);
    // The kind is written from the list's position when the record is saved.
    m_etipo = m_factory->addList(m_pcabecalho, {QStringLiteral("Pessoa:"), QStringLiteral("TIPO")},
                                 {QStringLiteral("FISICA"), QStringLiteral("JURIDICA")}, false,
                                 ui::FieldFactory::ListValue::Unbound);
    m_enome = m_factory->add(
        m_pcabecalho, {QStringLiteral("Nome:"), QStringLiteral("NOME"), 80, TextCase::Upper});
    header->setStretchFactor(m_enome, 1);
    // The situation caption stays readable while the header is locked.
    auto *headerRow = new QHBoxLayout;
    headerRow->addWidget(m_pcabecalho, 1);
    m_lsituacao = new QLabel(pficha());
    m_lsituacao->setObjectName(QStringLiteral("lsituacao"));
    QFont bold = m_lsituacao->font();
    bold.setBold(true);
    m_lsituacao->setFont(bold);
    headerRow->addWidget(m_lsituacao);
    layout->addLayout(headerRow);
    // Reacts to the user's own choice during an edit. m_loading mutes it while
    // currentRecordChanged or newRecord sets the list, since both apply the layout themselves.
    // Entry 1 is JURIDICA. The pointer test covers the time before buildCadastro has made the CNAE
    // button.
    connect(m_etipo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_loading && isEditing()) {
            aplicarLayout(index == 1);
            if (m_bcnae)
                m_bcnae->setEnabled(index == 1);
        }
    });
    watchLeave(m_enome);

    auto *body = new QHBoxLayout;
    m_lista_paginas = new QListWidget(pficha());
    m_lista_paginas->setObjectName(QStringLiteral("lista_paginas"));
    // What counts is the position, not the printed number. Positions 0 to 7 match the upper tabs,
    // which is why "12 - Ótica" stands eighth, and positions 8 to 11 match the four lower pages of
    // the first tab.
    m_lista_paginas->addItems(
        {QStringLiteral("1 - Informações Cadastrais"), QStringLiteral("2 - Mov. Financeiro"),
         QStringLiteral("3 - Adicionais"), QStringLiteral("4 - Infor. de Compra"),
         QStringLiteral("5 - Serviços Periódicos"), QStringLiteral("6 - Histórico"),
         QStringLiteral("7 - Foto"), QStringLiteral("12 - Ótica"),
         QStringLiteral("8 - Infor. Pessoais"), QStringLiteral("9 - Infor. Municipais"),
         QStringLiteral("10 - Referências"), QStringLiteral("11 - Responsáveis")});
    m_lista_paginas->setMaximumWidth(170);
    m_lista_paginas->setFocusPolicy(Qt::NoFocus);
    body->addWidget(m_lista_paginas);
    connect(m_lista_paginas, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // Position 9, "9 - Infor. Municipais", becomes mostrarPagina(0, 1): the first upper tab
        // with its second lower page.
        const int row = m_lista_paginas->row(item);
        if (row < 8)
            mostrarPagina(row);
        else
            mostrarPagina(0, row - 8);
    });

    // The tab order is relied on by number elsewhere: recarregarPagina loads 1, 2 and 4,
    // modeChanged reaches for 7, the region field jumps to 3, and the page list and the page keys
    // count the same way. A tab inserted in the middle means revising those numbers.
    m_paginas = new QTabWidget(pficha());
    m_paginas->setObjectName(QStringLiteral("paginas"));
    m_paginas->addTab(buildCadastro(), QStringLiteral("    F10 | Informações Cadastrais   "));
    m_paginas->addTab(buildFinanceiro(), QStringLiteral("   F11 | Mov. Financeiro"));
    m_paginas->addTab(buildAutorizados(), QStringLiteral("F9 | Adicionais"));
    m_paginas->addTab(buildCompra(), QStringLiteral("Informações para Compra"));
    m_paginas->addTab(buildServicos(), QStringLiteral("F4 | Serv. Períodicos"));
    m_paginas->addTab(buildHistorico(), QStringLiteral(" F5 | Histórico"));
    m_paginas->addTab(buildFoto(), QStringLiteral("Foto"));
    m_paginas->addTab(buildOtica(), QStringLiteral("Ótica"));
    body->addWidget(m_paginas, 1);
    layout->addLayout(body, 1);
    // Connected once the tabs are in, so adding them does not run recarregarPagina.
    connect(m_paginas, &QTabWidget::currentChanged, this, [this] { recarregarPagina(); });

    // Page keys of the browsing menu.
    const struct
    {
        const char *name;
        const char *caption;
        Qt::Key key;
        int page;
    } pageKeys[] = {
        {"FichadeCadastro1", "Ficha de Cadastro", Qt::Key_F10, 0},
        {"Movimento1", "Movimento", Qt::Key_F11, 1},
        {"InformaesAdicionais1", "Informações Adicionais", Qt::Key_F9, 2},
        {"ServicosPeriodicos1", "Servicos Periodicos", Qt::Key_F4, 4},
        {"Histrico1", "Histórico", Qt::Key_F5, 5},
    };
    // Each action goes into the browsing menu and also onto the window itself, so its key works
    // without the menu being open. The page number is copied into a local and captured by value,
    // because the lambda outlives the pageKeys array.
    for (const auto &pageKey : pageKeys) {
        auto *action = new QAction(QString::fromUtf8(pageKey.caption), this);
        action->setObjectName(QString::fromLatin1(pageKey.name));
        action->setShortcut(pageKey.key);
        action->setShortcutContext(Qt::WindowShortcut);
        const int page = pageKey.page;
        connect(action, &QAction::triggered, this, [this, page] { mostrarPagina(page); });
        browseMenu()->addAction(action);
        QWidget::addAction(action);
    }

    // "Menu": shortcuts to the registers the customer points at.
    auto *menuButton = new QPushButton(QStringLiteral("Menu"), this);
    menuButton->setObjectName(QStringLiteral("bmenu"));
    menuButton->setAutoDefault(false);
    menuButton->setFocusPolicy(Qt::NoFocus);
    auto *menu = new QMenu(menuButton);
    menu->setObjectName(QStringLiteral("popmenu"));
    QAction *title = menu->addAction(QStringLiteral("CLIENTES"));
    title->setEnabled(false);
    QMenu *atalhos = menu->addMenu(QStringLiteral("Atalhos"));
    // The shared region list is refreshed when abrir returns, so that the region field can find
    // what was added. The error is caught here because an exception must not leave a Qt slot.
    connect(atalhos->addAction(QStringLiteral("Regiões")), &QAction::triggered, this, [this] {
        abrir(QStringLiteral("Tfrmregiao"));
        if (db::Dataset *regioes = sharedDataset(m_modulo, QStringLiteral("qrregiao"))) {
            try {
                regioes->refresh();
            } catch (const db::Error &error) {
                dialogs::error(QStringLiteral("Erro"), error.text());
            }
        }
    });
    connect(atalhos->addAction(QStringLiteral("Vendedor")), &QAction::triggered, this,
            [this] { abrir(QStringLiteral("Tfrmfuncionario")); });
    connect(atalhos->addAction(QStringLiteral("Convênio")), &QAction::triggered, this,
            [this] { abrir(QStringLiteral("Tfrmconvenio")); });
    menuButton->setMenu(menu);
    // Beside the situation, in sight on every page.
    headerRow->addWidget(menuButton);

    setEnterTarget(m_etipo, m_enome);
    // Stands at the end because it sweeps the form layouts found under pficha, and the pages bring
    // theirs while they are built.
    for (QFormLayout *form : pficha()->findChildren<QFormLayout *>())
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
}

// Makes the fields first and places them afterwards: the order of creation fixes the path of
// Enter, while put decides where each field is seen. The two differ; BAIRRO, for example, is made
// before COMPLEMENTO but stands to its right.
QWidget *Tfrmcliente::buildCadastro()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pgcadastro"));
    auto *layout = new QVBoxLayout(page);

    // The record in one grid of four label-and-field pairs a row, so the whole first page
    // and its lower pages fit a shop's 1366x768 screen; the long texts span several pairs.
    m_pdados = new QWidget(page);
    m_pdados->setObjectName(QStringLiteral("pdados"));
    auto *grid = new QGridLayout(m_pdados);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(4);
    // Eight columns make four pairs. Even columns hold the labels at their natural width, and the
    // odd ones hold the fields and share the spare width.
    for (int column = 1; column < 8; column += 2)
        grid->setColumnStretch(column, 1);
    // Moves a field the factory laid out (with its label) to its cell; `cell` stands for
    // the field when the field shares its cell with a button or a name.
    const auto put = [this, grid](const QString &column, int row, int pair, int pairs = 1,
                                  QWidget *cell = nullptr) {
        // Field and label are found by column name, so a field has to be added to the factory
        // before it can be placed.
        QWidget *field = m_factory->field(column);
        QLabel *label = m_factory->label(column);
        grid->removeWidget(label);
        grid->removeWidget(field);
        grid->addWidget(label, row, pair * 2);
        // Pair p starts at column 2p, and a field over n pairs spans 2n - 1 columns. BAIRRO, with
        // pair 2 and pairs 2, has its label in column 4 and its field over columns 5 to 7.
        grid->addWidget(cell ? cell : field, row, pair * 2 + 1, 1, pairs * 2 - 1);
    };
    // A field and what goes beside it, as one cell.
    const auto besides = [this](QWidget *field, QWidget *other) {
        // The wrapper becomes the parent of both widgets, and put then lays the wrapper in the
        // grid in place of the bare field.
        auto *cell = new QWidget(m_pdados);
        auto *row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(field, 1);
        row->addWidget(other);
        return cell;
    };

    const auto upper = TextCase::Upper;
    const auto lower = TextCase::Lower;
    const auto plain = TextCase::AsTyped;
    // Made in the order Enter goes through them.
    m_factory->add(m_pdados,
                   {{QStringLiteral("Apelido:"), QStringLiteral("APELIDO"), 50, upper},
                    {QStringLiteral("Endereço:"), QStringLiteral("ENDERECO"), 80, upper},
                    {QStringLiteral("Número:"), QStringLiteral("NUMERO"), 5, upper},
                    {QStringLiteral("Bairro:"), QStringLiteral("BAIRRO"), 60, upper},
                    {QStringLiteral("Complemento:"), QStringLiteral("COMPLEMENTO"), 80, upper}});
    // Read only, since pesquisarCidade sets the city together with its state and IBGE codes. It is
    // watched because leaving it empty during an edit opens that search.
    QLineEdit *cidade = m_factory->add(
        m_pdados,
        {QStringLiteral("Cidade:"), QStringLiteral("CIDADE"), 40, plain, FieldKind::ReadOnly});
    watchLeave(cidade);
    auto *bcidade = new QPushButton(QStringLiteral("..."), m_pdados);
    bcidade->setObjectName(QStringLiteral("bcidade"));
    bcidade->setAutoDefault(false);
    bcidade->setMaximumWidth(32);
    connect(bcidade, &QPushButton::clicked, this, &Tfrmcliente::pesquisarCidade);
    QStringList ufs = kStates;
    ufs << QStringLiteral("EX");
    m_euf = m_factory->addList(m_pdados, {QStringLiteral("UF:"), QStringLiteral("UF"), 0, upper},
                               ufs);
    // A filled combo box starts on its first entry; without this a state nobody chose would look
    // like an answer.
    m_euf->setCurrentIndex(-1);
    watchLeave(m_euf);
    m_factory->add(m_pdados,
                   {QStringLiteral("CEP:"), QStringLiteral("CEP"), 8, plain, FieldKind::Cep});
    // The cast relies on the factory making a ui::CodeField for FieldKind::Code, so kind and cast
    // have to be changed together.
    m_ecodregiao = static_cast<ui::CodeField *>(
        m_factory->add(m_pdados, {QStringLiteral("Região:"), QStringLiteral("CODREGIAO"), 6, plain,
                                  FieldKind::Code}));
    m_ecodregiao->setMaximumWidth(80);
    m_lregiao = new QLabel(m_pdados);
    m_lregiao->setObjectName(QStringLiteral("lnome_regiao"));
    if (db::Dataset *regioes = sharedDataset(m_modulo, QStringLiteral("qrregiao")))
        m_ecodregiao->setDataset(regioes, QStringLiteral("CODIGO"));
    m_ecodregiao->setLookUp([this] { pesquisarRegiao(); });
    // A region that is found sends the user on to the purchase page, tab 3, to give the seller.
    // The pointer is tested because buildCompra makes m_ecodvendedor only after this page is
    // built.
    connect(m_ecodregiao, &ui::CodeField::found, this, [this] {
        carregarNomes();
        mostrarPagina(3);
        if (m_ecodvendedor)
            m_ecodvendedor->setFocus(Qt::OtherFocusReason);
    });
    m_factory->add(m_pdados,
                   {{QStringLiteral("E-mail:"), QStringLiteral("EMAIL"), 50, lower},
                    {QStringLiteral("E-mail (2):"), QStringLiteral("EMAIL2"), 200, lower}});

    // Not a factory field: carregarNomes fills it with the name that belongs to CODUSUARIO.
    m_lusuario = new QLabel(m_pdados);
    m_lusuario->setObjectName(QStringLiteral("lusuario"));
    QLineEdit *cadastro = m_factory->add(
        m_pdados,
        {QStringLiteral("Data:"), QStringLiteral("DATA_CADASTRO"), 10, plain, FieldKind::Date});
    watchLeave(cadastro);
    m_enascimento = static_cast<ui::DateBox *>(
        m_factory->add(m_pdados, {QStringLiteral("Nascimento:"), QStringLiteral("NASCIMENTO"), 10,
                                  plain, FieldKind::Date}));
    watchLeave(m_enascimento);
    m_factory->add(
        m_pdados,
        {{QStringLiteral("Residencial"), QStringLiteral("TELEFONE1"), 14, plain, FieldKind::Phone},
         {QStringLiteral("Comercial:"), QStringLiteral("TELEFONE2"), 14, plain, FieldKind::Phone},
         {QStringLiteral("Celular:"), QStringLiteral("CELULAR"), 14, plain, FieldKind::Mobile},
         {QStringLiteral("RG:"), QStringLiteral("RG"), 25, upper}});
    QComboBox *orgao = m_factory->addList(
        m_pdados, {QStringLiteral("Org"), QStringLiteral("RG_ORGAO"), 0, upper}, kOrgaos);
    orgao->setCurrentIndex(-1);
    watchLeave(orgao);
    QStringList rgStates = kStates;
    rgStates << QStringLiteral("FN");
    QComboBox *rgEstado = m_factory->addList(
        m_pdados, {QStringLiteral("UF:"), QStringLiteral("RG_ESTADO"), 0, upper}, rgStates);
    rgEstado->setCurrentIndex(-1);
    watchLeave(rgEstado);
    QLineEdit *emissao = m_factory->add(
        m_pdados,
        {QStringLiteral("Emiss:"), QStringLiteral("RG_EMISSAO"), 10, plain, FieldKind::Date});
    watchLeave(emissao);
    // Holds either kind of number, so it is as long as a punctuated CNPJ: 00.000.000/0000-00 has
    // 18 characters.
    m_ecpf = m_factory->add(
        m_pdados, {QStringLiteral("CPF"), QStringLiteral("CPF"), 18, plain, FieldKind::Digits});
    watchLeave(m_ecpf);

    // From here on the order is the one seen on screen. APELIDO takes three of the four pairs,
    // which leaves columns 6 and 7 of row 0 for the user's name.
    put(QStringLiteral("APELIDO"), 0, 0, 3);
    auto *lusuario = new QLabel(QStringLiteral("Usuário:"), m_pdados);
    grid->addWidget(lusuario, 0, 6);
    grid->addWidget(m_lusuario, 0, 7);
    put(QStringLiteral("ENDERECO"), 1, 0, 3);
    put(QStringLiteral("NUMERO"), 1, 3);
    put(QStringLiteral("COMPLEMENTO"), 2, 0, 2);
    put(QStringLiteral("BAIRRO"), 2, 2, 2);
    put(QStringLiteral("CIDADE"), 3, 0, 1, besides(cidade, bcidade));
    put(QStringLiteral("UF"), 3, 1);
    put(QStringLiteral("CEP"), 3, 2);
    put(QStringLiteral("CODREGIAO"), 3, 3, 1, besides(m_ecodregiao, m_lregiao));
    put(QStringLiteral("EMAIL"), 4, 0, 2);
    put(QStringLiteral("EMAIL2"), 4, 2, 2);
    put(QStringLiteral("DATA_CADASTRO"), 5, 0);
    put(QStringLiteral("NASCIMENTO"), 5, 1);
    put(QStringLiteral("CPF"), 5, 2, 2);
    put(QStringLiteral("TELEFONE1"), 6, 0);
    put(QStringLiteral("TELEFONE2"), 6, 1);
    put(QStringLiteral("CELULAR"), 6, 2);
    put(QStringLiteral("RG"), 7, 0);
    put(QStringLiteral("RG_ORGAO"), 7, 1);
    put(QStringLiteral("RG_ESTADO"), 7, 2);
    put(QStringLiteral("RG_EMISSAO"), 7, 3);
    layout->addWidget(m_pdados);

    // Credit group, one row under the record: changed only after a supervisor unlocks it.
    m_gcredito = new QGroupBox(QStringLiteral("          Informações Cadastrais"), page);
    m_gcredito->setObjectName(QStringLiteral("gcredito"));
    auto *credit = new QHBoxLayout(m_gcredito);
    // The one control of the group that travarCredito does not switch off with the others. It
    // calls liberarCredito, which hides it once the group is open.
    m_bcad = new QPushButton(QStringLiteral("*"), m_gcredito);
    m_bcad->setObjectName(QStringLiteral("bcad"));
    m_bcad->setToolTip(QStringLiteral("Liberar para edição"));
    m_bcad->setAutoDefault(false);
    m_bcad->setMaximumWidth(28);
    credit->addWidget(m_bcad);
    connect(m_bcad, &QPushButton::clicked, this, &Tfrmcliente::liberarCredito);
    QLineEdit *limite = m_factory->add(m_gcredito,
                                       {QStringLiteral("Limite:"), QStringLiteral("LIMITE")});
    // Enter leads from the credit limit back up to the birth date, where the path through the
    // record goes on.
    setEnterTarget(limite, m_enascimento);
    // The situation is written from the list's position when the record is saved.
    m_esituacao = m_factory->addList(m_gcredito,
                                     {QStringLiteral("Situação:"), QStringLiteral("SITUACAO")},
                                     kSituacoes, false, ui::FieldFactory::ListValue::Unbound);
    // Lets the palette set by colorirSituacao fill the background of the widget.
    m_esituacao->setAutoFillBackground(true);
    // "lsituacao" is the header's situation caption.
    m_factory->label(QStringLiteral("SITUACAO"))->setObjectName(QString());
    m_factory->add(m_gcredito,
                   {QStringLiteral("Última Compra:"), QStringLiteral("DATA_ULTIMACOMPRA"), 10,
                    plain, FieldKind::ReadOnly});
    credit->addStretch(1);
    layout->addWidget(m_gcredito);

    // Lower pages.
    m_paginas2 = new QTabWidget(page);
    m_paginas2->setObjectName(QStringLiteral("paginas2"));
    auto *pessoais = new QWidget;
    pessoais->setObjectName(QStringLiteral("pgpessoais"));
    // Three pairs a row, like the record above, so sex, own home and the agreement are in
    // sight without scrolling.
    auto *personal = new QGridLayout(pessoais);
    personal->setVerticalSpacing(4);
    for (int column = 1; column < 6; column += 2)
        personal->setColumnStretch(column, 1);
    const QList<QLineEdit *> pessoal = m_factory->add(
        pessoais, {{QStringLiteral("Profissão:"), QStringLiteral("PROFISSAO"), 30, upper},
                   {QStringLiteral("Empresa:"), QStringLiteral("EMPRESA"), 40, upper},
                   {QStringLiteral("Renda:"), QStringLiteral("RENDA")},
                   {QStringLiteral("Filiação:"), QStringLiteral("FILIACAO"), 80, upper}});
    // The factory returns the edits in the order they were given, so the last one is FILIACAO.
    QLineEdit *filiacao = pessoal.last();
    QComboBox *civil = m_factory->addList(
        pessoais, {QStringLiteral("Estado Civil:"), QStringLiteral("ESTADOCIVIL")},
        {QStringLiteral("CASADO(A)"), QStringLiteral("SOLTEIRO(A)"), QStringLiteral("VIUVO(A)"),
         QStringLiteral("AMASIADO(A)"), QStringLiteral("DESQUITADO(A)")},
        false);
    QLineEdit *conjuge = m_factory->add(
        pessoais, {QStringLiteral("Cônjuge:"), QStringLiteral("CONJUGE"), 60, upper});
    setEnterTarget(civil, conjuge);
    m_factory->addList(pessoais, {QStringLiteral("Sexo:"), QStringLiteral("SEXO")},
                       {QStringLiteral("M"), QStringLiteral("F")}, false);
    QCheckBox *moradia = m_factory->addCheck(pessoais, QStringLiteral("Casa Própria"),
                                             QStringLiteral("MORADIA"));
    m_gconvenio = new QGroupBox(QStringLiteral("Convênio"), pessoais);
    m_gconvenio->setObjectName(QStringLiteral("gconvenio"));
    // The group gets its layout before the factory is called, because the factory lays label and
    // field out in the parent it is given.
    m_gconvenio->setLayout(new QHBoxLayout);
    m_ecodconvenio = static_cast<ui::CodeField *>(
        m_factory->add(m_gconvenio, {QStringLiteral("Código:"), QStringLiteral("CODCONVENIO"), 6,
                                     plain, FieldKind::Code}));
    m_ecodconvenio->setMaximumWidth(80);
    m_lconvenio = new QLabel(m_gconvenio);
    m_lconvenio->setObjectName(QStringLiteral("lnome_convenio"));
    m_gconvenio->layout()->addWidget(m_lconvenio);
    static_cast<QHBoxLayout *>(m_gconvenio->layout())->addStretch(1);
    // Agreements are checked through the register: a code counts as found when a name comes back
    // for it. The region and seller fields search a shared dataset instead.
    m_ecodconvenio->setFinder(
        [this](const QString &code) { return !m_register->agreementName(code).isEmpty(); });
    m_ecodconvenio->setLookUp([this] { pesquisarConvenio(); });
    connect(m_ecodconvenio, &ui::CodeField::found, this, [this] { carregarNomes(); });
    // Same arithmetic as put, on a grid of three pairs. FILIACAO, with pair 0 and pairs 2, has its
    // label in column 0 and its field over columns 1 to 3.
    const auto putPersonal = [this, personal](const QString &column, int row, int pair,
                                              int pairs = 1) {
        QWidget *field = m_factory->field(column);
        QLabel *label = m_factory->label(column);
        personal->removeWidget(label);
        personal->removeWidget(field);
        personal->addWidget(label, row, pair * 2);
        personal->addWidget(field, row, pair * 2 + 1, 1, pairs * 2 - 1);
    };
    putPersonal(QStringLiteral("PROFISSAO"), 0, 0);
    putPersonal(QStringLiteral("EMPRESA"), 0, 1);
    putPersonal(QStringLiteral("RENDA"), 0, 2);
    putPersonal(QStringLiteral("FILIACAO"), 1, 0, 2);
    putPersonal(QStringLiteral("ESTADOCIVIL"), 1, 2);
    putPersonal(QStringLiteral("CONJUGE"), 2, 0, 2);
    putPersonal(QStringLiteral("SEXO"), 2, 2);
    // The check box carries its own caption, so there is no label to move, and it goes under the
    // fields in column 1.
    personal->removeWidget(moradia);
    personal->addWidget(moradia, 3, 1);
    personal->addWidget(m_gconvenio, 3, 2, 1, 4);
    personal->setRowStretch(4, 1);
    setEnterTarget(filiacao, m_ecodconvenio);
    m_paginas2->addTab(pessoais, QStringLiteral("  Informações Pessoais"));

    auto *municipais = new QWidget;
    municipais->setObjectName(QStringLiteral("pgmunicipais"));
    municipais->setLayout(new QFormLayout);
    // The positions are used below: 0 is IBGE, 1 the municipality code and 2 the CNAE. A field
    // added in front would shift them.
    const QList<QLineEdit *> municipal = m_factory->add(
        municipais,
        {{QStringLiteral("Cód.IBGE.:"), QStringLiteral("IBGE"), 5, plain, FieldKind::Digits},
         {QStringLiteral("Cód.Município.:"), QStringLiteral("COD_MUNICIPIO_IBGE"), 10, plain,
          FieldKind::Digits},
         {QStringLiteral("CNAE:"), QStringLiteral("CNAE"), 10}});
    QLineEdit *municipio = municipal.at(1);
    QLineEdit *cnae = municipal.at(2);
    // Watched for two different rules: leaving either IBGE code runs the document check, and
    // leaving an empty CNAE opens its search.
    for (QLineEdit *edit : municipal)
        watchLeave(edit);
    m_bcnae = new QPushButton(QStringLiteral("..."), municipais);
    m_bcnae->setObjectName(QStringLiteral("bcnae"));
    m_bcnae->setAutoDefault(false);
    static_cast<QFormLayout *>(municipais->layout())->addRow(QString(), m_bcnae);
    connect(m_bcnae, &QPushButton::clicked, this, &Tfrmcliente::pesquisarCnae);
    m_paginas2->addTab(municipais, QStringLiteral("Informações Municipais"));

    auto *referencias = new QWidget;
    referencias->setObjectName(QStringLiteral("pgreferencias"));
    referencias->setLayout(new QFormLayout);
    m_factory->add(referencias,
                   {QStringLiteral("Referências:"), QStringLiteral("REF1"), 50, upper});
    QLineEdit *ref2 = m_factory->add(referencias, {QString(), QStringLiteral("REF2"), 50, upper});
    // Enter departs from the visual order here: from REF2 it goes back to the municipality code on
    // the lower page before, from CNAE to the first OBS line, and from the fourth OBS line to the
    // save button.
    setEnterTarget(ref2, municipio);
    setEnterTarget(cnae, nullptr);
    // Makes OBS1 to OBS4 as four separate columns under one caption, which stands on the first
    // line.
    for (int i = 1; i <= 4; ++i) {
        QLineEdit *obs = m_factory->add(referencias,
                                        {i == 1 ? QStringLiteral("Observações:") : QString(),
                                         QStringLiteral("OBS%1").arg(i), 80, upper});
        if (i == 1)
            setEnterTarget(cnae, obs);
        if (i == 4)
            setEnterTarget(obs, button(QStringLiteral("bgravar")));
    }
    m_paginas2->addTab(referencias, QStringLiteral("Referências"));

    auto *responsaveis = new QTabWidget;
    responsaveis->setObjectName(QStringLiteral("pgresponsaveis"));
    QStringList respStates = kStates;
    respStates << QStringLiteral("FN") << QStringLiteral("EX");
    QLineEdit *firstCpf = nullptr;
    // Two equal tabs over two sets of columns. The prefix p makes the difference: with n = 2, the
    // CPF field is bound to RESP2_CPF.
    for (int n = 1; n <= 2; ++n) {
        auto *tab = new QWidget;
        auto *person = new QGridLayout(tab);
        person->setVerticalSpacing(4);
        for (int column = 1; column < 6; column += 2)
            person->setColumnStretch(column, 1);
        const QString p = QStringLiteral("RESP%1_").arg(n);
        const QList<QLineEdit *> first = m_factory->add(
            tab, {{QStringLiteral("Nome:"), p + QStringLiteral("NOME"), 80, upper},
                  {QStringLiteral("Endereço:"), p + QStringLiteral("ENDERECO"), 80, upper},
                  {QStringLiteral("Bairro:"), p + QStringLiteral("BAIRRO"), 40, upper},
                  {QStringLiteral("Cidade:"), p + QStringLiteral("CIDADE"), 40, upper}});
        // On the second pass Enter is led from the first person's CPF to the second person's name.
        // On the first pass there is no earlier CPF and the step is skipped.
        if (firstCpf)
            setEnterTarget(firstCpf, first.first());
        m_factory
            ->addList(tab, {QStringLiteral("UF:"), p + QStringLiteral("UF"), 0, upper}, respStates)
            ->setCurrentIndex(-1);
        // CPF stands last in the list, so last() gives the field from which Enter leaves the tab.
        // An entry added after it would take over that part.
        QLineEdit *cpf = m_factory
                             ->add(
                                 tab,
                                 {{QStringLiteral("CEP:"), p + QStringLiteral("CEP"), 8, plain,
                                   FieldKind::Cep},
                                  {QStringLiteral("Estado Civil:"),
                                   p + QStringLiteral("ESTADO_CIVIL"), 30, upper},
                                  {QStringLiteral("Profissão:"), p + QStringLiteral("PROFISSAO"),
                                   50, upper},
                                  {QStringLiteral("RG:"), p + QStringLiteral("RG"), 25, upper},
                                  {QStringLiteral("CPF:"), p + QStringLiteral("CPF"), 25, upper}})
                             .last();
        // Three pairs a row, as on the other lower pages.
        const struct
        {
            const char *column;
            int row, pair, pairs;
        } cells[] = {{"NOME", 0, 0, 2},   {"CPF", 0, 2, 1},          {"ENDERECO", 1, 0, 2},
                     {"BAIRRO", 1, 2, 1}, {"CIDADE", 2, 0, 1},       {"UF", 2, 1, 1},
                     {"CEP", 2, 2, 1},    {"ESTADO_CIVIL", 3, 0, 1}, {"PROFISSAO", 3, 1, 1},
                     {"RG", 3, 2, 1}};
        // Cells are given in pairs, as in put: CPF at row 0, pair 2 has its label in column 4 and
        // its field in column 5.
        for (const auto &cell : cells) {
            const QString column = p + QString::fromLatin1(cell.column);
            QWidget *field = m_factory->field(column);
            QLabel *label = m_factory->label(column);
            person->removeWidget(label);
            person->removeWidget(field);
            person->addWidget(label, cell.row, cell.pair * 2);
            person->addWidget(field, cell.row, cell.pair * 2 + 1, 1, cell.pairs * 2 - 1);
        }
        person->setRowStretch(4, 1);
        if (n == 1)
            firstCpf = cpf;
        else
            setEnterTarget(cpf, button(QStringLiteral("bgravar")));
        responsaveis->addTab(tab, QString::number(n));
    }
    m_paginas2->addTab(responsaveis, QStringLiteral("Responsáveis"));
    // Postcodes take digits only; the dash is the mask's.
    for (QLineEdit *cep : m_factory->fieldsOfKind(FieldKind::Cep))
        ui::makeDigitsOnly(cep);
    layout->addWidget(m_paginas2, 1);
    return page;
}

// Creates the datasets, grids and totals but opens nothing; carregarFinanceiro does that when the
// tab is in front. The products dataset gets no statement here, because the load and mostrarVenda
// each set their own.
QWidget *Tfrmcliente::buildFinanceiro()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pgfinanceiro"));
    auto *layout = new QGridLayout(page);
    db::Connection &conexao = m_modulo.Conexao;

    using S = CustomerRegister::Statement;
    m_qrvendas = std::make_unique<db::Dataset>(conexao, CustomerRegister::statement(S::Sales));
    m_qrvendas->setObjectName(QStringLiteral("qrvendas"));
    m_qrprodutos = std::make_unique<db::Dataset>(conexao);
    m_qrprodutos->setObjectName(QStringLiteral("qrprodutos"));
    m_qrreceber = std::make_unique<db::Dataset>(conexao,
                                                CustomerRegister::statement(S::OpenInstalments));
    m_qrreceber->setObjectName(QStringLiteral("qrreceber"));
    m_qrrecebidas = std::make_unique<db::Dataset>(conexao,
                                                  CustomerRegister::statement(S::PaidInstalments));
    m_qrrecebidas->setObjectName(QStringLiteral("qrrecebidas"));
    // One list of money columns is applied to the four datasets alike, and the formatter also
    // gives their dates the day-first form.
    for (db::Dataset *ds :
         {m_qrvendas.get(), m_qrprodutos.get(), m_qrreceber.get(), m_qrrecebidas.get()}) {
        ds->setFormatter(moneyFormatter);
        for (const char *field : {"TOTAL", "UNITARIO", "VALOR_ORIGINAL", "VALOR_PAGO",
                                  "VALOR_ATUAL", "JUROS", "RESTANTE"})
            ds->setDisplayFormat(QString::fromLatin1(field), kMoney);
    }
    // These columns are not read from the table; the handler below computes them for each row.
    // Their names must match those used in the grid and in somarParcelas.
    for (const char *field : {"situacao2", "juros", "DIAS", "RESTANTE"})
        m_qrreceber->addCalculatedField(QString::fromLatin1(field));
    // Works out the row's figures from its own values, today's date and the interest rate. m_juros
    // is read through this at each call, so the rate that openDataset loads is the one applied,
    // although this handler is set earlier.
    m_qrreceber->setOnCalcFields([this](db::Dataset &ds) {
        ClienteParcela parcela;
        parcela.situacao = ds.field(QStringLiteral("SITUACAO")).asInt();
        parcela.vencimento = ds.field(QStringLiteral("DATA_VENCIMENTO")).asDate();
        parcela.pagamento = ds.field(QStringLiteral("DATA_PAGAMENTO")).asDate();
        parcela.valorAtual = ds.field(QStringLiteral("VALOR_ATUAL")).asDouble();
        const ClienteParcelaFiguras f = calculaParcelaCliente(parcela, m_juros,
                                                              QDate::currentDate());
        ds.field(QStringLiteral("situacao2")).setValue(f.situacao2);
        ds.field(QStringLiteral("DIAS")).setValue(f.dias);
        ds.field(QStringLiteral("RESTANTE")).setValue(f.restante);
        // Without an interest figure the field is left unset. The cell then stays without a
        // number, and somarParcelas adds it as zero.
        if (f.juros)
            ds.field(QStringLiteral("juros")).setValue(*f.juros);
    });

    auto *compras = new QGroupBox(QStringLiteral("HISTÓRICO DE COMPRAS"), page);
    auto *comprasLayout = new QVBoxLayout(compras);
    m_gvendas = new ui::DataGrid(compras);
    m_gvendas->setObjectName(QStringLiteral("gvendas"));
    m_gvendas->setDataset(*m_qrvendas, {{QStringLiteral("CODIGO"), 10, QStringLiteral("NÚMERO")},
                                        {QStringLiteral("DATA"), 10, QStringLiteral("DATA")},
                                        {QStringLiteral("TOTAL"), 12, QStringLiteral("TOTAL")}});
    comprasLayout->addWidget(m_gvendas);
    m_ltotal_compras = new QLabel(compras);
    m_ltotal_compras->setObjectName(QStringLiteral("ltotal_compras"));
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(new QLabel(QStringLiteral("TOTAL/COMPRAS:"), compras));
    totalRow->addWidget(m_ltotal_compras);
    comprasLayout->addLayout(totalRow);
    // The row of the grid is used as the row of the dataset, so the grid must show the rows in the
    // dataset's own order. The same holds for the two instalment grids below.
    connect(m_gvendas, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { mostrarVenda(index.row()); });
    layout->addWidget(compras, 0, 0);

    m_gprodutoscomprados = new QGroupBox(QStringLiteral("PRODUTOS COMPRADOS [TODAS AS NOTAS]"),
                                         page);
    auto *produtosLayout = new QVBoxLayout(m_gprodutoscomprados);
    m_gprodutos = new ui::DataGrid(m_gprodutoscomprados);
    m_gprodutos->setObjectName(QStringLiteral("gprodutos"));
    produtosLayout->addWidget(m_gprodutos);
    layout->addWidget(m_gprodutoscomprados, 0, 1);

    auto *prestacoes = new QGroupBox(QStringLiteral("PRESTAÇÕES"), page);
    auto *prestacoesLayout = new QVBoxLayout(prestacoes);
    m_pprestacoes = new QTabWidget(prestacoes);
    m_pprestacoes->setObjectName(QStringLiteral("pprestacoes"));
    auto *aReceber = new QWidget;
    auto *aReceberLayout = new QVBoxLayout(aReceber);
    m_greceber = new ui::DataGrid(aReceber);
    m_greceber->setObjectName(QStringLiteral("greceber"));
    m_greceber->setDataset(*m_qrreceber,
                           {{QStringLiteral("situacao2"), 2, QStringLiteral("?")},
                            {QStringLiteral("DATA_VENCIMENTO"), 10, QStringLiteral("VENCTO.")},
                            {QStringLiteral("DOCUMENTO"), 10, QStringLiteral("DOCTO.")},
                            {QStringLiteral("VALOR_ORIGINAL"), 10, QStringLiteral("VALOR")},
                            {QStringLiteral("VALOR_PAGO"), 10, QStringLiteral("V.PAGO")},
                            {QStringLiteral("VALOR_ATUAL"), 10, QStringLiteral("LÍQUIDO")},
                            {QStringLiteral("juros"), 10, QStringLiteral("JUROS")},
                            {QStringLiteral("DIAS"), 5, QStringLiteral("DIAS")},
                            {QStringLiteral("RESTANTE"), 10, QStringLiteral("RESTANTE")}});
    aReceberLayout->addWidget(m_greceber);
    auto *totals = new QHBoxLayout;
    m_ltotal_original = new QLabel(aReceber);
    m_ltotal_original->setObjectName(QStringLiteral("ltotal_original"));
    m_ltotal_juros = new QLabel(aReceber);
    m_ltotal_juros->setObjectName(QStringLiteral("ltotal_juros"));
    m_ltotal_receber = new QLabel(aReceber);
    m_ltotal_receber->setObjectName(QStringLiteral("ltotal_receber"));
    totals->addWidget(new QLabel(QStringLiteral("TOTAL ORIGINAL:"), aReceber));
    totals->addWidget(m_ltotal_original);
    totals->addWidget(new QLabel(QStringLiteral("JUROS:"), aReceber));
    totals->addWidget(m_ltotal_juros);
    totals->addWidget(new QLabel(QStringLiteral("TOTAL:"), aReceber));
    totals->addWidget(m_ltotal_receber);
    aReceberLayout->addLayout(totals);
    m_pprestacoes->addTab(aReceber, QStringLiteral("A RECEBER"));
    auto *recebidas = new QWidget;
    auto *recebidasLayout = new QVBoxLayout(recebidas);
    m_grecebidas = new ui::DataGrid(recebidas);
    m_grecebidas->setObjectName(QStringLiteral("grecebidas"));
    m_grecebidas->setDataset(*m_qrrecebidas,
                             {{QStringLiteral("DATA_VENCIMENTO"), 10, QStringLiteral("VENCTO.")},
                              {QStringLiteral("DOCUMENTO"), 10, QStringLiteral("DOCTO.")},
                              {QStringLiteral("VALOR_ORIGINAL"), 10, QStringLiteral("VALOR")},
                              {QStringLiteral("VALOR_PAGO"), 10, QStringLiteral("V.PAGO")}});
    recebidasLayout->addWidget(m_grecebidas);
    m_ltotal_recebidas = new QLabel(recebidas);
    m_ltotal_recebidas->setObjectName(QStringLiteral("ltotal_recebidas"));
    auto *paidTotal = new QHBoxLayout;
    paidTotal->addWidget(new QLabel(QStringLiteral("TOTAL:"), recebidas));
    paidTotal->addWidget(m_ltotal_recebidas);
    recebidasLayout->addLayout(paidTotal);
    m_pprestacoes->addTab(recebidas, QStringLiteral("RECEBIDAS"));
    prestacoesLayout->addWidget(m_pprestacoes);
    prestacoesLayout->addWidget(
        new QLabel(QStringLiteral("DUPLO CLIQUE - Verificar pagamentos"), prestacoes));
    // The flag tells mostrarPagamentos which dataset the row belongs to: false for the open
    // instalments, true for the paid ones.
    connect(m_greceber, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { mostrarPagamentos(false, index.row()); });
    connect(m_grecebidas, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { mostrarPagamentos(true, index.row()); });
    layout->addWidget(prestacoes, 1, 0, 1, 2);

    auto *mensal = new QGroupBox(
        QStringLiteral("Movimento de Mensal de compras (Últimos 12 Meses)"), page);
    auto *mensalLayout = new QVBoxLayout(mensal);
    // One row and twelve month columns. carregarFinanceiro writes both the headers and the sums,
    // and the table takes no typing.
    m_gmensal = new QTableWidget(1, 12, mensal);
    m_gmensal->setObjectName(QStringLiteral("gmensal"));
    m_gmensal->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_gmensal->verticalHeader()->hide();
    m_gmensal->setMaximumHeight(70);
    mensalLayout->addWidget(m_gmensal);
    layout->addWidget(mensal, 2, 0, 1, 2);

    m_ppagamentos = new QGroupBox(page);
    m_ppagamentos->setObjectName(QStringLiteral("ppagamentos"));
    auto *pagamentosLayout = new QVBoxLayout(m_ppagamentos);
    auto *pagamentosTitle = new QHBoxLayout;
    pagamentosTitle->addWidget(new QLabel(QStringLiteral("PAGAMENTOS "), m_ppagamentos), 1);
    auto *fechar = new QPushButton(QStringLiteral("X"), m_ppagamentos);
    fechar->setObjectName(QStringLiteral("bfechar_pagamentos"));
    fechar->setAutoDefault(false);
    pagamentosTitle->addWidget(fechar);
    pagamentosLayout->addLayout(pagamentosTitle);
    m_lista_pagamentos = new QListWidget(m_ppagamentos);
    m_lista_pagamentos->setObjectName(QStringLiteral("lista_pagamentos"));
    QFont fixed(QStringLiteral("Monospace"));
    // The hint brings up a typewriter font where none called Monospace is installed.
    fixed.setStyleHint(QFont::TypeWriter);
    m_lista_pagamentos->setFont(fixed);
    pagamentosLayout->addWidget(m_lista_pagamentos);
    // Stays hidden until mostrarPagamentos has read the payments of a row, and each load of the
    // page hides it again.
    m_ppagamentos->hide();
    connect(fechar, &QPushButton::clicked, m_ppagamentos, &QWidget::hide);
    layout->addWidget(m_ppagamentos, 0, 2, 3, 1);
    return page;
}

QWidget *Tfrmcliente::buildAutorizados()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pgautorizados"));
    auto *layout = new QVBoxLayout(page);
    m_pautorizados = new QGroupBox(
        QStringLiteral("|Pessoas autorizadas à comprar na ficha deste cliente |"), page);
    m_pautorizados->setObjectName(QStringLiteral("pautorizados"));
    auto *inner = new QVBoxLayout(m_pautorizados);
    // The buyers stay in the register until the record is saved.
    m_buyers = new CustomerBuyersModel(*m_register, this);
    m_gautorizados = new BuyersGrid(m_pautorizados);
    m_gautorizados->setObjectName(QStringLiteral("gautorizados"));
    m_gautorizados->setModel(m_buyers);
    m_gautorizados->setAlternatingRowColors(true);
    m_gautorizados->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Widths are given in average characters, so they follow the font: at 7 pixels a character, 40
    // becomes 280 pixels.
    const int charWidth = m_gautorizados->fontMetrics().averageCharWidth();
    const int widths[] = {40, 16, 16};
    for (int c = 0; c < 3; ++c)
        m_gautorizados->setColumnWidth(c, widths[c] * charWidth);
    m_gautorizados->setToolTip(kParentescos.join(QStringLiteral(", ")));
    inner->addWidget(m_gautorizados);
    auto *excluir = new QPushButton(QStringLiteral("Excluir Autorizados"), m_pautorizados);
    excluir->setObjectName(QStringLiteral("bexcluir_autorizados"));
    excluir->setAutoDefault(false);
    connect(excluir, &QPushButton::clicked, this, &Tfrmcliente::excluirAutorizado);
    inner->addWidget(excluir, 0, Qt::AlignLeft);
    layout->addWidget(m_pautorizados);
    return page;
}

QWidget *Tfrmcliente::buildCompra()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pgcompra"));
    auto *layout = new QVBoxLayout(page);
    m_gcompra = new QGroupBox(QStringLiteral("Informações para Compra"), page);
    m_gcompra->setObjectName(QStringLiteral("gcompra"));
    m_gcompra->setLayout(new QFormLayout);
    m_ecodvendedor = static_cast<ui::CodeField *>(
        m_factory->add(m_gcompra, {QStringLiteral("Vendedor:"), QStringLiteral("CODVENDEDOR"), 6,
                                   TextCase::AsTyped, FieldKind::Code}));
    m_lvendedor = new QLabel(m_gcompra);
    m_lvendedor->setObjectName(QStringLiteral("lnome_vendedor"));
    static_cast<QFormLayout *>(m_gcompra->layout())->addRow(QString(), m_lvendedor);
    if (db::Dataset *vendedores = sharedDataset(m_modulo, QStringLiteral("qrfunci")))
        m_ecodvendedor->setDataset(vendedores, QStringLiteral("CODIGO"));
    m_ecodvendedor->setLookUp([this] { pesquisarVendedor(); });
    QComboBox *condicao = m_factory->addList(m_gcompra,
                                             {QStringLiteral("Condição de Pgto Padrão:"),
                                              QStringLiteral("CONDPGTO"), 0, TextCase::Upper},
                                             {});
    try {
        condicao->addItems(m_register->paymentConditions());
    } catch (const db::Error &error) {
        // An unreadable list leaves free typing; the user learns why it is empty.
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    // Adding entries to an empty combo box selects the first one, so the choice is cleared after
    // the list is filled.
    condicao->setCurrentIndex(-1);
    QLineEdit *previsao = m_factory->add(m_gcompra, {QStringLiteral("Previsão de Pagamento:"),
                                                     QStringLiteral("PREVISAO"), 10,
                                                     TextCase::AsTyped, FieldKind::Date});
    watchLeave(previsao);
    // The path on this page runs from the seller to the expected payment date and from there to
    // the payment condition, although the condition list was made first.
    setEnterTarget(previsao, condicao);
    connect(m_ecodvendedor, &ui::CodeField::found, this, [this, previsao] {
        carregarNomes();
        previsao->setFocus(Qt::OtherFocusReason);
    });
    layout->addWidget(m_gcompra);
    layout->addStretch();
    return page;
}

QWidget *Tfrmcliente::buildServicos()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pgservicos"));
    auto *layout = new QVBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral("Serviços Realizados Periodicamente"), page);
    auto *inner = new QVBoxLayout(group);
    m_qrservicos = std::make_unique<db::Dataset>(
        m_modulo.Conexao,
        CustomerRegister::statement(CustomerRegister::Statement::PeriodicServices));
    m_qrservicos->setObjectName(QStringLiteral("qrservicos_periodicos"));
    m_qrservicos->addCalculatedField(QStringLiteral("proxima_manutencao"));
    m_qrservicos->setOnCalcFields([](db::Dataset &ds) {
        // The next service is the last one plus periodo days: 10 January and 30 give 9 February.
        // Without a last service the field stays empty instead of counting from an invalid date.
        const db::Field last = ds.field(QStringLiteral("ultima_manutencao"));
        if (!last.isNull())
            ds.field(QStringLiteral("proxima_manutencao"))
                .setValue(last.asDate().addDays(ds.field(QStringLiteral("periodo")).asInt()));
    });
    m_gservicos = new ui::DataGrid(group);
    m_gservicos->setObjectName(QStringLiteral("gservicos"));
    m_gservicos->setDataset(*m_qrservicos,
                            {{QStringLiteral("STATUS"), 3, QStringLiteral("ST")},
                             {QStringLiteral("CODSERVICO"), 6, QStringLiteral("CÓD")},
                             {QStringLiteral("SERVICO"), 25, QStringLiteral("SERVIÇO")},
                             {QStringLiteral("MARCA"), 12, QStringLiteral("MARCA")},
                             {QStringLiteral("MODELO"), 12, QStringLiteral("MODELO")},
                             {QStringLiteral("SERIE"), 12, QStringLiteral("SÉRIE")},
                             {QStringLiteral("ULTIMA_MANUTENCAO"), 10, QStringLiteral("ÚLTIMA")},
                             {QStringLiteral("proxima_manutencao"), 10, QStringLiteral("PROXIMA")},
                             {QStringLiteral("CODTECNICO"), 8, QStringLiteral("TÉCNICO")}});
    inner->addWidget(m_gservicos);
    auto *imprimir = new QPushButton(QStringLiteral("Imprimir Serv. Periódicos"), group);
    imprimir->setObjectName(QStringLiteral("bimprimir_servicos"));
    imprimir->setAutoDefault(false);
    connect(imprimir, &QPushButton::clicked, this,
            [this] { abrir(QStringLiteral("Tfrmlista_servicos_periodicos")); });
    inner->addWidget(imprimir, 0, Qt::AlignLeft);
    layout->addWidget(group);
    return page;
}

QWidget *Tfrmcliente::buildHistorico()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pghistorico"));
    page->setLayout(new QVBoxLayout);
    m_ehistorico = m_factory->addMemo(page, QStringLiteral("HISTORICO"));
    return page;
}

QWidget *Tfrmcliente::buildFoto()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pgfoto"));
    auto *layout = new QHBoxLayout(page);
    auto *area = new QVBoxLayout;
    m_imagem = new QLabel(page);
    m_imagem->setObjectName(QStringLiteral("imagem"));
    m_imagem->setMinimumSize(320, 240);
    m_imagem->setAlignment(Qt::AlignCenter);
    m_imagem->setFrameShape(QFrame::Box);
    area->addWidget(m_imagem, 1);
    // Shares its place with the picture label: botaoCamera shows one and hides the other.
    m_camera_area = new QVideoWidget(page);
    m_camera_area->setObjectName(QStringLiteral("camera_area"));
    m_camera_area->setMinimumSize(320, 240);
    m_camera_area->hide();
    area->addWidget(m_camera_area, 1);
    auto *buttons = new QHBoxLayout;
    m_bcamera = new QPushButton(QStringLiteral("Câmera"), page);
    m_bcamera->setObjectName(QStringLiteral("bcamera"));
    m_barquivo = new QPushButton(QStringLiteral("Arquivo"), page);
    m_barquivo->setObjectName(QStringLiteral("barquivo"));
    m_bremover = new QPushButton(QStringLiteral("Remover"), page);
    m_bremover->setObjectName(QStringLiteral("bremover"));
    // With auto-default off, Enter does not press one of these buttons in a dialog.
    for (QPushButton *b : {m_bcamera, m_barquivo, m_bremover}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    area->addLayout(buttons);
    layout->addLayout(area, 1);
    m_lista_fotos = new QListWidget(page);
    m_lista_fotos->setObjectName(QStringLiteral("lista_fotos"));
    m_lista_fotos->setMaximumWidth(120);
    layout->addWidget(m_lista_fotos);
    connect(m_lista_fotos, &QListWidget::currentRowChanged, this, &Tfrmcliente::mostrarFoto);
    connect(m_barquivo, &QPushButton::clicked, this, &Tfrmcliente::fotoDeArquivo);
    connect(m_bremover, &QPushButton::clicked, this, &Tfrmcliente::removerFoto);
    connect(m_bcamera, &QPushButton::clicked, this, &Tfrmcliente::botaoCamera);

    // Looked up once, while the window is built. A camera plugged in later is not noticed until
    // the window is made again.
    m_cameraPresent = !QMediaDevices::videoInputs().isEmpty();
    if (!m_cameraPresent) {
        m_bcamera->setText(QStringLiteral("Sem câmera"));
        m_bcamera->setToolTip(QStringLiteral("Nenhuma câmera encontrada neste computador."));
        m_bcamera->setEnabled(false);
    }
    return page;
}

QWidget *Tfrmcliente::buildOtica()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pgotica"));
    auto *layout = new QVBoxLayout(page);
    auto *dioptria = new QGroupBox(QStringLiteral("Dioptria"), page);
    auto *grid = new QGridLayout(dioptria);
    const QStringList heads = {QStringLiteral("Esférico"), QStringLiteral("Cilíndrico"),
                               QStringLiteral("Eixo")};
    for (int c = 0; c < 3; ++c)
        grid->addWidget(new QLabel(heads.at(c), dioptria), 0, c + 1);
    const QStringList eyes = {QStringLiteral("Olho Direito"), QStringLiteral("Olho Esquerdo")};
    const QStringList suffix = {QStringLiteral("ESF"), QStringLiteral("CIL"),
                                QStringLiteral("EIX")};
    // The column name is put together from eye and measure: r = 1 and c = 2 give OTICA_O_E_EIX,
    // placed in row 2, column 3, because row 0 and column 0 hold the headings.
    for (int r = 0; r < 2; ++r) {
        grid->addWidget(new QLabel(eyes.at(r), dioptria), r + 1, 0);
        for (int c = 0; c < 3; ++c) {
            const QString field = QStringLiteral("OTICA_O_%1_%2")
                                      .arg(r == 0 ? QLatin1Char('D') : QLatin1Char('E'))
                                      .arg(suffix.at(c));
            // Uses edit instead of add, since the headings already name the field and its cell is
            // chosen here.
            grid->addWidget(m_factory->edit(dioptria, {QString(), field}), r + 1, c + 1);
        }
    }
    layout->addWidget(dioptria);
    auto *other = new QWidget(page);
    other->setLayout(new QFormLayout);
    m_factory->add(other,
                   {{QStringLiteral("Tipo de Lente"), QStringLiteral("OTICA_TIPO_LENTE"), 200},
                    {QStringLiteral("Adição"), QStringLiteral("OTICA_ADICAO")},
                    {QStringLiteral("Altura"), QStringLiteral("OTICA_ALTURA")}});
    layout->addWidget(other);
    auto *dnp = new QGroupBox(QStringLiteral("DNP"), page);
    dnp->setLayout(new QFormLayout);
    m_factory->add(dnp, {{QStringLiteral("Olho Direito"), QStringLiteral("OTICA_DNP_D")},
                         {QStringLiteral("Olho Esquerdo"), QStringLiteral("OTICA_DNP_E")}});
    layout->addWidget(dnp);
    layout->addStretch();
    return page;
}

// --- showing -------------------------------------------------------------------------

void Tfrmcliente::openDataset()
{
    // Read before any instalment is computed, because the calculated fields of m_qrreceber use
    // m_juros.
    m_juros = m_register->settings().juros;
    using S = CustomerRegister::Statement;
    const struct
    {
        const char *name;
        S statement;
    } lists[] = {
        {"qrregiao", S::Regions},
        {"qrfunci", S::Sellers},
        {"qrconvenio", S::Agreements},
    };
    // The shared lists are reopened with the register's own statements. Each has its own try, so
    // one that fails keeps neither the other lists nor the customers from opening.
    for (const auto &list : lists) {
        if (db::Dataset *ds = sharedDataset(m_modulo, QString::fromLatin1(list.name))) {
            try {
                ds->close();
                ds->setSql(CustomerRegister::statement(list.statement));
                ds->open();
            } catch (const db::Error &error) {
                // Its code field is left without names to show; the user learns why.
                dialogs::error(QStringLiteral("Erro"), error.text());
            }
        }
    }
    // Not inside a try: an error while opening the customers themselves goes to the caller.
    db::Dataset &clientes = dataset();
    clientes.close();
    clientes.setSql(CustomerRegister::statement(S::Customers));
    clientes.open();
    clientes.first();
    // When abrir_no_registro is set, loc_sql holds a customer code instead of a statement. The
    // flag is cleared after use, so the next opening starts at the first row unless it is set
    // again.
    if (m_modulo.abrir_no_registro) {
        locateCode(m_modulo.loc_sql);
        m_modulo.abrir_no_registro = false;
    }
    currentRecordChanged();
}

// Brings what is not bound to the dataset into line with the current row: the two unbound lists,
// the names beside the codes, the attachments and the page in front. During an edit the kind, the
// attachments and the pages are left alone, since they may hold choices not saved yet.
void Tfrmcliente::currentRecordChanged()
{
    // The flag turns away a nested call, and it also mutes the handler of the kind list while the
    // lists are set below.
    if (m_loading)
        return;
    m_loading = true;
    const bool hasRow = dataset().isOpen() && dataset().recNo() > 0;
    // No current row and a null column both count as 0, which selects nothing in the next step.
    const int situacao = hasRow && !dataset().field(QStringLiteral("SITUACAO")).isNull()
                             ? dataset().field(QStringLiteral("SITUACAO")).asInt()
                             : 0;
    // Stored values start at 1 and entries at 0: a 3 selects entry 2, while 0 or 9 clears the
    // choice.
    m_esituacao->setCurrentIndex(situacao >= 1 && situacao <= 5 ? situacao - 1 : -1);
    if (!isEditing()) {
        // A 2 stands for a company and shows entry 1; other values show a person. Without a row
        // the window also takes the layout of a person.
        const int tipo = hasRow ? dataset().field(QStringLiteral("TIPO")).asInt() : 1;
        m_etipo->setCurrentIndex(tipo == 2 ? 1 : 0);
        aplicarLayout(tipo == 2);
    }
    m_loading = false;
    mostrarSituacao();
    carregarNomes();
    if (!isEditing()) {
        carregarAnexos();
        recarregarPagina();
        // The file named in FOTO is read from disk here only while the first lower page is
        // selected.
        if (m_paginas2->currentIndex() == 0)
            mostrarFotoCampo();
    }
}

// Reads the list and not the dataset, so the list has to be set before this is called. With no
// choice the caption is emptied and the colour dropped.
void Tfrmcliente::mostrarSituacao()
{
    const int index = m_esituacao->currentIndex();
    m_lsituacao->setText(index >= 0 ? kSituacoes.at(index) : QString());
    colorirSituacao();
}

void Tfrmcliente::colorirSituacao()
{
    QPalette palette = m_esituacao->palette();
    const QColor color = situacaoColor(m_esituacao->currentIndex());
    if (color.isValid()) {
        // Styles may paint a combo box from Button or from Base, so both get the colour. The text
        // is set to black to stay readable on these light tones under a dark theme.
        palette.setColor(QPalette::Button, color);
        palette.setColor(QPalette::Base, color);
        palette.setColor(QPalette::ButtonText, Qt::black);
    } else {
        // A default palette removes the colours of the situation shown before; otherwise a list
        // without a choice would keep them.
        palette = QPalette();
    }
    m_esituacao->setPalette(palette);
}

// Refreshes the names beside the code fields and has to be called after a code is changed from
// here, as the searches do. Without a current row the register is asked for empty codes.
void Tfrmcliente::carregarNomes()
{
    const bool hasRow = dataset().isOpen() && dataset().recNo() > 0;
    auto value = [this, hasRow](const char *column) {
        return hasRow ? dataset().field(QString::fromLatin1(column)).asString() : QString();
    };
    m_lregiao->setText(m_register->regionName(value("CODREGIAO")));
    m_lvendedor->setText(m_register->sellerName(value("CODVENDEDOR")));
    m_lconvenio->setText(m_register->agreementName(value("CODCONVENIO")));
    m_lusuario->setText(m_register->userName(value("CODUSUARIO")));
}

// Switches between person and company through captions, visibility and enabling, and writes
// nothing to the record. The identity card's issuer, state and date are hidden for a company,
// while the personal fields stay in sight but disabled, so what they hold can still be read.
void Tfrmcliente::aplicarLayout(bool juridica)
{
    const struct
    {
        const char *field;
        const char *person;
        const char *company;
    } captions[] = {
        {"APELIDO", "Apelido:", "Fantasia:"},
        {"TELEFONE1", "Residencial", "Telefone 01:"},
        {"TELEFONE2", "Comercial:", "Telefone 02:"},
        {"RG", "RG:", "IE:"},
        {"CPF", "CPF", "CNPJ:"},
        {"NASCIMENTO", "Nascimento:", "Fundação:"},
        {"PROFISSAO", "Profissão:", "Ramo:"},
        {"EMPRESA", "Empresa:", "Titular:"},
    };
    for (const auto &caption : captions) {
        // The captions are UTF-8 literals, so reading them as Latin-1 would spoil words such as
        // "Fundação" and "Profissão".
        const QString shown = QString::fromUtf8(juridica ? caption.company : caption.person);
        if (QLabel *label = m_factory->label(QString::fromLatin1(caption.field)))
            label->setText(shown);
        // A refused date names the box as its label reads.
        if (auto *box = qobject_cast<ui::DateBox *>(field(caption.field)))
            box->setCaption(shown);
    }
    for (const char *column : {"RG_ORGAO", "RG_ESTADO", "RG_EMISSAO"}) {
        m_factory->label(QString::fromLatin1(column))->setVisible(!juridica);
        field(column)->setVisible(!juridica);
    }
    for (const char *column :
         {"FILIACAO", "ESTADOCIVIL", "CONJUGE", "PREVISAO", "RENDA", "SEXO"}) {
        m_factory->label(QString::fromLatin1(column))->setEnabled(!juridica);
        field(column)->setEnabled(!juridica);
    }
    m_gconvenio->setEnabled(!juridica);
}

// Closes the credit group and brings its unlock button back. The button itself works during an
// edit only, matching the test at the start of liberarCredito.
void Tfrmcliente::travarCredito()
{
    m_gcredito->setTitle(QStringLiteral("          Informações Cadastrais"));
    m_bcad->setVisible(true);
    // Direct children are enough, because the parts inside an edit or a list follow their parent.
    // Disabled one by one, they would stay disabled after the parent is enabled again.
    for (QWidget *child : m_gcredito->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != m_bcad)
            child->setEnabled(false);
    }
    m_bcad->setEnabled(isEditing());
}

// Opens the credit group for the current edit, and leaving the edit closes it again through
// modeChanged. A refused authorisation shows a message and leaves the group locked.
void Tfrmcliente::liberarCredito()
{
    if (!isEditing())
        return;
    if (!RegisterWindow::services().authorise(QStringLiteral("Alterar Cadastro"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    for (QWidget *child : m_gcredito->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setEnabled(true);
    m_bcad->setVisible(false);
    m_gcredito->setTitle(QStringLiteral("Informações Cadastrais"));
    m_esituacao->setFocus(Qt::OtherFocusReason);
}

void Tfrmcliente::modeChanged(Mode mode)
{
    const bool editing = mode == Mode::Edit;
    // The pages stay usable while browsing; only the record's own panels follow the mode.
    pficha()->setEnabled(true);
    m_pcabecalho->setEnabled(editing);
    m_pdados->setEnabled(editing);
    // The lower pages follow the mode one by one, these three and the responsible persons after
    // them, so the tab bar itself stays usable and the user can turn pages while browsing.
    for (int i = 0; i < 3; ++i)
        m_paginas2->widget(i)->setEnabled(editing);
    m_paginas2->widget(3)->setEnabled(editing);
    m_pautorizados->setEnabled(editing);
    m_buyers->setEditable(editing);
    m_gcompra->setEnabled(editing);
    // Read only instead of disabled, so that a long history can still be scrolled and copied while
    // browsing.
    m_ehistorico->setReadOnly(!editing);
    // Tab 7 is Ótica. Its edits sit in several groups, so they are collected by type and switched
    // one by one.
    for (QWidget *w : m_paginas->widget(7)->findChildren<QLineEdit *>())
        w->setEnabled(editing);
    // A change starts with the credit group locked and its unlock button usable; an
    // inclusion started it unlocked already (newRecord).
    if (editing && dataset().state() != db::DatasetState::Insert)
        travarCredito();
    // Leaving the edit, by a save as well as by a cancel, locks the credit group, shows the
    // situation again and reads the attachments afresh through the register.
    if (!editing) {
        travarCredito();
        mostrarSituacao();
        // What was not saved with the record is forgotten.
        carregarAnexos();
    }
}

QWidget *Tfrmcliente::firstField() const
{
    return m_etipo;
}

// The lower page is applied with upper page 0 alone, because paginas2 lies on that tab: (0, 1)
// opens the municipal page, while a call with 3 leaves the lower choice as it was.
void Tfrmcliente::mostrarPagina(int upper, int lower)
{
    m_paginas->setCurrentIndex(upper);
    if (upper == 0 && lower >= 0)
        m_paginas2->setCurrentIndex(lower);
}

// Does nothing without a form registry, so a return from here does not prove that a form was
// shown. The region and seller searches test for that themselves.
void Tfrmcliente::abrir(const QString &className)
{
    if (m_forms)
        m_forms->open(className, this);
}

// --- including, saving, cancelling, deleting -----------------------------------------

bool Tfrmcliente::mayStartInclusion()
{
    mostrarPagina(0, 0);
    // Permission, document and kind are reset first, so that an inclusion given up earlier leaves
    // nothing behind for this one.
    m_inclusao_liberada = false;
    m_cpf_inicio.clear();
    m_pessoa_inicio = QStringLiteral("FÍSICA");
    // With pedeCpf on, a dialog asks for kind and document, and the inclusion goes ahead only if
    // the dialog releases it; with it off, it is allowed at once. The answers wait in
    // m_pessoa_inicio and m_cpf_inicio for newRecord, and the permission is handed to the register
    // at the save.
    if (m_register->settings().pedeCpf) {
        Tfrmcliente_inicio inicio(*m_register, dataset(), this);
        inicio.exec();
        if (inicio.inclusaoLiberada()) {
            m_inclusao_liberada = true;
            m_pessoa_inicio = inicio.pessoa();
            m_cpf_inicio = inicio.cpf();
        }
    } else {
        m_inclusao_liberada = true;
    }
    return m_inclusao_liberada;
}

// Fills the fresh row with the user, today's date, the document given beforehand and the first
// situation. mayStartInclusion must have run before, since document and kind come from there.
void Tfrmcliente::newRecord()
{
    db::Dataset &ds = dataset();
    ds.field(QStringLiteral("CODUSUARIO")).setValue(m_modulo.codigo_usuario);
    // With an invalid QTime, QDateTime takes midnight, so the column holds the bare day.
    ds.field(QStringLiteral("DATA_CADASTRO")).setValue(QDateTime(QDate::currentDate(), QTime()));
    ds.field(QStringLiteral("CPF")).setValue(m_cpf_inicio);
    ds.field(QStringLiteral("SITUACAO")).setValue(1);
    // A new customer has no buyers or pictures yet.
    m_register->load(codigoAtual());
    // The register has just been loaded for the new code, so the buyers' grid and the picture list
    // must be refreshed to drop the rows of the customer shown before.
    m_buyers->reload();
    carregarFotos();
    // Compared with the accented "FÍSICA" that mayStartInclusion sets. The entries of m_etipo are
    // spelt without the accent, so their text would not match.
    const bool juridica = m_pessoa_inicio != QStringLiteral("FÍSICA");
    // Mutes the handler of the kind list; the layout and the CNAE button are set explicitly
    // further down. Entry 0 of the situation list matches the SITUACAO of 1 written above.
    m_loading = true;
    m_esituacao->setCurrentIndex(0);
    m_etipo->setCurrentIndex(juridica ? 1 : 0);
    m_loading = false;
    mostrarSituacao();
    // Started unlocked: there is no credit decision to protect yet.
    for (QWidget *child : m_gcredito->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setEnabled(true);
    m_gcredito->setTitle(QStringLiteral("Informações Cadastrais"));
    m_bcad->setVisible(false);
    aplicarLayout(juridica);
    m_bcnae->setEnabled(juridica);
}

// The order counts. The masks come first so that the checks see the final text, then follow the
// register's checks, the postcodes and the stored form of the document. storeChoices comes last,
// so a refused record leaves the unbound lists unwritten.
bool Tfrmcliente::validate()
{
    // The field the save button takes the focus from is checked as if it had been left;
    // every masked field already holds its stored form, so masking them all changes
    // only that one.
    for (ui::MaskedEdit *edit : pficha()->findChildren<ui::MaskedEdit *>())
        edit->applyMask();
    const bool juridica = m_etipo->currentIndex() == 1;
    // Taken from the widgets and not from the dataset, because the kind is unbound and the birth
    // date may still be as typed.
    const CustomerEntry entry{m_enome->text(), m_euf->currentText(), m_ecpf->text(), juridica,
                              nascimentoDigitado()};
    // The problem's column names the field that gets the focus, and required chooses between an
    // error box and a plain message.
    if (const CustomerProblem problem = CustomerRegister::check(entry)) {
        if (problem.required)
            dialogs::error(QStringLiteral("Atenção"), problem.message);
        else
            dialogs::message(dialogs::Icon::None, QString(), problem.message);
        // A problem with the CPF, or one with UF other than a missing value, first brings tab 0
        // forward, because a field on a hidden page cannot take the focus.
        const bool onCadastro = problem.column == QLatin1String("CPF")
                                || (!problem.required && problem.column == QLatin1String("UF"));
        if (onCadastro)
            mostrarPagina(0);
        if (QWidget *focus = m_factory->field(problem.column))
            focus->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Fields are found by kind, so the postcodes of the responsible persons are checked along with
    // the customer's. The first one refused ends the check.
    for (QLineEdit *cep : m_factory->fieldsOfKind(FieldKind::Cep)) {
        if (!lookups::cepAccepted(cep))
            return false;
    }
    // The number in its stored form.
    const QString documento = PartnerChecks::document(entry.cpf, juridica).texto;
    // Written back only when the stored form differs, so a number already in that form is not
    // touched.
    if (documento != entry.cpf)
        m_ecpf->setText(documento);
    button(QStringLiteral("bgravar"))->setFocus(Qt::OtherFocusReason);
    mostrarPagina(0, 0);
    colorirSituacao();
    // The kind and situation lists are not bound to the dataset, so without this step the user's
    // choices would not reach the save. Both are passed as list positions, counted from 0.
    CustomerRegister::storeChoices(dataset(), m_etipo->currentIndex(), m_esituacao->currentIndex(),
                                   entry.nascimento);
    return true;
}

bool Tfrmcliente::saveRecord()
{
    // There are three ways out. A save the register declines answers false with no message from
    // here. A database error goes to undoShown, which is told whether the row had already left its
    // edit. A success uses up the permission from mayStartInclusion, so it cannot serve a second
    // inclusion.
    try {
        const CustomerRegister::Outcome outcome = m_register->save(dataset(), m_inclusao_liberada);
        if (!outcome.done)
            return false;
        m_inclusao_liberada = false;
    } catch (const db::Error &error) {
        // A row still in its edit was not posted: the window stays editing.
        undoShown(error.text(), !dataset().isEditing());
        return false;
    }
    return true;
}

QString Tfrmcliente::deleteAuthorisationText() const
{
    return QStringLiteral("Excluir cliente");
}

// An empty refusal means that the customer may be deleted. A query that fails counts as a refusal,
// so no customer is deleted on a question left unanswered.
bool Tfrmcliente::mayDelete()
{
    QString refusal;
    try {
        refusal = m_register->deletionRefusal(codigoAtual());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    if (refusal.isEmpty())
        return true;
    dialogs::error(QStringLiteral("Erro"), refusal);
    return false;
}

// Answers true only when the register reports the removal as done. A database error is shown
// through undoShown and counts as not removed.
bool Tfrmcliente::removeRecord()
{
    try {
        const CustomerRegister::Outcome outcome = m_register->remove(dataset());
        if (!outcome.done)
            return false;
    } catch (const db::Error &error) {
        undoShown(error.text(), true);
        return false;
    }
    return true;
}

void Tfrmcliente::locate()
{
    // Cleared first so that a text left over from another search does not steer this one.
    m_modulo.loc_sql.clear();
    // Opened without its "F2 | Cadastrar": this is the register.
    lookups::Tfrmxloc_cliente search(m_modulo, this);
    search.exec();
    // Empty means that no customer was chosen, and the window stays on its current row.
    if (m_modulo.loc_retorno1.isEmpty())
        return;
    locateCode(m_modulo.loc_retorno1);
    mostrarSituacao();
    recarregarPagina();
}

void Tfrmcliente::reports()
{
    abrir(QStringLiteral("Tfrmlista_cliente2"));
}

// --- field rules ---------------------------------------------------------------------

bool Tfrmcliente::eventFilter(QObject *watched, QEvent *event)
{
    // The rules below can open messages and move the focus, and both raise new focus events.
    // m_leaving keeps those events from starting another rule inside the first.
    if (event->type() == QEvent::FocusOut && !m_leaving) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus taken by a message or a look-up is not the user leaving the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && isEditing()) {
            m_leaving = true;
            // The widget left decides the rule. Either IBGE code runs the document check again,
            // and a line edit without a branch of its own ends at sairData, which lets everything
            // pass that is not a date.
            if (watched == m_enome)
                sairNome();
            else if (watched == m_ecpf || watched == m_factory->field(QStringLiteral("IBGE"))
                     || watched == m_factory->field(QStringLiteral("COD_MUNICIPIO_IBGE")))
                sairCpf();
            else if (watched == m_euf || watched == m_factory->field(QStringLiteral("RG_ORGAO"))
                     || watched == m_factory->field(QStringLiteral("RG_ESTADO")))
                sairUf();
            else if (watched == m_factory->field(QStringLiteral("CIDADE"))) {
                // An empty city opens the search as soon as the field is left; a filled one passes
                // without a check.
                if (static_cast<QLineEdit *>(watched)->text().isEmpty())
                    pesquisarCidade();
            } else if (watched == m_factory->field(QStringLiteral("CNAE"))) {
                if (static_cast<QLineEdit *>(watched)->text().isEmpty())
                    pesquisarCnae();
            } else if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
                sairData(edit);
            }
            m_leaving = false;
        }
    }
    if (event->type() == QEvent::FocusIn && isEditing() && !m_leaving
        && dataset().state() == db::DatasetState::Insert) {
        // Entering these dates of a new customer sets its registration date to today; the
        // focus put back by a refusal is no entering, and leaves the refused text to mend.
        for (const char *field : {"DATA_CADASTRO", "RG_EMISSAO", "PREVISAO"}) {
            if (watched == m_factory->field(QString::fromLatin1(field))) {
                dataset()
                    .field(QStringLiteral("DATA_CADASTRO"))
                    .setValue(QDateTime(QDate::currentDate(), QTime()));
                break;
            }
        }
    }
    // The rules only react to the event, which goes on to the base class in each case.
    return RegisterWindow::eventFilter(watched, event);
}

// Answers false only when the user declines a name that another customer already has, and by then
// cancelar has been called to end the whole edit. An empty name, no namesake or a failed query
// lets the user go on.
bool Tfrmcliente::sairNome()
{
    if (!isEditing())
        return true;
    const QString nome = m_enome->text().trimmed();
    if (nome.isEmpty())
        return true;
    std::optional<PartnerRecord> other;
    try {
        other = m_register->namesake(nome, codigoAtual());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return true;
    }
    if (!other)
        return true;
    // No is the default button, so pressing Enter without reading does not accept the duplicate
    // name.
    if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                         PartnerChecks::namesakeQuestion(QStringLiteral("cliente"), *other),
                         dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
        == dialogs::Button::Yes)
        return true;
    cancelar();
    return false;
}

bool Tfrmcliente::sairCpf()
{
    if (!isEditing())
        return true;
    // An empty document is let through here, so the user can move past the field and fill it in
    // later.
    const QString texto = m_ecpf->text();
    if (texto.isEmpty())
        return true;
    // The kind comes from the list, as the dataset receives it only in storeChoices. The same
    // digits are therefore judged as a CNPJ as soon as the list stands on JURIDICA.
    const bool juridica = m_etipo->currentIndex() == 1;
    const PartnerDocument documento = PartnerChecks::document(texto, juridica);
    if (!documento.valido) {
        dialogs::message(dialogs::Icon::None, QString(),
                         juridica ? QStringLiteral("CNPJ Inválido!")
                                  : QStringLiteral("CPF Inválido!"));
        mostrarPagina(0);
        m_ecpf->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Puts the number back in the form PartnerChecks returns, which is also the form validate
    // compares with.
    if (documento.texto != texto)
        m_ecpf->setText(documento.texto);
    return true;
}

// On a refusal the first tab is brought forward before the focus is set, because the state list
// lies there. Called from eventFilter, the focus change starts no second check, since m_leaving is
// still set.
bool Tfrmcliente::sairUf()
{
    if (!isEditing() || text::ChecaEstado(m_euf->currentText()))
        return true;
    dialogs::message(dialogs::Icon::None, QString(),
                     QStringLiteral("Unidade de Federação Inválida..."));
    mostrarPagina(0);
    m_euf->setFocus(Qt::OtherFocusReason);
    return false;
}

QString Tfrmcliente::nascimentoDigitado() const
{
    // Saved by key without leaving the box, "07091981" is still as typed: the birth date is
    // kept as the box reads it.
    if (m_enascimento->isDateOrBlank())
        return text::formatDate(m_enascimento->date());
    // A date that cannot be read is returned as typed, so that CustomerRegister::check gets the
    // real text to judge instead of a blank.
    return m_enascimento->text();
}

// Last branch of eventFilter, so it has to accept whatever is not a date box made by the factory.
// A refused date keeps its text and gets the focus back, so that it can be mended.
bool Tfrmcliente::sairData(QLineEdit *edit)
{
    if (!isEditing() || !edit)
        return true;
    auto *box = qobject_cast<ui::DateBox *>(edit);
    if (!box || !m_factory->fieldsOfKind(FieldKind::Date).contains(edit) || box->isDateOrBlank())
        return true;
    dialogs::message(dialogs::Icon::None, QString(), QStringLiteral("Data Inválida"));
    edit->setFocus(Qt::OtherFocusReason);
    return false;
}

// Search forms answer through the loc_ members of the module, which is why they are cleared before
// abrir and read straight after it. The search must have finished by the time abrir returns.
void Tfrmcliente::pesquisarCidade()
{
    if (!isEditing())
        return;
    m_modulo.loc_sql.clear();
    m_modulo.loc_retorno1.clear();
    abrir(QStringLiteral("Tfrmxloc_cidade"));
    if (m_modulo.loc_retorno1.isEmpty() && m_modulo.loc_retorno2.isEmpty())
        return;
    db::Dataset &ds = dataset();
    // The name, the state and both IBGE codes are replaced together, so that the codes belong to
    // the city shown. The focus then goes on to the postcode.
    ds.field(QStringLiteral("COD_MUNICIPIO_IBGE")).setValue(m_modulo.loc_retorno6);
    ds.field(QStringLiteral("IBGE")).setValue(m_modulo.loc_retorno5);
    ds.field(QStringLiteral("CIDADE")).setValue(m_modulo.loc_retorno2);
    ds.field(QStringLiteral("UF")).setValue(m_modulo.loc_retorno3);
    if (QWidget *cep = m_factory->field(QStringLiteral("CEP")))
        cep->setFocus(Qt::OtherFocusReason);
}

// loc_retorno1 tells whether something was chosen, while the value stored in CNAE comes from
// loc_retorno2. Without a choice the old CNAE stays.
void Tfrmcliente::pesquisarCnae()
{
    if (!isEditing())
        return;
    m_modulo.loc_sql.clear();
    m_modulo.loc_retorno1.clear();
    abrir(QStringLiteral("Tfrmxloc_cnae"));
    if (!m_modulo.loc_retorno1.isEmpty())
        dataset().field(QStringLiteral("CNAE")).setValue(m_modulo.loc_retorno2);
}

// Unlike the city, the chosen region is not returned through the loc_ members: it is the current
// row of the shared qrregiao after the search.
void Tfrmcliente::pesquisarRegiao()
{
    // A new shop has no regions yet: a look-up with nothing to choose would take the keys
    // typed next, so the field is left empty and the clerk goes on.
    if (db::scalar(m_modulo.Conexao, QStringLiteral("SELECT COUNT(*) FROM C000005")).toInt()
        == 0) {
        // An invalid QVariant sets the column to null, so no region is stored instead of an empty
        // code.
        if (isEditing())
            dataset().field(QStringLiteral("CODREGIAO")).setValue(QVariant());
        m_ecodregiao->clear();
        carregarNomes();
        return;
    }
    abrir(QStringLiteral("Tfrmloc_regiao"));
    db::Dataset *regioes = sharedDataset(m_modulo, QStringLiteral("qrregiao"));
    // The contains test matters. Without that form abrir shows nothing, and the row on which the
    // shared list happens to stand would be stored as if it had been chosen. A recNo of 0 or less
    // means there is no row to take.
    if (isEditing() && regioes && regioes->isOpen() && regioes->recNo() > 0 && m_forms
        && m_forms->contains(QStringLiteral("Tfrmloc_regiao"))) {
        dataset()
            .field(QStringLiteral("CODREGIAO"))
            .setValue(regioes->field(QStringLiteral("CODIGO")).asString());
    }
    carregarNomes();
    if (QWidget *phone = m_factory->field(QStringLiteral("TELEFONE1")))
        phone->setFocus(Qt::OtherFocusReason);
}

// Works like the region search, with the seller taken from the current row of the shared qrfunci.
// The focus then goes to the expected payment date, as it does when a typed code is found.
void Tfrmcliente::pesquisarVendedor()
{
    abrir(QStringLiteral("Tfrmloc_funci"));
    db::Dataset *vendedores = sharedDataset(m_modulo, QStringLiteral("qrfunci"));
    if (isEditing() && vendedores && vendedores->isOpen() && vendedores->recNo() > 0 && m_forms
        && m_forms->contains(QStringLiteral("Tfrmloc_funci"))) {
        dataset()
            .field(QStringLiteral("CODVENDEDOR"))
            .setValue(vendedores->field(QStringLiteral("CODIGO")).asString());
    }
    carregarNomes();
    if (QWidget *previsao = m_factory->field(QStringLiteral("PREVISAO")))
        previsao->setFocus(Qt::OtherFocusReason);
}

// The agreement comes back in loc_retorno1, which is cleared first; a value left by another search
// would otherwise be stored when the user chooses nothing.
void Tfrmcliente::pesquisarConvenio()
{
    m_modulo.loc_retorno1.clear();
    abrir(QStringLiteral("Tfrmxloc_convenio"));
    if (isEditing() && !m_modulo.loc_retorno1.isEmpty())
        dataset().field(QStringLiteral("CODCONVENIO")).setValue(m_modulo.loc_retorno1);
    carregarNomes();
    // For a company aplicarLayout has disabled ESTADOCIVIL, and a disabled field cannot take the
    // focus, so REF1 gets it instead.
    QWidget *civil = m_factory->field(QStringLiteral("ESTADOCIVIL"));
    if (civil && civil->isEnabled())
        civil->setFocus(Qt::OtherFocusReason);
    else if (QWidget *ref = m_factory->field(QStringLiteral("REF1")))
        ref->setFocus(Qt::OtherFocusReason);
}

// --- pages -------------------------------------------------------------------------

void Tfrmcliente::recarregarPagina()
{
    // Loads just the tab in front, so moving from customer to customer runs the financial queries
    // only while they are on view. The numbers are the tab positions fixed in buildWindow.
    switch (m_paginas->currentIndex()) {
    case 1:
        carregarFinanceiro();
        break;
    case 2:
        m_buyers->reload();
        break;
    case 4:
        carregarServicos();
        break;
    default:
        break;
    }
}

// Loads the whole financial tab for the current customer and so also undoes the narrowing to one
// sale that mostrarVenda leaves behind. That is why the products get their full statement and
// title again.
void Tfrmcliente::carregarFinanceiro()
{
    const QString code = codigoAtual();
    // The payments listed there belong to an instalment of the earlier load.
    m_ppagamentos->hide();
    try {
        // Without a customer the total is zero and the register is not asked.
        m_ltotal_compras->setText(money(code.isEmpty() ? 0 : m_register->totalCompras(code)));
        // Each dataset is closed first, because the new parameter takes effect when it is opened
        // again.
        for (db::Dataset *ds : {m_qrvendas.get(), m_qrreceber.get(), m_qrrecebidas.get()}) {
            ds->close();
            ds->setParam(QStringLiteral("cod"), code);
            ds->open();
        }
        m_qrprodutos->close();
        m_qrprodutos->setSql(CustomerRegister::statement(CustomerRegister::Statement::Products));
        m_qrprodutos->setParam(QStringLiteral("cod"), code);
        m_qrprodutos->open();
        m_gprodutos->setDataset(*m_qrprodutos,
                                {{QStringLiteral("CODPRODUTO"), 8, QStringLiteral("CÓDIGO")},
                                 {QStringLiteral("PRODUTO"), 30, QStringLiteral("PRODUTO")},
                                 {QStringLiteral("UNIDADE"), 4, QStringLiteral("UN.")},
                                 {QStringLiteral("QTDE"), 6, QStringLiteral("QTDE")},
                                 {QStringLiteral("UNITARIO"), 10, QStringLiteral("PREÇO")},
                                 {QStringLiteral("TOTAL"), 10, QStringLiteral("TOTAL")},
                                 {QStringLiteral("SERIAL"), 12, QStringLiteral("SERIAL")}});
        m_gprodutoscomprados->setTitle(QStringLiteral("PRODUTOS COMPRADOS [TODAS AS NOTAS]"));
        const QList<QDate> months = CustomerRegister::mesesCompras(QDate::currentDate());
        // Months and sums are paired by position in the loop below, so both lists need twelve
        // entries in the same order. Without a customer twelve zeros stand in.
        const QList<double> sums = code.isEmpty()
                                       ? QList<double>(12, 0.0)
                                       : m_register->comprasMensais(code, QDate::currentDate());
        for (int i = 0; i < 12; ++i) {
            m_gmensal->setHorizontalHeaderItem(
                i, new QTableWidgetItem(months.at(i).toString(QStringLiteral("MM/yyyy"))));
            // A month whose sum is zero is left blank, so the months with purchases stand out.
            m_gmensal->setItem(
                0, i, new QTableWidgetItem(sums.at(i) != 0 ? money(sums.at(i)) : QString()));
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    // Stands after the try, so the totals match whatever was loaded even when a query failed.
    somarParcelas();
}

// Adds up the rows already loaded instead of asking the database again. The totals therefore
// include the calculated interest, and they follow the narrowing to one sale.
void Tfrmcliente::somarParcelas()
{
    double original = 0, juros = 0, total = 0, pago = 0;
    // Reads by row number through a const dataset, so the current row stays where it is. A closed
    // dataset or a column that is not found gives 0.
    auto sum = [](const db::Dataset &ds, const char *field) {
        double result = 0;
        if (!ds.isOpen())
            return result;
        const int column = ds.fieldIndex(QString::fromLatin1(field));
        for (int row = 0; column >= 0 && row < ds.recordCount(); ++row)
            result += ds.rowValue(row, column).toDouble();
        return result;
    };
    original = sum(*m_qrreceber, "VALOR_ATUAL");
    juros = sum(*m_qrreceber, "juros");
    total = sum(*m_qrreceber, "RESTANTE");
    pago = sum(*m_qrrecebidas, "VALOR_PAGO");
    // Each total is rounded once, after adding: three amounts of 0.333 make 0.999 and show as
    // 1.00, where rounding each one first would give 0.99.
    m_ltotal_original->setText(money(text::Arredondar(2, original)));
    m_ltotal_juros->setText(money(text::Arredondar(2, juros)));
    m_ltotal_receber->setText(money(text::Arredondar(2, total)));
    m_ltotal_recebidas->setText(money(text::Arredondar(2, pago)));
}

// Narrows the products and the open instalments to the sale that was clicked. The paid instalments
// are only reopened for the customer and still cover every sale that their statement lists.
void Tfrmcliente::mostrarVenda(int row)
{
    if (!m_qrvendas->isOpen() || row < 0 || row >= m_qrvendas->recordCount())
        return;
    const QString client = codigoAtual();
    using S = CustomerRegister::Statement;
    const QString sale
        = m_qrvendas->rowValue(row, m_qrvendas->fieldIndex(QStringLiteral("CODIGO"))).toString();
    try {
        m_qrprodutos->close();
        // The parameters nota and cod belong to this statement, so they are set after it is in
        // place and before the dataset is opened.
        m_qrprodutos->setSql(CustomerRegister::statement(S::ProductsOfSale));
        m_qrprodutos->setParam(QStringLiteral("nota"), sale);
        m_qrprodutos->setParam(QStringLiteral("cod"), client);
        m_qrprodutos->open();
        m_gprodutoscomprados->setTitle(QStringLiteral("PRODUTOS COMPRADOS [NOTA: ") + sale
                                       + QStringLiteral("]"));
        m_qrreceber->close();
        m_qrreceber->setSql(CustomerRegister::statement(S::OpenInstalmentsOfSale));
        m_qrreceber->setParam(QStringLiteral("venda"), sale);
        m_qrreceber->setParam(QStringLiteral("cod"), client);
        m_qrreceber->open();
        m_qrrecebidas->close();
        m_qrrecebidas->setParam(QStringLiteral("cod"), client);
        m_qrrecebidas->open();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    // The next load of the page lists every open instalment again.
    m_qrreceber->setSql(CustomerRegister::statement(S::OpenInstalments));
    somarParcelas();
}

// Serves both instalment grids. An open instalment with nothing paid has no payments to list, so
// it is passed over and the panel stays as it was.
void Tfrmcliente::mostrarPagamentos(bool recebidas, int row)
{
    db::Dataset &ds = recebidas ? *m_qrrecebidas : *m_qrreceber;
    if (!ds.isOpen() || row < 0 || row >= ds.recordCount())
        return;
    if (!recebidas
        && ds.rowValue(row, ds.fieldIndex(QStringLiteral("VALOR_PAGO"))).toDouble() == 0)
        return;
    // Account and customer are read from the clicked row by its number, so the dataset's current
    // row does not have to be on it.
    const QString conta = ds.rowValue(row, ds.fieldIndex(QStringLiteral("CODIGO"))).toString();
    const QString cliente
        = ds.rowValue(row, ds.fieldIndex(QStringLiteral("CODCLIENTE"))).toString();
    m_lista_pagamentos->clear();
    // When the query fails the panel is not opened, so an empty list is not mistaken for an
    // instalment without payments.
    try {
        m_lista_pagamentos->addItems(m_register->pagamentos(conta, cliente));
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    m_ppagamentos->show();
}

// Loads the buyers and pictures of the current customer into the register, which replaces what it
// held, and then refreshes the grid and the list that show them. It must not run in the middle of
// an edit, or unsaved entries are lost.
void Tfrmcliente::carregarAnexos()
{
    try {
        m_register->load(codigoAtual());
    } catch (const db::Error &error) {
        // Falls back to the empty code before the message appears, so that the buyers and pictures
        // of the customer shown before do not stay on view under this one.
        m_register->load(QString());
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    m_buyers->reload();
    carregarFotos();
}

void Tfrmcliente::excluirAutorizado()
{
    // Without a current cell the row is -1, and the method ends before asking anything.
    const int row = m_gautorizados->currentIndex().row();
    if (row < 0 || row >= m_buyers->rowCount())
        return;
    if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                         QStringLiteral("Tem certeza que deseja excluir este registro?"),
                         dialogs::Button::Yes | dialogs::Button::No)
        != dialogs::Button::Yes)
        return;
    // Goes through the model so that the grid is told about the removal while the register's list
    // changes.
    m_buyers->removeRow(row);
}

void Tfrmcliente::carregarServicos()
{
    try {
        // Closed and opened again so that the new code takes effect; the next service date of each
        // row is then computed by the handler set in buildServicos.
        m_qrservicos->close();
        m_qrservicos->setParam(QStringLiteral("cod"), codigoAtual());
        m_qrservicos->open();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

// --- pictures ----------------------------------------------------------------------

void Tfrmcliente::carregarFotos()
{
    // Clearing and refilling would otherwise raise currentRowChanged and make mostrarFoto replace
    // the picture on view. The entry's position is the picture's number in the register, so "Foto
    // 1" is picture 0.
    m_lista_fotos->blockSignals(true);
    m_lista_fotos->clear();
    for (int i = 0; i < m_register->pictureCount(); ++i)
        m_lista_fotos->addItem(QStringLiteral("Foto %1").arg(i + 1));
    m_lista_fotos->blockSignals(false);
}

// Shows the file that the FOTO column points to. The pictures held by the register are a separate
// set and are shown by mostrarFoto.
void Tfrmcliente::mostrarFotoCampo()
{
    const QString path = codigoAtual().isEmpty()
                             ? QString()
                             : dataset().field(QStringLiteral("FOTO")).asString();
    if (path.isEmpty()) {
        m_imagem->clear();
        return;
    }
    QPixmap picture;
    // The file may have been moved or be out of reach of this computer, so a failed load shows the
    // path in place of the picture.
    if (!picture.load(path)) {
        m_imagem->clear();
        m_imagem->setText(QStringLiteral("Não foi possível abrir a foto: ") + path);
        return;
    }
    // Scaled to the size the label has now, with the proportions kept; a later change of the
    // window's size does not scale it again.
    m_imagem->setPixmap(
        picture.scaled(m_imagem->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void Tfrmcliente::mostrarFoto(int entry)
{
    // The list reports -1 when it has no current entry, which is no picture to show.
    if (entry < 0 || entry >= m_register->pictureCount())
        return;
    QPixmap picture;
    try {
        picture.loadFromData(m_register->picture(entry));
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    m_imagem->setPixmap(
        picture.scaled(m_imagem->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void Tfrmcliente::fotoDeArquivo()
{
    QString path;
    // When m_chooser is set, it supplies the path in place of the file dialog. An empty path means
    // that nothing was chosen.
    if (m_chooser) {
        path = m_chooser();
    } else {
        path = dialogs::openFile(QString(), m_modulo.pasta_foto_cliente,
                                 QStringLiteral("Imagens (*.jpg *.jpeg *.png *.bmp)"));
    }
    if (!path.isEmpty())
        adicionarFoto(path);
}

// The file is read before an edit is started, so one that cannot be opened leaves the window
// browsing. The edit must start before the picture is added, because a reload by carregarAnexos
// while browsing would drop it again.
void Tfrmcliente::adicionarFoto(const QString &path)
{
    const QString code = codigoAtual();
    if (code.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("Não foi possível abrir a foto: ") + path);
        return;
    }
    const QByteArray bytes = file.readAll();
    if (!isEditing())
        alterar();
    // Tested anew because alterar may have ended without an edit. FOTO takes the first 100
    // characters of the path at most.
    if (dataset().isEditing())
        dataset().field(QStringLiteral("FOTO")).setValue(path.left(100));
    QPixmap picture;
    picture.loadFromData(bytes);
    m_imagem->setPixmap(
        picture.scaled(m_imagem->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Stored with the record when it is saved.
    m_register->addPicture(bytes);
    carregarFotos();
}

void Tfrmcliente::removerFoto()
{
    // Taken before the list is refilled, since that loses the selection.
    const int entry = m_lista_fotos->currentRow();
    if (!isEditing())
        alterar();
    m_register->removePicture(entry);
    carregarFotos();
    // The label and the FOTO column are emptied along with the register's entry, so the window
    // does not go on showing a picture that was removed.
    m_imagem->clear();
    if (dataset().isEditing())
        dataset().field(QStringLiteral("FOTO")).setValue(QString());
}

// One button with two steps: the first press starts the live preview, the second takes a frame,
// stops the camera and goes back to the picture. m_cameraOn tells which step comes next.
void Tfrmcliente::botaoCamera()
{
    if (!m_cameraPresent)
        return;
    if (!m_cameraOn) {
        m_barquivo->hide();
        m_bremover->hide();
        // Camera and session are made at the first use and kept for later ones. The window is
        // their parent, and its destructor stops the camera.
        if (!m_camera) {
            m_camera = new QCamera(QMediaDevices::defaultVideoInput(), this);
            m_captura = new QMediaCaptureSession(this);
            m_captura->setCamera(m_camera);
            m_captura->setVideoOutput(m_camera_area);
        }
        m_imagem->hide();
        m_camera_area->show();
        m_camera->start();
        m_cameraOn = true;
        return;
    }
    m_cameraOn = false;
    // Taken before the camera is stopped, while the sink still holds the current frame.
    const QImage frame = m_camera_area->videoSink()->videoFrame().toImage();
    m_camera->stop();
    m_camera_area->hide();
    m_imagem->show();
    m_barquivo->show();
    m_bremover->show();
    // The frame is null when none has arrived before the second press. The widgets have been
    // switched back by then, so returning here leaves the page ready for another try.
    if (frame.isNull()) {
        dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                         QStringLiteral("Nenhuma imagem foi capturada pela câmera."));
        return;
    }
    m_imagem->setPixmap(QPixmap::fromImage(frame).scaled(m_imagem->size(), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation));
    const QString code = codigoAtual();
    // Without a customer the frame is shown but not kept, as there is no record to attach it to.
    if (code.isEmpty())
        return;
    QByteArray bytes;
    // Encodes the frame as JPEG in memory, so the register receives encoded image bytes here just
    // as it does for a file, and mostrarFoto can load both in the same way.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    frame.save(&buffer, "JPG");
    m_register->addPicture(bytes);
    carregarFotos();
}

} // namespace kd::partners
