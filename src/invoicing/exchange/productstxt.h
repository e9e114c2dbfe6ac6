#pragma once

// The products file of the outside NF-e issuing program: IniciaProdutoTXT, one
// AdicionaProdutoTXT per product, FinalizaProdutoTXT. Records gather in memory and the file
// is written whole by the finishing call (Windows-1252, CR LF).
//
// A call in the wrong state answers false and changes nothing. Beyond kCapacity products the
// add call answers false. The finishing call throws text::LineFileError when the file
// cannot be written; the pending records stay.

#include <QString>

#include <vector>

namespace kd::invoicing {

// The arguments of one product, in the order the file's records take them.
struct ProductTxtRecord
{
    QString code, description, barcode;
    QString text4, text5, text6; // written unchanged after the barcode
    QString unit;
    double price = 0;
    QString text9, text10;
    double real11 = 0, real12 = 0;
    int mFlag = 0;
    QString o1, o2, o3;
    QString taxSituation; // three characters: origin digit and CST
    int n2 = 0, n3 = 0;
    double rate = 0;
    double n5 = 0;
    QString n6;
    double n7 = 0, n8 = 0;
};

class ProductsTxt
{
public:
    static constexpr int kCapacity = 50000;

    bool IniciaProdutoTXT(const QString &fileName);
    bool AdicionaProdutoTXT(const ProductTxtRecord &product);
    bool FinalizaProdutoTXT();

    int count() const { return static_cast<int>(m_records.size()); }
    bool pending() const { return m_pending; }

private:
    struct Lines
    {
        QString i, m, o, n;
    };

    QString m_fileName;
    std::vector<Lines> m_records;
    bool m_pending = false;
};

} // namespace kd::invoicing
