// Suppliers' files as the programs of other companies save them, imported through the screen
// offscreen: the one São Paulo note of tests/fixtures/nfeimport with a byte-order mark, with a
// declaration naming no encoding, in ISO-8859-1 declared so, inside a sender's lot; a lot of
// two notes; volume counts of 12 and 15 digits; a recipient by CPF and one from abroad.
#include "importtest.h"

#include "nfeimport/core/importrules.h"
#include "nfeimport/screens/tfrmimporta_nfe.h"

#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using dialogs::Button;
using nfeimport::Tfrmimporta_nfe;

// The issuer's CNPJ, 45678912000155, sits in this key from its seventh digit, and the shape test
// expects the same number, masked, in ecnpj_emitente. The saved note is also looked up by this
// key, through CHAVE in C000087.
const QString kSaoPauloKey = QStringLiteral("35261245678912000155550020000045211202612281");
// Compared whole with the recorded question, so a change of wording on the screen has to be
// repeated here, accents and punctuation included.
const QString kUnsigned = QStringLiteral("Nota sem assinatura digital. Importar mesmo assim?");
const QString kNoProtocol = QStringLiteral(
    "Nota sem protocolo de autorização. Importar mesmo assim?");

// Joins the real import screen to scripted answers. A test queues its replies in m_script, drives
// the window, then compares the texts the script recorded, the cells and edits on the screen, and
// finally the rows in the database.
class SupplierFileTest : public ImportTest
{
protected:
    void SetUp() override
    {
        // Has to come before the update, which changes an existing row: if company 000001 were not
        // there yet, the statement would alter nothing and report no error. The CNPJ set here is
        // the recipient's in the São Paulo note, which is why the tests on that note expect no
        // question about the recipient.
        ImportTest::SetUp();
        // The pet shop in Curitiba the fixtures are addressed to.
        sql(QStringLiteral("update C000004 set CNPJ = '76.543.210/0001-98', "
                           "FILIAL = 'PET SHOP BOM AMIGO LTDA' where CODIGO = '000001'"));
    }
    // Builds a fresh window on each call, but all of them share the fixture's m_modulo, m_forms
    // and m_script. The services hold a plain pointer to m_forms, so a window must not outlive the
    // fixture; the tests keep it in a local variable.
    std::unique_ptr<Tfrmimporta_nfe> window()
    {
        nfeimport::ImportServices s(*m_modulo);
        s.forms = &m_forms;
        s.programFolder = QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime");
        return std::make_unique<Tfrmimporta_nfe>(std::move(s));
    }
    // The edit is found by its object name, which must exist in the window: findChild gives null
    // for an unknown name, and the result is used at once.
    static QString text(Tfrmimporta_nfe &w, const char *edit)
    {
        return w.findChild<QLineEdit *>(QString::fromLatin1(edit))->text();
    }
    // Rows and columns count from 0, and the cell must already hold an item, so a test makes sure
    // of the row count before relying on a row.
    static QString cell(Tfrmimporta_nfe &w, int row, int column)
    {
        return w.findChild<QTableWidget *>(QStringLiteral("wwDBGrid2"))->item(row, column)->text();
    }
    // Returns the first row only, as trimmed texts in the order of the select list, with a null
    // column as an empty text. No row at all gives an empty list, so check the size before
    // indexing.
    QStringList rowOf(const QString &statement)
    {
        QSqlQuery q = db::exec(db(), statement);
        QStringList out;
        if (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                out << q.value(i).toString().trimmed();
        }
        return out;
    }
    // The texts of all the dialogs the script has recorded so far, in order, plain messages as
    // well as questions. Nothing is cleared between two imports of the same test.
    QStringList questions() const
    {
        QStringList out;
        for (const auto &c : m_script.calls())
            out << c.text;
        return out;
    }
};

struct Shape
{
    const char *file;
    bool lot; // a sender's lot carries no protocol
};

class SupplierFileShapeTest : public SupplierFileTest, public ::testing::WithParamInterface<Shape>
{};

