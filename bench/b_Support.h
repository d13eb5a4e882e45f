// What the declaration benchmarks share: the floors of a load and a save (the same statements
// straight through SQLite as text, prepared and bound, batched, one query per table), the runner
// that times an operation beside them and its counters, the skip of a benchmark whose setup
// failed, and the main with its untimed check of a world.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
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
// The rows of each statement of a list.
using TPlainResults = std::vector<std::vector<TPlainRow>>;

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

// Steps `stmt` to its end, each row read into a plain struct. (A failed step shows in the
// statement's reset or finalize, which answer its error.)
inline std::vector<TPlainRow> ReadRows(sqlite3_stmt* stmt) {
  std::vector<TPlainRow> rows;
  const int columns = sqlite3_column_count(stmt);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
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
  return rows;
}

// Runs every select of `statements` straight on `db`, reading each row into a plain struct.
[[gnu::noinline]] inline TPlainResults ReadPlain(sqlite3* db, const std::vector<std::string>& statements) {
  TPlainResults results;
  results.reserve(statements.size());
  for (const std::string& sql : statements) {
    sqlite3_stmt* stmt = nullptr;
    Check(db, sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr), sql);
    results.push_back(ReadRows(stmt));
    const int rc = sqlite3_finalize(stmt);
    Check(db, rc, sql);
  }
  return results;
}

// ---- The honest floors: the same rows through SQLite's cheapest ways ----

// A statement of the log with its literals taken out: the text with a parameter in place of
// each literal (runs of blanks made one, so that the padded amounts of one statement shape
// share a text), and the literals to bind, in order.
struct TLiteral {
  int type = SQLITE_TEXT;  // SQLITE_TEXT, SQLITE_INTEGER or SQLITE_FLOAT
  std::string text;
  int64_t integer = 0;
  double real = 0;
};
struct TShaped {
  std::string shape;
  std::vector<TLiteral> literals;
};

inline bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Takes the literals out of `sql` (text literals in quotes, numbers that stand alone). A number
// after BY stays, as a column number of ORDER BY or GROUP BY is no value.
inline TShaped Shape(const std::string& sql) {
  TShaped out;
  std::string& shape = out.shape;
  for (size_t i = 0; i < sql.size();) {
    const char c = sql[i];
    if (c == '\'') {
      TLiteral& lit = out.literals.emplace_back();
      for (++i; i < sql.size(); ++i) {
        if (sql[i] == '\'') {
          if (i + 1 < sql.size() && sql[i + 1] == '\'') {
            lit.text += '\'';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        lit.text += sql[i];
      }
      shape += '?';
    } else if (std::isdigit(static_cast<unsigned char>(c)) && (i == 0 || !IsWordChar(sql[i - 1])) &&
               !(shape.size() >= 3 && shape.compare(shape.size() - 3, 3, "BY ") == 0)) {
      size_t end = i;
      while (end < sql.size() && (std::isdigit(static_cast<unsigned char>(sql[end])) || sql[end] == '.')) ++end;
      const std::string number = sql.substr(i, end - i);
      TLiteral& lit = out.literals.emplace_back();
      if (number.find('.') == std::string::npos) {
        lit.type = SQLITE_INTEGER;
        lit.integer = std::stoll(number);
      } else {
        lit.type = SQLITE_FLOAT;
        lit.real = std::stod(number);
      }
      shape += '?';
      i = end;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      if (!shape.empty() && shape.back() != ' ') shape += ' ';
      ++i;
    } else {
      shape += c;
      ++i;
    }
  }
  return out;
}

// The statements of a log prepared once per shape, each with the literals it binds. (The
// preparation is untimed: a host that prepares its statements does so once.)
class TPrepared {
 public:
  TPrepared(sqlite3* db, const std::vector<std::string>& statements) : db_(db) {
    std::map<std::string, sqlite3_stmt*> byShape;
    for (const std::string& sql : statements) {
      TShaped shaped = Shape(sql);
      sqlite3_stmt*& stmt = byShape[shaped.shape];
      if (!stmt) {
        Check(db,
              sqlite3_prepare_v3(db, shaped.shape.data(), static_cast<int>(shaped.shape.size()),
                                 SQLITE_PREPARE_PERSISTENT, &stmt, nullptr),
              shaped.shape);
        owned_.push_back(stmt);
      }
      runs_.push_back({stmt, std::move(shaped.literals)});
    }
  }
  ~TPrepared() {
    for (sqlite3_stmt* stmt : owned_) sqlite3_finalize(stmt);
  }
  TPrepared(const TPrepared&) = delete;
  TPrepared& operator=(const TPrepared&) = delete;

  size_t Shapes() const { return owned_.size(); }

  // Binds and runs every statement in order, inside one transaction when `transaction`, each
  // row read into a plain struct.
  [[gnu::noinline]] TPlainResults Run(bool transaction) {
    TPlainResults results;
    results.reserve(runs_.size());
    if (transaction) Check(db_, sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr), "BEGIN");
    for (const TRun& run : runs_) {
      sqlite3_stmt* stmt = run.stmt;
      for (size_t i = 0; i < run.literals.size(); ++i) {
        const TLiteral& lit = run.literals[i];
        const int at = static_cast<int>(i) + 1;
        if (lit.type == SQLITE_INTEGER)
          sqlite3_bind_int64(stmt, at, lit.integer);
        else if (lit.type == SQLITE_FLOAT)
          sqlite3_bind_double(stmt, at, lit.real);
        else
          sqlite3_bind_text(stmt, at, lit.text.data(), static_cast<int>(lit.text.size()), SQLITE_STATIC);
      }
      results.push_back(ReadRows(stmt));
      const int rc = sqlite3_reset(stmt);
      Check(db_, rc, sqlite3_sql(stmt));
    }
    if (transaction) Check(db_, sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), "COMMIT");
    return results;
  }

 private:
  struct TRun {
    sqlite3_stmt* stmt;
    std::vector<TLiteral> literals;
  };
  sqlite3* db_;
  std::vector<sqlite3_stmt*> owned_;
  std::vector<TRun> runs_;
};

