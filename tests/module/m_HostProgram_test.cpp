// The command-line program tarnwick-host as its user runs it: the built binary on the shipped
// samples, each run a process of its own over a database file in a fresh folder. What it
// prints, the exit status, the workbooks it writes and what the database file holds.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "rh_Database.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// The program lies beside the library in the build folder.
const std::string kProgram = fs::path(TW_LIBRARY_PATH).parent_path().string() + "/tarnwick-host";

struct TRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const std::string& path) {
  std::ifstream f(path);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class HostProgram : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kProgram)) << kProgram << " is not built";
    char pattern[] = "/tmp/tw-host-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    db = dir + "/declaration.db";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  // The program with `args` (quoted by the caller where needed), over this test's database
  // and with the workbooks in this test's folder unless the arguments say otherwise.
  TRun Host(const std::string& args) {
    const std::string command = env + kProgram + " --db " + db + " --out " + dir + " --no-progress " + args + " >" +
                                dir + "/out.txt 2>" + dir + "/err.txt";
    TRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadAll(dir + "/out.txt");
    run.err = ReadAll(dir + "/err.txt");
    return run;
  }

  // Runs SQL on the database file, as another program would.
  void Sql(const std::string& sql) { MakeObject<refhost::TDatabase>(db)->Execute(sql); }
  std::string Dump() { return MakeObject<refhost::TDatabase>(db)->DumpFile(); }

  std::string dir;
  std::string db;
  std::string env;  // variables of the environment before the program ("NAME=value ")
};

// The cells of the investors' table by investor: name, share, taxable income, rate, tax,
// reductions, prepaid tax, tax due (and the status, when there is one).
std::map<std::string, std::vector<std::string>> InvestorTable(const std::string& out) {
  std::map<std::string, std::vector<std::string>> rows;
  std::istringstream lines(out);
  bool inTable = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("investor ", 0) == 0) inTable = true;
    if (!inTable || line.empty() || line[0] == '-' || line.rfind("investor ", 0) == 0) continue;
    std::istringstream cells(line);
    std::vector<std::string> row;
    for (std::string c; cells >> c;) row.push_back(c);
    if (row.size() > 1) rows[row[0]] = std::vector<std::string>(row.begin() + 1, row.end());
  }
  return rows;
}

// The lines of the loss make-up schedule by year: what the schedule's table prints after the year.
std::map<std::string, std::vector<std::string>> LossLines(const std::string& out) {
  std::map<std::string, std::vector<std::string>> lines;
  std::istringstream text(out);
  for (std::string line; std::getline(text, line);) {
    if (line.size() < 3 || line[0] != 'Y' || line[1] != '0') continue;
    std::istringstream cells(line);
    std::vector<std::string> row;
    for (std::string c; cells >> c;) row.push_back(c);
    if (row.size() > 2) lines[row[1]] = std::vector<std::string>(row.begin() + 2, row.end());
  }
  return lines;
}

std::vector<std::string> Workbooks(const std::string& out) {
  std::vector<std::string> paths;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("workbook: ", 0) == 0) paths.push_back(line.substr(10));
  return paths;
}

TEST_F(HostProgram, HelpNamesEveryCommandAndOptionServicesAreListedAndABadCommandLineIsRefused) {
  const TRun help = Host("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"open",
                           "download",
                           "calc",
                           "check",
                           "save",
                           "export",
                           "correct",
                           "undo",
                           "run",
                           "services",
                           "annual-open",
                           "annual-loss",
                           "annual-prefill",
                           "annual-download",
                           "annual-calc",
                           "annual-check",
                           "annual-save",
                           "annual-export",
                           "annual-correct",
                           "annual-undo",
                           "annual-run",
                           "report-query",
                           "report-file",
                           "report-change",
                           "--library",
                           "--db",
                           "--sample",
                           "--period",
                           "--year",
                           "--investor",
                           "--out",
                           "--stored",
                           "--progress",
                           "--no-progress"})
    EXPECT_NE(help.out.find(std::string("  ") + word + " "), std::string::npos) << word;

  const TRun services = Host("services");
  EXPECT_EQ(services.status, 0) << services.err;
  EXPECT_NE(services.out.find("{76BEAE87-EC7B-4A58-A8CA-C168C2B8779B}  TYJSBManager"), std::string::npos)
      << services.out;
  EXPECT_FALSE(fs::exists(db)) << "listing the services opens no database";

  for (const char* bad : {"", "declare", "open --period", "--period 2024-01-01 open", "--colour open",
                          "--year 23 annual-open", "--report-period 2023 report-query", "--period x:y open",
                          "--period=2024-02-30:2024-03-31 open", "--period 2024-06-30:2024-04-01 open",
                          "--report-period 2023-01-01:2023-13-31 report-query", "open -- --stored", "--"}) {
    const TRun run = Host(bad);
    EXPECT_EQ(run.status, 2) << bad;
    EXPECT_NE(run.err.find("--help explains"), std::string::npos) << bad << ": " << run.err;
  }
}

