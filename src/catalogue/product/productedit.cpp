/*
 * Holds the steps around editing a product that need no window of their own: restoring a failed
 * save, checking and carrying out a deletion, exporting, opening the related windows and toggling
 * serials. They are free functions that get the dataset, register or services from the caller and
 * keep no state. Most catch database errors and show or log them; deleteProduct() lets them
 * through to its caller.
 */
#include "catalogue/product/productedit.h"

#include "catalogue/product/productreads.h"
#include "catalogue/product/productregister.h"
#include "catalogue/product/productrepository.h"
#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/registerwindow.h"

#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>

namespace kd::catalogue {

namespace {

Q_LOGGING_CATEGORY(productEditLog, "kardomir.catalogue.lists")

} // namespace

void recoverFailedSave(db::Dataset &products, bool inserting, const QString &product,
                       const QVariantMap &typed)
{
    // A dataset still in edit has kept what was typed, so there is nothing to restore.
    if (products.isEditing())
        return;
    try {
        products.refresh();
        if (inserting) {
            products.append();
        } else {
            products.locate(QStringLiteral("CODIGO"), product);
            products.edit();
        }
        // The typed values go in last, once the dataset is on a new row or back on the product;
        // earlier they would land on whichever row was current. The map's keys must be column
        // names.
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            products.field(it.key()).setValue(it.value());
    } catch (const db::Error &) {
        // The row stays as the failure left it; the error shown says why.
    }
}

void reopenReferenceLists(frame::Tfrmmodulo &modulo, std::initializer_list<ReferenceList> lists)
{
    for (const ReferenceList list : lists) {
        const QString name = ProductReads::referenceDataset(list);
        // The try is inside the loop so that one list failing to open is logged and the remaining
        // ones are still reopened.
        try {
            ProductReads::openReferenceList(modulo.dataset(name), list);
        } catch (const db::Error &error) {
            qCWarning(productEditLog).noquote() << name << error.engineText();
        }
    }
}

// The price is written the Brazilian way whatever the system locale: 1234.5 appears as "1.234,50".
QString sameNameQuestion(const ProductFound &same)
{
    return QStringLiteral("Existe um produto cadastrado com este nome!\n") + same.codigo
           + QStringLiteral(" - ") + same.produto + QStringLiteral("\nPreço de Venda: ")
           + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(same.precoVenda, 'f', 2)
           + QStringLiteral("!\nDeseja prosseguir?");
}

// An unknown kind gives an empty text, which deleteProduct() takes as nothing to log.
QString productLogText(int kind, const QString &name)
{
    switch (kind) {
    case 1:
        return QStringLiteral("Incluiu Produto - ") + name;
    case 2:
        return QStringLiteral("Alterou Produto - ") + name;
    case 3:
        return QStringLiteral("Excluiu Produto - ") + name;
    default:
        return {};
    }
}

// Deletes nothing itself: Delete only tells the caller it may go on. Kept covers both a user who
// declines and a database error, so a failed count of movements does not lead to a deletion.
DeletionCheck checkProductDeletion(ProductRegister &productRegister, const QString &product)
{
    try {
        if (productRegister.movementCount(product) == 0)
            return DeletionCheck::Delete;
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Este produto possue movimentações entradas/saídas! "
                                        "Impossível excluí-lo!"));
        if (dialogs::question(QStringLiteral("Atenção"),
                              QStringLiteral("Deseja inativar este produto?"))
            == dialogs::Button::Yes) {
            productRegister.inactivate(product);
            return DeletionCheck::Inactivated;
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    return DeletionCheck::Kept;
}

void deleteProduct(db::Connection &connection, ui::RegisterServices &services,
                   const QString &product, const QString &logText)
{
    // The commit is reached only if neither the log nor the removal has thrown.
    db::Transaction unit(connection);
    if (!logText.isEmpty())
        services.writeUserLog(logText, 3);
    ProductRepository(connection, [&services](const QString &counter) {
        return services.takeCode(counter);
    }).remove(product);
    unit.commit();
}

void exportSavedProduct(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                        const QVariantMap &product, bool inserted)
{
    if (!modulo.exporta_produto)
        return;
    // A failed export is shown and goes no further, so the caller carries on as after a successful
    // one. The code is taken inside the try, and only for an inserted product; a changed one
    // passes an empty text.
    try {
        ProductRegister::exportProduct(modulo.conexao_adic, product, inserted,
                                       inserted ? services.takeCode(QStringLiteral("000032"))
                                                : QString());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

bool openStockMovement(ui::FormRegistry &forms, QWidget *owner, const QString &product)
{
    QDialog *window = forms.create(QStringLiteral("Tfrmproduto_movimentar"), owner);
    if (!window)
        return false;
    QPointer<QDialog> guard(window);
    // Stays false if the window has no invokable abrirProduto taking a QString and returning bool;
    // the window is then not shown.
    bool ok = false;
    QMetaObject::invokeMethod(window, "abrirProduto", Q_RETURN_ARG(bool, ok),
                              Q_ARG(QString, product));
    if (ok)
        window->exec();
    // A dialog with WA_DeleteOnClose is deleted by exec() itself, which clears the guard; deleting
    // through the raw pointer would free it twice. Other dialogs would otherwise live on until
    // their owner goes.
    if (guard && !guard->testAttribute(Qt::WA_DeleteOnClose))
        delete guard.data();
    return ok;
}

void openSupplierCodes(ui::FormRegistry &forms, QWidget *owner, const QString &product,
                       const QString &name)
{
    QDialog *window = forms.create(QStringLiteral("Tfrmfornecedor_codigo"), owner);
    if (!window)
        return;
    QPointer<QDialog> guard(window);
    // The caption has to be set before exec(), which blocks until the window closes. A window
    // without that label still opens.
    if (auto *caption = window->findChild<QLabel *>(QStringLiteral("lproduto")))
        caption->setText(product + QStringLiteral("-") + name);
    window->exec();
    if (guard && !guard->testAttribute(Qt::WA_DeleteOnClose))
        delete guard.data();
}

// True means the user confirmed the toggle, even if the database then refused it and the error was
// shown; false means it went no further than the checks or the question.
bool toggleSerialAsked(ProductRegister &productRegister, ui::RegisterServices &services,
                       db::Dataset &serials, const QString &usuario, bool editing)
{
    // Tested before the authorisation, so nobody is asked for permission when there is no serial
    // to toggle.
    if (!serials.isOpen() || serials.isEmpty())
        return false;
    if (!services.authorise(QStringLiteral("Baixar Serial"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return false;
    }
    const QString serial = serials.field(QStringLiteral("CODIGO")).asString();
    // The register is given the stored SITUACAO and its answer, not the field, decides what is
    // asked below.
    const int state = productRegister.shownSerialState(
        serial, serials.field(QStringLiteral("SITUACAO")).asInt());
    if (state == 2) {
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("Este serial já foi vendido! Impossível BAIXAR/RETORNAR o "
                                        "mesmo!"));
        return false;
    }
    // Only 1 (take down) and 3 (return) can be toggled; other states end here without a message.
    if (state != 1 && state != 3)
        return false;
    const QString text = state == 1
                             ? QStringLiteral(
                                 "Tem certeza que deseja BAIXAR este serial do Estoque?")
                             : QStringLiteral("Tem certeza que deseja RETORNAR este serial para o "
                                              "Estoque?");
    if (dialogs::question(QStringLiteral("Atenção"), text) != dialogs::Button::Yes)
        return false;
    // During an edit the toggle is only queued in the register; otherwise it is carried out at
    // once.
    if (editing) {
        productRegister.queueSerialToggle(serial, usuario, QDate::currentDate());
        return true;
    }
    try {
        productRegister.toggleSerial(serial, usuario, QDate::currentDate());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    return true;
}

} // namespace kd::catalogue
