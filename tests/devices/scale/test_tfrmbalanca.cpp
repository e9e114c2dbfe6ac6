/*
 * Drives the scale export window against a workstation database and checks what it leaves behind:
 * files, dialogs, memo, progress bar and user log. A test writes the settings and products, opens
 * the window, queues one answer for each dialog in the order they will appear, and then starts the
 * run. The output is read back from m_scale and compared with golden files, or for Urano with two
 * independent DBF readers. The failure tests also check that earlier files survive and that an
 * aborted run writes no log row. The export date is pinned in window(), because the promotion in
 * seed() depends on it.
 */
#include "devices/scale/scalefiles.h"
#include "devices/scale/tfrmbalanca.h"
#include "platform/db/dataset.h"
#include "platform/os/paths.h"
#include "support/golden.h"
#include "support/rows.h"
#include "support/workstation.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <shapefil.h>

namespace kd::testing {
namespace {

using devices::Tfrmbalanca;

// seed() ends its promotion on this very day, so moving the date changes the exported price of
// product 000007.
const QDate kToday(2026, 3, 10);
using dialogs::Button;

// The accented letters matter: the golden comparison is made on bytes, so it also covers how they
// are encoded in the files.
const QString kReceita = QStringLiteral(
    u"FARINHA DE TRIGO, CENOURA, OVOS, AÇÚCAR E ÓLEO. CONTÉM GLÚTEN.");

// A file that cannot be opened reads as empty bytes, the same as an empty file. Callers that need
// the difference must check that the file exists.
QByteArray scaleRead(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Splits records at line feeds and accepts either line ending. For "A\r\nB\r\n" the pieces are
// "A\r", "B\r" and an empty one; the last is dropped and the carriage returns are cut, which
// leaves A and B. Empty input gives an empty list, so a size check does not count a phantom
// record.
QList<QByteArray> scaleLines(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return lines;
}

// Keeps the settings, the products and the window of one export run together. The inherited
// m_script answers the dialogs and records them in order, and the tests index that record from
// either end.
class ScaleTest : public WorkstationTest
{
protected:
    void SetUp() override
    {
        // The base set-up must come first, since the folder and the database used by the next two
        // lines belong to it.
        WorkstationTest::SetUp();
        // Only the path is set here. The export makes the folder itself, so a test that needs a
        // file in it beforehand has to create it.
        m_scale = m_folder.path() + QStringLiteral("/balanca");
        configure(QStringLiteral("FILIZOLA"), m_scale);
    }

    // The update has no WHERE clause, so it applies to each settings row, and leaving out programa
    // overwrites an earlier loading program with an empty one. Tests call this before they open
    // the window that is to use the settings.
    void configure(const QString &modelo, const QString &folder, const QString &programa = {})
    {
        sql(QStringLiteral("UPDATE C000001 SET BALANCA_MODELO = ?, BALANCA_CAMINHO = ?, "
                           "BALANCA_PROGRAMA = ?"),
            {modelo, folder, programa});
    }

    // The defaults describe a product the export selects: SITUACAO 0 and USA_BALANCA 1. Changing
    // either one keeps the product out, as seed() does with 000005 and 000006. The codreceita is
    // the CODIGO of a row in C000024 and is not checked here, so it may point at nothing.
    void addProduct(const QString &code, const QString &codbarra, const QString &name,
                    const QString &unidade, double preco, const QString &validade,
                    const QString &codreceita = {}, int situacao = 0, int usaBalanca = 1)
    {
        product(code, name)
            .set(QStringLiteral("CODBARRA"), codbarra)
            .set(QStringLiteral("UNIDADE"), unidade)
            .set(QStringLiteral("PRECOVENDA"), preco)
            .set(QStringLiteral("VALIDADE"), validade)
            .set(QStringLiteral("CODRECEITA"), codreceita)
            .set(QStringLiteral("SITUACAO"), situacao)
            .set(QStringLiteral("USA_BALANCA"), usaBalanca)
            .insert(m_modulo->Conexao);
        commit();
    }

    // Commits only when a transaction is open, so it can follow any insert or update without
    // knowing whether that statement left one.
    void commit()
    {
        if (m_modulo->Conexao.inTransaction())
            m_modulo->Conexao.commit();
    }

    // The values are matched to the columns by position, each amount followed by its _VD column.
    // The list must hold at least 20 entries, because at(i) does not allow an index past the end.
    void nutrition(const QString &code, const QString &product, const QString &porcao,
                   const QVariantList &values)
    {
        static const char *const columns[] = {"VALOR_CALORICO",
                                              "VALOR_CALORICO_VD",
                                              "CARBOIDRATOS",
                                              "CARBOIDRATOS_VD",
                                              "PROTEINAS",
                                              "PROTEINAS_VD",
                                              "GORDURASTOTAIS",
                                              "GORDURASTOTAIS_VD",
                                              "GORDURASSATURADAS",
                                              "GORDURASSATURADAS_VD",
                                              "COLESTEROL",
                                              "COLESTEROL_VD",
                                              "FIBRA",
                                              "FIBRA_VD",
                                              "CALCIO",
                                              "CALCIO_VD",
                                              "FERRO",
                                              "FERRO_VD",
                                              "SODIO",
                                              "SODIO_VD"};
        Row row(QStringLiteral("C000028"));
        row.set(QStringLiteral("CODIGO"), code)
            .set(QStringLiteral("CODPRODUTO"), product)
            .set(QStringLiteral("PORCAO"), porcao);
        for (int i = 0; i < 20; ++i)
            row.set(QString::fromLatin1(columns[i]), values.at(i));
        row.insert(m_modulo->Conexao);
        commit();
    }

    // The products of the golden files, with a recipe, nutrition facts, a promotion of the
    // day and products the export must not select.
    void seed()
    {
        addProduct(QStringLiteral("000001"), QStringLiteral("123"), QStringLiteral("PAO FRANCES"),
                   QStringLiteral("KG"), 12.5, QStringLiteral("3"));
        // The only seeded product with both a recipe row and nutrition facts. Its name has 29
        // characters, so it is cut in the 22 of the Filizola record and whole in the 50 of Toledo.
        addProduct(QStringLiteral("000002"), QStringLiteral("4567"),
                   QStringLiteral("BOLO DE CENOURA COM COBERTURA"), QStringLiteral("UN"), 25.9,
                   QStringLiteral("5"), QStringLiteral("000007"));
        // With no CODBARRA this product is selected but left out of the Filizola files, while
        // Toledo still writes it.
        addProduct(QStringLiteral("000003"), QString(), QStringLiteral(u"PÃO DE QUEIJO"),
                   QStringLiteral("KG"), 39.9, QStringLiteral("2"));
        // Six digits fill the code field exactly. Filizola does not take a code of that length,
        // Toledo does.
        addProduct(QStringLiteral("000004"), QStringLiteral("123456"), QStringLiteral("SONHO"),
                   QStringLiteral("UN"), 3.5, QStringLiteral("1"));
        // This product and the next must not be selected: this one has SITUACAO 1, the next has
        // USA_BALANCA 0. Their codes 99 and 98 are short enough for either scale, so nothing but
        // the selection keeps them out.
        addProduct(QStringLiteral("000005"), QStringLiteral("99"), QStringLiteral("INATIVO"),
                   QStringLiteral("KG"), 1, QStringLiteral("1"), {}, 1, 1);
        addProduct(QStringLiteral("000006"), QStringLiteral("98"),
                   QStringLiteral("FORA DA BALANCA"), QStringLiteral("KG"), 1, QStringLiteral("1"),
                   {}, 0, 0);
        // Recipe code 000099 has no row added here, which covers a product whose recipe cannot be
        // found.
        addProduct(QStringLiteral("000007"), QStringLiteral("77"), QStringLiteral("PRESUNTO"),
                   QStringLiteral("KG"), 45.0, QStringLiteral("10"), QStringLiteral("000099"));
        // The promotion ends at midnight at the start of kToday and still counts, since the last
        // day is included. The price to export is therefore 29.9 and not 45.
        sql(QStringLiteral("UPDATE C000025 SET PRECO_PROMOCAO = 29.9, DATA_PROMOCAO = ?, "
                           "FIM_PROMOCAO = ? WHERE CODIGO = '000007'"),
            {QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(kToday, QTime(0, 0))});
        // 1234.56 is 123456 cents, six digits that fill the Toledo price field with no zero in
        // front.
        addProduct(QStringLiteral("000008"), QStringLiteral("88"), QStringLiteral("CAVIAR"),
                   QStringLiteral("KG"), 1234.56, QStringLiteral("30"));
        Row(QStringLiteral("C000024"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000007"))
            .set(QStringLiteral("RECEITA"), kReceita)
            .insert(m_modulo->Conexao);
        commit();
        // Numbers and text are mixed on purpose, and some amounts have decimals, so the golden
        // file also covers the conversion of such values.
        nutrition(QStringLiteral("000001"), QStringLiteral("000002"),
                  QStringLiteral("60g (1 fatia)"), {230,  QStringLiteral("12"),
                                                    35,   12,
                                                    3,    4,
                                                    9.5,  17,
                                                    2.25, 10,
                                                    40,   13,
                                                    1,    4,
                                                    20.0, 2,
                                                    0.8,  6,
                                                    150,  6});
        // A second nutrition row for the same product. Its 99s and 999s look like nothing in the
        // first row, so a golden comparison shows at once if the export switches rows.
        nutrition(QStringLiteral("000002"), QStringLiteral("000002"), QStringLiteral("SEGUNDA"),
                  {999,  QStringLiteral("99"),
                   999,  99,
                   999,  99,
                   99.9, 99,
                   99.9, 99,
                   999,  99,
                   999,  99,
                   99.9, 99,
                   99.9, 99,
                   999,  99});
    }

    // Opens the window with the date pinned and picks the scale in the combo box, independently of
    // the model stored in the settings. A model that is not in the list gives index -1, which
    // means no selection at all.
    std::unique_ptr<Tfrmbalanca> window(const QString &modelo)
    {
        auto w = std::make_unique<Tfrmbalanca>(*m_modulo, m_userLog.get());
        w->today = [] { return kToday; };
        w->show();
        w->combobalanca()->setCurrentIndex(w->combobalanca()->findText(modelo));
        return w;
    }

    // click() runs its slots before it returns, so the run and its dialogs are over when start()
    // is. Answers must therefore be queued before the call, and files can be read straight after
    // it.
    void start(Tfrmbalanca &w) { w.findChild<QPushButton *>(QStringLiteral("bitbtn1"))->click(); }

    // Gives each test its own folder, named suite.test, for example
    // ScaleTest.ToledoWritesEitherLayout. A slash in a test name would open a subfolder and
    // becomes an underscore. It works only while a test is running, because there is no current
    // test info otherwise.
    static QString artifactFolder()
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        return QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
               + QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.')
               + QString::fromLatin1(info->name()).replace(QLatin1Char('/'), QLatin1Char('_'));
    }

    // An empty difference means the bytes match. A file the export did not write reads as empty,
    // so it shows up here as a difference from a golden file that has content.
    void expectGolden(const QString &golden, const QString &file) const
    {
        const QString diff = kd::testing::compareWithGolden(
            QStringLiteral(KARDOMIR_FIXTURES "/devices/scale/") + golden, scaleRead(file),
            artifactFolder());
        EXPECT_TRUE(diff.isEmpty()) << golden.toStdString() << ": " << diff.toStdString();
    }

    static void keep(const QString &file)
    {
        QDir().mkpath(artifactFolder());
        const QString to = artifactFolder() + QLatin1Char('/') + QFileInfo(file).fileName();
        // QFile::copy refuses to overwrite, so without this removal the artifact of an earlier run
        // would stay in place.
        QFile::remove(to);
        QFile::copy(file, to);
    }

    QString file(const QString &name) const { return m_scale + QLatin1Char('/') + name; }

    QStringList memoLines(const Tfrmbalanca &w) const
    {
        QString text = w.memo()->toPlainText();
        // Splitting an empty text would give one empty line; an empty memo must count as no lines.
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }

    // The folder the scale files go to. It does not exist until an export or a test makes it.
    QString m_scale;
};

TEST_F(ScaleTest, FilizolaWritesItsFourFilesAndTheWindowItsRun)
{
    seed();
    // The stored model differs from the one picked in the window. The files must follow the
    // window, and the query near the end must still find TOLEDO.
    configure(QStringLiteral("TOLEDO"), m_scale);
    auto w = window(QStringLiteral("FILIZOLA"));
    m_script.answer(Button::Yes); // unit distinction
    m_script.answer(Button::Ok);  // "Processamento concluído!"
    m_script.answer(Button::No);  // no loading program
    start(*w);

    expectGolden(QStringLiteral("filizola_cadtxt.txt"), file(QStringLiteral("cadtxt.txt")));
    expectGolden(QStringLiteral("filizola_setortxt.txt"), file(QStringLiteral("setortxt.txt")));
    expectGolden(QStringLiteral("filizola_rec_ass.txt"), file(QStringLiteral("rec_ass.txt")));
    expectGolden(QStringLiteral("filizola_nutri.txt"), file(QStringLiteral("nutri.txt")));
    const QList<QByteArray> cad = scaleLines(scaleRead(file(QStringLiteral("cadtxt.txt"))));
    ASSERT_FALSE(cad.isEmpty());
    EXPECT_EQ(cad.first(), QByteArray("000123PPAO FRANCES           0001250003"));

    // Four of the six selected products are named: 000003 has no barcode and 000004 has a
    // six-digit one, so the Filizola export passes over both.
    EXPECT_EQ(memoLines(*w), (QStringList{QStringLiteral("PAO FRANCES"),
                                          QStringLiteral("BOLO DE CENOURA COM COBERTURA"),
                                          QStringLiteral("PRESUNTO"), QStringLiteral("CAVIAR")}));
    // The bar counts selected products, not written ones: eight seeded, less the inactive one and
    // the one not meant for the scale.
    EXPECT_EQ(w->barra()->maximum(), 6);
    EXPECT_EQ(w->barra()->value(), 6);
    // Exactly three dialogs also means no warning: products Filizola does not take are skipped
    // silently, unlike those too wide for a field.
    ASSERT_EQ(m_script.calls().size(), 3);
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Aviso"));
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Deseja diferenciar Peso de Unidade?"));
    EXPECT_EQ(m_script.calls()[1].text, QStringLiteral(u"Processamento concluído!"));
    EXPECT_EQ(m_script.calls()[2].text, QStringLiteral(u"Deseja iniciar o software da balança?"));
    EXPECT_EQ(userLogEntries(QStringLiteral("Exportou Produtos Balanca"), 0), 1);
    // The choice of the window is never posted.
    EXPECT_EQ(value(QStringLiteral("SELECT BALANCA_MODELO FROM C000001")).toString(),
              QStringLiteral("TOLEDO"));
    // The shared product dataset stays on the export's selection.
    EXPECT_EQ(m_modulo->qrproduto->recordCount(), 6);
}

TEST_F(ScaleTest, ToledoWritesEitherLayout)
{
    seed();
    struct Case
    {
        bool mgv5;
        const char *golden;
    } cases[] = {{false, "toledo_mgv6.txt"}, {true, "toledo_mgv5.txt"}};
    for (const Case &c : cases) {
        auto w = window(QStringLiteral("TOLEDO"));
        // The answers are, in order: tell weight from unit, yes; MGV5, by case; finished; do not
        // start the loading program.
        m_script.answer(Button::Yes);
        m_script.answer(c.mgv5 ? Button::Yes : Button::No);
        m_script.answer(Button::Ok);
        m_script.answer(Button::No);
        start(*w);
        // Both layouts write the same file name, so it has to be compared inside the loop before
        // the next round replaces it.
        expectGolden(QLatin1String(c.golden), file(QStringLiteral("TXITENS.TXT")));
        const QList<QByteArray> lines = scaleLines(scaleRead(file(QStringLiteral("TXITENS.TXT"))));
        // All six selected products are written, including the two that Filizola passes over.
        ASSERT_EQ(lines.size(), 6);
        // The fixed fields take 20 bytes and the name 50. The bread roll has no recipe, so the
        // rest is blank: 174 bytes for MGV6 or 250 for MGV5, which gives records of 244 or 320.
        EXPECT_EQ(lines.first(), QByteArray("0100"
                                            "0"
                                            "000123"
                                            "001250"
                                            "003")
                                     + QByteArray("PAO FRANCES").leftJustified(50)
                                     + QByteArray(c.mgv5 ? 250 : 174, ' '));
        // The record of dialogs grows over both rounds, so the layout question is counted from the
        // end: it is followed by the finished message and the program question, which makes it the
        // third from last.
        const auto &dialogo = m_script.calls()[m_script.calls().size() - 3];
        EXPECT_EQ(dialogo.kind, dialogs::DialogCall::Kind::Message);
        EXPECT_EQ(dialogo.text, QStringLiteral(u"Sim para MGV5- Não para MGV6+"));
        EXPECT_EQ(dialogo.title, QStringLiteral(u"Tipo de Exportação"));
        // The answers the text names are the buttons offered.
        EXPECT_EQ(dialogo.buttons, dialogs::Button::Yes | dialogs::Button::No);
        EXPECT_EQ(memoLines(*w).size(), 6);
    }
}

TEST_F(ScaleTest, WithoutTheDistinctionEveryProductIsWeighed)
{
    seed();
    for (const QString &modelo : {QStringLiteral("FILIZOLA"), QStringLiteral("TOLEDO")}) {
        auto w = window(modelo);
        m_script.answer(Button::No);
        // Toledo asks one question more, for the layout. Without this extra answer the later ones
        // would go to the wrong dialogs.
        if (modelo == QLatin1String("TOLEDO"))
            m_script.answer(Button::No);
        m_script.answer(Button::Ok);
        m_script.answer(Button::No);
        start(*w);
        const bool toledo = modelo == QLatin1String("TOLEDO");
        const QList<QByteArray> lines = scaleLines(scaleRead(
            file(toledo ? QStringLiteral("TXITENS.TXT") : QStringLiteral("cadtxt.txt"))));
        ASSERT_FALSE(lines.isEmpty());
        // The kind of sale is at offset 4 in a Toledo record and at offset 6 in a Filizola one.
        // The seeded products sold as UN would show 1 or U here if the answer No were ignored.
        for (const QByteArray &l : lines)
            EXPECT_EQ(l.at(toledo ? 4 : 6), toledo ? '0' : 'P') << l.constData();
        keep(file(toledo ? QStringLiteral("TXITENS.TXT") : QStringLiteral("cadtxt.txt")));
    }
}

TEST_F(ScaleTest, ACodeOrPriceWiderThanItsFieldIsLeftOutAndNamed)
{
    addProduct(QStringLiteral("000001"), QStringLiteral("123"), QStringLiteral("PAO FRANCES"),
               QStringLiteral("KG"), 12.5, QStringLiteral("3"));
    // Seven characters do not fit the six of the code field.
    addProduct(QStringLiteral("000002"), QStringLiteral("1234567"), QStringLiteral("CODIGO LONGO"),
               QStringLiteral("KG"), 10, QStringLiteral("3"));
    // 10000 is 1000000 cents, one digit more than the Toledo price field holds; 9999.99 would
    // still fit.
    addProduct(QStringLiteral("000003"), QStringLiteral("55"), QStringLiteral("PRECO ALTO"),
               QStringLiteral("KG"), 10000, QStringLiteral("3"));
    auto w = window(QStringLiteral("TOLEDO"));
    m_script.answer(Button::Yes);
    m_script.answer(Button::No);
    m_script.answer(Button::Ok);
    // The warning comes after the finished message and before the program question, so its answer
    // must stand between those two.
    m_script.answer(Button::Ok); // the warning
    m_script.answer(Button::No);
    start(*w);
    const QList<QByteArray> lines = scaleLines(scaleRead(file(QStringLiteral("TXITENS.TXT"))));
    // Leaving out two products does not stop the export: the one that fits is still written, with
    // the full 244 characters of the MGV6 layout.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].size(), 244);
    // The program question is last, so the warning is the one before it. It names products by
    // barcode, 1234567 and 55, not by their product codes.
    const auto &warning = m_script.calls()[m_script.calls().size() - 2];
    EXPECT_EQ(warning.text,
              QStringLiteral(u"Produtos não exportados (código ou preço maior que o campo): "
                             u"1234567, 55"));
    EXPECT_TRUE(memoLines(*w).contains(QStringLiteral(u"Não exportado: 1234567")));
    keep(file(QStringLiteral("TXITENS.TXT")));
}

TEST_F(ScaleTest, UranoTableIsReplacedWithTheExportedProducts)
{
    addProduct(QStringLiteral("000001"), QStringLiteral("123"), QStringLiteral("PAO FRANCES"),
               QStringLiteral("KG"), 12.5, QStringLiteral("3"));
    addProduct(QStringLiteral("000002"), QStringLiteral("124"), QStringLiteral("INATIVO"),
               QStringLiteral("KG"), 1, QStringLiteral("3"), {}, 1);
    // The Urano export needs a table that is already there, so the folder has to be made before
    // the run.
    ASSERT_TRUE(QDir().mkpath(m_scale));
    // The table is found whatever the case of its name.
    const QString table = file(QStringLiteral("produtos.DBF"));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(KARDOMIR_FIXTURES "/devices/scale/PRODUTOS.dbf"), table));
    // The copy takes over the permissions of the fixture, which may be read-only. The export has
    // to be able to write the table.
    QFile::setPermissions(table, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto w = window(QStringLiteral("URANO"));
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    m_script.answer(Button::No);
    start(*w);
    // Kept before the checks, so that the table can still be looked at when one of the ASSERT
    // lines below ends the test.
    keep(table);
    // The table keeps the name it was found under, and no working or backup file remains beside
    // it.
    EXPECT_EQ(QDir(m_scale).entryList(QDir::Files), QStringList{QStringLiteral("produtos.DBF")});

    // An independent reader.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json,sys\nfrom dbfread import DBF\n"
                                 "t=DBF(sys.argv[1])\n"
                                 "print(json.dumps({'fields':[[f.name,f.type,f.length,"
                                 "f.decimal_count] for f in t.fields],'records':list(t)}))"),
                  table});
    ASSERT_TRUE(python.waitForFinished(30000));
    // A non-zero exit, for example because dbfread is not installed, fails here with Python's own
    // error text instead of as an empty record list further down.
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    const QJsonArray records = read[QStringLiteral("records")].toArray();
    // Only the active product is in the table; the inactive one was never selected.
    ASSERT_EQ(records.size(), 1);
    const QJsonObject r = records[0].toObject();
    EXPECT_EQ(r[QStringLiteral("CODIGO")].toInt(), 123);
    EXPECT_EQ(r[QStringLiteral("NOME")].toString(), QStringLiteral("PAO FRANCES"));
    // The number field has two decimals, so 12.5 is stored as 12.50 and reads back equal.
    EXPECT_EQ(r[QStringLiteral("PRECO")].toVariant(), QVariant(12.5));
    EXPECT_EQ(r[QStringLiteral("VALIDADE1")].toInt(), 3);
    EXPECT_EQ(r[QStringLiteral("TIPO")].toString(), QStringLiteral("0"));
    EXPECT_EQ(r[QStringLiteral("VALIDADE2")].toString(), QStringLiteral("D"));
    EXPECT_EQ(r[QStringLiteral("RECEITA")].toString(), QStringLiteral("0"));
    // Compares the complete structure in one string: name, type, length and decimals of each field
    // in order. Replacing the records must not change the columns the table came with.
    EXPECT_EQ(
        QJsonDocument(read[QStringLiteral("fields")].toArray()).toJson(QJsonDocument::Compact),
        QByteArray(R"([["CODIGO","N",6,0],["NOME","C",22,0],["PRECO","N",9,2],)"
                   R"(["VALIDADE1","N",3,0],["TIPO","C",1,0],["VALIDADE2","C",1,0],)"
                   R"(["RECEITA","C",1,0],["SETOR","C",10,0]])"));