// The options in the forms every command line takes: a value joined by "=", an option after
// the commands, "--" before the commands, the version; the help shows examples.
TEST_F(HostProgram, TheOptionsTakeTheUsualForms) {
  const TRun version = Host("--version");
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out.rfind("tarnwick-host ", 0), 0u) << version.out;
  EXPECT_NE(Host("--help").out.find("\nExamples:\n  tarnwick-host "), std::string::npos);

  // The later --db wins over the one the test gives.
  const std::string other = dir + "/other.db";
  const TRun joined = Host("--db=" + other + " --period=2024-01-01:2024-03-31 open --investor=P002");
  ASSERT_EQ(joined.status, 0) << joined.err;
  EXPECT_NE(joined.out.find("period 2024-01-01 to 2024-03-31"), std::string::npos) << joined.out;
  EXPECT_TRUE(fs::exists(other));
  EXPECT_FALSE(fs::exists(db));

  const TRun ended = Host("--sample individual-business -- open");
  ASSERT_EQ(ended.status, 0) << ended.err;
  EXPECT_NE(ended.out.find("1 investors"), std::string::npos) << ended.out;
}

// The whole road on each shipped sample: the declaration built from the assessment
// information, the downloads, calculated, checked, saved and exported. The figures of an
// investor as worked by hand, the workbooks readable by openpyxl, and the saved figures what the
// next run opens.
TEST_F(HostProgram, TheWholeRoadOnEachSamplePrintsTheInvestorsFiguresAndWritesTheWorkbooks) {
  struct TCase {
    const char* sample;
    const char* investor;
    std::vector<std::string> cells;  // taxable income, rate, tax, reductions, prepaid tax, tax due
    size_t investors;
  };
  const TCase cases[] = {
      // 900,000 less 540,000 of costs, half of it less 15,000 (three months' deduction, confirmed
      // by the remote check) and 2,400: 162,600 at 20 % less 10,500; 4,380 prepaid in the first
      // quarter, as the recorded reply says.
      {"partnership", "P001", {"162600.00", "20%", "22020.00", "0.00", "4380.00", "17640.00"}, 3},
      // 60,000 of profit less 15,000: 45,000 at 10 % less 1,500; half of the 3,000 is relieved.
      {"individual-business", "G001", {"45000.00", "10%", "3000.00", "1500.00", "0.00", "1500.00"}, 1},
      // The assessed 10 % of 500,000 of income: 50,000 at 10 % less 1,500.
      {"sole-proprietorship", "S001", {"50000.00", "10%", "3500.00", "0.00", "0.00", "3500.00"}, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.sample);
    TearDown();
    SetUp();
    const TRun run = Host(std::string("--sample ") + c.sample + " run");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("built from the assessment information"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("check: every check passes"), std::string::npos) << run.out;
    const auto table = InvestorTable(run.out);
    ASSERT_EQ(table.count(c.investor), 1u) << run.out;
    const std::vector<std::string>& row = table.at(c.investor);
    ASSERT_GE(row.size(), 8u) << run.out;
    EXPECT_EQ(std::vector<std::string>(row.begin() + 2, row.begin() + 8), c.cells) << run.out;

    const std::vector<std::string> books = Workbooks(run.out);
    ASSERT_EQ(books.size(), c.investors) << run.out;
    std::string read =
        "timeout 120 /usr/bin/python3 -c 'import openpyxl, sys\nfor p in sys.argv[1:]: "
        "assert openpyxl.load_workbook(p).sheetnames, p' ";
    for (const std::string& b : books) read += " '" + b + "'";
    EXPECT_EQ(std::system(read.c_str()), 0) << "openpyxl cannot read the workbooks";

    const TRun again = Host(std::string("--sample ") + c.sample + " open");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("stored in the database"), std::string::npos) << again.out;
    EXPECT_EQ(InvestorTable(again.out), table) << again.out;
  }
}

// A declaration stored beforehand (the sample's own) is loaded rather than built, and the steps
// run on it: the same figures without the downloads' prepaid tax.
TEST_F(HostProgram, AStoredDeclarationIsLoadedCalculatedAndSaved) {
  const TRun run = Host("--stored calc check save");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("stored in the database"), std::string::npos) << run.out;
  const auto table = InvestorTable(run.out);
  ASSERT_EQ(table.count("P001"), 1u) << run.out;
  EXPECT_EQ(std::vector<std::string>(table.at("P001").begin() + 2, table.at("P001").begin() + 8),
            (std::vector<std::string>{"162600.00", "20%", "22020.00", "0.00", "0.00", "22020.00"}));
  EXPECT_EQ(InvestorTable(Host("open").out), table);
}

