/*
 * Edits the agreements register on top of the generic register window, which drives it through the
 * overridden hooks for opening, new records, validation, deletion and look-up. The constructor
 * builds the fields over the dataset and puts an event filter on five of them; leaving one of
 * these while editing runs its check. The discount and the limit are guarded: m_entered holds the
 * text each had before, so that a refused change can be put back. m_leaving keeps a check from
 * starting another while its dialogs and focus changes are under way.
 */
#include "receivables/tfrmconvenio.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/text/text.h"
#include "platform/ui/datebox.h"
#include "platform/ui/fieldfactory.h"
#include "platform/ui/maskededit.h"
#include "receivables/tfrmxloc_convenio.h"
#include "registers/partners/partnerchecks.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::receivables {

namespace {

// The list is built on the first call and kept, so the reference returned stays valid for the life
// of the program.
const QStringList &states()
{
    static const QStringList list{
        QStringLiteral("SP"), QStringLiteral("MG"), QStringLiteral("RJ"), QStringLiteral("RS"),
        QStringLiteral("SC"), QStringLiteral("PR"), QStringLiteral("ES"), QStringLiteral("DF"),
        QStringLiteral("MT"), QStringLiteral("MS"), QStringLiteral("GO"), QStringLiteral("TO"),
        QStringLiteral("BA"), QStringLiteral("SE"), QStringLiteral("AL"), QStringLiteral("PB"),
        QStringLiteral("PE"), QStringLiteral("MA"), QStringLiteral("RN"), QStringLiteral("CE"),
        QStringLiteral("PI"), QStringLiteral("PA"), QStringLiteral("AM"), QStringLiteral("AP"),
        QStringLiteral("FN"), QStringLiteral("AC"), QStringLiteral("RR"), QStringLiteral("RO")};
    return list;
}

} // namespace

Tfrmconvenio::Tfrmconvenio(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                           QWidget *owner)
    : ui::RegisterWindow(services, modulo.dataset(QStringLiteral("qrconvenio")),
                         QStringLiteral("Convenios"), owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("Tfrmconvenio"));
    setWindowTitle(QStringLiteral("CONVÊNIOS | Ficha de Cadastro"));
    auto *layout = new QVBoxLayout(pficha());
    auto *title = new QLabel(QStringLiteral("CONVÊNIOS | Ficha de Cadastro"), pficha());
    title->setObjectName(QStringLiteral("pnlTitulo"));
    QFont big = title->font();
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);

    using ui::FieldKind;
    using ui::TextCase;
    ui::FieldFactory fields(dataset());
    auto *area = new QWidget(pficha());
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    fields
        .add(area, {QStringLiteral("Código:"), QStringLiteral("CODIGO"), 6, TextCase::AsTyped,
                    FieldKind::ReadOnly})
        ->setMaximumWidth(90);
    // The cast is not checked at run time: it holds only as long as the factory builds a
    // ui::DateBox for FieldKind::Date. Changing the kind here means changing the type of m_data as
    // well.
    m_data = static_cast<ui::DateBox *>(
        fields.add(area, {QStringLiteral("Data do Cadastro:"), QStringLiteral("DATA_CADASTRO"), 10,
                          TextCase::AsTyped, FieldKind::Date}));
    m_nome = fields.add(area,
                        {QStringLiteral("Nome:"), QStringLiteral("NOME"), 80, TextCase::Upper});
    fields.add(area,
               {{QStringLiteral("Endereço:"), QStringLiteral("ENDERECO"), 80, TextCase::Upper},
                {QStringLiteral("Bairro:"), QStringLiteral("BAIRRO"), 30, TextCase::Upper},
                {QStringLiteral("Cidade:"), QStringLiteral("CIDADE"), 40, TextCase::Upper}});
    fields.addList(area, {QStringLiteral("UF:"), QStringLiteral("UF"), 2, TextCase::Upper},
                   states());
    fields.add(
        area,
        {{QStringLiteral("CEP:"), QStringLiteral("CEP"), 8, TextCase::AsTyped, FieldKind::Cep},
         {QStringLiteral("Telefones:"), QStringLiteral("TELEFONE1"), 20, TextCase::AsTyped,
          FieldKind::Phone},
         {QString(), QStringLiteral("TELEFONE2"), 20, TextCase::AsTyped, FieldKind::Phone},
         {QStringLiteral("Fax:"), QStringLiteral("FAX"), 25, TextCase::AsTyped, FieldKind::Phone},
         {QStringLiteral("Email:"), QStringLiteral("EMAIL"), 80, TextCase::Lower}});
    m_cnpj = fields.add(area, {QStringLiteral("CNPJ:"), QStringLiteral("CNPJ"), 18});
    fields.add(area, {{QStringLiteral("IE:"), QStringLiteral("IE"), 30},
                      {QStringLiteral("Contato:"), QStringLiteral("CONTATO"), 50, TextCase::Upper},
                      {QStringLiteral("Celular:"), QStringLiteral("CELULAR"), 50,
                       TextCase::AsTyped, FieldKind::Mobile}});
    m_desconto = fields.add(area, {QStringLiteral("Desconto %"), QStringLiteral("DESCONTO"), 8});
    m_limite = fields.add(area, {QStringLiteral("Limite:"), QStringLiteral("LIMITE"), 15});
    fields.add(area, {QStringLiteral("Dia do\nFechamento:"), QStringLiteral("DIA_FECHAMENTO"), 2,
                      TextCase::AsTyped, FieldKind::Digits});
    m_diaPagamento = fields.add(area, {QStringLiteral("Dia do\nPagamento:"),
                                       QStringLiteral("DIA_PAGAMENTO"), 2, TextCase::AsTyped,
                                       FieldKind::Digits});
    layout->addWidget(area);
    layout->addStretch(1);

    setEnterTarget(m_diaPagamento, button(QStringLiteral("bgravar")));
    // Only these five have a check on leaving. The date box is cast because the braced list needs
    // a single element type.
    for (QLineEdit *edit :
         {static_cast<QLineEdit *>(m_data), m_nome, m_cnpj, m_desconto, m_limite})
        edit->installEventFilter(this);
    // The menu's "Relatórios" does nothing for this register.
    if (QPushButton *reports = button(QStringLiteral("brelatorios")))
        reports->setEnabled(false);
}

