#pragma once

// "NOTA DE ENTRADA | Relatórios": four reports over the purchase notes of a period: the
// notes (the only one narrowed by the CFOP field), the notes with their items, the purchases
// per product (by the items' own date) and the entry register per rate, CST and CFOP.

#include "platform/report/rowset.h"
#include "registers/lookups/notelistwindow.h"

namespace kd::purchasing::reports {

class Tfrmlista_notacompra : public lookups::NoteListWindow
{
    Q_OBJECT

public:
    Tfrmlista_notacompra(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                         QWidget *owner = nullptr);
    ~Tfrmlista_notacompra() override;

    static QString className() { return QStringLiteral("Tfrmlista_notacompra"); }

protected:
    Run prepareRun() override;

private:
    report::RowSet m_nota;
    report::RowSet m_notaItem;
    report::RowSet m_compraProduto;
    report::RowSet m_entrada;
};

} // namespace kd::purchasing::reports
