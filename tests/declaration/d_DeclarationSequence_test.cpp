// Random sequences of what a host does with a declaration, prepayment and annual alike, on a
// small period (three or four investors, every schedule, donations, income attachments): open
// (load, build or rebuild from the assessment), edit figures and schedules, calculate, check,
// save, declare, start and undo corrections (with and without asking their checks), delete and
// add investors, the host's own schedule saves, a changed assessment, the prepaid-tax download
// from its recorded reply, and a failure at a random statement of any operation that writes.
//
// Beside the declaration runs a small model of what must stay stored, read back from the
// host's tables after every step (no tax arithmetic is repeated here):
// - what a load holds, or a successful save leaves held, is what the tables store, column by
//   column; a failed or refused step changes nothing stored (a list operation per investor);
// - a declared investor's own rows (its row, schedules, donations and record) change only
//   between the start of its correction and the end of it;
// - an undo leaves the investor's own rows as before its start and the period's attachments as
//   at the period's latest start;
// - every schedule row is stored under its own person;
// - a recalculation never lowers a stored prepaid tax that no download changed;
// - after a rebuild the stored investors are the assessed ones (and those under correction).
//
// The bounded run of the test command uses a fixed seed; scripts/sequence.sh runs it longer
// with a random one (RC_PARAMS).
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "annual/f_ZEV_SCJY_NDSBImpl.h"
#include "prepayment/f_ZEV_SCJY_YJSBImpl.h"
#include "rh_AppServices.h"
#include "rh_HDXX.h"
#include "support/t_DeclarationWorld.h"

namespace tarnwick {
namespace {

// The bounded run unless the caller set its own parameters.
const bool kBoundedRun = [] {
  setenv("RC_PARAMS", "seed=20270105 max_success=40 max_size=40", 0);
  return true;
}();

using testing_support::Amount;
using testing_support::ErrorText;
using testing_support::Held;
using testing_support::TDeclaredPeriod;

// ---- The steps ----

enum class TOp {
  Open,
  Edit,
  EditSchedules,
  Calc,
  Check,
  Save,
  Declare,
  Start,
  Undo,
  Delete,
  Add,
  HostSave,
  Reassess,
  Download
};

const char* const kOpNames[] = {"open",  "edit", "edit-schedules", "calc", "check",     "save",     "declare",
                                "start", "undo", "delete",         "add",  "host-save", "reassess", "download"};

// `who` picks the person, `value` the variant (with or without the check, one or two
// investors, which figure), `failAt` the statement that fails (0: none).
struct TStep {
  TOp op = TOp::Open;
  int who = 0;
  int value = 0;
  int failAt = 0;
};

// The persons: four that may be investors, and one whose schedule rows only the host saves.
const char* const kPersons[] = {"P1", "P2", "P3", "P4"};
constexpr int kPersonCount = 4;
const char kHostPerson[] = "H9";

std::ostream& operator<<(std::ostream& os, const TStep& s) {
  os << kOpNames[static_cast<int>(s.op)];
  switch (s.op) {
    case TOp::Edit:
    case TOp::EditSchedules:
    case TOp::Declare:
    case TOp::Delete:
    case TOp::Add:
      os << " " << kPersons[s.who];
      break;
    case TOp::Start:
    case TOp::Undo:
      os << " " << kPersons[s.who] << ((s.value & 2) ? "+" + std::string(kPersons[(s.who + 1) % kPersonCount]) : "")
         << ((s.value & 1) ? " unchecked" : " checked");
      break;
    default:
      break;
  }
  if (s.op == TOp::Edit || s.op == TOp::EditSchedules || s.op == TOp::Reassess || s.op == TOp::HostSave)
    os << " #" << s.value;
  const bool writes =
      s.op == TOp::Open || s.op == TOp::Save || s.op == TOp::Start || s.op == TOp::Undo || s.op == TOp::HostSave;
  if (writes && s.failAt > 0) os << " failing at statement " << s.failAt;
  return os;
}

}  // namespace
}  // namespace tarnwick

namespace rc {
template <>
struct Arbitrary<tarnwick::TStep> {
  static Gen<tarnwick::TStep> arbitrary() {
    using tarnwick::TOp;
    return gen::build<tarnwick::TStep>(
        gen::set(&tarnwick::TStep::op, gen::weightedElement<TOp>({{3, TOp::Open},
                                                                  {4, TOp::Edit},
                                                                  {3, TOp::EditSchedules},
                                                                  {3, TOp::Calc},
                                                                  {1, TOp::Check},
                                                                  {4, TOp::Save},
                                                                  {3, TOp::Declare},
                                                                  {4, TOp::Start},
                                                                  {4, TOp::Undo},
                                                                  {2, TOp::Delete},
                                                                  {2, TOp::Add},
                                                                  {2, TOp::HostSave},
                                                                  {1, TOp::Reassess},
                                                                  {2, TOp::Download}})),
        // Mostly the first persons, so that steps meet on one investor.
        gen::set(&tarnwick::TStep::who, gen::weightedElement<int>({{6, 0}, {3, 1}, {2, 2}, {1, 3}})),
        gen::set(&tarnwick::TStep::value, gen::inRange(0, 16)),
        gen::set(&tarnwick::TStep::failAt, gen::weightedOneOf<int>({{5, gen::just(0)}, {1, gen::inRange(1, 60)}})));
  }
};
}  // namespace rc