    // And shapelib.
    DBFHandle h = DBFOpen(QFile::encodeName(table).constData(), "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DBFGetRecordCount(h), 1);
    // The library looks up field names without regard to case, so the lower-case names here find
    // the upper-case columns.
    EXPECT_EQ(DBFReadIntegerAttribute(h, 0, DBFGetFieldIndex(h, "codigo")), 123);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, 0, DBFGetFieldIndex(h, "preco")), 12.5);
    EXPECT_STREQ(DBFReadStringAttribute(h, 0, DBFGetFieldIndex(h, "validade2")), "D");
    // Room for the longest field name the library returns, eleven characters, and the closing
    // zero.
    char name[12];
    int width = 0, decimals = 0;
    // Index 7 is the eighth and last column, which the record checks above do not look at.
    EXPECT_EQ(DBFGetFieldInfo(h, 7, name, &width, &decimals), FTString);
    EXPECT_STREQ(name, "SETOR");
    EXPECT_EQ(width, 10);
    DBFClose(h);
    EXPECT_EQ(userLogEntries(QStringLiteral("Exportou Produtos Balanca"), 0), 1);
}

TEST_F(ScaleTest, UranoFailuresLeaveTheOldTable)
{
    // Gives products 000001 to 000003 the barcodes 121 to 123 and prices of 1 to 3. Three are
    // needed so that the fault further down falls in the middle of the records.
    for (int i = 1; i <= 3; ++i)
        addProduct(QStringLiteral("00000%1").arg(i), QStringLiteral("12%1").arg(i),
                   QStringLiteral("PRODUTO %1").arg(i), QStringLiteral("KG"), i,
                   QStringLiteral("3"));
    ASSERT_TRUE(QDir().mkpath(m_scale));

    // No table: the message, nothing written.
    {
        auto w = window(QStringLiteral("URANO"));
        m_script.answer(Button::Yes);
        // Answers the error message itself. The run stops there, so neither the finished message
        // nor the program question follows and no further answer is queued.
        m_script.answer(Button::Ok);
        start(*w);
        EXPECT_EQ(m_script.calls().last().text,
                  QStringLiteral(u"Tabela PRODUTOS.dbf não encontrada em ") + m_scale);
        EXPECT_TRUE(QDir(m_scale).entryList(QDir::Files).isEmpty());
    }

    // A fault after the second of three records.
    const QString table = file(QStringLiteral("PRODUTOS.dbf"));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(KARDOMIR_FIXTURES "/devices/scale/PRODUTOS.dbf"), table));
    QFile::setPermissions(table, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Taken before the run so that the old table can be compared byte by byte, header included.
    const QByteArray before = scaleRead(table);
    auto w = window(QStringLiteral("URANO"));
    // The hook gets the number of records written so far. Throwing at 2 of 3 stops the export with
    // part of its work done, the point at which a table changed in place would already differ.
    w->uranoAfterRecord = [](int written) {
        if (written == 2)
            throw devices::ScaleError(QStringLiteral("falha de disco simulada"));
    };
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    start(*w);
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("falha de disco simulada"));
    EXPECT_EQ(scaleRead(table), before);
    // Besides leaving the old table alone, the failed run must not leave a half-written file in
    // the folder.
    EXPECT_EQ(QDir(m_scale).entryList(QDir::Files), QStringList{QStringLiteral("PRODUTOS.dbf")});
    // Covers both runs above: neither the missing table nor the fault may be logged as an export.
    EXPECT_EQ(userLogEntries(QStringLiteral("Exportou Produtos Balanca"), 0), 0);
}

