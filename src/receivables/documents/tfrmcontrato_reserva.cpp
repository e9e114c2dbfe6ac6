/*
 * Collects what a sale's contract needs and prints it through a report template. The constructor
 * reads the sale and the stored settings once and fills the fields from them. imprimir() then
 * joins the source, the settings and a fresh typed() snapshot into one record, loads the template
 * named by templateName(), previews it and closes the window. editar() is a separate path that
 * opens a template in the editor after an access check. Both take their templates from folder().
 */
#include "receivables/documents/tfrmcontrato_reserva.h"

#include "frame/datamodule.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/report/report.h"
#include "platform/report/templateeditor.h"
#include "platform/report/templatefinder.h"
#include "platform/ui/focuscolor.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kd::receivables::documents {

// The members are initialised in the order of their declaration, and m_services has to come first:
// folder() reads m_services.programFolder while m_settings is being set up. Moving m_services
// below m_settings in the class would make folder() read an object that does not exist yet.
TfrmContrato_reserva::TfrmContrato_reserva(frame::Tfrmmodulo &modulo, const QString &saleCode,
                                           ContractServices services, QWidget *owner)
    : QDialog(owner)
    , m_services(std::move(services))
    , m_source(readContractSource(modulo.Conexao, saleCode))
    , m_settings(readContractSettings(folder()))
{
    setObjectName(QStringLiteral("TfrmContrato_reserva"));
    setWindowTitle(QStringLiteral("Contrato de Compra e Venda com reserva de domínio"));
    auto *layout = new QVBoxLayout(this);
    auto *produto = new QGroupBox(QStringLiteral("Descrição do produto"), this);
    auto *produtoLayout = new QVBoxLayout(produto);
    m_produto = new QLineEdit(m_settings.produto, produto);
    m_produto->setObjectName(QStringLiteral("ed_produto"));
    // The goods of the sale become one editable text, for example "MESA, CADEIRA". From here on
    // the text counts, not the list: typed() hands over what the user left in the box.
    m_itens = new QPlainTextEdit(m_source.produtos.join(QStringLiteral(", ")), produto);
    m_itens->setObjectName(QStringLiteral("memo_produto"));
    // Tab leaves the box instead of putting a tab character into the contract text.
    m_itens->setTabChangesFocus(true);
    produtoLayout->addWidget(m_produto);
    produtoLayout->addWidget(m_itens);
    layout->addWidget(produto);
    auto *testemunhas = new QGroupBox(QStringLiteral("Testemunhas"), this);
    auto *grid = new QFormLayout(testemunhas);
    auto edit = [testemunhas](const QString &name, const QString &value) {
        auto *e = new QLineEdit(value, testemunhas);
        e->setObjectName(name);
        return e;
    };
    m_t1nome = edit(QStringLiteral("ed_test1_nome"), m_settings.nome1);
    m_t1cpf = edit(QStringLiteral("ed_test1_cpf"), m_settings.cpf1);
    m_t2nome = edit(QStringLiteral("ed_test2_nome"), m_settings.nome2);
    m_t2cpf = edit(QStringLiteral("ed_test2_cpf"), m_settings.cpf2);
    for (auto [nome, cpf] : {std::pair{m_t1nome, m_t1cpf}, std::pair{m_t2nome, m_t2cpf}}) {
        auto *row = new QHBoxLayout;
        row->addWidget(nome, 3);
        row->addWidget(new QLabel(QStringLiteral("CPF"), testemunhas));
        row->addWidget(cpf, 1);
        grid->addRow(QStringLiteral("Nome"), row);
    }
    layout->addWidget(testemunhas);
    auto *fiscal = new QGroupBox(QStringLiteral("Documento Fiscal"), this);
    auto *fiscalLayout = new QHBoxLayout(fiscal);
    m_nf = new QLineEdit(fiscal);
    m_nf->setObjectName(QStringLiteral("ed_nf"));
    auto *nf = new QRadioButton(QStringLiteral("NF"), fiscal);
    nf->setObjectName(QStringLiteral("rb_nf"));
    // The two buttons share one parent and so exclude each other. That is why typed() needs to
    // look at m_cupom alone: not ticked means NF.
    nf->setChecked(true);
    m_cupom = new QRadioButton(QStringLiteral("Cupom"), fiscal);
    m_cupom->setObjectName(QStringLiteral("rb_cupom"));
    fiscalLayout->addWidget(new QLabel(QStringLiteral("Número:"), fiscal));
    fiscalLayout->addWidget(m_nf);
    fiscalLayout->addWidget(nf);
    fiscalLayout->addWidget(m_cupom);
    layout->addWidget(fiscal);
    auto *buttons = new QHBoxLayout;
    auto *bimprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    bimprimir->setObjectName(QStringLiteral("bimprimir"));
    auto *bfechar = new QPushButton(QStringLiteral("Fechar"), this);
    bfechar->setObjectName(QStringLiteral("bfechar"));
    bfechar->setAutoDefault(false);
    auto *beditar = new QPushButton(QStringLiteral("Editar"), this);
    beditar->setObjectName(QStringLiteral("beditar"));
    beditar->setAutoDefault(false);
    buttons->addWidget(beditar);
    buttons->addStretch();
    buttons->addWidget(bimprimir);
    buttons->addWidget(bfechar);
    layout->addLayout(buttons);
    connect(bimprimir, &QPushButton::clicked, this, [this] { imprimir(); });
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(beditar, &QPushButton::clicked, this, &TfrmContrato_reserva::editar);
    for (QLineEdit *e : {m_produto, m_t1nome, m_t1cpf, m_t2nome, m_t2cpf, m_nf})
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    ui::installFocusColors(this);
    // The description and the witnesses are already filled from the settings, so the window opens
    // on the print button and not on the first field.
    bimprimir->setFocus();
}