// check, save and export alone: a period built in this run is calculated first, and gives the
// figures of the road with calc; a stored period never calculated is refused, left as it was,
// until calc has run; stored figures calculated before are used as they are.
TEST_F(HostProgram, FiguresNeverCalculatedAreCalculatedWhenBuiltAndRefusedWhenStored) {
  const TRun calculated = Host("open calc check save export");
  ASSERT_EQ(calculated.status, 0) << calculated.err;
  for (const char* command : {"check", "save", "export"}) {
    SCOPED_TRACE(command);
    db = dir + "/" + command + ".db";
    const TRun built = Host(command);
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_NE(built.out.find("calculated the tax of the investors"), std::string::npos) << built.out;
    EXPECT_EQ(InvestorTable(built.out), InvestorTable(calculated.out)) << built.out;

    db = dir + "/stored-" + command + ".db";
    ASSERT_EQ(Host("--stored open").status, 0);
    const std::string before = Dump();
    const TRun stored = Host(command);
    EXPECT_EQ(stored.status, 1) << stored.out;
    EXPECT_NE(stored.err.find(std::string("tarnwick-host: ") + command +
                              ": the figures of the period stored in the database were never calculated"),
              std::string::npos)
        << stored.err;
    EXPECT_NE(stored.err.find(std::string("run calc first, as in: tarnwick-host calc ") + command), std::string::npos)
        << stored.err;
    EXPECT_TRUE(Dump() == before) << "the refusal changed the database file";
  }
  ASSERT_EQ(Host("calc save").status, 0);
  const TRun exported = Host("export");
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out.find("calculated the tax"), std::string::npos) << exported.out;
  EXPECT_EQ(Workbooks(exported.out).size(), 3u) << exported.out;

  // The annual road alike; its stored year made one never calculated by clearing the figures.
  const std::string annual = "--sample individual-business ";
  for (const std::string command : {"annual-check", "annual-save", "annual-export"}) {
    SCOPED_TRACE(command);
    db = dir + "/" + command + ".db";
    const TRun built = Host(annual + command);
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_NE(built.out.find("calculated the annual tax of the investors"), std::string::npos) << built.out;

    db = dir + "/stored-" + command + ".db";
    ASSERT_EQ(Host(annual + "annual-run").status, 0);
    Sql("UPDATE ZEV_SCJY_NDSB_TZZXX SET YNSSDE=0, YNSE=0; UPDATE ZEV_SCJY_NDSB_QYXX SET LRZE=0");
    const std::string before = Dump();
    const TRun stored = Host(annual + command);
    EXPECT_EQ(stored.status, 1) << stored.out;
    EXPECT_NE(stored.err.find("tarnwick-host: " + command +
                              ": the figures of the year stored in the database were never calculated"),
              std::string::npos)
        << stored.err;
    EXPECT_NE(stored.err.find("run annual-calc first, as in: tarnwick-host annual-calc " + command), std::string::npos)
        << stored.err;
    EXPECT_TRUE(Dump() == before) << "the refusal changed the database file";
  }
}

