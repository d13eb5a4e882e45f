// The fixed amounts of the tax rules and the years from which a rule changes: each written once,
// here, and read by the rules that apply it. Each rule keeps its own steps and reads a dated
// entry on its own date (the year of the period's start or of its end, as that rule says), so
// two rules that share an amount here may still differ in when and how they apply it. The rate
// brackets stand in their own table (f_ZEV_SCJY_SLXXImpl.h).
//
// Amounts are in yuan; a dated entry holds from the year it names (compared as text with the
// first four characters of a period date) until the next entry's.
#pragma once

#include <cstdint>

#include "../frame/f_RuleIntf.h"
#include "../platform/p_Currency.h"

namespace tarnwick {

// ---- The investor's deduction of expenses ----

// The deduction of a prepayment period: so much a month of the period; an entered deduction is a
// whole multiple of it.
inline constexpr Currency kDeductionPerMonth = Currency::FromInt(5000);
// The basic deduction of an annual declaration.
inline constexpr Currency kDeductionPerYear = Currency::FromInt(60000);

// ---- The special additional deductions of a year (annual declaration) ----

inline constexpr Currency kContinuingEducationCap = Currency::FromInt(8400);
inline constexpr Currency kHousingLoanInterestCap = Currency::FromInt(12000);
inline constexpr Currency kHousingRentCap = Currency::FromInt(18000);
// Supporting the elderly, by the year of the period's start.
inline constexpr TDatedValue<Currency> kElderlySupportCap[] = {{u"", Currency::FromInt(24000)},
                                                               {u"2023", Currency::FromInt(36000)}};

// ---- Commercial health insurance ----

// The deduction of a year, and of a period's schedule rows together.
inline constexpr Currency kHealthInsuranceCap = Currency::FromInt(2400);

// ---- Tax-deferred pension insurance and the personal pension ----

// The insurance's deduction: at most this share (per cent) of the investor's share of the income,
// and at most so much a month of the year up to the period's end.
inline constexpr int64_t kPensionPercentOfIncome = 6;
inline constexpr Currency kPensionCapPerMonth = Currency::FromInt(1000);
// A year's cap: of the insurance alone, of the personal pension alone, and of the two together
// where a rule counts them together.
inline constexpr Currency kPensionCapPerYear = Currency::FromInt(12000);
// Whether the personal pension is in force in a year: from 2022 the annual caps count the
// insurance and the personal pension as that year's rules do; before, the old rules apply.
inline constexpr TDatedValue<bool> kPersonalPensionInForce[] = {{u"", false}, {u"2022", true}};

// ---- Donations ----

// Whether the donation caps are those the donation summary works out for its detail rows (from
// the year the detail schedule came in) or the base alone, by the year of the period's start.
inline constexpr TDatedValue<bool> kDonationCapsByRows[] = {{u"", false}, {u"2021", true}};

// ---- The halved levy of individual businesses ----

// The income limit of the halved levy in every period for which none is configured.
inline constexpr Currency kDefaultHalvedLevyLimit = Currency::FromInt(1000000);

// ---- The annual settlement of comprehensive income ----

// Whether a year's declaration is held against the deductions already taken in the settlement of
// comprehensive income and in other business declarations, by the year of the period's end.
inline constexpr TDatedValue<bool> kDoubleDippingGuarded[] = {{u"", false}, {u"2021", true}};

// ---- The figures a declaration takes ----

// The largest income figure of a declaration (ten thousand million).
inline constexpr Currency kLargestIncomeFigure = Currency::FromInt(10000000000);

}  // namespace tarnwick