// Where `sql` names one person (" AND NSRID='...'", the forms the statements use): the
// condition's place and length, and the person's code; nothing when it names none.
struct TPersonCondition {
  size_t at = std::string::npos, length = 0;
  std::string nsrid;
};
inline TPersonCondition PersonCondition(const std::string& sql) {
  for (const char* form : {" AND NSRID='", " AND NSRID = '"}) {
    const size_t at = sql.find(form);
    if (at == std::string::npos) continue;
    const size_t from = at + std::strlen(form), end = sql.find('\'', from);
    if (end == std::string::npos || sql.compare(end, 2, "''") == 0) continue;
    return {at, end + 1 - at, sql.substr(from, end - from)};
  }
  return {};
}

// The writes of a log batched as text: first the DELETEs of one person each, those alike but for
// the person made one per 500 persons (NSRID IN (...)), and any other statement as it is, in
// the order they came; then the INSERTs and REPLACEs, those of one table and column list as
// multi-row statements of up to 500 rows, in the order their first row came. That is the same
// rows as the log writes when a later statement never removes what an earlier one wrote, as in
// a save that clears each investor's rows and writes them anew (SameContents checks it).
inline std::vector<std::string> Batched(const std::vector<std::string>& statements) {
  constexpr size_t kRows = 500;
  struct TGroup {
    std::string head;                // the statement up to VALUES, or the DELETE without its person
    size_t at = 0;                   // a DELETE's place of the condition on the person
    std::vector<std::string> items;  // rows (VALUES tuples) or persons ('...')
  };
  std::vector<TGroup> deletes, writes;
  std::map<std::string, size_t> deleteOf, writeOf;
  std::vector<std::string> out;
  const auto groupOf = [](std::vector<TGroup>& groups, std::map<std::string, size_t>& index, const std::string& head,
                          size_t at) -> TGroup& {
    const auto [it, added] = index.emplace(head, groups.size());
    if (added) groups.push_back({head, at, {}});
    return groups[it->second];
  };
  for (const std::string& sql : statements) {
    const size_t start = sql.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    const bool write = sql.compare(start, 6, "INSERT") == 0 || sql.compare(start, 7, "REPLACE") == 0;
    const size_t values = write ? sql.find("VALUES") : std::string::npos;
    if (values != std::string::npos) {
      std::string tuple = sql.substr(values + 6);
      while (!tuple.empty() && (tuple.back() == ' ' || tuple.back() == ';')) tuple.pop_back();
      groupOf(writes, writeOf, sql.substr(start, values - start), 0).items.push_back(std::move(tuple));
      continue;
    }
    const TPersonCondition person = sql.compare(start, 6, "DELETE") == 0 ? PersonCondition(sql) : TPersonCondition{};
    if (person.at == std::string::npos) {
      out.push_back(sql);
      continue;
    }
    std::string head = sql;
    head.erase(person.at, person.length);
    groupOf(deletes, deleteOf, head, person.at).items.push_back("'" + person.nsrid + "'");
  }
  for (const TGroup& group : deletes)
    for (size_t i = 0; i < group.items.size(); i += kRows) {
      std::string persons;
      for (size_t j = i; j < group.items.size() && j < i + kRows; ++j) persons += (j == i ? "" : ", ") + group.items[j];
      std::string sql = group.head;
      sql.insert(group.at, " AND NSRID IN (" + persons + ")");
      out.push_back(std::move(sql));
    }
  for (const TGroup& group : writes)
    for (size_t i = 0; i < group.items.size(); i += kRows) {
      std::string sql = group.head + "VALUES ";
      for (size_t j = i; j < group.items.size() && j < i + kRows; ++j) sql += (j == i ? "" : ", ") + group.items[j];
      out.push_back(std::move(sql));
    }
  return out;
}