// Every operation's failure: the library's message on stderr after the operation's name and exit
// status 1; where the library gives no message, the host's text names the operation; where the
// message names no cause, the reason the library logged follows it.
TEST_F(HostProgram, EveryFailureReachesTheTerminalWithTheLibrarysMessage) {
  struct TCase {
    const char* name;
    const char* file;  // a file of a copy of the partnership sample, changed: `from` becomes `to`
    const char* from;
    const char* to;
    const char* sql;  // run on the stored declaration first
    const char* args;
    const char* expected;
  };
  const TCase cases[] = {
      {"open", "", "", "", "", "--period 2023-01-01:2023-03-31 open",
       "open (building from the assessment information) failed: 未找到所属期2023-01-01至2023-03-31的核定信息"},
      {"download", "replies.json", "\"NR005\"", "\"NR005 unrecorded\"", "", "download",
       "download (prior-year taxable income) failed: 请求NR005没有录制应答"},
      // The assessed rate of 100 % is stored and assessed alike, so that the declaration stands.
      {"calc", "hdxx.json", "\"YSSDL\": \"0\"", "\"YSSDL\": \"1\"", "UPDATE ZEV_SCJY_YJSB_QYXX SET SBFS=4, YSSDL=1",
       "calc", "calc failed: 核定应税所得率为100%，无法由成本费用换算收入总额，请检查核定信息。"},
      {"check", "", "", "", "UPDATE ZEV_SCJY_YJSB_TZZXX SET FPBL=80 WHERE NSRID='P001'", "calc check",
       "check failed: 当前投资者分配比例合计超过100%，请修改分配比例后再申报。"},
      {"save", "", "", "", "", "calc save --fail-statement 1",
       "save failed: 保存预缴申报企业信息失败。 (the library's log: disk I/O error)"},
      {"export", "", "", "", "", "--out /nonexistent/folder calc export",
       "tarnwick-host: no folder /nonexistent/folder for the workbooks: make it first, or give --out a folder"},
      {"correct", "", "", "", "", "--investor P001 correct",
       "correct of investor P001 failed: 张明 未申报成功，不能启动更正预缴申报。"},
      {"undo", "", "", "", "", "--period 2024-01-01:2024-03-31 --investor P002 undo",
       "undo of investor P002 failed: 李华 未启动更正，无需撤销更正。"},
      {"sample", "", "", "", "", "--sample /nonexistent/sample open",
       "tarnwick-host: no sample folder /nonexistent/sample"},
      {"library", "", "", "", "", "--library /nonexistent/libtarnwick.so open",
       "tarnwick-host: cannot load the library /nonexistent/libtarnwick.so"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const std::string sample = dir + "/sample";
    fs::copy(std::string(TW_SOURCE_DIR) + "/samples/partnership", sample);
    if (*c.file) {
      const std::string path = sample + "/" + c.file;
      std::string text = ReadAll(path);
      ASSERT_NE(text.find(c.from), std::string::npos) << c.from;
      for (size_t at = text.find(c.from); at != std::string::npos; at = text.find(c.from, at + std::strlen(c.to)))
        text.replace(at, std::strlen(c.from), c.to);
      std::ofstream(path) << text;
    }
    const std::string withSample = "--sample " + sample + " --stored ";
    ASSERT_EQ(Host(withSample + "open").status, 0);
    if (*c.sql) Sql(c.sql);
    const TRun run = Host(withSample + c.args);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
  }
}

// A save that meets another program's write lock on the file says so, through the library's log.
TEST_F(HostProgram, ASaveThatMeetsALockSaysTheDatabaseIsLocked) {
  ASSERT_EQ(Host("--stored open").status, 0);
  ComPtr<refhost::TDatabase> other = MakeObject<refhost::TDatabase>(db);
  other->Execute("BEGIN IMMEDIATE");
  const TRun run = Host("calc save");
  other->Execute("ROLLBACK");
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(
      run.err.find("tarnwick-host: save failed: 保存预缴申报企业信息失败。 (the library's log: database is locked)"),
      std::string::npos)
      << run.err;
}

// The save killed at each of its statements in turn, through the host's failure injection:
// each failure is reported and leaves the file as it was, until the save runs through and
// changes it.
TEST_F(HostProgram, ASaveKilledAtAnyStatementLeavesTheDatabaseFileAsItWas) {
  ASSERT_EQ(Host("--stored open").status, 0);
  const std::string before = Dump();
  int32_t n = 1;
  for (; n < 400; ++n) {
    const TRun run = Host("calc save --fail-statement " + std::to_string(n));
    if (run.status == 0) break;
    ASSERT_EQ(run.status, 1) << "statement " << n << ": " << run.err;
    EXPECT_NE(run.err.find("tarnwick-host: save failed: "), std::string::npos) << "statement " << n << ": " << run.err;
    ASSERT_EQ(Dump(), before) << "the save killed at statement " << n << " changed the file";
  }
  EXPECT_GT(n, 10) << "a save of three investors runs more statements";
  EXPECT_NE(Dump(), before) << "the save that ran through wrote nothing";
}

// A correction started and undone, each with its progress bar, the investor's status shown.
TEST_F(HostProgram, ACorrectionStartsAndIsUndoneWithItsProgressBar) {
  const std::string q1 = "--period 2024-01-01:2024-03-31 --investor P002 --progress ";
  const TRun declared = Host(q1 + "open");
  ASSERT_EQ(declared.status, 0) << declared.err;
  EXPECT_EQ(InvestorTable(declared.out).at("P002").back(), "declared");

  const TRun correct = Host(q1 + "correct");
  ASSERT_EQ(correct.status, 0) << correct.err;
  EXPECT_EQ(InvestorTable(correct.out).at("P002").back(), "correcting") << correct.out;
  EXPECT_EQ(InvestorTable(correct.out).at("P001").back(), "declared") << correct.out;
  EXPECT_NE(correct.err.find("正在启动更正"), std::string::npos) << correct.err;
  EXPECT_NE(correct.err.find("] 100%"), std::string::npos) << correct.err;

  const TRun undo = Host(q1 + "undo");
  ASSERT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(InvestorTable(undo.out), InvestorTable(declared.out)) << undo.out;
  EXPECT_NE(undo.err.find("正在撤销更正"), std::string::npos) << undo.err;
}

// Each investor is asked about before a correction starts or is undone: the first refusal ends
// the command, naming the investor, and leaves the database file as it was; the investors that
// may go are then named.
TEST_F(HostProgram, ACorrectionOfInvestorsTheChecksRefuseStopsBeforeAnyIsChanged) {
  const std::string q1 = "--period 2024-01-01:2024-03-31 ";
  // The command refused with `expected`, the database file as it was.
  const auto refused = [&](const std::string& command, const char* expected) {
    SCOPED_TRACE(command);
    const std::string before = Dump();
    const TRun run = Host(q1 + command);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find(std::string("tarnwick-host: ") + expected), std::string::npos) << run.err;
    EXPECT_TRUE(Dump() == before) << "the database file changed";
  };
  ASSERT_EQ(Host(q1 + "open").status, 0);
  Sql("UPDATE ZEV_SCJY_SBZB SET SBZT=1 WHERE NSRID='P002' AND BBLB=1 AND SKSSQQ='2024-01-01'");
  refused("correct", "correct of investor P002 failed: 李华 未申报成功，不能启动更正预缴申报。");

  const TRun started = Host(q1 + "--investor P001 correct");
  ASSERT_EQ(started.status, 0) << started.err;
  EXPECT_EQ(InvestorTable(started.out).at("P001").back(), "correcting") << started.out;
  refused("undo", "undo of investor P002 failed: 李华 未启动更正，无需撤销更正。");
  const TRun undone = Host(q1 + "--investor P001 undo");
  ASSERT_EQ(undone.status, 0) << undone.err;
  EXPECT_EQ(InvestorTable(undone.out).at("P001").back(), "declared") << undone.out;
}

