#pragma once

// A workstation with a few products, its printer path a file of the test's own, and the
// label templates in its program folder.

#include "devices/labels/screen/labelqueue.h"
#include "support/workstation.h"

#include <QByteArray>
#include <QString>

namespace kd::testing {

class LabelTest : public WorkstationTest
{
protected:
    void SetUp() override;

    void addProduct(const QString &code, const QString &name, double price,
                    const QString &barcode = {});
    // Queue rows of the workstation, as the screen would have left them.
    void queueRow(const QString &code, const QString &name, int qtde, double valor,
                  const QString &texto = {}, const QString &codbarra = {});
    devices::LabelQueue queue()
    {
        return devices::LabelQueue(m_modulo->Conexao, m_modulo->numero_terminal);
    }

    QString printerPath() const { return m_folder.path() + QStringLiteral("/porta.prn"); }
    QString commandFile() const { return m_folder.path() + QStringLiteral("/etiqueta.prn"); }
    QByteArray printed() const;
    // Compares with tests/fixtures/devices/labels/run/<golden> and keeps a copy of the bytes
    // under build/test-artifacts/<test>/.
    void expectGolden(const QString &golden, const QByteArray &bytes) const;
    static QString artifactFolder();
};

// The lines of printer bytes, without their CR LF.
QList<QByteArray> printerLines(const QByteArray &bytes);

} // namespace kd::testing