// The checks run only while a record is being edited; browsing through the fields triggers none.
// The results of the leave methods are not used here, as each one shows its own message and puts
// the focus back itself. The event always goes on to the base class, so the usual focus handling
// still takes place.
bool Tfrmconvenio::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (edit && isEditing()) {
        if (event->type() == QEvent::FocusIn && (edit == m_desconto || edit == m_limite))
            m_entered.insert(edit, edit->text());
        // A refusal puts the focus back, which leaves the field the user had gone to: that
        // is no leaving of it, or two refusing fields would pass the focus to and fro.
        if (event->type() == QEvent::FocusOut && !m_leaving) {
            // Raised before the check because a message box moves the focus as well, and those
            // focus-out events arrive while the check is still running.
            m_leaving = true;
            if (edit == m_nome)
                leaveName();
            else if (edit == m_cnpj)
                leaveCnpj();
            else if (edit == m_data)
                leaveDate();
            else
                leaveGuarded(edit);
            m_leaving = false;
        }
    }
    return ui::RegisterWindow::eventFilter(watched, event);
}

// Looks at the text in the box, where validate() looks at the dataset. Blanks alone count as no
// name.
bool Tfrmconvenio::leaveName()
{
    if (!m_nome->text().trimmed().isEmpty())
        return true;
    dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"),
                     QStringLiteral("Favor informar um nome válido para este registro!"));
    m_nome->setFocus();
    return false;
}

// An empty CNPJ is accepted, so the number is optional; only a typed one has to be valid.
bool Tfrmconvenio::leaveCnpj()
{
    const QString typed = m_cnpj->text().trimmed();
    if (typed.isEmpty())
        return true;
    const partners::PartnerDocument cnpj = partners::PartnerChecks::document(typed, true);
    if (!cnpj.valido) {
        dialogs::message(dialogs::Icon::None, QString(), QStringLiteral("CNPJ Inválido!"));
        m_cnpj->setFocus();
        return false;
    }
    // A number typed without its "/" is stored masked.
    if (cnpj.texto != typed) {
        // Box and dataset are both set, so the number on screen and the one to be posted are the
        // same.
        m_cnpj->setText(cnpj.texto);
        dataset().field(QStringLiteral("CNPJ")).setValue(cnpj.texto);
    }
    return true;
}

// A blank date passes; only text that is no date is refused.
bool Tfrmconvenio::leaveDate()
{
    if (m_data->isDateOrBlank())
        return true;
    dialogs::message(dialogs::Icon::None, QString(), QStringLiteral("Data Inválida"));
    m_data->setFocus();
    return false;
}