// With its own database the program makes no temporary one (none is left behind when the
// program is killed): it runs where no temporary folder can be made.
TEST_F(HostProgram, WithItsOwnDatabaseTheProgramMakesNoTemporaryOne) {
  env = "TMPDIR=" + dir + "/no-such-folder ";
  int n = 0;
  for (const char* args : {"services", "run", "--sample individual-business annual-run report-query"}) {
    db = dir + "/" + std::to_string(++n) + ".db";
    const TRun run = Host(args);
    EXPECT_EQ(run.status, 0) << args << ": " << run.err;
  }
}

// A sample's entries that are no JSON object are refused, naming the file, before anything is
// calculated or saved.
TEST_F(HostProgram, EntriesThatAreNoJsonObjectAreRefused) {
  struct TCase {
    const char* sample;
    const char* file;
    const char* command;
  };
  const TCase cases[] = {{"partnership", "entries.json", "run"},
                         {"individual-business", "annual-entries.json", "annual-run"}};
  for (const TCase& c : cases) {
    for (const char* text : {"[{\"enterprise\": {}}]", "\"entries\"", "17"}) {
      SCOPED_TRACE(std::string(c.file) + " " + text);
      TearDown();
      SetUp();
      const std::string sample = dir + "/sample";
      fs::copy(std::string(TW_SOURCE_DIR) + "/samples/" + c.sample, sample);
      std::ofstream(sample + "/" + c.file) << text;
      const TRun run = Host("--sample " + sample + " " + c.command);
      EXPECT_EQ(run.status, 1) << run.out << run.err;
      EXPECT_NE(run.err.find("tarnwick-host: " + sample + "/" + c.file + " holds no JSON object"), std::string::npos)
          << run.err;
      EXPECT_EQ(run.out.find("saved"), std::string::npos) << run.out;
    }
  }
}

// A copy of a shipped sample in the test's folder, `from` replaced by `to` in one of its files.
std::string ChangedSample(const std::string& dir, const char* sample, const char* file, const std::string& from,
                          const std::string& to) {
  const std::string copy = dir + "/sample";
  fs::remove_all(copy);
  fs::copy(std::string(TW_SOURCE_DIR) + "/samples/" + sample, copy);
  if (*file) {
    const std::string path = copy + "/" + file;
    std::string text = ReadAll(path);
    const size_t at = text.find(from);
    if (at == std::string::npos) ADD_FAILURE() << from << " is not in " << file;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    std::ofstream(path) << text;
  }
  return copy;
}

// A name that carries an escape sequence and a bidirectional override reaches the terminal with
// both written as visible escapes: in the investors' table and in the library's messages.
TEST_F(HostProgram, ControlCharactersOfNamesAreShownEscaped) {
  const std::string sample = ChangedSample(dir, "partnership", "persons.json", "\"XM\": \"张明\"",
                                           "\"XM\": \"张\\u001b]0;x\\u0007明\\u202e\"");
  // The declaration's rows take the name from the assessment information.
  std::string hdxx = ReadAll(sample + "/hdxx.json");
  for (size_t at = hdxx.find("\"张明\""); at != std::string::npos; at = hdxx.find("\"张明\"", at))
    hdxx.replace(at, std::strlen("\"张明\""), "\"张\\u001b]0;x\\u0007明\\u202e\"");
  std::ofstream(sample + "/hdxx.json") << hdxx;
  const TRun opened = Host("--sample " + sample + " open");
  ASSERT_EQ(opened.status, 0) << opened.err;
  const TRun refused = Host("--sample " + sample + " --investor P001 correct");
  EXPECT_EQ(refused.status, 1) << refused.out;
  for (const TRun* run : {&opened, &refused}) {
    const std::string all = run->out + run->err;
    EXPECT_EQ(all.find('\x1b'), std::string::npos) << all;
    EXPECT_EQ(all.find('\x07'), std::string::npos) << all;
    EXPECT_EQ(all.find("\u202e"), std::string::npos) << all;
  }
  EXPECT_NE(opened.out.find("张\\u{1B}]0;x\\u{07}明\\u{202E}"), std::string::npos) << opened.out;
  EXPECT_NE(refused.err.find("correct of investor P001 failed: 张\\u{1B}]0;x\\u{07}明\\u{202E} 未申报成功"),
            std::string::npos)
      << refused.err;
}

