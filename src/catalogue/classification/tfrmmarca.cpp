/*
 * Edits the brand records of C000019 and checks the name, CNPJ and date as the user leaves each
 * field. A check returns false to send the focus back to its field, and true to let the user go
 * on. The checks pass at once outside edit mode, so browsing raises no messages. The name is
 * tested again at saving, and the search window hands its choice back through the data module.
 */
#include "catalogue/classification/tfrmmarca.h"

#include "catalogue/classification/tfrmxloc_marca.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/text.h"
#include "platform/ui/datebox.h"
#include "platform/ui/fieldfactory.h"
#include "validators/cnpjreading.h"

#include <QDate>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>

namespace kd::catalogue {

Tfrmmarca::Tfrmmarca(frame::Tfrmmodulo &modulo, ui::RegisterServices &services, QWidget *owner)
    : ui::RegisterWindow(services, modulo.dataset(QStringLiteral("qrmarca")),
                         QStringLiteral("Marca"), owner)
    , m_modulo(modulo)
{
    setObjectName(QStringLiteral("Tfrmmarca"));
    setWindowTitle(modulo.ramo_loja == 4 ? QStringLiteral("LABORATÓRIOS | Ficha de Cadastro")
                                         : QStringLiteral("MARCA/FABRICANTE | Ficha de Cadastro"));
    using ui::FieldKind;
    using ui::TextCase;
    new QFormLayout(pficha());
    ui::FieldFactory fields(dataset());
    // The order of this list matters: the code below picks edits by position, counting from 0.
    // DATA is 1, NOME 2, CNPJ 13 and CELULAR2 17, so a field put in or moved before them shifts
    // these numbers.
    const QList<QLineEdit *> edits = fields.add(
        pficha(),
        {{QStringLiteral("Código:"), QStringLiteral("CODIGO"), 6, TextCase::AsTyped,
          FieldKind::ReadOnly},
         {QStringLiteral("Data do Cadastro:"), QStringLiteral("DATA"), 10, TextCase::AsTyped,
          FieldKind::Date},
         {QStringLiteral("Nome:"), QStringLiteral("NOME"), 80, TextCase::Upper},
         {QStringLiteral("Endereço:"), QStringLiteral("ENDERECO"), 80, TextCase::Upper},
         {QStringLiteral("Bairro:"), QStringLiteral("BAIRRO"), 30, TextCase::Upper},
         {QStringLiteral("Cidade:"), QStringLiteral("CIDADE"), 40, TextCase::Upper},
         {QStringLiteral("UF:"), QStringLiteral("UF"), 2, TextCase::Upper},
         {QStringLiteral("CEP:"), QStringLiteral("CEP"), 8, TextCase::AsTyped, FieldKind::Cep},
         {QStringLiteral("Telefones:"), QStringLiteral("TELEFONE1"), 10, TextCase::AsTyped,
          FieldKind::Phone},
         {QString(), QStringLiteral("TELEFONE2"), 10, TextCase::AsTyped, FieldKind::Phone},
         {QStringLiteral("Fax:"), QStringLiteral("FAX"), 10, TextCase::AsTyped, FieldKind::Phone},
         {QStringLiteral("Email:"), QStringLiteral("EMAIL"), 80, TextCase::Lower},
         {QStringLiteral("IE:"), QStringLiteral("IE"), 20},
         {QStringLiteral("CNPJ:"), QStringLiteral("CNPJ"), 18},
         {QStringLiteral("Contato #1:"), QStringLiteral("CONTATO1"), 40, TextCase::Upper},
         {QStringLiteral("Celular:"), QStringLiteral("CELULAR1"), 11, TextCase::AsTyped,
          FieldKind::Mobile},
         {QStringLiteral("Contato #2:"), QStringLiteral("CONTATO2"), 40, TextCase::Upper},
         {QStringLiteral("Celular:"), QStringLiteral("CELULAR2"), 11, TextCase::AsTyped,
          FieldKind::Mobile},
         {QStringLiteral("Home Page:"), QStringLiteral("HOMEPAGE"), 80, TextCase::Lower}});
    // The cast is unchecked and holds because position 1 is the field of kind Date.
    m_edata = static_cast<ui::DateBox *>(edits.at(1));
    m_enome = edits.at(2);
    m_ecnpj = edits.at(13);
    onLeave(m_enome, [this] { return nomeSaiu(); });
    onLeave(m_ecnpj, [this] { return cnpjSaiu(); });
    onLeave(m_edata, [this] { return dataSaiu(); });
    setEnterTarget(edits.at(17), button(QStringLiteral("bgravar")));
}

// Qt emits editingFinished on Enter and on loss of focus, so the message a check opens can set it
// off again; m_leaving stays set during the check to stop that too. The check is copied into the
// slot, which outlives this call.
void Tfrmmarca::onLeave(QLineEdit *edit, const std::function<bool()> &check)
{
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, check] {
        // The focus a refusal puts back leaves the field the user had gone to: that is no
        // leaving of it, or a refused date and an empty name would pass the focus to and fro.
        if (m_leaving)
            return;
        m_leaving = true;
        if (!check())
            edit->setFocus();
        m_leaving = false;
    });
}

