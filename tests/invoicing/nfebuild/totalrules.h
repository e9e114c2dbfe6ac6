/*
 * Reads the XML as plain text with regular expressions, so it shares no parsing or arithmetic with
 * the code that wrote the note. blocks cuts out groups, field adds up the values of one tag inside
 * a group, and brokenTotalRules compares those sums with the totals. A missing group or tag counts
 * as zero throughout, which lets optional groups be left out. Tags are expected without a
 * namespace prefix.
 */
#pragma once

// The total rules of the taxpayer's manual (group W and the payment group YA) checked on a
// written NF-e, independently of the builder: every ICMSTot field against the sum of the
// items as they stand in the XML, vNF against its composition, and the payments against vNF.

#include "platform/text/decimal4.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace kd::invoicing::test {

// The texts of every <tag>…</tag> in xml, in order.
inline QStringList tagTexts(const QString &xml, const QString &tag)
{
    QStringList texts;
    // Matches only leaf elements without attributes. The ">" right after the name keeps vICMS from
    // matching vICMSST. The text comes back raw, with entities not decoded.
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(tag));
    for (auto it = re.globalMatch(xml); it.hasNext();)
        texts << it.next().captured(1);
    return texts;
}

// The first block <tag ...>…</tag>, or every one of them.
inline QStringList blocks(const QString &xml, const QString &tag)
{
    QStringList found;
    // The space or ">" after the name keeps "det" from matching detPag and "ICMS" from matching
    // ICMSTot or ICMSUFDest. The lazy match ends at the first closing tag, and the dot has to
    // match line breaks for indented XML.
    const QRegularExpression re(QStringLiteral("<%1[ >].*?</%1>").arg(tag),
                                QRegularExpression::DotMatchesEverythingOption);
    for (auto it = re.globalMatch(xml); it.hasNext();)
        found << it.next().captured(0);
    return found;
}

inline text::Decimal4 money(const QString &text)
{
    // Text that does not parse counts as zero, so it surfaces as a wrong sum instead of stopping
    // the check.
    return text::Decimal4::parse(text.toStdString()).value_or(text::Decimal4());
}

inline text::Decimal4 sumOf(const QStringList &texts)
{
    text::Decimal4 sum;
    for (const QString &t : texts)
        sum += money(t);
    return sum;
}

// Adds up every occurrence in the block, so the caller must pass a block narrow enough to hold
// just the values it means.
inline text::Decimal4 field(const QString &block, const QString &tag)
{
    return sumOf(tagTexts(block, tag));
}