// The columns a line takes on a terminal, for the texts of these tests: every character from
// U+1100 up (Chinese, and those of the supplementary planes) takes two.
size_t Columns(const std::string& utf8) {
  size_t columns = 0;
  for (size_t at = 0; at < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[at]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t cp = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (size_t i = 1; i < length && at + i < utf8.size(); ++i) cp = (cp << 6) | (utf8[at + i] & 0x3F);
    columns += cp >= 0x1100 ? 2 : 1;
    at += length;
  }
  return columns;
}

// The tables as the forms name their columns: the form's terms over the English words, the unit,
// one word for the reliefs, a status on every investor, the columns aligned by the width the
// characters take on a terminal (a name with a character of a supplementary plane among them),
// and the loss make-up schedule printed once.
TEST_F(HostProgram, TheTablesUseTheFormsTermsAndAlignWideCharacters) {
  const std::string sample =
      ChangedSample(dir, "partnership", "persons.json", "\"XM\": \"张明\"", "\"XM\": \"\\ud840\\udc00明\"");
  const TRun run = Host("--sample " + sample + " open calc");
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* term :
       {"金额单位：元\n投资者", "应纳税所得额", "减免税额", "已预缴税额", "应补(退)税额", " reliefs "})
    EXPECT_NE(run.out.find(term), std::string::npos) << term << ": " << run.out;
  EXPECT_EQ(run.out.find("reductions"), std::string::npos) << run.out;
  const auto table = InvestorTable(run.out);
  ASSERT_EQ(table.count("P001"), 1u) << run.out;
  EXPECT_EQ(table.at("P001").back(), "undeclared") << run.out;
  // The share ends in the same column on each investor's line.
  std::vector<size_t> ends;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("P00", 0) == 0) ends.push_back(Columns(line.substr(0, line.find('%') + 1)));
  ASSERT_EQ(ends.size(), 3u) << run.out;
  EXPECT_EQ(ends[0], ends[1]) << run.out;
  EXPECT_EQ(ends[1], ends[2]) << run.out;

  db = dir + "/annual.db";
  const TRun annual = Host("--sample individual-business annual-run");
  ASSERT_EQ(annual.status, 0) << annual.err;
  EXPECT_NE(annual.out.find("用本年度所得额弥补的以前年度亏损额"), std::string::npos) << annual.out;
  EXPECT_NE(annual.out.find(" reliefs "), std::string::npos) << annual.out;
  size_t printed = 0;
  for (size_t at = annual.out.find("\nY00 "); at != std::string::npos; at = annual.out.find("\nY00 ", at + 1))
    ++printed;
  EXPECT_EQ(printed, 1u) << annual.out;
}