TEST_F(ScaleTest, AFolderThatCannotBeWrittenKeepsTheEarlierFiles)
{
    seed();
    {
        // A first, successful run writes the four files that the failing runs must leave alone.
        // The block closes its window before the next one opens.
        auto w = window(QStringLiteral("FILIZOLA"));
        m_script.answer(Button::Yes);
        m_script.answer(Button::Ok);
        m_script.answer(Button::No);
        start(*w);
    }
    QHash<QString, QByteArray> earlier;
    // cadtxt.txt is missing from this list because it is the file about to be removed and blocked.
    for (const QString &name : {QStringLiteral("setortxt.txt"), QStringLiteral("rec_ass.txt"),
                                QStringLiteral("nutri.txt")})
        earlier.insert(name, scaleRead(file(name)));
    // cadtxt.txt cannot be replaced (a folder stands in its place, which even root cannot
    // rename a file over).
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("cadtxt.txt"))));
    // With a folder at the file's own path, the other three files can still be written. The test
    // therefore shows whether one blocked file holds back the whole set.
    ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("cadtxt.txt"))));
    // The new product makes the next export differ from the first. Without it, setortxt.txt would
    // be rewritten with the same bytes and the comparison below could not tell.
    addProduct(QStringLiteral("000009"), QStringLiteral("66"), QStringLiteral("NOVO"),
               QStringLiteral("KG"), 2, QStringLiteral("3"));
    {
        auto w = window(QStringLiteral("FILIZOLA"));
        m_script.answer(Button::Yes);
        m_script.answer(Button::Ok);
        // Only two answers are queued: the weight question and the error. A failed run shows
        // neither the finished message nor the program question.
        start(*w);
        EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro"));
        EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("cadtxt.txt")))
            << m_script.calls().last().text.toStdString();
    }
    for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
        EXPECT_EQ(scaleRead(file(it.key())), it.value()) << it.key().toStdString();
    // The folder named cadtxt.txt is not counted as a file, so three means just the earlier files,
    // with nothing temporary left over.
    EXPECT_EQ(QDir(m_scale).entryList(QDir::Files).size(), 3);

    // A folder that cannot be made.
    configure(QStringLiteral("FILIZOLA"),
              file(QStringLiteral("setortxt.txt")) + QStringLiteral("/sub"));
    // The configured folder now lies below setortxt.txt, a regular file, so the system cannot
    // create it for any user.
    auto w = window(QStringLiteral("FILIZOLA"));
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    start(*w);
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro"));
    // The file used as a path component must not be removed or replaced to make room for the
    // folder.
    EXPECT_EQ(scaleRead(file(QStringLiteral("setortxt.txt"))),
              earlier.value(QStringLiteral("setortxt.txt")));
}

