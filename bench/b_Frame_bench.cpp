// How the frame's hot paths scale: loaders fill rows column by column by name, and every
// statement is made with FormatSQL.
#include <benchmark/benchmark.h>

#include "frame/f_BusinessImpl.h"
#include "frame/f_CommonIntf.h"

namespace tarnwick {
namespace {

// A row as wide as the widest of the declarations.
// clang-format off
#define TWIDEROW_PROPS(P) \
  P(Integer, C00)     \
  P(WideString, C01)  \
  P(Currency, C02)    \
  P(WideString, C03)  \
  P(Currency, C04)    \
  P(WideString, C05)  \
  P(Currency, C06)    \
  P(WideString, C07)  \
  P(Currency, C08)    \
  P(WideString, C09)  \
  P(Integer, C10)     \
  P(WideString, C11)  \
  P(Currency, C12)    \
  P(WideString, C13)  \
  P(Currency, C14)    \
  P(WideString, C15)  \
  P(Currency, C16)    \
  P(WideString, C17)  \
  P(Currency, C18)    \
  P(WideString, C19)  \
  P(Integer, C20)     \
  P(WideString, C21)  \
  P(Currency, C22)    \
  P(WideString, C23)  \
  P(Currency, C24)    \
  P(WideString, C25)  \
  P(Currency, C26)    \
  P(WideString, C27)  \
  P(Currency, C28)    \
  P(WideString, C29)  \
  P(Integer, C30)     \
  P(WideString, C31)  \
  P(Currency, C32)    \
  P(WideString, C33)  \
  P(Currency, C34)    \
  P(WideString, C35)  \
  P(Currency, C36)    \
  P(WideString, C37)  \
  P(Currency, C38)    \
  P(WideString, C39)  \
  P(Integer, C40)     \
  P(WideString, C41)  \
  P(Currency, C42)    \
  P(WideString, C43)  \
  P(Currency, C44)    \
  P(WideString, C45)  \
  P(Currency, C46)    \
  P(WideString, C47)  \
  P(Currency, C48)    \
  P(WideString, C49)  \
  P(Integer, C50)     \
  P(WideString, C51)  \
  P(Currency, C52)    \
  P(WideString, C53)  \
  P(Currency, C54)    \
  P(WideString, C55)  \
  P(Currency, C56)    \
  P(WideString, C57)  \
  P(Currency, C58)    \
  P(WideString, C59)  \
  P(Integer, C60)     \
  P(WideString, C61)  \
  P(Currency, C62)    \
  P(WideString, C63)  \
  P(Currency, C64)    \
  P(WideString, C65)  \
  P(Currency, C66)    \
  P(WideString, C67)  \
  P(Currency, C68)    \
  P(WideString, C69)
// clang-format on

class TWideRow final : public TBusinessObject {
  TW_PUBLISHED_PLAIN(TWideRow, TBusinessObject, TWIDEROW_PROPS)
};

// Loading N rows of 70 columns: the cost per row must not grow with the number of columns
// beyond the columns themselves.
void BM_LoadRowsByColumnName(benchmark::State& state) {
  std::vector<WideString> columns;
  for (int i = 0; i < 70; ++i) columns.push_back(u"c" + IntToWide(100 + i).substr(1));
  columns.push_back(u"NOT_A_PROPERTY");
  const auto rows = state.range(0);
  for (auto _ : state) {
    for (int64_t r = 0; r < rows; ++r) {
      ComPtr<TWideRow> row = NewObject<TWideRow>();
      for (size_t c = 0; c < columns.size(); ++c)
        if (row->HasProp(columns[c])) row->SetPropTextByName(columns[c], c % 5 == 0 ? u"17" : u"1234.5");
      benchmark::DoNotOptimize(row.get());
    }
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_LoadRowsByColumnName)->Arg(100)->Arg(1000);

// FormatSQL must be linear in the length of its result, however many quotes a text holds.
void BM_FormatSQLLongText(benchmark::State& state) {
  AnsiString text;
  for (int64_t i = 0; i < state.range(0); ++i) text += i % 7 ? "名" : "'";
  for (auto _ : state) {
    AnsiString sql =
        FormatSQL("UPDATE T SET SM=%q, JE=%16.2f WHERE KJYWRID=%d", {text, Currency::FromRaw(12345678), 1});
    benchmark::DoNotOptimize(sql);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FormatSQLLongText)->Range(64, 65536)->Complexity(benchmark::oN);

}  // namespace
}  // namespace tarnwick

BENCHMARK_MAIN();