// Fields other than the two amounts pass at once, which lets eventFilter use this as its last
// branch. As an example, a limit entered as 500 and changed to 800 asks for authorisation; if that
// is refused, the box, the dataset and m_entered all go back to 500.
bool Tfrmconvenio::leaveGuarded(QLineEdit *edit)
{
    if (edit != m_desconto && edit != m_limite)
        return true;
    // With no entry stored, the current text stands in for the old one, and the field counts as
    // unchanged.
    const QString before = m_entered.value(edit, edit->text());
    // The new text is stored before the question, so an authorised change is not asked about again
    // when the field is next left untouched. A refusal restores the old entry further down.
    m_entered.insert(edit, edit->text());
    // A record being inserted has no earlier terms to protect, so its amounts are free.
    if (dataset().state() == db::DatasetState::Insert || edit->text() == before)
        return true;
    if (services().authorise(QStringLiteral("Alterar Convênio"), 3))
        return true;
    dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
    edit->setText(before);
    m_entered.insert(edit, before);
    // What stood before was read as a number when it was entered; text that is none is left.
    if (const std::optional<double> value = text::parseFloat(before)) {
        dataset()
            .field(edit == m_desconto ? QStringLiteral("DESCONTO") : QStringLiteral("LIMITE"))
            .setValue(*value);
    }
    return false;
}

// The query is replaced while the dataset is closed, and the display formats are set after
// opening, when the fields of the result exist. Ordering by codigo makes first() land on the
// lowest code.
void Tfrmconvenio::openDataset()
{
    db::Dataset &convenio = dataset();
    convenio.close();
    convenio.setSql(QStringLiteral("select * from c000071 order by codigo"));
    convenio.open();
    convenio.setDisplayFormat(QStringLiteral("DESCONTO"), QStringLiteral("##0.00"));
    convenio.setDisplayFormat(QStringLiteral("LIMITE"), QStringLiteral("###,###,##0.00"));
    convenio.first();
}

// Fills in the start of the current day, so the date carries no time of entry.
void Tfrmconvenio::newRecord()
{
    dataset().field(QStringLiteral("DATA_CADASTRO")).setValue(QDate::currentDate().startOfDay());
}

// Needed beside leaveName(), which runs only when the name box loses the focus: a record saved
// without ever entering that box is caught here.
bool Tfrmconvenio::validate()
{
    if (!dataset().field(QStringLiteral("NOME")).asString().trimmed().isEmpty())
        return true;
    dialogs::error(QStringLiteral("Erro"), QStringLiteral("Favor informar o nome do convênio!"));
    m_nome->setFocus();
    return false;
}

// Kind 1 is an insertion, 2 a change, and any other value is worded as a deletion. The name comes
// from the current row, so the text has to be built while that row is still the current one.
QString Tfrmconvenio::userLogText(int kind) const
{
    const QString verb = kind == 1   ? QStringLiteral("Incluiu Convenio - ")
                         : kind == 2 ? QStringLiteral("Alterou Convenio - ")
                                     : QStringLiteral("Excluiu Convenios - ");
    return verb + dataset().field(QStringLiteral("NOME")).asString();
}

// Counts the rows of C000007 that carry this code in CODCONVENIO. A single one is enough to
// refuse, since deleting the agreement would leave that row pointing at nothing.
bool Tfrmconvenio::mayDelete()
{
    const QString code = dataset().field(QStringLiteral("CODIGO")).asString();
    const int members = db::scalar(m_modulo.Conexao,
                                   QStringLiteral("SELECT COUNT(*) FROM C000007 "
                                                  "WHERE CODCONVENIO = ?"),
                                   {code})
                            .toInt();
    if (members == 0)
        return true;
    dialogs::message(dialogs::Icon::Critical, QStringLiteral("Aviso"), inUseText());
    return false;
}

// The answer comes back through the data module's loc_retorno1 and not through the result of
// exec(). An empty code leaves the register on the record it was showing.
void Tfrmconvenio::locate()
{
    m_modulo.loc_sql.clear();
    Tfrmxloc_convenio look(m_modulo, this);
    look.exec();
    const QString code = m_modulo.loc_retorno1;
    if (!code.isEmpty())
        locateCode(code);
}

// Old texts are dropped because they belong to the record edited before. On Edit both amounts are
// stored at once: a box that already has the focus when editing starts gets no new focus-in, and
// its change would otherwise look like no change.
void Tfrmconvenio::modeChanged(Mode mode)
{
    m_entered.clear();
    if (mode == Mode::Edit)
        for (QLineEdit *edit : {m_desconto, m_limite})
            m_entered.insert(edit, edit->text());
}

// The code is read-only, which makes the registration date the first field that can be typed in.
QWidget *Tfrmconvenio::firstField() const
{
    return m_data;
}

} // namespace kd::receivables
