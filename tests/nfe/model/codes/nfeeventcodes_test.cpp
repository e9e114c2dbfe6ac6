/*
 * Checks the NF-e event code converter, calling it directly, without the registry.
 */
#include "nfe/model/codes/nfeeventcodes.h"

#include <gtest/gtest.h>

#include "tablecheck.h"

namespace kd::nfe::codes {
namespace {

using testing::read;

TEST(NFeEventCodes, EveryEntryReadsAndWritesBack)
{
    EXPECT_EQ(std::size(NFeTpEventoTable), 29u);
    // The event table serves for reading; writing goes through the code list shared by the
    // document kinds, so the loop below checks that the two agree.
    testing::expectReads(NFeTpEventoTable, StrToTpEvento);
    // Each NF-e event code is the code of the value it reads as.
    for (const CodeEntry<TnfeTpEvento> &entry : NFeTpEventoTable)
        EXPECT_EQ(TpEventoToStr(entry.value), entry.code);
}

TEST(NFeEventCodes, KnownAndUnknownCodes)
{
    EXPECT_EQ(read(StrToTpEvento, "110111"), std::pair(TnfeTpEvento::teCancelamento, true));
    EXPECT_EQ(read(StrToTpEvento, "110112"), std::pair(TnfeTpEvento::teCancSubst, true));
    EXPECT_EQ(read(StrToTpEvento, "999999"), std::pair(TnfeTpEvento::teNaoMapeado, false));
    // teNaoMapeado has a code of its own, so this value with ok true is a match, and with ok false
    // an unknown code.
    EXPECT_EQ(read(StrToTpEvento, "-99999"), std::pair(TnfeTpEvento::teNaoMapeado, true));
    EXPECT_EQ(read(StrToTpEvento, "110180"), std::pair(TnfeTpEvento::teComprEntrega, true));
    EXPECT_EQ(read(StrToTpEvento, "110113"), std::pair(TnfeTpEvento::teNaoMapeado, false));
}

} // namespace
} // namespace kd::nfe::codes