TEST_P(SupplierFileShapeTest, TheSaoPauloNoteIsImportedWithTheFiguresItHolds)
{
    auto w = window();
    // Replies are queued in the order the questions come: a lot is asked about the missing
    // protocol first and the signature second, the other shapes about the signature alone.
    if (GetParam().lot)
        m_script.answer(Button::Yes);
    m_script.answer(Button::Yes);
    w->importFile(unsignedFixture(QString::fromLatin1(GetParam().file)));
    EXPECT_EQ(questions(),
              GetParam().lot ? QStringList({kNoProtocol, kUnsigned}) : QStringList({kUnsigned}));
    EXPECT_EQ(text(*w, "eid"), kSaoPauloKey);
    EXPECT_EQ(text(*w, "eemitente"), "DISTRIBUIDORA PAULISTA DE RAÇÕES LTDA");
    EXPECT_EQ(text(*w, "ecnpj_emitente"), "45.678.912/0001-55");
    EXPECT_EQ(text(*w, "ecnpj_destinatario"), "76.543.210/0001-98");
    EXPECT_EQ(text(*w, "ecfop"), "2102");
    EXPECT_EQ(text(*w, "evalor_nota"), "310,80");
    // An assertion, not an expectation, because the cells read below exist only if the row does.
    ASSERT_EQ(w->findChild<QTableWidget *>(QStringLiteral("wwDBGrid2"))->rowCount(), 1);
    EXPECT_EQ(cell(*w, 0, 4), QStringLiteral("SACHÊ RAÇÃO GATO 85G CX 12"));
    EXPECT_EQ(cell(*w, 0, 11), "310,80");

    // Queued before gravar(), since the success message is shown, and must be answered, while that
    // call is still running.
    m_script.answer(Button::Ok);
    ASSERT_TRUE(w->gravar());
    EXPECT_EQ(m_script.calls().last().text, "Importação Concluida Com Sucesso!");
    // Every CEP of greater São Paulo begins with 0: the supplier keeps all eight digits.
    EXPECT_EQ(rowOf(QStringLiteral("select NOME, CIDADE, UF, CEP, CNPJ from C000009")),
              QStringList({"DISTRIBUIDORA PAULISTA DE RAÇÕES LTDA", "SÃO PAULO", "SP", "01311000",
                           "45.678.912/0001-55"}));
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select TOTAL_NOTA from C000087 where CHAVE = ?"), {kSaoPauloKey})
            .toDouble(),
        310.80);
    EXPECT_EQ(value(QStringLiteral("select PRODUTO from C000025 where CODBARRA = "
                                   "'7898765430018'"))
                  .toString(),
              QStringLiteral("SACHÊ RAÇÃO GATO 85G CX 12"));
}

INSTANTIATE_TEST_SUITE_P(Shapes, SupplierFileShapeTest,
                         ::testing::Values(Shape{"nfeproc-sao-paulo.xml", false},
                                           Shape{"nfeproc-bom.xml", false},
                                           Shape{"nfeproc-declaracao-sem-encoding.xml", false},
                                           Shape{"nfeproc-iso-8859-1.xml", false},
                                           Shape{"envinfe-uma-nota.xml", true}),
                         [](const ::testing::TestParamInfo<Shape> &info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, and the names must differ. The extension is cut and
                             // the hyphens replaced: nfeproc-iso-8859-1.xml becomes
                             // nfeproc_iso_8859_1.
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             for (char &c : name) {
                                 if (c == '-')
                                     c = '_';
                             }
                             return name;
                         });