// Turns 12345678000100 into 12.345.678/0001-00, 18 characters, the length the CNPJ field allows.
// Text of another length comes back unchanged.
QString Tfrmmarca::formattedCnpj(const QString &digits)
{
    if (digits.size() != 14)
        return digits;
    return QStringLiteral("%1.%2.%3/%4-%5")
        .arg(digits.mid(0, 2), digits.mid(2, 3), digits.mid(5, 3), digits.mid(8, 4),
             digits.mid(12, 2));
}

void Tfrmmarca::openDataset()
{
    dataset().close();
    dataset().clearParams();
    dataset().setSql(QStringLiteral("SELECT * FROM C000019 ORDER BY CODIGO"));
    dataset().open();
    dataset().first();
}

void Tfrmmarca::newRecord()
{
    // Today's date is just a starting value; the date field comes first and can be overtyped.
    dataset().field(QStringLiteral("DATA")).setValue(QDate::currentDate());
}

QWidget *Tfrmmarca::firstField() const
{
    return m_edata;
}

// Refuses an empty name, and for a new record warns when the name is already stored. A change to
// an existing record skips that search, which would find the record itself.
bool Tfrmmarca::nomeSaiu()
{
    if (!isEditing())
        return true;
    const QString name = m_enome->text().trimmed();
    if (name.isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Favor informar um nome válido para este registro!"));
        return false;
    }
    if (dataset().state() != db::DatasetState::Insert)
        return true;
    try {
        // Both sides are compared in upper case, so a stored "Sol" is found for "SOL". Just the
        // first match is shown.
        QSqlQuery same = db::exec(m_modulo.Conexao,
                                  QStringLiteral("SELECT CODIGO, NOME, ENDERECO FROM C000019"
                                                 " WHERE UPPER(NOME) = ?"),
                                  {name.toUpper()});
        if (!same.next())
            return true;
        const QString text = QStringLiteral(
                                 "Existe uma marca/fabricante cadastrado com este nome!\n")
                             + same.value(0).toString() + QStringLiteral(" - ")
                             + same.value(1).toString() + QStringLiteral("\nEndereço: ")
                             + same.value(2).toString() + QStringLiteral("!\nDeseja prosseguir?");
        same.finish();
        // No is the default, and anything but Yes cancels the whole inclusion. The method still
        // returns true then, as there is no edit left to send the focus back to. A failed query is
        // shown and the name let through.
        if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"), text,
                             dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
            != dialogs::Button::Yes) {
            cancelar();
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    return true;
}

// A blank CNPJ is accepted. One typed with a slash is kept as it stands once it passes the test;
// otherwise dots and hyphens are stripped and the punctuation is put in afresh.
bool Tfrmmarca::cnpjSaiu()
{
    const QString typed = m_ecnpj->text().trimmed();
    if (!isEditing() || typed.isEmpty())
        return true;
    if (!validators::TestaCnpj(typed)) {
        dialogs::warning(QStringLiteral("Atenção"), QStringLiteral("CNPJ Inválido!"));
        return false;
    }
    if (!typed.contains(QLatin1Char('/'))) {
        QString digits = typed;
        // a CNPJ's punctuation
        digits.remove(QRegularExpression(QStringLiteral("[.-]")));
        // Field and edit are both set, so the record and the screen hold the same text.
        dataset().field(QStringLiteral("CNPJ")).setValue(formattedCnpj(digits));
        m_ecnpj->setText(formattedCnpj(digits));
    }
    return true;
}

bool Tfrmmarca::dataSaiu()
{
    // A blank date passes; just text that is no date is refused.
    if (!isEditing() || m_edata->isDateOrBlank())
        return true;
    dialogs::warning(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
    return false;
}

bool Tfrmmarca::validate()
{
    // Needed besides nomeSaiu, which runs when the name field is left: a user who never entered
    // that field reaches the save without it.
    if (m_enome->text().trimmed().isEmpty()) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Favor informar um nome válido para este registro!"));
        m_enome->setFocus();
        return false;
    }
    return true;
}

void Tfrmmarca::locate()
{
    // loc_sql belongs to the shared data module, so it is emptied before the search window is
    // built and nothing from earlier use carries over.
    m_modulo.loc_sql.clear();
    Tfrmxloc_marca lookup(m_modulo, this);
    lookup.exec();
    if (!m_modulo.loc_retorno1.isEmpty())
        locateCode(m_modulo.loc_retorno1);
}

} // namespace kd::catalogue