// The annual road on the sample individual business: built from the assessment information,
// prefilled, downloaded, its loss make-up schedule prefilled from the year before, calculated,
// checked, saved and exported. The figures as worked by hand, the form-B workbook readable by
// openpyxl, and what the next run opens.
TEST_F(HostProgram, TheAnnualRoadPrintsTheInvestorsFiguresAndTheLossScheduleAndWritesFormB) {
  const TRun run = Host("--sample individual-business --progress annual-run");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("year 2023-01-01 to 2023-12-31: 1 investors, built from the assessment information"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("prefilled G001: special additional deductions 72000.00, personal pension 6000.00"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("annual-check: every check passes"), std::string::npos) << run.out;
  // A progress bar for each download that reports progress.
  for (const char* bar : {"正在获取高端和紧缺人才白名单信息", "正在获取预缴信息", "正在下载弥补以前年度上限"})
    EXPECT_NE(run.err.find(bar), std::string::npos) << bar << ": " << run.err;
  EXPECT_NE(run.err.find("] 100%"), std::string::npos) << run.err;

  // 900,000 of income less 640,000 of costs, less the 20,000 of 2021's loss still to make up:
  // 240,000. Less 60,000 basic, 12,000 social insurance, 72,000 special additional deductions
  // (prefilled), 2,400 health insurance and 6,000 + 6,000 pension: 81,600 at 10 % less 1,500 is
  // 6,660. Reliefs: 500 of the treaty, 1,000 of the talent relief and half of the 5,160 left,
  // 2,580; 1,200 prepaid.
  const auto table = InvestorTable(run.out);
  ASSERT_EQ(table.count("G001"), 1u) << run.out;
  const std::vector<std::string>& row = table.at("G001");
  ASSERT_GE(row.size(), 10u) << run.out;
  EXPECT_EQ(std::vector<std::string>(row.begin() + 2, row.begin() + 10),
            (std::vector<std::string>{"240000.00", "158400.00", "81600.00", "10%", "6660.00", "4080.00", "1200.00",
                                      "1380.00"}))
      << run.out;
  // 2021's loss of 30,000, 10,000 of it made up in 2022, is made up in full; 2018 lies before the
  // business's first year and does not count.
  const auto loss = LossLines(run.out);
  ASSERT_EQ(loss.count("2021"), 1u) << run.out;
  EXPECT_EQ(loss.at("2021"),
            (std::vector<std::string>{"前二年度", "-30000.00", "30000.00", "20000.00", "20000.00", "0.00", "yes"}));
  EXPECT_EQ(loss.at("2023"),
            (std::vector<std::string>{"本年度", "260000.00", "0.00", "0.00", "20000.00", "0.00", "yes"}));
  EXPECT_EQ(loss.at("2018").back(), "no");

  const std::vector<std::string> books = Workbooks(run.out);
  ASSERT_EQ(books, std::vector<std::string>{dir + "/formB_G001_2023.xlsx"}) << run.out;
  const std::string read =
      "timeout 120 /usr/bin/python3 -c 'import openpyxl, sys\nwb = openpyxl.load_workbook(sys.argv[1])\n"
      "assert \"B表\" in wb.sheetnames, wb.sheetnames' '" +
      books[0] + "'";
  EXPECT_EQ(std::system(read.c_str()), 0) << "openpyxl cannot read the form-B workbook";
  // The treaty sheet names the taxpayer the treaty entry was made for in this run.
  const std::string treaty =
      "timeout 120 /usr/bin/python3 -c 'import openpyxl, sys\nws = openpyxl.load_workbook(sys.argv[1])[\"税收协定\"]\n"
      "assert (ws[\"B4\"].value, ws[\"E4\"].value) == (\"赵建国\", \"320104197507074566\"), "
      "(ws[\"B4\"].value, ws[\"E4\"].value)' '" +
      books[0] + "'";
  EXPECT_EQ(std::system(treaty.c_str()), 0) << "the treaty sheet does not name the taxpayer";

  const TRun again = Host("--sample individual-business annual-open");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("stored in the database"), std::string::npos) << again.out;
  EXPECT_EQ(InvestorTable(again.out), table) << again.out;
  EXPECT_EQ(LossLines(again.out), loss) << again.out;

  // The prepayment declaration of the same agent stays as it was, beside the annual one.
  const TRun prepayment = Host("--sample individual-business run");
  ASSERT_EQ(prepayment.status, 0) << prepayment.err;
  const auto quarter = InvestorTable(prepayment.out);
  ASSERT_EQ(quarter.count("G001"), 1u) << prepayment.out;
  EXPECT_EQ(std::vector<std::string>(quarter.at("G001").begin() + 2, quarter.at("G001").begin() + 8),
            (std::vector<std::string>{"45000.00", "10%", "3000.00", "1500.00", "0.00", "1500.00"}));
}

// A year that annual-open built and saved before anything was entered takes the sample's
// entries when it is opened next: the road then gives the figures of the road run at once, and
// a calculation saved without the loss make-up schedule keeps the entered income.
TEST_F(HostProgram, AYearOpenedAloneTakesTheEntriesWhenItIsOpenedNext) {
  const TRun atOnce = Host("--sample individual-business annual-run");
  ASSERT_EQ(atOnce.status, 0) << atOnce.out << atOnce.err;

  db = dir + "/opened-first.db";
  ASSERT_EQ(Host("--sample individual-business annual-open").status, 0);
  const TRun road = Host("--sample individual-business annual-run");
  ASSERT_EQ(road.status, 0) << road.out << road.err;
  EXPECT_EQ(InvestorTable(road.out), InvestorTable(atOnce.out)) << road.out;
  EXPECT_EQ(LossLines(road.out), LossLines(atOnce.out)) << road.out;
  const TRun reopened = Host("--sample individual-business annual-open");
  EXPECT_EQ(InvestorTable(reopened.out), InvestorTable(atOnce.out)) << "entered once: " << reopened.out;

  db = dir + "/saved-without-loss.db";
  ASSERT_EQ(Host("--sample individual-business annual-open").status, 0);
  const TRun saved = Host("--sample individual-business annual-calc annual-check annual-save");
  ASSERT_EQ(saved.status, 0) << saved.out << saved.err;
  const TRun stored = Host("--sample individual-business annual-open");
  EXPECT_NE(stored.out.find("annual declaration 2023: income 900000.00, costs 640000.00"), std::string::npos)
      << stored.out;
}