TEST_F(SupplierFileTest, ASignedNoteKeepsAValidSignatureInEveryShapeItsFileTakes)
{
    // The São Paulo note signed as its issuer's program signs it, then saved the ways the
    // programs of other companies save an authorised note.
    QFile in(unsignedFixture(QStringLiteral("nfeproc-sao-paulo.xml")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray signedXml = signedNote(in.readAll());
    // Each case puts its own declaration in front, and XML allows one only at the very start, so
    // the declaration that came with the signed note is taken off.
    if (signedXml.startsWith("<?xml"))
        signedXml = signedXml.mid(signedXml.indexOf("?>") + 2).trimmed();
    // Decoded to characters so that the last case can encode them again: Ç takes two bytes in
    // UTF-8 and one in ISO-8859-1. The signature can survive this because XML signatures are
    // computed over a canonical form, which is UTF-8 whatever the file's encoding.
    const QString body = QString::fromUtf8(signedXml);
    struct Case
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"mark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + signedXml},
        {"bare declaration", "<?xml version=\"1.0\"?>\n" + signedXml},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + body.toLatin1()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_folder.filePath(QString::fromLatin1(c.name) + ".xml");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        // Closing flushes the file, so that read() finds all its bytes on disk.
        out.close();
        // The list is shared by the three passes; without this, a question from one case would
        // also fail the next ones.
        m_questions.clear();
        nfeimport::ImportDocument doc;
        ASSERT_NO_THROW(doc = read(path)) << c.name;
        EXPECT_EQ(m_questions, QStringList()); // signed, authorised and addressed to the shop
        EXPECT_EQ(doc.key, kSaoPauloKey);
        ASSERT_EQ(doc.note.items.size(), 1);
        EXPECT_EQ(doc.note.items[0].text(QStringLiteral("PRODUTO")),
                  QStringLiteral("SACHÊ RAÇÃO GATO 85G CX 12"));
    }
}

TEST_F(SupplierFileTest, ALotOfTwoNotesIsRefusedSayingSoAndBuildsNothing)
{
    auto w = window();
    m_script.answer(Button::Ok);
    w->importFile(unsignedFixture(QStringLiteral("envinfe-duas-notas.xml")));
    // Exactly one dialog: the lot is turned down before the questions on protocol and signature
    // are put.
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text,
              "XML inválido! Verifique. O arquivo é um lote de envio (enviNFe) com 2 notas "
              "fiscais, e só se lê uma nota por arquivo: peça ao emitente o XML de cada nota.");
    EXPECT_TRUE(w->document().empty());
    // C000009 is where the shape test finds the saved supplier, so a count of 0 shows that the
    // refusal left none behind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from C000009")), 0);
}

// The count as written in the XML beside the number expected after reading. Both values exceed a
// 32-bit integer, whose limit is 2147483647, yet stay below 2^53, up to which a double holds every
// whole number exactly.
struct VolumeCount
{
    const char *qVol;
    double stored;
};

class VolumeCountTest : public SupplierFileTest, public ::testing::WithParamInterface<VolumeCount>
{};