// The rules broken, as "W08 vFrete: 100.00 != 99.99"; empty when all hold.
inline QStringList brokenTotalRules(const QString &xml)
{
    QStringList broken;
    // Without an ICMSTot group this is an empty string, every total reads as zero, and each rule
    // whose items do not sum to zero is reported.
    const QString tot = blocks(xml, QStringLiteral("ICMSTot")).value(0);
    // The total as written comes first in the message and the expected value second: items of
    // 33.33 and 66.66 against a written 100.00 give "100.00 != 99.99".
    auto check = [&](const char *rule, const QString &tag, text::Decimal4 expected) {
        const text::Decimal4 got = field(tot, tag);
        if (got != expected)
            broken << QStringLiteral("%1 %2: %3 != %4")
                          .arg(QLatin1String(rule), tag, QString::fromStdString(got.toString(2)),
                               QString::fromStdString(expected.toString(2)));
    };
    struct Sums
    {
        text::Decimal4 vBC, vICMS, vBCST, vST, vProd, vFrete, vSeg, vDesc, vOutro, vIPI, vIPIDevol,
            vFCPUFDest, vICMSUFDest, vICMSUFRemet, vTotTrib;
    } s;
    for (const QString &det : blocks(xml, QStringLiteral("det"))) {
        const QString prod = blocks(det, QStringLiteral("prod")).value(0);
        const QString icms = blocks(det, QStringLiteral("ICMS")).value(0);
        const QString ipi = blocks(det, QStringLiteral("IPITrib")).value(0);
        const QString ufDest = blocks(det, QStringLiteral("ICMSUFDest")).value(0);
        // Only the product value depends on indTot. Items of 50.00 with indTot 1 and 20.00 with
        // indTot 0 give a vProd of 50.00, yet freight, insurance, discount and other costs count
        // for both.
        if (field(prod, QStringLiteral("indTot")) == text::Decimal4(1))
            s.vProd += field(prod, QStringLiteral("vProd"));
        s.vFrete += field(prod, QStringLiteral("vFrete"));
        s.vSeg += field(prod, QStringLiteral("vSeg"));
        s.vDesc += field(prod, QStringLiteral("vDesc"));
        s.vOutro += field(prod, QStringLiteral("vOutro"));
        // Taken from the ICMS group alone, because the IPI, PIS and COFINS groups of an item can
        // carry a vBC too.
        s.vBC += field(icms, QStringLiteral("vBC"));
        s.vICMS += field(icms, QStringLiteral("vICMS"));
        s.vBCST += field(icms, QStringLiteral("vBCST"));
        // The tag is vICMSST in the item but vST in the total.
        s.vST += field(icms, QStringLiteral("vICMSST"));
        s.vIPI += field(ipi, QStringLiteral("vIPI"));
        s.vIPIDevol += field(det, QStringLiteral("vIPIDevol"));
        s.vFCPUFDest += field(ufDest, QStringLiteral("vFCPUFDest"));
        s.vICMSUFDest += field(ufDest, QStringLiteral("vICMSUFDest"));
        s.vICMSUFRemet += field(ufDest, QStringLiteral("vICMSUFRemet"));
        s.vTotTrib += field(det, QStringLiteral("vTotTrib"));
    }
    check("W03", QStringLiteral("vBC"), s.vBC);
    check("W04", QStringLiteral("vICMS"), s.vICMS);
    check("W04c", QStringLiteral("vFCPUFDest"), s.vFCPUFDest);
    check("W04e", QStringLiteral("vICMSUFDest"), s.vICMSUFDest);
    check("W04g", QStringLiteral("vICMSUFRemet"), s.vICMSUFRemet);
    check("W05", QStringLiteral("vBCST"), s.vBCST);
    check("W06", QStringLiteral("vST"), s.vST);
    check("W07", QStringLiteral("vProd"), s.vProd);
    check("W08", QStringLiteral("vFrete"), s.vFrete);
    check("W09", QStringLiteral("vSeg"), s.vSeg);
    check("W10", QStringLiteral("vDesc"), s.vDesc);
    check("W12", QStringLiteral("vIPI"), s.vIPI);
    check("W12a", QStringLiteral("vIPIDevol"), s.vIPIDevol);
    check("W15", QStringLiteral("vOutro"), s.vOutro);
    // This total is optional, so it is checked only when the note carries it.
    if (!tagTexts(tot, QStringLiteral("vTotTrib")).isEmpty())
        check("W16a", QStringLiteral("vTotTrib"), s.vTotTrib);
    auto t = [&](const char *tag) { return field(tot, QLatin1String(tag)); };
    // The terms come from ICMSTot as written, not from the item sums, so a wrong total is not
    // reported again here if vNF agrees with it. For example, vProd 100.00 - vDesc 10.00 + vFrete
    // 5.00 + vIPI 8.00 must give 103.00.
    check("W16", QStringLiteral("vNF"),
          t("vProd") - t("vDesc") - t("vICMSDeson") + t("vST") + t("vFCPST") + t("vFrete")
              + t("vSeg") + t("vOutro") + t("vII") + t("vIPI") + t("vIPIDevol"));

    // YA: without payment (90) nothing is paid; otherwise what is paid covers vNF and the
    // change is the excess.
    const QStringList tPag = tagTexts(xml, QStringLiteral("tPag"));
    // Several payments add up, and a note without vTroco has a change of zero.
    const text::Decimal4 paid = sumOf(tagTexts(xml, QStringLiteral("vPag")));
    const text::Decimal4 troco = sumOf(tagTexts(xml, QStringLiteral("vTroco")));
    // One payment of type 90 is enough to take this branch, and then vNF is not compared with the
    // payments at all.
    if (tPag.contains(QStringLiteral("90"))) {
        if (!paid.isZero())
            broken << QStringLiteral("YA03 vPag of tPag 90 is not 0");
    } else if (paid - troco != t("vNF")) {
        // Paying 150.00 with 12.50 change fits a vNF of 137.50 exactly; both too little and too
        // much are reported.
        broken << QStringLiteral("YA: paid %1 - change %2 != vNF %3")
                      .arg(QString::fromStdString(paid.toString(2)),
                           QString::fromStdString(troco.toString(2)),
                           QString::fromStdString(t("vNF").toString(2)));
    }
    return broken;
}

} // namespace kd::invoicing::test