TEST_F(ScaleTest, TheLoadingProgramIsStartedOnlyWhenAsked)
{
    addProduct(QStringLiteral("000001"), QStringLiteral("123"), QStringLiteral("PAO FRANCES"),
               QStringLiteral("KG"), 12.5, QStringLiteral("3"));
    const QString marker = m_folder.path() + QStringLiteral("/carregou");
    const QString program = m_folder.path() + QStringLiteral("/carga.sh");
    {
        // The block closes the script before it is run. Its text is then on disk, and the system
        // does not refuse to execute a file still open for writing.
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each run leaves the answer it was started under (the environment it inherits).
        f.write("#!/bin/sh\necho \"$KARDOMIR_SCALE_ANSWER\" >> \"" + marker.toUtf8() + "\"\n");
    }
    // A newly written file has no execute permission, and the program could not be started without
    // it.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);

    // "Não": nothing started, the log row all the same.
    configure(QStringLiteral("FILIZOLA"), m_scale, program);
    // The value is set in the test's own process and inherited by whatever it starts. A script
    // started by the first run would therefore write nao to the marker.
    qputenv("KARDOMIR_SCALE_ANSWER", "nao");
    {
        auto w = window(QStringLiteral("FILIZOLA"));
        m_script.answer(Button::Yes);
        m_script.answer(Button::Ok);
        m_script.answer(Button::No);
        start(*w);
    }
    EXPECT_EQ(userLogEntries(QStringLiteral("Exportou Produtos Balanca"), 0), 1);

    // "Sim": the program runs. A run the "Não" had started would have been started before
    // this one and written its line by the time this one's shows.
    qputenv("KARDOMIR_SCALE_ANSWER", "sim");
    {
        auto w = window(QStringLiteral("FILIZOLA"));
        // The third answer is the only difference from the run above, and it is the one that
        // starts the program.
        m_script.answer(Button::Yes);
        m_script.answer(Button::Ok);
        m_script.answer(Button::Yes);
        start(*w);
    }
    // Reads the marker afresh on each call. It is empty for as long as the script has not run,
    // which lets the wait below poll it.
    auto ran = [&marker] {
        QFile f(marker);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The program runs on its own after start() has returned, so its line may take a moment to
    // appear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran().endsWith("sim\n"); }, 10000));
    // The whole content is compared, not just its end: a line left by the first run would show
    // here as nao before sim.
    EXPECT_EQ(ran(), "sim\n");
    // The variable belongs to the whole process and would otherwise stay set for the tests that
    // follow.
    qunsetenv("KARDOMIR_SCALE_ANSWER");
    EXPECT_EQ(userLogEntries(QStringLiteral("Exportou Produtos Balanca"), 0), 2);

    // A missing program: the offer to locate it, then Exec_File's message.
    const QString missing = m_folder.path() + QStringLiteral("/nada.exe");
    configure(QStringLiteral("FILIZOLA"), m_scale, missing);
    auto w = window(QStringLiteral("FILIZOLA"));
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    m_script.answer(Button::Yes);
    // Declines the offer to locate the program; the next answer closes the message that it was not
    // found.
    m_script.answer(Button::No);
    m_script.answer(Button::Ok);
    start(*w);
    const auto &calls = m_script.calls();
    // The offer to locate the program is the dialog before the last, and the last is the error.
    // Both must name the full path that was configured.
    EXPECT_TRUE(calls[calls.size() - 2].text.startsWith(
        QStringLiteral(u"Não foi possível encontrar o arquivo - ") + missing));
    EXPECT_EQ(calls.last().text, QStringLiteral(u"Erro: Arquivo não encontrado em - ") + missing);
    // The export itself succeeded, so the run is logged even though its loading program could not
    // be started.
    EXPECT_EQ(userLogEntries(QStringLiteral("Exportou Produtos Balanca"), 0), 3);
}

TEST_F(ScaleTest, NoScaleMakerExportsNothingFromTheMenuItem)
{
    addProduct(QStringLiteral("000001"), QStringLiteral("123"), QStringLiteral("PAO FRANCES"),
               QStringLiteral("KG"), 12.5, QStringLiteral("3"));
    configure(QStringLiteral("(NENHUM)"), m_scale);
    // Built directly and not through window(), which would pick a scale in the combo box. Here the
    // stored (NENHUM) has to stand.
    Tfrmbalanca w(*m_modulo, m_userLog.get());
    w.show();
    // Two answers are enough: the weight question and the program question. With no scale there is
    // no finished message between them.
    m_script.answer(Button::No);
    m_script.answer(Button::No);
    auto *iniciar = w.findChild<QAction *>(QStringLiteral("Iniciar1"));
    ASSERT_NE(iniciar, nullptr);
    EXPECT_EQ(iniciar->shortcut(), QKeySequence(Qt::Key_F2));
    // Triggers the menu action instead of the button that start() uses, so that this way into the
    // export is covered too.
    iniciar->trigger();
    ASSERT_EQ(m_script.calls().size(), 2);
    EXPECT_EQ(m_script.calls()[1].text, QStringLiteral(u"Deseja iniciar o software da balança?"));
    // The folder is made all the same, and stays empty.
    EXPECT_TRUE(QFileInfo(m_scale).isDir());
    EXPECT_TRUE(QDir(m_scale).entryList(QDir::Files).isEmpty());
    // The run is logged although it wrote no file.
    EXPECT_EQ(userLogEntries(QStringLiteral("Exportou Produtos Balanca"), 0), 1);
}

TEST_F(ScaleTest, NoFolderSetSaysWhereToSetItAndWritesNothingAnywhere)
{
    addProduct(QStringLiteral("000001"), QStringLiteral("123"), QStringLiteral("PAO FRANCES"),
               QStringLiteral("KG"), 12.5, QStringLiteral("3"));
    // The process works in a folder of its own here, so that anything written there shows.
    const QString before = QDir::currentPath();
    const QString work = m_folder.path() + QStringLiteral("/trabalho");
    QDir().mkpath(work);
    // A file name joined to an empty folder could end up relative to the current directory. Moving
    // the process into an empty folder makes such a file visible.
    QDir::setCurrent(work);
    for (const char *modelo : {"TOLEDO", "FILIZOLA", "URANO"}) {
        SCOPED_TRACE(modelo);
        // Two blanks stand in for the folder: a path made only of spaces must count as not set.
        configure(QString::fromLatin1(modelo), QStringLiteral("  "));
        auto w = window(QString::fromLatin1(modelo));
        m_script.answer(Button::Ok);
        start(*w);
        // One dialog in all means the folder is checked before the weight question is asked.
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_EQ(m_script.calls().last().text, Tfrmbalanca::noFolderText());
        EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Atenção"));
        // Empties the record of dialogs, so that the count of one holds for each model in turn.
        m_script.clear();
    }
    EXPECT_TRUE(QDir(work).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty())
        << QDir(work).entryList(QDir::Files).join(u',').toStdString();
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(before);
    EXPECT_EQ(userLogEntries(QStringLiteral("Exportou Produtos Balanca"), 0), 0);
}

TEST_F(ScaleTest, TheScaleListOpensByItsField)
{
    auto w = window(QStringLiteral("FILIZOLA"));
    QApplication::setActiveWindow(w.get());
    // Positions on the screen mean little until the window is really shown, so the click waits for
    // that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QComboBox *combo = w->combobalanca();
    QTest::mouseClick(combo, Qt::LeftButton);
    // The list view sits inside a separate top-level window, and that window's position is the one
    // to compare.
    QWidget *popup = combo->view()->window();
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }, 5000));
    const QPoint field = combo->mapToGlobal(QPoint(0, 0));
    const QRect list = popup->geometry();
    // Below, over or above the field, never in a corner of the screen away from it.
    EXPECT_LE(std::abs(list.x() - field.x()), 4) << list.x() << " vs " << field.x();
    // The limit allows for a list that opens above the field, up to its own height away, as well
    // as one that opens below it, one field height away.
    EXPECT_LE(std::abs(list.y() - field.y()), combo->height() + list.height())
        << list.y() << " vs " << field.y();
    // Closes the list while the window still exists; the window is destroyed at the end of the
    // test.
    combo->hidePopup();
}