namespace tarnwick {
namespace {

// ---- Reading the host's tables ----

// A value as stored text: numbers at four decimals (a REAL column and a Currency's text then
// read alike), everything else as it is.
std::string Normal(const std::string& text) {
  if (text.empty()) return text;
  char* end = nullptr;
  const double d = std::strtod(text.c_str(), &end);
  if (end && *end == '\0') {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", d + 0.0);
    return buf;
  }
  return text;
}

// The rows of a query on the connection itself (outside the counting and the failure
// injection), each row its values joined by "|", sorted.
std::vector<std::string> Rows(refhost::TDatabase& db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  std::vector<std::string> rows;
  if (sqlite3_prepare_v2(db.Connection(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    rows.push_back("cannot read: " + sql + ": " + sqlite3_errmsg(db.Connection()));
    return rows;
  }
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      const unsigned char* t = sqlite3_column_text(stmt, i);
      row += Normal(t ? reinterpret_cast<const char*>(t) : "") + "|";
    }
    rows.push_back(row);
  }
  sqlite3_finalize(stmt);
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::string Joined(const std::vector<std::string>& rows) {
  std::string all;
  for (const std::string& r : rows) all += r + "\n";
  return all;
}

// The column names of a table, in their order.
std::vector<std::string> Columns(refhost::TDatabase& db, const std::string& table) {
  sqlite3_stmt* stmt = nullptr;
  std::vector<std::string> names;
  if (sqlite3_prepare_v2(db.Connection(), ("PRAGMA table_info(" + table + ")").c_str(), -1, &stmt, nullptr) !=
      SQLITE_OK)
    return names;
  while (sqlite3_step(stmt) == SQLITE_ROW) names.push_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
  sqlite3_finalize(stmt);
  return names;
}

// A declaration record as stored: SBLX, SBZT.
struct TRecord {
  int sblx = 0, sbzt = 0;
  bool operator==(const TRecord&) const = default;
};

// What the tables hold after a step, as far as the checks look.
struct TSnapshot {
  std::string dump;                                      // every table
  std::map<std::string, std::string> own;                // a person's own rows
  std::map<std::string, std::optional<TRecord>> record;  // a person's record
  std::set<std::string> investors;                       // the stored investors of the period
  std::map<std::string, double> prepaid;                 // a stored investor's prepaid tax
  std::string enterprise, attachments;
  std::map<std::string, std::set<std::string>> scheduleOwners;  // the persons of the schedule rows, their tables
  std::map<std::string, int> hostRows;                          // the host person's rows by table
};

// ---- The two declarations ----

struct TPrepayment {
  using Manager = TYJSBManager;
  using Item = IYJSBTZZItem;
  using Items = IYJSBTZZItems;
  static constexpr const char* kName = "prepayment";
  static TDeclaredPeriod Period() { return {u"2024-04-01", u"2024-06-30", 1, 4}; }
  static constexpr const char* kInvestorTable = "ZEV_SCJY_YJSB_TZZXX";
  static constexpr const char* kEnterpriseTable = "ZEV_SCJY_YJSB_QYXX";
  static constexpr const char* kReplies = "nr009_answers.json";
  // Whether the undo check takes any held attachment row for a change of the public part.
  static constexpr bool kAnyAttachmentChanges = false;
  static WideString FileNumber(int n) { return u"32010000000" + IntToWide(n + 1); }

  static Items& List(Manager& m) { return *m.FYJSBTZZItems; }
  static IYJSBQYItem& Enterprise(Manager& m) { return *m.FYJSBQYItem; }
  static ComPtr<Items> NewList(Manager& m) { return Held(m, &IYJSBManager::NewYJSBTZZItems); }
  static ComPtr<Item> NewRow(Manager& m) { return Held(m, &IYJSBManager::NewYJSBTZZItem); }
  static int32_t Load(Manager& m) { return m.Init(Period().SKSSQQ, Period().SKSSQZ); }
  // The host's opening: the stored declaration, built from the assessment when there is none
  // (and saved), matched with the assessment otherwise (and saved when it was rebuilt).
  static int32_t Open(Manager& m, bool& rebuilt, bool& built) {
    const TDeclaredPeriod p = Period();
    if (const int32_t r = m.Init(p.SKSSQQ, p.SKSSQZ); r != 0) return r;
    if (m.FYJSBTZZItems->GetCount() == 0) {
      if (const int32_t r = m.InitByHDXX(p.SKSSQQ, p.SKSSQZ); r != 0) return r;
      built = true;
      return m.SaveObject();
    }
    ComPtr<IYJSBTZZItems> missing, missingLocked;
    const int32_t r = m.MatchWithHDXX(p.SKSSQQ, p.SKSSQZ, missing.put(), missingLocked.put());
    if (r == 1 && ErrorText(m.FErrorInfo.get()).find(u"需要重新填写当前属期的报表") != WideString::npos) {
      rebuilt = true;
      return m.SaveObject();
    }
    return r == -1 ? -1 : 0;
  }
  static int32_t Calc(Manager& m) { return m.CalculateTax(); }
  static int32_t Check(Manager& m) { return m.CheckYJSBData(); }
  static int32_t Save(Manager& m) { return m.SaveObject(); }
  static int32_t Download(Manager& m) {
    return m.DownloadYJXX(Period().SKSSQQ, Period().SKSSQZ, m.FYJSBTZZItems.get(), nullptr);
  }
  static refhost::THDXXQYData Assessed(int variant) {
    return {3, u"08", 4, Amount(u"0"), Amount(variant == 0 ? u"10000" : u"12000"), u"2024"};
  }
  static void Prepare(testing_support::TDeclarationWorld<Manager>&) {}
};

struct TAnnual {
  using Manager = TNDSBManager;
  using Item = INDSBTZZItem;
  using Items = INDSBTZZItems;
  static constexpr const char* kName = "annual";
  static TDeclaredPeriod Period() { return {u"2023-01-01", u"2023-12-31", 2, 6}; }
  static constexpr const char* kInvestorTable = "ZEV_SCJY_NDSB_TZZXX";
  static constexpr const char* kEnterpriseTable = "ZEV_SCJY_NDSB_QYXX";
  static constexpr const char* kReplies = "nr009_annual_answers.json";
  static constexpr bool kAnyAttachmentChanges = true;
  static WideString FileNumber(int n) { return u"900" + IntToWide(n + 1); }

  static Items& List(Manager& m) { return *m.FNDSBTZZItems; }
  static INDSBQYItem& Enterprise(Manager& m) { return *m.FNDSBQYItem; }
  static ComPtr<Items> NewList(Manager& m) { return Held(m, &INDSBManager::NewNDSBTZZItems); }
  static ComPtr<Item> NewRow(Manager& m) { return Held(m, &INDSBManager::NewNDSBTZZItem); }
  static int32_t Load(Manager& m) { return m.LoadNDSBData(Period().SKSSQQ, Period().SKSSQZ); }
  static int32_t Open(Manager& m, bool& rebuilt, bool& built) {
    built = false;  // Init builds and saves a year without investors, seen by the caller
    const int32_t r = m.Init(Period().SKSSQQ, Period().SKSSQZ);
    if (r == 1 && ErrorText(m.FErrorInfo.get()).find(u"需要重新填写当前属期的报表") != WideString::npos) {
      rebuilt = true;
      return m.SaveNDSBData();
    }
    return r == -1 ? -1 : 0;
  }
  static int32_t Calc(Manager& m) { return m.CalculateTax(); }
  static int32_t Check(Manager& m) { return m.CheckNDSBData(); }
  static int32_t Save(Manager& m) { return m.SaveNDSBData(); }
  static int32_t Download(Manager& m) {
    return m.DownloadYJXX(Period().SKSSQQ, Period().SKSSQZ, m.FNDSBTZZItems.get(), nullptr);
  }
  // A changed kind of enterprise is what makes the annual declaration rebuild.
  static refhost::THDXXQYData Assessed(int variant) {
    return {variant == 0 ? 0 : 3, u"10", 0, Amount(u"0"), Amount(u"0"), u"2023"};
  }
  static void Prepare(testing_support::TDeclarationWorld<Manager>&) { RegisterService<IYJSBManager, TYJSBManager>(); }
};

// What the model keeps of one person.
struct TPersonModel {
  bool underCorrection = false;
  std::string beforeStart;  // its own rows when its correction started
  std::optional<TRecord> recordAtStart;
  std::string enterpriseAtStart;
  std::optional<std::string> declared;  // its own rows when it was last declared
};

template <class T>
class TSequence : public testing_support::TDeclarationWorld<typename T::Manager> {
 public:
  using Item = typename T::Item;
  using Items = typename T::Items;

  TSequence() {
    T::Prepare(*this);
    agent_->Data().Djxh = u"10011001";
    this->host.GlobalAccess().SetKjywrInfo(agent_.get());
    this->host.GlobalAccess().SetAppService(app_.get());
    for (int n = 0; n < kPersonCount; ++n)
      this->host.TaxNsr().Add(ToWide(kPersons[n]), u"姓名" + ToWide(kPersons[n]), u"201", Identity(n),
                              T::FileNumber(n));
    this->net->LoadFixture(std::string(TW_SOURCE_DIR "/tests/fixtures/net/") + T::kReplies);
    this->net->Script().AddReply(u"NR037", u"{\"data\":{\"sfgzqgtgsh\":\"0\",\"zxqdjzclxDm\":\"171\"}}");
    Assess(0);
    // The host's donations of the first three persons, there before the declaration is built.
    for (int n = 0; n < 3; ++n) HostExec(this->Donation(ToWide(kPersons[n]), period_, period_.SummaryKind, "500.25"));
  }
  ~TSequence() {
    if constexpr (std::is_same_v<T, TAnnual>) UnregisterService<IYJSBManager>();
  }

  // The first declaration: built, every investor given schedule rows, the period an
  // attachment, the prepaid tax downloaded, calculated and saved.
  std::string Setup() {
    for (const TStep& s : std::vector<TStep>{{TOp::Open},
                                             {TOp::EditSchedules, 0, 0},
                                             {TOp::EditSchedules, 1, 0},
                                             {TOp::EditSchedules, 2, 0},
                                             {TOp::Edit, 0, 3},
                                             {TOp::Download},
                                             {TOp::Calc},
                                             {TOp::Save}}) {
      Run(s);
      if (!fault_.empty()) return "setting up (" + Describe(s) + "): " + fault_;
    }
    if (Stored().investors.size() != 3) return "setting up: the build stored no three investors";
    return {};
  }

  // Runs one step and answers what it found wrong (empty: nothing).
  std::string Run(const TStep& s) {
    fault_.clear();
    rebuilt_ = false;
    undone_.clear();
    const TSnapshot before = Stored();
    switch (s.op) {
      case TOp::Open:
        DoOpen(s, before);
        break;
      case TOp::Edit:
        DoEdit(s);
        break;
      case TOp::EditSchedules:
        DoEditSchedules(s);
        break;
      case TOp::Calc:
        DoCalc();
        break;
      case TOp::Check:
        if (heldValid_) T::Check(*this->mgr);
        break;
      case TOp::Save:
        DoSave(s);
        break;
      case TOp::Declare:
        DoDeclare(s, before);
        break;
      case TOp::Start:
        DoStart(s, before);
        break;
      case TOp::Undo:
        DoUndo(s, before);
        break;
      case TOp::Delete:
        DoDelete(s, before);
        break;
      case TOp::Add:
        DoAdd(s);
        break;
      case TOp::HostSave:
        DoHostSave(s);
        break;
      case TOp::Reassess:
        Assess(assessment_ == 0 ? 1 : 0);
        break;
      case TOp::Download:
        if (heldValid_) {
          T::Download(*this->mgr);
          downloaded_ = true;
        }
        break;
    }
    Disarm();
    const TSnapshot after = Stored();
    CheckAfter(s, before, after);
    return fault_;
  }

  static std::string Describe(const TStep& s) {
    std::ostringstream os;
    os << s;
    return os.str();
  }

 private:
  // ---- The host's operations ----

  void DoOpen(const TStep& s, const TSnapshot& before) {
    bool rebuilt = false;
    Arm(s.failAt);
    built_ = false;
    const int32_t r = T::Open(*this->mgr, rebuilt, built_);
    built_ = built_ || before.investors.empty();
    Disarm();
    downloaded_ = false;
    outside_.clear();
    heldValid_ = r == 0;
    const TSnapshot after = Stored();
    if (r != 0) {
      NothingChanged(before, after, "a failed opening");
      return;
    }
    // A rebuild keeps the dropped investors under correction stored, outside its list.
    std::set<std::string> kept;
    if (rebuilt) {
      rebuilt_ = true;
      std::set<std::string> expected = assessed_;
      for (const std::string& p : before.investors)
        if (!assessed_.count(p) && before.record.at(p) && before.record.at(p)->sblx == 1) {
          expected.insert(p);
          kept.insert(p);
        }
      if (after.investors != expected)
        Fault("after the rebuild the stored investors are " + Names(after.investors) + ", the assessed ones " +
              Names(expected));
    }
    // A declaration built or rebuilt was saved as held; one loaded holds what is stored.
    outside_ = kept;
    HeldAsStored(after, !rebuilt && !built_);
  }

  void DoEdit(const TStep& s) {
    ComPtr<Item> row = Editable(s.who);
    if (!row) return;
    static const char16_t* const kShares[] = {u"50", u"30", u"100000000000000", u"20",
                                              u"40", u"25", u"100000000000000", u"15"};
    row->SetPropTextByName(u"FPBL", kShares[s.value % 8]);
    row->SetPropTextByName(u"TZZJCFY", IntToWide(1000 * (s.value % 3)));
    Changed(*row);
    // The public part: the income, or an exempt-income attachment row more.
    auto& qy = T::Enterprise(*this->mgr);
    if (s.value % 4 == 1) qy.SetSRZE(qy.GetSRZE() + Amount(u"100.5"));
    if (s.value % 4 == 3) {
      ComPtr<ISRMSSXItem> exempt = Held(*GetSRXXManager(), &ISRXXManager::NewSRMSSXItem);
      testing_support::FillEveryProperty(*exempt, 70 + s.value);
      Held(qy, &std::remove_reference_t<decltype(qy)>::GetSRMSSXItems)->Add(exempt.get());
    }
  }

  void DoEditSchedules(const TStep& s) {
    ComPtr<Item> row = Editable(s.who);
    if (!row) return;
    const std::string nsrid = kPersons[s.who];
    ComPtr<IJMSXItems> reductions = Held(*row, &Item::GetJMSXItems);
    if (s.value % 3 == 1 && reductions->GetCount() > 0) {
      reductions->Delete(0);
    } else {
      ComPtr<IJMSXItem> reduction = Held(*GetJMSXManager(), &IJMSXManager::NewJMSXItem);
      Keyed(*reduction, nsrid);
      reduction->SetJMSXDM(u"0001");
      reduction->SetJMXZDM(u"0001" + IntToWide(s.value));
      reduction->SetJMSE(Amount(u"12.5") + Currency::FromInt(s.value));
      reductions->Add(reduction.get());
    }
    ComPtr<ISYJKBXItems> health = Held(*row, &Item::GetSYJKBXItems);
    if (health->GetCount() == 0) {
      ComPtr<ISYJKBXItem> h = Held(*GetSYJKBXManager(), &ISYJKBXManager::NewSYJKBXItem);
      Keyed(*h, nsrid);
      h->SetPropTextByName(u"SYSBM", u"S" + IntToWide(s.value));
      health->Add(h.get());
    }
    ComPtr<ISYJKBXItem> h;
    health->GetItem(0, h.put());
    h->SetPropTextByName(u"NDBF", IntToWide(2000 + s.value));
    h->SetPropTextByName(u"YDBF", IntToWide(200));
    h->SetPropTextByName(u"JZBQKCJE", IntToWide(100 + s.value));
    ComPtr<ISYYLBXItems> pension = Held(*row, &Item::GetSYYLBXItems);
    if (pension->GetCount() == 0 || s.value % 5 == 2) {
      ComPtr<ISYYLBXItem> p = Held(*GetSYYLBXManager(), &ISYYLBXManager::NewSYYLBXItem);
      Keyed(*p, nsrid);
      p->SetPropTextByName(u"SYYLZHBH", u"Y" + IntToWide(s.value));
      p->SetPropTextByName(u"NDBF", IntToWide(1000 + s.value));
      p->SetPropTextByName(u"BQKCJE", IntToWide(50 + s.value));
      pension->Add(p.get());
    }
    Changed(*row);
    if (s.value % 2 == 1)
      // The host's schedule manager changes the person's donations on its own.
      HostExec("UPDATE ZEV_SCJY_ZYKCDJZZCMXB SET JZJE = " + std::to_string(900 + s.value) +
               " WHERE NSRID = " + Q(nsrid) + PeriodWhere() + " AND FBLX = " + std::to_string(period_.SummaryKind));
  }

  void DoCalc() {
    if (!heldValid_) return;
    // Every live investor that is not locked can be worked unless the host gave it a share out
    // of range; rows marked deleted are not calculated.
    bool workable = true;
    for (const ComPtr<Item>& row : HeldRows())
      if (row->GetUPDATESTATUS() != 2 && !row->SBLock() &&
          (row->GetFPBL() > Currency::FromInt(100) || row->GetFPBL() < Currency()))
        workable = false;
    const int32_t r = T::Calc(*this->mgr);
    if (workable && r != 0) Fault("the calculation failed: " + ToAnsi(ErrorText(this->mgr->FErrorInfo.get())));
  }

  void DoSave(const TStep& s) {
    if (!heldValid_) return;
    const TSnapshot before = Stored();
    Arm(s.failAt);
    const int32_t r = T::Save(*this->mgr);
    Disarm();
    const TSnapshot after = Stored();
    if (r != 0) {
      NothingChanged(before, after, "a failed save");
      return;
    }
    HeldAsStored(after, false);
  }

  void DoDeclare(const TStep& s, const TSnapshot& before) {
    const std::string nsrid = kPersons[s.who];
    const std::optional<TRecord> record = before.record.at(nsrid);
    if (!record || record->sbzt == 4 || !before.investors.count(nsrid)) return;
    HostExec("UPDATE ZEV_SCJY_SBZB SET SBZT = 4 WHERE NSRID = " + Q(nsrid) + PeriodWhere() +
             " AND BBLB = " + std::to_string(period_.BBLB));
    // The host files what is stored and shows the declaration again.
    Reload();
    TPersonModel& m = model_[nsrid];
    m.underCorrection = false;
    m.declared = Own(nsrid);
  }

  // The investors a correction step names.
  std::vector<int> Named(const TStep& s) {
    std::vector<int> who{s.who};
    if (s.value & 2) who.push_back((s.who + 1) % kPersonCount);
    return who;
  }

  void DoStart(const TStep& s, const TSnapshot& before) {
    if (!heldValid_) return;
    const bool checked = !(s.value & 1);
    ComPtr<Items> list = T::NewList(*this->mgr);
    std::vector<int> listed;
    for (int who : Named(s)) {
      ComPtr<Item> row = HeldRow(who);
      if (!row) continue;
      const std::optional<TRecord> record = before.record.at(kPersons[who]);
      const bool allowed = record && record->sbzt == 4;
      if (checked) {
        const int32_t c = this->mgr->CheckCanRunGZForTZZItem(row.get());
        if ((c != -1) != allowed)
          Fault(std::string("the start check answered ") + std::to_string(c) + " for " + kPersons[who] +
                (allowed ? ", whose record is declared" : ", whose record is not declared"));
        if (c == -1) continue;
      }
      list->Add(row.get());
      listed.push_back(who);
    }
    if (listed.empty()) return;
    Arm(s.failAt);
    // The list's answer is -1 as soon as one investor is refused or fails; what each investor's
    // stored rows became is what the model checks below.
    (void)this->mgr->RunGZ(list.get(), nullptr);
    Disarm();
    const TSnapshot after = Stored();
    int missed = 0;  // investors the start should have taken but did not
    for (int who : listed) {
      const std::string nsrid = kPersons[who];
      const std::optional<TRecord> record = before.record.at(nsrid);
      const bool allowed = record && record->sbzt == 4;
      const bool started =
          after.record.at(nsrid) && after.record.at(nsrid)->sblx == 1 && after.record.at(nsrid)->sbzt == 1;
      if (allowed && started) {
        TPersonModel& m = model_[nsrid];
        m.underCorrection = true;
        m.beforeStart = before.own.at(nsrid);
        m.recordAtStart = record;
        m.enterpriseAtStart = before.enterprise;
        attachmentsAtStart_ = before.attachments;
      } else {
        if (allowed) ++missed;
        if (after.own.at(nsrid) != before.own.at(nsrid))
          Fault(std::string(allowed ? "a failed" : "a refused") + " start changed the rows of " + nsrid + ":\n" +
                Diff(before.own.at(nsrid), after.own.at(nsrid)));
      }
    }
    // Each investor has its own transaction: one failing statement stops one of them at most.
    if (missed > (s.failAt > 0 ? 1 : 0)) Fault(std::to_string(missed) + " declared investors were not started");
    // The host reads the declaration again after a correction started.
    Reload();
  }

  // What the undo check must refuse: a record that is no undeclared correction, or a changed
  // public part while another investor is locked.
  bool UndoRefused(const std::string& nsrid, const TSnapshot& now) {
    const std::optional<TRecord> record = now.record.at(nsrid);
    if (!record || record->sblx != 1 || record->sbzt == 2 || record->sbzt == 4) return true;
    const TPersonModel& m = model_[nsrid];
    const bool shared = now.enterprise != m.enterpriseAtStart || now.attachments != attachmentsAtStart_ ||
                        (T::kAnyAttachmentChanges && now.attachments != EmptyAttachments());
    bool otherLocked = false;
    for (const std::string& other : now.investors)
      if (other != nsrid && now.record.at(other) &&
          (now.record.at(other)->sbzt == 2 || now.record.at(other)->sbzt == 4))
        otherLocked = true;
    return shared && otherLocked;
  }

  void DoUndo(const TStep& s, const TSnapshot& before) {
    const bool checked = !(s.value & 1);
    ComPtr<Items> list = T::NewList(*this->mgr);
    std::vector<int> listed;
    if (checked) {
      // The host's undo: the declaration read again, the check asked, a question answered yes.
      Reload();
      if (!heldValid_) return;
      ComPtr<Item> row = HeldRow(s.who);
      if (!row) return;
      const int32_t c = this->mgr->CheckCanRollBackGZForTZZItem(row.get());
      const bool refused = UndoRefused(kPersons[s.who], before);
      if ((c == -1) != refused)
        Fault(std::string("the undo check answered ") + std::to_string(c) + " for " + kPersons[s.who] +
              (refused ? " where it must refuse" : " where it must not refuse") + ": " +
              ToAnsi(ErrorText(this->mgr->FErrorInfo.get())));
      if (c == -1) return;
      list->Add(row.get());
      listed.push_back(s.who);
    } else {
      if (!heldValid_) return;
      for (int who : Named(s))
        if (ComPtr<Item> row = HeldRow(who)) {
          list->Add(row.get());
          listed.push_back(who);
        }
      if (listed.empty()) return;
    }
    Arm(s.failAt);
    // As for the start: the stored rows of each investor are checked, not the list's answer.
    (void)this->mgr->RollBackGZ(list.get(), nullptr);
    Disarm();
    Reload();
    const TSnapshot after = Stored();
    int missed = 0;  // corrections the undo should have undone but did not
    for (int who : listed) {
      const std::string nsrid = kPersons[who];
      const std::optional<TRecord> record = before.record.at(nsrid);
      TPersonModel& m = model_[nsrid];
      const bool allowed = record && record->sblx == 1 && record->sbzt != 2 && record->sbzt != 4 && m.underCorrection;
      const bool undone = allowed && after.record.at(nsrid) == m.recordAtStart;
      if (undone) {
        undone_.insert(nsrid);
        if (after.own.at(nsrid) != m.beforeStart)
          Fault("after the undo the rows of " + nsrid + " are not as before its start:\n" +
                Diff(m.beforeStart, after.own.at(nsrid)));
        if (after.attachments != attachmentsAtStart_)
          Fault("after the undo of " + nsrid + " the attachments are not as at the period's latest start:\n" +
                Diff(attachmentsAtStart_, after.attachments));
        m.underCorrection = false;
        if (after.record.at(nsrid) && after.record.at(nsrid)->sbzt == 4) m.declared = after.own.at(nsrid);
      } else {
        if (allowed) ++missed;
        if (after.record.at(nsrid) != record)
          Fault(std::string(allowed ? "a failed" : "a refused") + " undo changed the record of " + nsrid + ":\n" +
                Diff(before.own.at(nsrid), after.own.at(nsrid)));
      }
    }
    if (missed > (s.failAt > 0 ? 1 : 0)) Fault(std::to_string(missed) + " corrections were not undone");
  }

  void DoDelete(const TStep& s, const TSnapshot& before) {
    ComPtr<Item> row = Editable(s.who);
    if (!row) return;
    const std::optional<TRecord> record = before.record.at(kPersons[s.who]);
    if (record && record->sblx == 1) return;  // under correction: the host does not delete it
    row->SetUPDATESTATUS(2);
  }

  void DoAdd(const TStep& s) {
    if (!heldValid_ || HeldRow(s.who)) return;
    ComPtr<Item> row = T::NewRow(*this->mgr);
    const WideString nsrid = ToWide(kPersons[s.who]);
    row->SetNSRID(nsrid);
    row->SetSKSSQQ(period_.SKSSQQ);
    row->SetSKSSQZ(period_.SKSSQZ);
    row->SetFPBL(Amount(u"10"));
    row->SetHDXXTZZItem(MakeObject<refhost::THDXXTZZItem>(
                            refhost::THDXXTZZData{nsrid, u"姓名" + nsrid, u"201", Identity(s.who), Amount(u"10")})
                            .get());
    row->SetUPDATESTATUS(1);
    T::List(*this->mgr).Add(row.get());
  }

  // The host's own saves of its person's fully keyed rows, one of each schedule.
  void DoHostSave(const TStep& s) {
    ComPtr<IJMSXItems> reductions = Held(*GetJMSXManager(), &IJMSXManager::NewJMSXItems);
    ComPtr<IJMSXItem> reduction = Held(*GetJMSXManager(), &IJMSXManager::NewJMSXItem);
    Keyed(*reduction, kHostPerson);
    reduction->SetJMSE(Amount(u"7.5"));
    reductions->Add(reduction.get());
    ComPtr<ISYJKBXItems> health = Held(*GetSYJKBXManager(), &ISYJKBXManager::NewSYJKBXItems);
    ComPtr<ISYJKBXItem> h = Held(*GetSYJKBXManager(), &ISYJKBXManager::NewSYJKBXItem);
    Keyed(*h, kHostPerson);
    health->Add(h.get());
    ComPtr<ISYYLBXItems> pension = Held(*GetSYYLBXManager(), &ISYYLBXManager::NewSYYLBXItems);
    ComPtr<ISYYLBXItem> p = Held(*GetSYYLBXManager(), &ISYYLBXManager::NewSYYLBXItem);
    Keyed(*p, kHostPerson);
    pension->Add(p.get());
    const int which = s.value % 3;
    Arm(s.failAt);
    const int32_t r = which == 0   ? GetJMSXManager()->SaveJMSX(reductions.get())
                      : which == 1 ? GetSYJKBXManager()->SaveSYJKBX(health.get())
                                   : GetSYYLBXManager()->SaveSYYLBX(pension.get());
    Disarm();
    if (r == 0) ++hostRows_[kScheduleTables[which]];
  }

  // ---- The checks after every step ----

  void CheckAfter(const TStep& s, const TSnapshot& before, const TSnapshot& after) {
    const bool writes = s.op == TOp::Open || s.op == TOp::Save || s.op == TOp::Declare || s.op == TOp::Start ||
                        s.op == TOp::Undo || s.op == TOp::HostSave || s.op == TOp::EditSchedules;
    if (!writes) NothingChanged(before, after, std::string("a ") + kOpNames[static_cast<int>(s.op)]);

    for (const std::string& nsrid : after.investors) {
      const std::optional<TRecord> record = after.record.at(nsrid);
      TPersonModel& m = model_[nsrid];
      if (!record || record->sbzt != 4 || m.underCorrection) continue;
      if (!m.declared) m.declared = after.own.at(nsrid);
      if (*m.declared != after.own.at(nsrid))
        Fault("the rows of declared " + nsrid + " changed outside a correction:\n" +
              Diff(*m.declared, after.own.at(nsrid)));
    }

    for (const auto& [owner, tables] : after.scheduleOwners)
      if (owner != kHostPerson && !after.investors.count(owner))
        Fault("rows of " + Names(tables) + " stored under " + owner + ", who is no investor of the period");
    for (const char* table : kScheduleTables)
      if (after.hostRows.count(table) ? after.hostRows.at(table) != hostRows_[table] : hostRows_[table] != 0)
        Fault(std::string("the host saved ") + std::to_string(hostRows_[table]) + " rows of its person into " + table +
              ", which holds " + std::to_string(after.hostRows.count(table) ? after.hostRows.at(table) : 0));

    if (!downloaded_ && !rebuilt_)
      for (const auto& [nsrid, tax] : before.prepaid)
        if (after.prepaid.count(nsrid) && !undone_.count(nsrid) && after.prepaid.at(nsrid) < tax - 0.001)
          Fault("the stored prepaid tax of " + nsrid + " fell from " + std::to_string(tax) + " to " +
                std::to_string(after.prepaid.at(nsrid)) + " without a download");
  }

  void NothingChanged(const TSnapshot& before, const TSnapshot& after, const std::string& what) {
    if (before.dump != after.dump) Fault(what + " changed what is stored:\n" + Diff(before.dump, after.dump));
  }

  // Every held investor (but those marked deleted, which must be gone) as its stored row, each
  // of its schedules as its stored rows; the donations only after a load (the host changes them
  // on its own).
  void HeldAsStored(const TSnapshot& now, bool loaded) {
    std::set<std::string> live = outside_;
    for (const ComPtr<Item>& row : HeldRows()) {
      const std::string nsrid = ToAnsi(TextOf(*row, &Item::GetNSRID));
      if (row->GetUPDATESTATUS() == 2) {
        if (!loaded && now.investors.count(nsrid)) Fault("investor " + nsrid + " was deleted but is still stored");
        continue;
      }
      live.insert(nsrid);
      // After a load a changed row is one the matching added, not stored yet; after a save a
      // row not marked changed was not written (a calculation marks only some figures).
      if ((row->GetUPDATESTATUS() != 0) == loaded) continue;
      CompareRow(*row, T::kInvestorTable, "NSRID = " + Q(nsrid) + PeriodWhere(), nsrid);
      const std::string where = "NSRID = " + Q(nsrid) + PeriodWhere() + " AND BBLB = " + std::to_string(period_.BBLB);
      CompareList(Held(*row, &Item::GetJMSXItems).get(), "ZEV_SCJY_JMSXB", where, nsrid);
      CompareList(Held(*row, &Item::GetSYJKBXItems).get(), "ZEV_SCJY_SYJKBXMXB", where, nsrid);
      CompareList(Held(*row, &Item::GetSYYLBXItems).get(), "ZEV_SCJY_SYYLBXMXB", where, nsrid);
      if (loaded) {
        std::vector<std::string> held;
        ComPtr<ISummaryDetails> details =
            Held(*Held(*row, &Item::GetZYKCDJZZCSummaryItem), &IZEV_ZYKCDJZZCSummaryItem::GetDetails);
        for (int32_t i = 0; details && i < details->GetCount(); ++i) {
          ComPtr<ISummaryDetail> d;
          details->GetItem(i, d.put());
          held.push_back(Normal(ToAnsi(d->GetAmount29().ToText(4))) + "|");
        }
        std::sort(held.begin(), held.end());
        const std::vector<std::string> stored =
            Rows(*this->db, "SELECT JZJE FROM ZEV_SCJY_ZYKCDJZZCMXB WHERE NSRID = " + Q(nsrid) + PeriodWhere() +
                                " AND FBLX = " + std::to_string(period_.SummaryKind));
        if (held != stored)
          Fault("the donations of " + nsrid + " held:\n" + Joined(held) + "stored:\n" + Joined(stored));
      }
    }
    if (!loaded && live != now.investors)
      Fault("the save holds investors " + Names(live) + " and stored " + Names(now.investors));
  }

  // The held row's properties that are columns of the table, as the table's one row stores them.
  void CompareRow(IBusinessObject& row, const std::string& table, const std::string& where, const std::string& who) {
    std::string held;
    for (const std::string& c : Columns(*this->db, table)) {
      if (c == "KJYWRID" || !row.HasProp(ToWide(c))) continue;
      held += c + "=" + Normal(ToAnsi(testing_support::PropText(row, ToWide(c)))) + "|";
    }
    std::string stored;
    for (const std::string& c : Columns(*this->db, table)) {
      if (c == "KJYWRID" || !row.HasProp(ToWide(c))) continue;
      const std::vector<std::string> v = Rows(*this->db, "SELECT " + c + " FROM " + table + " WHERE " + where);
      stored +=
          c + "=" + (v.size() == 1 ? v[0].substr(0, v[0].size() - 1) : "<" + std::to_string(v.size()) + " rows>") + "|";
    }
    if (held != stored) Fault(table + " of " + who + ": held\n" + held + "\nstored\n" + stored);
  }

  template <class IList>
  void CompareList(IList* list, const std::string& table, const std::string& where, const std::string& who) {
    std::vector<std::string> held;
    std::string columns;
    for (int32_t i = 0; list && i < list->GetCount(); ++i) {
      ComPtr<testing_support::TRowOfList<IList>> row;
      list->GetItem(i, row.put());
      if (!row) continue;
      std::string text;
      columns.clear();
      for (const std::string& c : Columns(*this->db, table)) {
        if (c == "KJYWRID" || !row->HasProp(ToWide(c))) continue;
        columns += (columns.empty() ? "" : ", ") + c;
        text += Normal(ToAnsi(testing_support::PropText(*row, ToWide(c)))) + "|";
      }
      held.push_back(text);
    }
    std::sort(held.begin(), held.end());
    const std::vector<std::string> stored =
        held.empty() ? Rows(*this->db, "SELECT NSRID FROM " + table + " WHERE " + where)
                     : Rows(*this->db, "SELECT " + columns + " FROM " + table + " WHERE " + where);
    if (held != stored) Fault(table + " of " + who + ": held\n" + Joined(held) + "stored\n" + Joined(stored));
  }

  // ---- Reading the tables ----

  std::string PeriodWhere() const {
    return " AND KJYWRID = 1001 AND SKSSQQ = " + Q(ToAnsi(period_.SKSSQQ)) +
           " AND SKSSQZ = " + Q(ToAnsi(period_.SKSSQZ));
  }
  static std::string Q(const std::string& text) { return "'" + text + "'"; }

  // The rows of the period in `table` (with `kind` the report kind's clause), by person.
  void ByPerson(std::map<std::string, std::string>& own, const std::string& table, const std::string& kind) {
    for (const char* p : kPersons) own[p] += table + ":\n";
    for (const std::string& r :
         Rows(*this->db, "SELECT NSRID, * FROM " + table + " WHERE 1 = 1" + PeriodWhere() + kind)) {
      const std::string nsrid = r.substr(0, r.find('|'));
      if (own.count(nsrid)) own[nsrid] += r + "\n";
    }
  }

  static std::string EmptyAttachments() {
    return "ZEV_SCJY_DLCKQYSWTQKFB:\nZEV_SCJY_QYXTZCZSYFB:\nZEV_SCJY_SRMSSXB:\n";
  }

  TSnapshot Stored() {
    // The tables change only by the library's statements and the host's own writes.
    if (cached_ && cachedAt_ == this->db->StatementCount() && cachedExecs_ == execs_) return *cached_;
    TSnapshot s;
    if (tables_.empty())
      for (const std::string& r : Rows(*this->db, "SELECT name FROM sqlite_master WHERE type = 'table'"))
        tables_.push_back(r.substr(0, r.size() - 1));
    for (const std::string& t : tables_) s.dump += t + ":\n" + Joined(Rows(*this->db, "SELECT * FROM " + t));
    const std::string period = " WHERE 1 = 1" + PeriodWhere();
    const std::string kind = " AND BBLB = " + std::to_string(period_.BBLB);
    for (const std::string& r :
         Rows(*this->db, std::string("SELECT NSRID, YYJSE FROM ") + T::kInvestorTable + period)) {
      const std::string nsrid = r.substr(0, r.find('|'));
      s.investors.insert(nsrid);
      s.prepaid[nsrid] = std::strtod(r.c_str() + nsrid.size() + 1, nullptr);
    }
    ByPerson(s.own, T::kInvestorTable, "");
    for (const char* table : kScheduleTables) ByPerson(s.own, table, kind);
    ByPerson(s.own, "ZEV_SCJY_SSXDSXB", kind);
    ByPerson(s.own, "ZEV_SCJY_ZYKCDJZZCMXB", " AND FBLX = " + std::to_string(period_.SummaryKind));
    ByPerson(s.own, "ZEV_SCJY_SBZB", kind);
    for (const char* p : kPersons) s.record[p] = std::nullopt;
    for (const std::string& r : Rows(*this->db, "SELECT NSRID, SBLX, SBZT FROM ZEV_SCJY_SBZB" + period + kind)) {
      const std::string nsrid = r.substr(0, r.find('|'));
      double a = 0, b = 0;
      std::sscanf(r.c_str() + nsrid.size() + 1, "%lf|%lf|", &a, &b);
      s.record[nsrid] = TRecord{static_cast<int>(a), static_cast<int>(b)};
    }
    s.enterprise = Joined(Rows(*this->db, std::string("SELECT * FROM ") + T::kEnterpriseTable + period));
    for (const char* table : {"ZEV_SCJY_DLCKQYSWTQKFB", "ZEV_SCJY_QYXTZCZSYFB", "ZEV_SCJY_SRMSSXB"})
      s.attachments +=
          std::string(table) + ":\n" + Joined(Rows(*this->db, std::string("SELECT * FROM ") + table + period + kind));
    const auto owners = [&](const std::string& table, const std::string& clause) {
      for (const std::string& r : Rows(*this->db, "SELECT NSRID FROM " + table + period + clause)) {
        const std::string nsrid = r.substr(0, r.size() - 1);
        s.scheduleOwners[nsrid].insert(table);
        if (nsrid == kHostPerson) ++s.hostRows[table];
      }
    };
    for (const char* table : kScheduleTables) owners(table, kind);
    cached_ = s;
    cachedAt_ = this->db->StatementCount();
    cachedExecs_ = execs_;
    return s;
  }
  std::string Own(const std::string& nsrid) {
    cached_.reset();
    return Stored().own.at(nsrid);
  }

  // ---- Helpers ----

  static constexpr const char* kScheduleTables[] = {"ZEV_SCJY_JMSXB", "ZEV_SCJY_SYJKBXMXB", "ZEV_SCJY_SYYLBXMXB"};

  static WideString Identity(int n) { return u"11010119900101000" + IntToWide(n + 1); }

  void Assess(int variant) {
    assessment_ = variant;
    const std::vector<int> persons = variant == 0 ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 1, 3};
    static const char16_t* const kShares[] = {u"50", u"30", u"20"};
    std::vector<refhost::THDXXTZZData> investors;
    assessed_.clear();
    for (size_t i = 0; i < persons.size(); ++i) {
      const int n = persons[i];
      investors.push_back(
          {ToWide(kPersons[n]), u"姓名" + ToWide(kPersons[n]), u"201", Identity(n), Amount(kShares[i])});
      assessed_.insert(kPersons[n]);
    }
    this->host.HDXX().AddPeriod({period_.SKSSQQ, period_.SKSSQZ, T::Assessed(variant), std::move(investors)});
  }

  std::vector<ComPtr<Item>> HeldRows() {
    std::vector<ComPtr<Item>> rows;
    Items& list = T::List(*this->mgr);
    for (int32_t i = 0; i < list.GetCount(); ++i) {
      ComPtr<Item> row;
      list.GetItem(i, row.put());
      if (row) rows.push_back(row);
    }
    return rows;
  }
  ComPtr<Item> HeldRow(int who) {
    if (!heldValid_) return {};
    ComPtr<Item> row;
    T::List(*this->mgr).FindByNSRID(ToWide(kPersons[who]), row.put());
    return row;
  }
  // A held row the host lets the user change: live and not locked.
  ComPtr<Item> Editable(int who) {
    ComPtr<Item> row = HeldRow(who);
    if (!row || row->SBLock() || row->GetUPDATESTATUS() == 2) return {};
    return row;
  }
  static void Changed(Item& row) {
    if (row.GetUPDATESTATUS() == 0) row.SetUPDATESTATUS(1);
  }
  void Keyed(IBusinessObject& row, const std::string& nsrid) {
    row.SetPropTextByName(u"NSRID", ToWide(nsrid));
    row.SetPropTextByName(u"SKSSQQ", period_.SKSSQQ);
    row.SetPropTextByName(u"SKSSQZ", period_.SKSSQZ);
    row.SetPropTextByName(u"BBLB", IntToWide(period_.BBLB));
  }

  // The host reads the declaration again (what it holds is then what is stored).
  void Reload() {
    heldValid_ = T::Load(*this->mgr) == 0;
    downloaded_ = false;
    outside_.clear();
  }

  // A failure at the n-th statement from now; a failure the operation did not reach is used up
  // by statements of nobody's, so that it strikes nothing after.
  void Arm(int n) {
    if (n <= 0) return;
    armedAt_ = this->db->StatementCount() + n;
    this->db->FailStatement(n);
  }
  void Disarm() {
    while (armedAt_ > 0 && this->db->StatementCount() < armedAt_) {
      ComPtr<IDBQuery> q;
      this->db->CreateQuery(0, q.put());
      q->Open(u"SELECT 1");
    }
    armedAt_ = 0;
  }

  // A write of the host's own, outside the library.
  void HostExec(const std::string& sql) {
    ++execs_;
    this->Exec(sql);
  }

  void Fault(const std::string& text) { fault_ += (fault_.empty() ? "" : "\n") + text; }

  static std::string Names(const std::set<std::string>& names) {
    std::string all = "{";
    for (const std::string& n : names) all += (all.size() > 1 ? ", " : "") + n;
    return all + "}";
  }

  // The lines of `b` that `a` lacks (+) and those of `a` that `b` lacks (-).
  static std::string Diff(const std::string& a, const std::string& b) {
    std::multiset<std::string> la, lb;
    std::istringstream sa(a), sb(b);
    for (std::string l; std::getline(sa, l);) la.insert(l);
    for (std::string l; std::getline(sb, l);) lb.insert(l);
    std::string out;
    for (const std::string& l : la)
      if (!lb.count(l)) out += "  - " + l + "\n";
    for (const std::string& l : lb)
      if (!la.count(l)) out += "  + " + l + "\n";
    return out.size() > 4000 ? out.substr(0, 4000) + "  ...\n" : out;
  }

  TDeclaredPeriod period_ = T::Period();
  ComPtr<refhost::TKjywrInfo> agent_ = MakeObject<refhost::TKjywrInfo>(1001);
  ComPtr<refhost::TAppService> app_ = MakeObject<refhost::TAppService>();
  std::map<std::string, TPersonModel> model_;
  std::string attachmentsAtStart_;
  std::set<std::string> assessed_;
  int assessment_ = 0;
  std::map<std::string, int> hostRows_;
  bool heldValid_ = false;
  bool downloaded_ = false;
  std::set<std::string> outside_;  // stored investors a rebuild left out of the held list
  bool rebuilt_ = false;
  bool built_ = false;
  std::set<std::string> undone_;
  int64_t armedAt_ = 0;
  std::string fault_;
  std::vector<std::string> tables_;
  std::optional<TSnapshot> cached_;
  int64_t cachedAt_ = 0;
  int cachedExecs_ = 0;
  int execs_ = 0;
};

template <class T>
void RunSequence(const std::vector<TStep>& steps) {
  TSequence<T> s;
  const std::string setup = s.Setup();
  RC_ASSERT(setup == std::string());
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::string fault = s.Run(steps[i]);
    if (!fault.empty())
      RC_FAIL(std::string(T::kName) + ", step " + std::to_string(i + 1) + " (" + TSequence<T>::Describe(steps[i]) +
              "):\n" + fault);
  }
}

RC_GTEST_PROP(DeclarationSequence, PrepaymentKeepsWhatItStores, (const std::vector<TStep>& steps)) {
  RunSequence<TPrepayment>(steps);
}

RC_GTEST_PROP(DeclarationSequence, AnnualKeepsWhatItStores, (const std::vector<TStep>& steps)) {
  RunSequence<TAnnual>(steps);
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// The shortest sequences that showed a fault, each run on both declarations.
struct TKnownSequence {
  const char* what;
  std::vector<TStep> steps;
};

template <class T>
std::string RunKnown(const std::vector<TStep>& steps) {
  TSequence<T> s;
  if (const std::string setup = s.Setup(); !setup.empty()) return setup;
  for (size_t i = 0; i < steps.size(); ++i)
    if (const std::string fault = s.Run(steps[i]); !fault.empty())
      return "step " + std::to_string(i + 1) + " (" + TSequence<T>::Describe(steps[i]) + "): " + fault;
  return {};
}

TEST(DeclarationSequence, TheSequencesThatFoundFaults) {
  const std::vector<TKnownSequence> known = {
      {"a second start of a correction",
       {{TOp::Declare, 1}, {TOp::Start, 1, 0}, {TOp::Start, 1, 1}, {TOp::Undo, 1, 0}}},
      {"a start of an undeclared investor without the check", {{TOp::Start, 0, 3}}},
      {"an undo of a declared correction without the check",
       {{TOp::Declare, 0}, {TOp::Start, 0, 0}, {TOp::Declare, 0}, {TOp::Undo, 0, 1}}},
      {"the host's save after a save that deleted the last changed investor",
       {{TOp::Open}, {TOp::Delete, 2}, {TOp::Save}, {TOp::HostSave, 0, 0}}},
      {"the host's save after a save that failed after its deletes",
       {{TOp::Delete, 0}, {TOp::Save, 0, 0, 10}, {TOp::HostSave, 0, 1}}},
      {"an undo after an attachment changed and another investor was declared",
       {{TOp::Declare, 0}, {TOp::Start, 0, 0}, {TOp::Declare, 1}, {TOp::Edit, 0, 3}, {TOp::Save}, {TOp::Undo, 0, 0}}},
      {"an undo after the donations changed",
       {{TOp::Declare, 1}, {TOp::Start, 1, 0}, {TOp::EditSchedules, 1, 3}, {TOp::Undo, 1, 0}}},
      {"a rebuild after the assessment dropped an investor", {{TOp::Reassess}, {TOp::Open}}},
      {"a recalculation of a reloaded declaration", {{TOp::Open}, {TOp::Calc}, {TOp::Save}}},
      {"an undo's recalculation of the other investors", {{TOp::Undo, 0, 1}}},
      {"a calculation with a deleted investor", {{TOp::Edit, 0, 2}, {TOp::Delete, 0}, {TOp::Calc}}},
      {"an undo after the assessment changed, every investor refused", {{TOp::Reassess}, {TOp::Undo, 0, 1}}},
  };
  for (const TKnownSequence& k : known) {
    EXPECT_EQ(RunKnown<TPrepayment>(k.steps), "") << "prepayment: " << k.what;
    EXPECT_EQ(RunKnown<TAnnual>(k.steps), "") << "annual: " << k.what;
  }
}

}  // namespace
}  // namespace tarnwick