QString TfrmContrato_reserva::folder() const
{
    return m_services.programFolder.isEmpty() ? os::sDiretorioAplicacao()
                                              : m_services.programFolder;
}

// A snapshot of the fields at the moment of the call. The one-line fields are trimmed; the items
// keep their spaces and line breaks as typed.
ContractTyped TfrmContrato_reserva::typed() const
{
    ContractTyped t;
    t.produtoDescricao = m_produto->text().trimmed();
    t.produtoItens = m_itens->toPlainText();
    t.test1Nome = m_t1nome->text().trimmed();
    t.test1Cpf = m_t1cpf->text().trimmed();
    t.test2Nome = m_t2nome->text().trimmed();
    t.test2Cpf = m_t2cpf->text().trimmed();
    t.numeroFiscal = m_nf->text().trimmed();
    t.cupom = m_cupom->isChecked();
    return t;
}

// Each failure shows its message and returns false with the window still open, so the user can try
// again. accept() comes after the preview, because the preview uses this window as its parent.
bool TfrmContrato_reserva::imprimir()
{
    // A sale that was not found does not keep the window from opening; it is stopped here, before
    // a record is built from an empty source.
    if (!m_source.found) {
        dialogs::warning(QStringLiteral("Atenção"), QStringLiteral("Venda não encontrada!"));
        return false;
    }
    report::RowSet record = contractRecord(m_source, m_settings, typed());
    const QString name = templateName();
    report::Report r;
    if (!r.loadByName(folder(), name)) {
        // An empty error text is taken to mean that the template is missing, and the message then
        // names it. Otherwise the report's own error is shown.
        dialogs::error(QStringLiteral("Atenção"), r.errorString().isEmpty()
                                                      ? report::missingTemplateMessage(name)
                                                      : r.errorString());
        return false;
    }
    // The report gets the address of a local record, so the record must stay in place through
    // prepare() and the preview. The data has to be attached before prepare().
    r.setDataset(QStringLiteral("fscontrato"), &record);
    if (!r.prepare()) {
        dialogs::error(QStringLiteral("Atenção"), r.errorString());
        return false;
    }
    // A preview function given by the caller replaces the modal preview. It receives a reference
    // to a local report and must be done with it when it returns.
    if (m_services.preview)
        m_services.preview(r);
    else
        r.showPreview(this);
    accept();
    return true;
}

void TfrmContrato_reserva::editar()
{
    // With no autentica function the answer is a refusal, and the empty function is never called.
    if (!m_services.autentica || !m_services.autentica(QStringLiteral("Editar Relatórios"), 4)) {
        dialogs::error(QStringLiteral("Atenção"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    report::Report r;
    // The template is named directly here, while imprimir() asks templateName() for the one that
    // suits the sale.
    if (!r.loadByName(folder(), QStringLiteral("rel\\contrato_reserva.fr3"))) {
        dialogs::error(QStringLiteral("Atenção"), r.errorString());
        return;
    }
    // The editor works on the local report through a pointer, so it runs modally and ends before
    // the report goes out of scope.
    report::TemplateEditor editor(&r, this);
    editor.exec();
}

} // namespace kd::receivables::documents
