// What the declaration benchmarks share: the floors (the same statements straight through
// SQLite, the same selects read straight into plain structs), the counters of a benchmark timed
// by hand beside its floor, and the skip of a benchmark whose setup failed.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/p_Exceptions.h"
#include "platform/p_String.h"

namespace tarnwick::bench_support {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

inline void Check(sqlite3* db, int rc, const std::string& what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw Exception(ToWide(what + ": " + sqlite3_errmsg(db)));
}

// A value of a column as plain C++ reads it.
struct TPlainValue {
  int type = SQLITE_NULL;
  int64_t integer = 0;
  double real = 0;
  std::string text;
};
using TPlainRow = std::vector<TPlainValue>;

// Runs every statement of `statements` straight on `db` inside one transaction. (Kept out of
// line, as ReadPlain, so that a profile tells the floor from the operation.)
[[gnu::noinline]] inline void Replay(sqlite3* db, const std::vector<std::string>& statements) {
  Check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), "BEGIN");
  for (const std::string& sql : statements) {
    sqlite3_stmt* stmt = nullptr;
    Check(db, sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr), sql);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
    sqlite3_finalize(stmt);
    Check(db, rc, sql);
  }
  Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "COMMIT");
}

// Runs every select of `statements` straight on `db`, reading each row into a plain struct.
[[gnu::noinline]] inline std::vector<std::vector<TPlainRow>> ReadPlain(sqlite3* db,
                                                                       const std::vector<std::string>& statements) {
  std::vector<std::vector<TPlainRow>> results;
  results.reserve(statements.size());
  for (const std::string& sql : statements) {
    sqlite3_stmt* stmt = nullptr;
    Check(db, sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr), sql);
    std::vector<TPlainRow>& rows = results.emplace_back();
    const int columns = sqlite3_column_count(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      TPlainRow& row = rows.emplace_back(static_cast<size_t>(columns));
      for (int i = 0; i < columns; ++i) {
        TPlainValue& v = row[static_cast<size_t>(i)];
        v.type = sqlite3_column_type(stmt, i);
        if (v.type == SQLITE_INTEGER) v.integer = sqlite3_column_int64(stmt, i);
        if (v.type == SQLITE_FLOAT) v.real = sqlite3_column_double(stmt, i);
        if (v.type == SQLITE_TEXT)
          v.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                        static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
      }
    }
    sqlite3_finalize(stmt);
    Check(db, rc, sql);
  }
  return results;
}

// The counters of a benchmark timed by hand beside its floor (none when `floor` is 0): the
// floor's time, our time over it, and our time per investor (`investors`, else the benchmark's
// argument).
inline void Report(benchmark::State& state, double ours, double floor, double investors = 0) {
  if (investors <= 0) investors = static_cast<double>(state.range(0));
  const auto iterations = static_cast<double>(state.iterations());
  if (floor > 0) {
    state.counters["floor_ms"] = floor * 1e3 / iterations;
    state.counters["ratio"] = ours / floor;
  }
  state.counters["us_per_investor"] = ours * 1e6 / iterations / investors;
  state.SetComplexityN(state.range(0));
}

// Whether a benchmark failed (Failed says so): the program then ends with a non-zero status.
inline bool& AnyFailed() {
  static bool failed = false;
  return failed;
}

// Runs `body`; a failure skips the benchmark with its message.
template <class F>
bool Failed(benchmark::State& state, F&& body) {
  try {
    body();
    return false;
  } catch (const std::exception& e) {
    state.SkipWithError(ToAnsi(ExceptionMessage(e)).c_str());
    AnyFailed() = true;
    return true;
  }
}

}  // namespace tarnwick::bench_support