// A talent relief the investor qualifies for but does not claim: the check asks for a
// confirmation, and the hint file's text reaches the terminal.
TEST_F(HostProgram, TheAnnualCheckPrintsTheHintFilesText) {
  const std::string sample =
      ChangedSample(dir, "individual-business", "annual-entries.json",
                    ",\n    {\"NSRID\": \"G001\", \"JMSXDM\": \"SXA031901340\", \"JMXZDM\": \"0005039906\", "
                    "\"JMSE\": \"1000.00\"}",
                    "");
  const TRun run = Host("--sample " + sample +
                        " annual-open annual-prefill annual-download annual-loss annual-calc "
                        "annual-check");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("annual-check: confirm the hints"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("confirm: 该纳税人符合高端紧缺人才个人所得税优惠政策，但未享受该减免，请确认是否继续。"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("  hint file:\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("    以下纳税人符合高端紧缺人才个人所得税优惠政策，但未享受该减免，请确认是否继续。\n"
                         "    赵建国【居民身份证：320104197507074566】\n    " +
                         std::string(66, '-') + "\n"),
            std::string::npos)
      << run.out;
}

// Every annual and report operation's failure: the library's message on stderr after the
// operation's name and exit status 1.
TEST_F(HostProgram, EveryAnnualAndReportFailureReachesTheTerminal) {
  struct TCase {
    const char* name;
    const char* file;  // a file of a copy of the sample, changed: `from` becomes `to`
    const char* from;
    const char* to;
    const char* args;
    const char* expected;
  };
  const TCase cases[] = {
      {"open", "", "", "", "--year 2021 annual-open",
       "annual-open (building from the assessment information) failed: "
       "未找到所属期2021-01-01至2021-12-31的核定信息"},
      {"prefill", "replies.json", "\"NR011\"", "\"NR011 unrecorded\"", "annual-prefill",
       "annual-prefill (special additional deductions of investor G001) failed: "},
      {"download", "replies.json", "\"NR013\"", "\"NR013 unrecorded\"", "annual-download",
       "annual-download (talent white list) failed: "
       "获取高端和紧缺人才白名单信息失败，失败原因为[请求NR013没有录制应答]。"},
      {"check", "annual-entries.json", "\"YFQDDQTKC_SYJKBX\": \"2400.00\"", "\"YFQDDQTKC_SYJKBX\": \"2500.00\"",
       "annual-calc annual-check", "annual-check failed: 赵建国 [商业健康保险]不能超过2400！"},
      {"save", "", "", "", "annual-calc annual-save --fail-statement 1",
       "annual-save failed: 保存年度汇缴申报企业信息失败。 (the library's log: disk I/O error)"},
      {"correct", "", "", "", "annual-correct", "annual-correct failed: 赵建国 未申报成功，不能启动更正"},
      {"undo", "", "", "", "annual-undo", "annual-undo failed: 赵建国 未启动更正，无需撤销更正。"},
      {"report", "replies.json", "\"NR021\"", "\"NR021 unrecorded\"", "report-file",
       "report-file failed: 请求NR021没有录制应答"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const std::string sample = ChangedSample(dir, "individual-business", c.file, c.from, c.to);
    const TRun run = Host("--sample " + sample + " " + c.args);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find(std::string("tarnwick-host: ") + c.expected), std::string::npos) << run.err;
  }
}

// A declared annual declaration corrected and undone, each with its progress bar.
TEST_F(HostProgram, AnAnnualCorrectionStartsAndIsUndone) {
  ASSERT_EQ(Host("--sample individual-business annual-run").status, 0);
  Sql("UPDATE ZEV_SCJY_SBZB SET SBZT=4 WHERE BBLB=2 AND SKSSQQ='2023-01-01'");
  const TRun declared = Host("--sample individual-business annual-open");
  ASSERT_EQ(declared.status, 0) << declared.err;
  EXPECT_EQ(InvestorTable(declared.out).at("G001").back(), "declared") << declared.out;

  const TRun correct = Host("--sample individual-business --progress annual-correct");
  ASSERT_EQ(correct.status, 0) << correct.err;
  EXPECT_EQ(InvestorTable(correct.out).at("G001").back(), "correcting") << correct.out;
  EXPECT_NE(correct.err.find("正在启动更正"), std::string::npos) << correct.err;

  const TRun undo = Host("--sample individual-business --progress annual-undo");
  ASSERT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(InvestorTable(undo.out), InvestorTable(declared.out)) << undo.out;
  EXPECT_NE(undo.err.find("正在撤销更正"), std::string::npos) << undo.err;
}

// The holdings report on the recorded replies: queried, a holding filed, a filed one changed.
TEST_F(HostProgram, TheHoldingsReportIsQueriedFiledAndChanged) {
  const TRun run = Host("--sample individual-business report-query report-file report-change");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("holdings report 2023-01-01:2023-12-31: equity investments held; 1 holdings filed"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("XH20230001  Y         南京秦淮餐饮管理有限公司  91320104MA1T5N8Q2D           15%  150000.00"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("金额单位：元\n信息序号    是否持有  被投资单位名称"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("filed the holding in 南京夫子庙食品有限公司: serial number XH20230002"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("changed the holding in 南京秦淮餐饮管理有限公司: serial number XH20230001"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("XH20230001  Y         南京秦淮餐饮管理有限公司  91320104MA1T5N8Q2D           20%  200000.00"),
            std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace tarnwick