TEST_F(ScaleTest, TheWindowFitsTheSmallestScreen)
{
    auto w = window(QStringLiteral("FILIZOLA"));
    // The frame geometry includes the title bar and borders, so the whole window has to fit in
    // 1366 by 768, not just its contents.
    EXPECT_LE(w->frameGeometry().width(), 1366);
    EXPECT_LE(w->frameGeometry().height(), 768);
    EXPECT_EQ(w->windowTitle(), QStringLiteral(u"PRODUTOS | Exportar para Balança"));
    EXPECT_EQ(w->findChild<QPushButton *>(QStringLiteral("bitbtn1"))->text(),
              QStringLiteral("F2 | Iniciar"));
    EXPECT_EQ(w->findChild<QPushButton *>(QStringLiteral("bitbtn2"))->text(),
              QStringLiteral("ESC | Sair"));
    EXPECT_EQ(w->combobalanca()->count(), 3);
}

// Needs no fixture, because localPath is called without a window. A path that is already local
// comes back unchanged, closing slash included; one with a drive letter goes through the same
// mapping as os::varentisPath and has no backslash left.
TEST(ScaleFolderTest, AWindowsFolderBecomesALocalOne)
{
    EXPECT_EQ(Tfrmbalanca::localPath(QStringLiteral("/srv/balanca/")),
              QStringLiteral("/srv/balanca/"));
    const QString windows = Tfrmbalanca::localPath(QStringLiteral("c:\\balanca\\toledo\\"));
    EXPECT_EQ(windows, os::varentisPath(QStringLiteral("c:\\balanca\\toledo\\")));
    EXPECT_FALSE(windows.contains(QLatin1Char('\\')));
    // Checks the folder names separately, since comparing with varentisPath alone would also pass
    // if both lost part of the path.
    EXPECT_TRUE(windows.contains(QStringLiteral("balanca/toledo"))) << windows.toStdString();
}

} // namespace
} // namespace kd::testing