// The selects of a log made set-wise: the condition on one person dropped, so that one query
// per table (and per other condition) reads what the per-person queries read.
inline std::vector<std::string> PerTable(const std::vector<std::string>& selects) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (std::string sql : selects) {
    const TPersonCondition person = PersonCondition(sql);
    if (person.at != std::string::npos) sql.erase(person.at, person.length);
    if (seen.insert(sql).second) out.push_back(sql);
  }
  return out;
}

// Every row of every table of `db`, as sorted text: two databases that hold the same rows give
// the same text, whatever order the rows were written in.
inline std::vector<std::string> Contents(sqlite3* db) {
  const auto tables = ReadPlain(db, {"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"});
  std::vector<std::string> lines;
  for (const TPlainRow& name : tables[0]) {
    const auto rows = ReadPlain(db, {"SELECT * FROM \"" + name[0].text + "\""});
    for (const TPlainRow& row : rows[0]) {
      std::string line = name[0].text;
      for (const TPlainValue& v : row)
        line += "|" + std::to_string(v.type) + ":" + std::to_string(v.integer) + ":" + std::to_string(v.real) + ":" +
                v.text;
      lines.push_back(std::move(line));
    }
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Throws unless `step` leaves the rows of `db` as they were: a floor that wrote other rows than
// the operation would measure something else.
template <class F>
void SameContents(sqlite3* db, const char* floor, F&& step) {
  const std::vector<std::string> before = Contents(db);
  step();
  if (Contents(db) != before) throw Exception(ToWide(std::string(floor) + " wrote other rows than the operation"));
}

// A floor's time over all iterations, under its name ("" for the plain floor: the same
// statements as text).
struct TFloor {
  std::string name;
  double seconds = 0;
};

// The counters of a benchmark timed by hand beside its floors: each floor's time ("floor_ms",
// "<name>_ms") and our time over it ("ratio", "ratio_<name>").
inline void ReportFloors(benchmark::State& state, double ours, const std::vector<TFloor>& floors) {
  const auto iterations = static_cast<double>(state.iterations());
  for (const TFloor& floor : floors) {
    if (floor.seconds <= 0) continue;
    state.counters[floor.name.empty() ? "floor_ms" : floor.name + "_ms"] = floor.seconds * 1e3 / iterations;
    state.counters[floor.name.empty() ? "ratio" : "ratio_" + floor.name] = ours / floor.seconds;
  }
}

// The same for a benchmark whose argument is the number of investors, with our time per
// investor and the size for the growth (BigO).
inline void Report(benchmark::State& state, double ours, const std::vector<TFloor>& floors) {
  ReportFloors(state, ours, floors);
  const auto investors = static_cast<double>(state.range(0));
  state.counters["us_per_investor"] = ours * 1e6 / static_cast<double>(state.iterations()) / investors;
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

// A floor to time beside an operation: its name ("" for the plain floor) and its run, which
// answers the rows it read.
struct TFloorRun {
  std::string name;
  std::function<TPlainResults()> run;
};

// Times `operation` (it throws when it fails) and after it, each iteration, every floor in order.
// What each answers is kept to the end of the iteration, so that no destruction is timed.
template <class F>
void TimeBeside(benchmark::State& state, F&& operation, const std::vector<TFloorRun>& floors) {
  using TResult = std::invoke_result_t<F&>;
  std::vector<TFloor> times;
  for (const TFloorRun& floor : floors) times.push_back({floor.name});
  double ours = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    std::conditional_t<std::is_void_v<TResult>, bool, TResult> kept{};
    if (Failed(state, [&] {
          if constexpr (std::is_void_v<TResult>)
            operation();
          else
            kept = operation();
        }))
      return;
    Clock::time_point t1 = Clock::now();
    state.SetIterationTime(Seconds(t1 - t0));
    ours += Seconds(t1 - t0);
    std::vector<TPlainResults> read(floors.size());
    for (size_t i = 0; i < floors.size(); ++i) {
      read[i] = floors[i].run();
      const Clock::time_point t2 = Clock::now();
      times[i].seconds += Seconds(t2 - t1);
      t1 = t2;
    }
  }
  Report(state, ours, times);
}

// Times a load (`load` runs it, throws when it fails and answers what it loaded) beside its
// floors on the same connection, each read into plain structs: the same selects as text
// ("floor_ms", "ratio"), prepared once and bound ("prepared"), and one query per table instead
// of one per person ("per_table", checked once to read as many rows).
template <class F>
void RunLoad(benchmark::State& state, sqlite3* db, const std::vector<std::string>& selects, F&& load) {
  std::unique_ptr<TPrepared> prepared;
  std::vector<std::string> perTable;
  if (Failed(state, [&] {
        prepared = std::make_unique<TPrepared>(db, selects);
        perTable = PerTable(selects);
        size_t rows = 0, setWise = 0;
        for (const auto& result : ReadPlain(db, selects)) rows += result.size();
        for (const auto& result : ReadPlain(db, perTable)) setWise += result.size();
        if (setWise != rows) throw Exception(u"the queries per table read other rows than the load");
      }))
    return;
  TimeBeside(state, load,
             {{"", [&] { return ReadPlain(db, selects); }},
              {"prepared", [&] { return prepared->Run(false); }},
              {"per_table", [&] { return ReadPlain(db, perTable); }}});
}

// Times a save (`save` runs it and throws when it fails) beside its floors on the same
// connection, each in one transaction: the same statements replayed as text ("floor_ms",
// "ratio"), prepared once and bound ("prepared"), and the same rows batched as text
// ("batched"); each floor checked once to leave the rows the save left.
template <class F>
void RunSave(benchmark::State& state, sqlite3* db, const std::vector<std::string>& statements, F&& save) {
  std::unique_ptr<TPrepared> prepared;
  std::vector<std::string> batched;
  if (Failed(state, [&] {
        prepared = std::make_unique<TPrepared>(db, statements);
        batched = Batched(statements);
        SameContents(db, "the replay", [&] { Replay(db, statements); });
        SameContents(db, "the prepared floor", [&] { prepared->Run(true); });
        SameContents(db, "the batched floor", [&] { Replay(db, batched); });
      }))
    return;
  TimeBeside(state, save,
             {{"",
               [&] {
                 Replay(db, statements);
                 return TPlainResults();
               }},
              {"prepared", [&] { return prepared->Run(true); }},
              {"batched", [&] {
                 Replay(db, batched);
                 return TPlainResults();
               }}});
}

// The sizes of the declaration benchmarks, in investors.
#define TW_DECLARATION_SIZES(b) \
  b->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)

// The main of a benchmark program. With --tw_check_world=N it only builds the program's world of
// N investors and checks it (`checkWorld`, untimed: it throws when the world is not valid), so
// that the tests can prove the largest size valid without timing it; otherwise it runs the
// benchmarks. Exits non-zero when the world or any benchmark failed.
inline int Main(int argc, char** argv, const char* program, const std::function<void(int32_t)>& checkWorld) {
  constexpr const char* kCheckWorld = "--tw_check_world=";
  if (argc == 2 && std::strncmp(argv[1], kCheckWorld, std::strlen(kCheckWorld)) == 0) {
    const long investors = std::strtol(argv[1] + std::strlen(kCheckWorld), nullptr, 10);
    try {
      if (investors <= 0) throw Exception(u"the number of investors must be a positive number");
      checkWorld(static_cast<int32_t>(investors));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: the declaration of %ld investors: %s\n", program, investors,
                   ToAnsi(ExceptionMessage(e)).c_str());
      return 1;
    }
    std::printf("%s: the declaration of %ld investors loads, calculates, checks clean and saves\n", program, investors);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return AnyFailed() ? 1 : 0;
}

}  // namespace tarnwick::bench_support
