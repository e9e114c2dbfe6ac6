/*
 * Gives tests a repeatable way to populate a whole NF-e document tree. Each node type has an
 * overload that takes the node by reference, and private helpers make the leaf values. The helpers
 * share one counter, so what a field gets depends on how many values were drawn before it, and
 * reordering assignments changes the tree.
 */
#pragma once

#include <string>

#include "nfe/model/document/tnfe.h"

// Fills every property of a tree, every list with two elements, with values that differ from
// each other and from the defaults. Filling twice from a fresh Filler gives equal trees.
namespace kd::nfe::document::testing {

class Filler
{
public:
    void fill(TRefNF &x);
    void fill(TRefNFP &x);
    void fill(TRefECF &x);
    void fill(TNFrefCollectionItem &x);
    void fill(TIde &x);
    void fill(TEndereco &x);
    void fill(TenderEmit &x);
    void fill(TenderDest &x);
    void fill(TEmit &x);
    void fill(TAvulsa &x);
    void fill(TDest &x);
    void fill(TLocal &x);
    void fill(TRetirada &x);
    void fill(TEntrega &x);
    void fill(TautXMLCollectionItem &x);
    void fill(TinfIntermed &x);
    void fill(TinfRespTec &x);
    void fill(TinfNFeSupl &x);
    void fill(TSignature &x);
    void fill(TProcNFe &x);
    void fill(TNVECollectionItem &x);
    void fill(TAdiCollectionItem &x);
    void fill(TDICollectionItem &x);
    void fill(TdetExportCollectionItem &x);
    void fill(TRastroCollectionItem &x);
    void fill(TmedCollectionItem &x);
    void fill(TarmaCollectionItem &x);
    void fill(TveicProd &x);
    void fill(TCIDE &x);
    void fill(TICMSComb &x);
    void fill(TICMSInter &x);
    void fill(TICMSCons &x);
    void fill(Tencerrante &x);
    void fill(TComb &x);
    void fill(TProd &x);
    void fill(TICMS &x);
    void fill(TIPI &x);
    void fill(TII &x);
    void fill(TPIS &x);
    void fill(TPISST &x);
    void fill(TCOFINS &x);
    void fill(TCOFINSST &x);
    void fill(TISSQN &x);
    void fill(TICMSUFDest &x);
    void fill(TImposto &x);
    void fill(TDetCollectionItem &x);
    void fill(TICMSTot &x);
    void fill(TISSQNtot &x);
    void fill(TretTrib &x);
    void fill(TTotal &x);
    void fill(TTransporta &x);
    void fill(TretTransp &x);
    void fill(TVeiculo &x);
    void fill(TveicTransp &x);
    void fill(TreboqueCollectionItem &x);
    void fill(TLacresCollectionItem &x);
    void fill(TVolCollectionItem &x);
    void fill(TTransp &x);
    void fill(TFat &x);
    void fill(TDupCollectionItem &x);
    void fill(TCobr &x);
    void fill(TpagCollectionItem &x);
    void fill(TpagCollection &x);
    void fill(TObsCampo &x);
    void fill(TobsContCollectionItem &x);
    void fill(TobsFiscoCollectionItem &x);
    void fill(TprocRefCollectionItem &x);
    void fill(TInfAdic &x);
    void fill(TExporta &x);
    void fill(TCompra &x);
    void fill(TForDiaCollectionItem &x);
    void fill(TDeducCollectionItem &x);
    void fill(TCana &x);
    void fill(TInfNFe &x);
    void fill(TNFe &x);

private:
    // The element type selects the fill overload. New must return a reference to the stored
    // element, because fill takes a non-const reference.
    template<typename List>
    void fillList(List &list)
    {
        for (int i = 0; i < 2; ++i)
            fill(list.New());
    }
    std::string text() { return "t" + std::to_string(++m_next); }
    int number() { return ++m_next; }
    // Count 3 gives 30003 units, so low and high digits both vary. The product is an int, which
    // holds it up to count 214726.
    Decimal4 amount() { return Decimal4::fromUnits(++m_next * 10'001); }
    // Remainders keep each part in range, and days stop at 28 so the date exists in every month.
    // Count 37 gives 2007-02-10 13:37:07.
    DateTime moment()
    {
        ++m_next;
        return DateTime::fromDateTime(2000 + m_next % 30, 1 + m_next % 12, 1 + m_next % 28,
                                      m_next % 24, m_next % 60, 7);
    }
    // Ordinal 1: never the default of a field, which is 0 or a later value.
    template<typename E>
    E other()
    {
        // The count moves on although the result ignores it; two fields of the same enum get equal
        // values.
        ++m_next;
        return static_cast<E>(1);
    }

    // Raised before it is read, so the first value is 1. A second tree filled from the same object
    // continues the series and differs from the first.
    int m_next = 0;
};

} // namespace kd::nfe::document::testing
