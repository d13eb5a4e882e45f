#include "schedules/f_ZEV_SCJY_SLXXImpl.h"

#include <gtest/gtest.h>

#include "rh_Host.h"
#include "support/t_HostSupport.h"

namespace tarnwick {
namespace {

using testing_support::Amount;

enum class By { Income, Tax };

struct RateCase {
  By by;
  Currency value;
  const char16_t* rate;  // "0" with deduction "0": no bracket holds the value
  const char16_t* deduction;
  const char* note;
};

// Every bracket boundary by income and by tax, the values between two brackets' two-decimal
// bounds (which belong to the upper bracket), negatives (no bracket) and the extremes of the
// amount type (the open bracket's bound is never multiplied).
TEST(SLXXManager, RateLookupsByIncomeAndByTax) {
  refhost::TRefHost host;
  ComPtr<ISLXXManager> rates = NewObject<TSLXXManager>();
  const RateCase cases[] = {
      {By::Income, Amount(u"0"), u"0.05", u"0", "lowest income"},
      {By::Income, Amount(u"0.0001"), u"0.05", u"0", ""},
      {By::Income, Amount(u"30000"), u"0.05", u"0", "top of bracket 1"},
      {By::Income, Amount(u"30000.005"), u"0.10", u"1500", "between 30000 and 30000.01"},
      {By::Income, Amount(u"30000.01"), u"0.10", u"1500", ""},
      {By::Income, Amount(u"90000"), u"0.10", u"1500", "top of bracket 2"},
      {By::Income, Amount(u"90000.0099"), u"0.20", u"10500", "between 90000 and 90000.01"},
      {By::Income, Amount(u"90000.01"), u"0.20", u"10500", ""},
      {By::Income, Amount(u"300000"), u"0.20", u"10500", "top of bracket 3"},
      {By::Income, Amount(u"300000.0001"), u"0.30", u"40500", ""},
      {By::Income, Amount(u"300000.01"), u"0.30", u"40500", ""},
      {By::Income, Amount(u"500000"), u"0.30", u"40500", "top of bracket 4"},
      {By::Income, Amount(u"500000.005"), u"0.35", u"65500", ""},
      {By::Income, Amount(u"500000.01"), u"0.35", u"65500", ""},
      {By::Income, Currency::Max(), u"0.35", u"65500", "largest amount"},
      {By::Income, Amount(u"-0.0001"), u"0", u"0", "negative"},
      {By::Income, Amount(u"-30000"), u"0", u"0", "negative"},
      {By::Income, Currency::Min(), u"0", u"0", "smallest amount"},

      {By::Tax, Amount(u"0"), u"0.05", u"0", "lowest tax"},
      {By::Tax, Amount(u"1500"), u"0.05", u"0", "top of bracket 1"},
      {By::Tax, Amount(u"1500.0005"), u"0.10", u"1500", "between 1500 and 1500.001"},
      {By::Tax, Amount(u"1500.001"), u"0.10", u"1500", ""},
      {By::Tax, Amount(u"7500"), u"0.10", u"1500", "top of bracket 2"},
      {By::Tax, Amount(u"7500.0001"), u"0.20", u"10500", ""},
      {By::Tax, Amount(u"7500.002"), u"0.20", u"10500", ""},
      {By::Tax, Amount(u"49500"), u"0.20", u"10500", "top of bracket 3"},
      {By::Tax, Amount(u"49500.003"), u"0.30", u"40500", ""},
      {By::Tax, Amount(u"109500"), u"0.30", u"40500", "top of bracket 4"},
      {By::Tax, Amount(u"109500.0001"), u"0.35", u"65500", "between 109500 and 109500.0035"},
      {By::Tax, Amount(u"109500.0035"), u"0.35", u"65500", ""},
      {By::Tax, Currency::Max(), u"0.35", u"65500", "largest amount"},
      {By::Tax, Amount(u"-0.0001"), u"0", u"0", "negative"},
      {By::Tax, Currency::Min(), u"0", u"0", "smallest amount"},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(std::string(c.by == By::Income ? "income " : "tax ") + ToAnsi(c.value.ToText(4)) + " " + c.note);
    // Outs holding something else beforehand: a value outside every bracket must clear them.
    Currency sl = Amount(u"9"), sskcs = Amount(u"9");
    const int32_t r = c.by == By::Income ? rates->GetSLAndSSKCSByYNSSDE(c.value, sl, sskcs)
                                         : rates->GetSLAndSSKCSByYNSE(c.value, sl, sskcs);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(sl, Amount(c.rate));
    EXPECT_EQ(sskcs, Amount(c.deduction));
  }
  // Nothing went wrong on the way: no error line.
  for (const refhost::TLogLine& l : host.Debugger().Lines())
    EXPECT_TRUE(l.kind == refhost::TLogLine::Kind::TraceEnter || l.kind == refhost::TLogLine::Kind::TraceLeave)
        << ToAnsi(l.text);
}

// Within each bracket the tax of income x is x * rate - deduction, and looking that tax up
// again leads back to the same bracket: the two lookups agree, also on both sides of every
// bound. (One ten-thousandth above a bound the tax rounds back onto the bound itself, so the
// incomes here are a cent apart, as declared incomes are.)
TEST(SLXXManager, TaxOfAnIncomeLeadsBackToItsBracket) {
  refhost::TRefHost host;
  ComPtr<ISLXXManager> rates = NewObject<TSLXXManager>();
  for (const char16_t* income : {u"0.01", u"29999.99", u"30000", u"30000.01", u"60000", u"90000", u"90000.01",
                                 u"300000", u"300000.01", u"500000", u"500000.01", u"1234567.89"}) {
    SCOPED_TRACE(ToAnsi(income));
    Currency sl, sskcs, taxSl, taxSskcs;
    ASSERT_EQ(rates->GetSLAndSSKCSByYNSSDE(Amount(income), sl, sskcs), 0);
    const Currency tax = Amount(income) * sl - sskcs;
    ASSERT_EQ(rates->GetSLAndSSKCSByYNSE(tax, taxSl, taxSskcs), 0);
    EXPECT_EQ(taxSl, sl);
    EXPECT_EQ(taxSskcs, sskcs);
  }
}

}  // namespace
}  // namespace tarnwick
