/*
 * Prepares the database and the window that the screen tests share. SetUp inserts shop, parties
 * and book and sets the terminal number. A test then calls openWindow(), which creates form and
 * pages, and may go on to showRecords() and child(), both of which use form. Results are read from
 * the datasets of pages with column() or from the window's widgets.
 */
#pragma once

// A workstation "007" with the Sintegra shop, its fiscal book in the work tables as a
// generation left it (and a row of workstation "008" that must never show), and the
// generation window with its fiscal-book pages.

#include "sintegrafixture.h"

#include "fiscalfiles/sintegra/screens/sintegrarecordpages.h"
#include "fiscalfiles/sintegra/tfrmsintegra_gerar.h"
#include "platform/db/dataset.h"
#include "support/workstation.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>

namespace kd::fiscalfiles::sintegra::testing {

struct BookRow
{
    const char *table;
    const char *terminal;
    const char *codigo;
    const char *tipo;
    const char *cfop;
    const char *nota;
    int cliente;
    double valor;
    QDate data;
    int turbo = 1;
};

// Columns the tests do not vary are fixed here. The amount serves as both book value and ICMS
// base, with 18% as the credited tax: 300 gives 54.
inline void insertBookRow(db::Connection &c, const BookRow &r)
{
    Row(QString::fromLatin1(r.table))
        .set("TERMINAL", r.terminal)
        .set("CODIGO", r.codigo)
        .set("TIPO", r.tipo)
        .set("CFOP", r.cfop)
        .set("NOTAFISCAL", r.nota)
        .set("SERIE", "1")
        .set("ESPECIE", "NF")
        .set("MODELO_NF", "55")
        .set("CODIGO_CLIENTE", r.cliente)
        .set("CNPJ_CLIENTE", "11222333000181")
        .set("IE_CLIENTE", "ISENTO")
        .set("UF_IE_CLIENTE", "SP")
        .set("DATA", r.data.startOfDay())
        .set("DATA_ESCRITURACAO", r.data.startOfDay())
        .set("VALOR_CONTABIL", r.valor)
        .set("ALIQUOTA_ICMS", 18.0)
        .set("BASE_ICMS", r.valor)
        .set("VALOR_ICMS_CREDITADO", r.valor * 0.18)
        .set("VALOR_ICMS_ISENTAS", 0.0)
        .set("VALOR_ICMS_OUTRAS", 0.0)
        .set("DESCONTO", 0.0)
        .set("NOTA_CANCELADA", "N")
        .set("TURBO", r.turbo)
        .insert(c);
}

// The fiscal book of the period.
inline void insertBook(db::Connection &c)
{
    // Terminal 007's entries add up to 1234.50 and its TIPO "S" exits to 460.25. Row 0000000102 is
    // an entry note kept in the exit table. Note numbers do not follow the dates (000090 is the
    // latest entry), so an order by number can be told from one by date. The 008 rows repeat note
    // numbers of 007, so a query that forgets the terminal shows up.
    const BookRow rows[] = {
        {"SINTEGRA_ENTRADA",
         "007",
         "0000000001",
         "E",
         "1102",
         "000123",
         1,
         1000.50,
         {2024, 12, 6}},
        {"SINTEGRA_ENTRADA", "007", "0000000002", "E", "1403", "000124", 1, 200, {2024, 12, 5}},
        {"SINTEGRA_ENTRADA", "007", "0000000003", "E", "1102", "000090", 77, 34, {2024, 12, 9}},
        {"SINTEGRA_ENTRADA", "008", "0000000009", "E", "1102", "000123", 1, 5000, {2024, 12, 6}},
        {"SINTEGRA_SAIDA", "007", "0000000100", "S", "5102", "000200", 1, 300, {2024, 12, 10}},
        {"SINTEGRA_SAIDA", "007", "0000000101", "S", "5405", "000201", 1, 150.25, {2024, 12, 11}},
        {"SINTEGRA_SAIDA", "007", "0000000102", "E", "5102", "000150", 1, 40, {2024, 12, 12}},
        {"SINTEGRA_SAIDA", "007", "0000000103", "S", "6102", "000199", 99, 10, {2024, 12, 3}},
        {"SINTEGRA_SAIDA", "008", "0000000109", "S", "5102", "000200", 1, 7000, {2024, 12, 10}},
    };
    for (const BookRow &r : rows)
        insertBookRow(c, r);
}

class ScreensTest : public kd::testing::WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        insertShop(m_modulo->Conexao);
        insertParties(m_modulo->Conexao);
        insertBook(m_modulo->Conexao);
        m_modulo->numero_terminal = QStringLiteral("007");
    }

    void openWindow(kd::lookups::ReportServices *reports = nullptr)
    {
        form = std::make_unique<Tfrmsintegra_gerar>(*m_modulo, &m_forms,
                                                    [](const QString &) { return true; });
        form->findChild<QDateEdit *>("DateEdit1")->setDate(kFirst);
        form->findChild<QDateEdit *>("DateEdit2")->setDate(kLast);
        // The pages are attached and given a fixed today before the window is shown, so no result
        // depends on the clock.
        pages = new screens::SintegraRecordPages(*form, *m_modulo, reports);
        pages->setToday([] { return QDate(2025, 1, 15); });
        form->show();
    }

    // Shows the sub-page of "Registros" (0 "50 - Entrada" ... 4 "74 - Inventário").
    void showRecords(int page)
    {
        // Found without a name, the outermost tab widget is the match. The sub-page is chosen
        // first, so it is already current when "Registros" comes to the front.
        auto *outer = form->findChild<QTabWidget *>();
        form->findChild<QTabWidget *>("PageRegistros")->setCurrentIndex(page);
        outer->setCurrentIndex(1);
    }

    // Values come in the dataset's own order, so comparing the list checks the sorting as well as
    // the rows.
    static QStringList column(const db::Dataset &ds, const char *field)
    {
        QStringList out;
        const int index = ds.fieldIndex(QString::fromLatin1(field));
        for (int row = 0; row < ds.recordCount(); ++row)
            out << ds.rowValue(row, index).toString();
        return out;
    }

    template<typename T>
    T *child(const char *name) const
    {
        // ASSERT_NE cannot be used in a function that returns a value. A missing widget is
        // therefore reported by name and null goes back to the caller.
        T *found = form->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    std::unique_ptr<Tfrmsintegra_gerar> form;
    screens::SintegraRecordPages *pages = nullptr; // the window's
};

} // namespace kd::fiscalfiles::sintegra::testing