// The note's volume count as long as the layout lets it be reaches the saved note whole.
TEST_P(VolumeCountTest, ALongVolumeCountAndItsVolumesAreImportedAndSaved)
{
    QFile in(unsignedFixture(QStringLiteral("nfeproc-contagens-longas.xml")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray xml = in.readAll();
    const QByteArray fixtureCount("<qVol>987654321098</qVol>");
    // replace() does nothing, silently, when the text is absent; the 15-digit case would then run
    // with the fixture's own 12 digits.
    ASSERT_TRUE(xml.contains(fixtureCount));
    xml.replace(fixtureCount, "<qVol>" + QByteArray(GetParam().qVol) + "</qVol>");
    const QString path = m_folder.filePath(QStringLiteral("volumes.xml"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml);
    out.close();

    // The single true goes with the single question expected on the next line, the one on the
    // missing signature.
    nfeimport::ImportDocument doc = read(path, {}, {true});
    EXPECT_EQ(m_questions, QStringList({kUnsigned}));
    // Checked once after reading and again after saving, so a failure tells which half lost
    // digits. The comparison allows four units in the last place, 0.5 at 987654321098765, so being
    // off by one volume still fails.
    EXPECT_DOUBLE_EQ(doc.note.header.number(QStringLiteral("TRANSP_QTDE")), GetParam().stored);
    writer().save(doc);
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select TRANSP_QTDE from C000087 where CHAVE = ?"), {kSaoPauloKey})
            .toDouble(),
        GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Digits, VolumeCountTest,
                         ::testing::Values(VolumeCount{"987654321098", 987654321098.0},
                                           VolumeCount{"987654321098765", 987654321098765.0}));

TEST_F(SupplierFileTest, TheRecipientQuestionNamesAPersonByMaskedCpfAndAForeignerByItsId)
{
    struct Case
    {
        const char *file;
        QString question, shown, name;
    } cases[] = {
        {"nfeproc-destinatario-cpf.xml",
         "O destinatário da nota (529.982.247-25 - MARIANA COSTA RIBEIRO) não é uma empresa "
         "deste banco de dados. Importar mesmo assim?",
         "529.982.247-25", "MARIANA COSTA RIBEIRO"},
        {"nfeproc-destinatario-estrangeiro.xml",
         "O destinatário da nota (AR30712345 - MASCOTAS DEL PLATA SA) não é uma empresa deste "
         "banco de dados. Importar mesmo assim?",
         "AR30712345", "MASCOTAS DEL PLATA SA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        auto w = window();
        m_script.answer(Button::Yes);
        // Two replies per file: one for the signature, one for the recipient, who is not a company
        // of this database.
        m_script.answer(Button::Yes);
        w->importFile(unsignedFixture(QString::fromLatin1(c.file)));
        // The window is new in each pass but the script is not, so its record grows from 2 to 4
        // texts; only the last two belong to this file.
        EXPECT_EQ(questions().mid(questions().size() - 2), QStringList({kUnsigned, c.question}));
        EXPECT_EQ(text(*w, "ecnpj_destinatario"), c.shown);
        EXPECT_EQ(text(*w, "edestinatario"), c.name);
    }
}

TEST_F(SupplierFileTest, ABoxLinkedByHandToAProductSoldByTheUnitKeepsTheShopsPrice)
{
    // The barcode ends in 0025 while the note's product ends in 0018, so the import cannot match
    // them by itself and the link has to be made by hand.
    product(QStringLiteral("000050"), QStringLiteral("RAÇÃO SACHÊ GATO 85G"))
        .set(QStringLiteral("CODBARRA"), QStringLiteral("7898765430025"))
        .set(QStringLiteral("QTDE_EMBALAGEM"), 1)
        .set(QStringLiteral("PRECOVENDA"), 59.90)
        .set(QStringLiteral("PRECOCUSTO"), 24.10)
        .insert(db());
    // Takes the place of the product look-up: it fills the loc_retorno fields as if the user had
    // picked 000050 and returns no dialog to show.
    m_forms.add("Tfrmxloc_produto", [this](QWidget *) -> QDialog * {
        m_modulo->loc_retorno1 = "000050";
        m_modulo->loc_retorno2 = "RAÇÃO SACHÊ GATO 85G";
        m_modulo->loc_retorno3 = "7898765430025";
        m_modulo->loc_retorno4 = "UN";
        m_modulo->loc_retorno5 = "24,10"; // what a look-up showing the cost would hand back
        return nullptr;
    });
    auto w = window();
    m_script.answer(Button::Yes);
    w->importFile(unsignedFixture(QStringLiteral("nfeproc-sao-paulo.xml")));
    auto *grid = w->findChild<QTableWidget *>(QStringLiteral("wwDBGrid2"));
    // Not in the catalogue by its GTIN: the box's own cost, and that as price.
    EXPECT_EQ(cell(*w, 0, 13), "310,80");

    // Emitting the grid's own signal stands for a double click on the product code in column 3.
    emit grid->cellDoubleClicked(0, 3);
    EXPECT_EQ(cell(*w, 0, 3), "000050");
    // The price comes from the catalogue record, not from the 24,10 handed back by the look-up.
    EXPECT_EQ(cell(*w, 0, 13), "59,90");
    EXPECT_EQ(cell(*w, 0, 12), "-80,73"); // (59,90 - 310,80) / 310,80

    // One box holds 12 units, so the cost falls to 310,80 / 12 = 25,90, while the price, already
    // per unit, must not be divided.
    w->editCell(0, QStringLiteral("FRACAO"), QStringLiteral("12"));
    EXPECT_EQ(cell(*w, 0, 11), "25,90");
    EXPECT_EQ(cell(*w, 0, 13), "59,90");
    EXPECT_EQ(cell(*w, 0, 12), "131,27"); // (59,90 - 25,90) / 25,90

    m_script.answer(Button::Ok);
    ASSERT_TRUE(w->gravar());
    const QStringList saved = rowOf(QStringLiteral(
        "select PRECOVENDA, PRECOCUSTO, QTDE_EMBALAGEM from C000025 where CODIGO = '000050'"));
    // Guards the three indexes below, which follow the order of the select list.
    ASSERT_EQ(saved.size(), 3);
    EXPECT_DOUBLE_EQ(saved[0].toDouble(), 59.90);
    // The cost is the result of a division, hence the tolerance. The record started with a cost of
    // 24.10 and 1 per package, so both figures show that saving updated it.
    EXPECT_NEAR(saved[1].toDouble(), 25.90, 0.0005);
    EXPECT_DOUBLE_EQ(saved[2].toDouble(), 12);
}

TEST(ImportRulesTest, AFractionKeepsTheCataloguePriceOrFollowsTheMarginWithoutOne)
{
    // One box of 12 at 310,80 with a margin of 30 % kept from an earlier edit.
    struct Case
    {
        const char *name;
        double margin, catalogue;
        double price, marginAfter;
    } cases[] = {
        {"catalogue price stays", 30, 59.90, 59.90, (59.90 - 25.90) / 25.90 * 100},
        {"margin kept", 30, 0, 25.90 * 1.3, 30},
        {"no margin: the cost, and its margin 0", -80.73, 0, 25.90, 0},
    };
    // A catalogue price of 0 means there is none. The margin then sets the price, 25.90 * 1.3 =
    // 33.67 in the second case, but a negative one is dropped: -80.73 would give about 4.99, below
    // cost, so the price becomes the cost itself.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        purchasing::ColumnRow item;
        item.set(QStringLiteral("QTDE"), 1.0);
        item.set(QStringLiteral("TOTAL"), 310.80);
        item.set(QStringLiteral("PMARGEM"), c.margin);
        // The unit cost is the line's total over quantity times fraction: 310.80 / (1 * 12) =
        // 25.90.
        nfeimport::editFraction(item, 12, c.catalogue);
        EXPECT_NEAR(item.number(QStringLiteral("PRECOCUSTO")), 25.90, 1e-9);
        EXPECT_NEAR(item.number(QStringLiteral("PRECOVENDA")), c.price, 1e-9);
        EXPECT_NEAR(item.number(QStringLiteral("PMARGEM")), c.marginAfter, 1e-9);
    }
}

TEST(PartyDocumentTest, MasksByLengthAndFallsBackToTheForeignId)
{
    // Eleven digits take the CPF mask and fourteen the CNPJ mask; another length, such as 123, is
    // shown as it is. The foreign id appears when the first number is empty, and with both empty
    // the result is empty too.
    struct Case
    {
        std::string cnpjCpf, foreign;
        QString shown;
    } cases[] = {
        {"52998224725", "", "529.982.247-25"},
        {"76543210000198", "", "76.543.210/0001-98"},
        {"", "AR30712345", "AR30712345"},
        {"", "", ""},
        {"123", "", "123"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        EXPECT_EQ(nfeimport::partyDocument(c.cnpjCpf, c.foreign), c.shown);
    }
    // The CEP arrives as a number, which cannot carry a leading zero, so 1311000 is padded back to
    // eight digits. A 0 stands for no CEP and gives an empty text, not eight zeros.
    EXPECT_EQ(nfeimport::cepText(1311000), "01311000");
    EXPECT_EQ(nfeimport::cepText(80020310), "80020310");
    EXPECT_EQ(nfeimport::cepText(0), "");
}

} // namespace
} // namespace kd::testing
