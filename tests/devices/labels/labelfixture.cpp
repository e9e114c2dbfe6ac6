/*
 * Gives the label tests a workstation whose printer is a plain file, so a test reads back the
 * bytes a run wrote instead of needing a device. SetUp names the terminal, the shop and the
 * printer path and copies the templates. Tests then fill products and queue rows through the
 * database and compare the printed bytes with golden files, in whole or line by line.
 */
#include "labelfixture.h"

#include "support/golden.h"
#include "support/rows.h"

#include <QDir>
#include <QFile>

namespace kd::testing {

void LabelTest::SetUp()
{
    WorkstationTest::SetUp();
    m_modulo->numero_terminal = QStringLiteral("0001");
    m_modulo->emitente_fantasia = QStringLiteral("LOJA MODELO");
    m_modulo->porta_impressora = printerPath();
    QDir(m_folder.path()).mkpath(QStringLiteral("rel"));
    const QDir rel(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/rel"));
    // Tests work on copies, so one can delete a template without touching the source tree.
    for (const QString &name :
         rel.entryList({QStringLiteral("ETQ_*.xml"), QStringLiteral("f000077.xml")}))
        QFile::copy(rel.filePath(name), m_folder.path() + QStringLiteral("/rel/") + name);
}

void LabelTest::addProduct(const QString &code, const QString &name, double price,
                           const QString &barcode)
{
    product(code, name)
        .set(QStringLiteral("PRECOVENDA"), price)
        .set(QStringLiteral("CODBARRA"),
             barcode.isEmpty() ? QStringLiteral("789") + code : barcode)
        .insert(m_modulo->Conexao);
    if (m_modulo->Conexao.inTransaction())
        m_modulo->Conexao.commit();
}

void LabelTest::queueRow(const QString &code, const QString &name, int qtde, double valor,
                         const QString &texto, const QString &codbarra)
{
    devices::LabelQueueRow r;
    r.codproduto = code;
    r.produto = name;
    r.qtde = qtde;
    r.valor = valor;
    r.texto = texto;
    r.codbarra = codbarra;
    queue().append({r});
}

QByteArray LabelTest::printed() const
{
    QFile f(printerPath());
    // A file that cannot be opened also reads as empty, so a test that must tell the two apart
    // asks QFile::exists.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString LabelTest::artifactFolder()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Parameterized names hold slashes, which would nest folders: Languages/GondolaTest becomes
    // Languages_GondolaTest.
    return QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
           + QString::fromLatin1(info->test_suite_name())
                 .replace(QLatin1Char('/'), QLatin1Char('_'))
           + QLatin1Char('.')
           + QString::fromLatin1(info->name()).replace(QLatin1Char('/'), QLatin1Char('_'));
}

void LabelTest::expectGolden(const QString &golden, const QByteArray &bytes) const
{
    const QString diff = kd::testing::compareWithGolden(
        QStringLiteral(KARDOMIR_FIXTURES "/devices/labels/run/") + golden, bytes,
        artifactFolder());
    EXPECT_TRUE(diff.isEmpty()) << golden.toStdString() << ": " << diff.toStdString();
}

QList<QByteArray> printerLines(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    // A final newline leaves one empty piece after the split. Just that piece goes, so blank lines
    // inside the job still count.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return lines;
}

} // namespace kd::testing
