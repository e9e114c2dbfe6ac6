/*
 * Checks the fixed-width layouts of the accounting export against start positions written out by
 * hand. The single test walks a table of cases; for each layout it compares the line length, then
 * looks up the listed starts in the set of starts computed from the layout's own offsets. The
 * check runs one way: a listed start without a field fails, while a field the list leaves out
 * passes.
 */
#include "exchange/accounting/accountingexport.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace kd::exchange::accounting;

namespace {

struct LayoutCase
{
    const char *name;
    // A reference, so the case does not own the layout, which must live as long as the array of
    // cases.
    const kd::text::FixedWidthLayout &layout;
    int length;
    QList<int> starts; // 1-based, as the layouts of the accounting programs give them
};

// Every field start the published layouts list must be a field boundary of our table, so a
// width typed wrong anywhere shows here and not in a file an office rejects.
TEST(AccountingLayouts, EveryPublishedStartIsAFieldBoundary)
{
    // Starts shared by customers and suppliers. The last customer field starts at 518 and runs to
    // 603, so the supplier's extra start, 604, is the first column after a customer line.
    const QList<int> party = {1,   4,   9,   11,  12,  26,  86,  106, 116, 176, 186,
                              206, 215, 245, 275, 277, 285, 290, 300, 305, 315, 365,
                              425, 445, 465, 475, 493, 498, 500, 508, 509, 513, 518};
    const LayoutCase cases[] = {
        {"customers", AccountingExport::customerLayout(), 603, party},
        {"suppliers", AccountingExport::supplierLayout(), 613, party + QList<int>{604}},
        {"entry notes",
         AccountingExport::entryLayout(),
         1099,
         {1,   5,   19,  25,  31,  37,  40,  43,  44,  49,   52,   66,   80,  94,  108, 122,
          136, 141, 155, 169, 211, 225, 226, 228, 231, 279,  379,  499,  517, 519, 520, 525,
          539, 540, 545, 559, 564, 578, 583, 611, 614, 618,  624,  628,  638, 706, 720, 738,
          750, 751, 778, 779, 783, 785, 813, 819, 820, 826,  840,  854,  868, 873, 874, 877,
          879, 909, 914, 917, 925, 933, 961, 969, 983, 1027, 1029, 1069, 1099}},
        {"exit notes",
         AccountingExport::exitLayout(),
         1500,
         {1,    4,    7,    13,   19,   20,   26,   31,   34,   48,   62,   76,   90,   104,  118,
          132,  146,  188,  193,  195,  198,  254,  268,  273,  275,  285,  395,  396,  410,  428,
          430,  464,  478,  496,  498,  532,  533,  539,  542,  544,  547,  553,  555,  569,  570,
          584,  704,  705,  711,  722,  723,  726,  728,  734,  738,  744,  846,  847,  874,  875,
          876,  880,  884,  886,  896,  924,  930,  931,  936,  950,  964,  978,  983,  984,  987,
          989,  1029, 1034, 1037, 1055, 1063, 1071, 1074, 1076, 1078, 1083, 1085, 1090, 1101, 1112,
          1132, 1152, 1157, 1185, 1225, 1236, 1238, 1252, 1266, 1268, 1276, 1284, 1290, 1320, 1339,
          1341, 1355, 1363, 1377, 1421, 1423, 1428, 1430, 1470, 1500}},
        {"instalments",
         AccountingExport::instalmentLayout(),
         303,
         {1,   2,   3,   17,  19,  39,  45,  51,  61,  64,  72,  92,  100, 114,
          170, 184, 192, 206, 214, 222, 236, 247, 261, 272, 286, 297, 303}},
        {"Z reductions",
         AccountingExport::zReductionLayout(),
         7145,
         {1,    9,    10,   13,   33,   53,   59,   65,   119,  125,  149,  155, 161,
          173,  190,  207,  221,  235,  249,  291,  305,  319,  333,  375,  389, 424,
          445,  459,  529,  571,  599,  669,  711,  739,  769,  818,  827,  925, 967,
          1065, 1107, 1205, 1247, 1345, 1387, 1485, 1527, 7127, 7128, 7140, 7143}},
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Covers the last field, whose width no later start can reveal: for customers only the
        // length 603 shows that the field at 518 is 86 wide.
        EXPECT_EQ(c.layout.lineLength(), c.length);
        QSet<int> boundaries;
        // Offsets count from 0 and the lists from 1, so the field at offset 0 is start 1.
        for (int i = 0; i < c.layout.fields().size(); ++i)
            boundaries.insert(c.layout.offset(i) + 1);
        // A wrong width shifts the starts behind it as well, so the first one reported lies
        // nearest to the mistake.
        for (int start : c.starts)
            EXPECT_TRUE(boundaries.contains(start)) << "no field starts at " << start;
    }
}

} // namespace
