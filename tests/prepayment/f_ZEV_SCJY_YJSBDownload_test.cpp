// The remote downloads of a prepayment declaration: the batches and bodies of every request,
// every reply variant of every request code from its recorded fixture, and the rule that a
// locked (declared) investor is never asked about and never changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/f_CommonIntf.h"
#include "platform/p_Json.h"
#include "prepayment/t_YJSBWorld.h"
#include "rh_AppServices.h"
#include "rh_Progress.h"

namespace tarnwick {
namespace {

using prepayment_testing::Held;
using prepayment_testing::TYJSBWorld;
using testing_support::Amount;
using testing_support::ErrorEntries;
using testing_support::ErrorText;

// The quarter used for the enterprise, the investors and most requests. Both stand outside the
// class so that the lambdas in the case tables can use them without a capture and still convert to
// plain function pointers.
const WideString kQ = u"2024-01-01", kZ = u"2024-03-31";

// The path starts at the source directory, so the fixtures are found whatever directory the tests
// are run from.
std::string Fixture(const char* name) { return std::string(TW_SOURCE_DIR "/tests/fixtures/net/") + name; }

// Person n: NSRID "Pnnn", file number "9nnn".
WideString Nsrid(int n) {
  // Room for "P", three digits and the closing zero, with some to spare. Numbers stay below 1000
  // here, so the identifiers have equal length.
  char text[8];
  std::snprintf(text, sizeof text, "P%03d", n);
  return ToWide(text);
}

// The network of the test world answers from a loaded fixture and records what was sent. A test
// fills the declaration with Investors, runs one download of the manager and then looks at three
// things: the recorded bodies, the rows as they are now, and the error list. Recording, answers,
// errors and investors last for the whole test, so a test with several parts must clear what it
// does not want to see again.
class YJSBDownload : public ::testing::Test {
 protected:
  YJSBDownload() {
    agent_->Data().Djxh = u"10011001";
    w.host.GlobalAccess().SetKjywrInfo(agent_.get());
    QY().SetSKSSQQ(kQ);
    QY().SetSKSSQZ(kZ);
    QY().SetSBFS(1);
    QY().SetLRZE(Amount(u"120000"));
  }

  IYJSBQYItem& QY() { return *w.mgr->FYJSBQYItem; }

  // Investors 1 .. count of the held declaration, the last `locked` of them declared; every
  // person but the one numbered `unregistered` is in the taxpayer register.
  void Investors(int count, int locked, int unregistered = 7) {
    // The numbering ties everything together: investor n has the identifier Pnnn and the file
    // number 9000 + n, and the locked ones sit at the end. With 125 investors and 5 locked,
    // numbers 121 to 125 are declared. The rows are added to what the list already holds, so clear
    // it first when starting over.
    for (int n = 1; n <= count; ++n) {
      ComPtr<IYJSBTZZItem> row = Held(*w.mgr, &IYJSBManager::NewYJSBTZZItem);
      row->SetNSRID(Nsrid(n));
      row->SetSKSSQQ(kQ);
      row->SetSKSSQZ(kZ);
      row->SetFPBL(Amount(u"50"));
      // A marker value. A row that still has 5 after a download was left alone, whereas an applied
      // answer, even one of 0, replaces it.
      row->SetSNYYNSSDE(Amount(u"5"));
      row->SetUPDATESTATUS(0);
      if (n > count - locked) row->SetSBZT(2);
      w.mgr->FYJSBTZZItems->Add(row.get());
      // The person left out has a row but no file number to ask with. By default this is number 7,
      // so the first slice of 50 yields 49 numbers, and tests with fewer than 7 investors have
      // everybody registered.
      if (n != unregistered) w.host.TaxNsr().Add(Nsrid(n), u"某人", u"201", Nsrid(n), ToWide(std::to_string(9000 + n)));
    }
  }
  // Looks the row up in the held list on each call, so after the list is cleared and filled again
  // it gives the new object and not the old one.
  ComPtr<IYJSBTZZItem> Row(int n) {
    ComPtr<IYJSBTZZItem> row;
    w.mgr->FYJSBTZZItems->FindByNSRID(Nsrid(n), row.put());
    return row;
  }

  // The bodies of the requests sent, read as JSON.
  std::vector<ComPtr<ISuperObject>> Bodies(const char16_t* code) {
    // Picks the requests with this code in the order they were sent, so an index into the result
    // is the number of the request. Requests recorded earlier in the same test are included.
    std::vector<ComPtr<ISuperObject>> bodies;
    for (const refhost::TSentRequest& r : w.net->Requests())
      if (r.Code == code) bodies.push_back(ParseJson(std::u16string_view(r.Body)));
    return bodies;
  }
  // The names come in the order they have in the body, so comparing them with a list checks the
  // order of the members as well as their presence.
  static std::vector<std::string> Keys(ISuperObject& body) {
    std::vector<std::string> keys;
    for (int32_t i = 0; i < body.MemberCount(); ++i) keys.push_back(ToAnsi(body.MemberName(i)));
    return keys;
  }
  std::string Errors() { return ToAnsi(ErrorText(w.mgr->FErrorInfo.get())); }

  TYJSBWorld w;
  ComPtr<refhost::TKjywrInfo> agent_ = MakeObject<refhost::TKjywrInfo>(1001);
};

TEST_F(YJSBDownload, LastYearsIncomeAsksFiftyUnlockedInvestorsARequest) {
  // The 5 locked investors are dropped before the slices are made, which leaves 120: slices of 50,
  // 50 and 20. If they were dropped afterwards, the last request would carry 25 places.
  Investors(125, 5);
  w.net->LoadFixture(Fixture("nr005_answers.json"));
  ComPtr<refhost::TRecordingProgressView> view = MakeObject<refhost::TRecordingProgressView>();
  ASSERT_EQ(w.mgr->DownloadHDXX_SNYYNSSDE(kQ, kZ, view.get()), 0) << Errors();

  const auto bodies = Bodies(u"NR005");
  ASSERT_EQ(bodies.size(), 3u);
  // The person without a record counts towards the first 50 but is not in its body.
  const size_t persons[] = {49, 50, 20};
  for (size_t i = 0; i < bodies.size(); ++i) {
    EXPECT_EQ(Keys(*bodies[i]), (std::vector<std::string>{"tzdwdjxh", "skssqq", "skssqz", "tzzxxList"}));
    EXPECT_EQ(ToAnsi(bodies[i]->Get(u"tzdwdjxh")->AsString()), "10011001");
    EXPECT_EQ(ToAnsi(bodies[i]->Get(u"skssqz")->AsString()), "2024-03-31");
    EXPECT_EQ(static_cast<size_t>(bodies[i]->Get(u"tzzxxList")->Length()), persons[i]) << i;
  }
  // The third slice begins with person 101. The numbers are written without quotes, and the first
  // ten characters hold the bracket, two numbers and the comma between them.
  EXPECT_EQ(ToAnsi(bodies[2]->Get(u"tzzxxList")->AsJSon()).substr(0, 10), "[9101,9102");

  // The third decimal survives, so the amount is not rounded to cents when it is applied.
  EXPECT_EQ(Row(1)->GetSNYYNSSDE(), Amount(u"12345.678"));
  EXPECT_EQ(Row(2)->GetSNYYNSSDE(), Amount(u"500.5"));
  EXPECT_TRUE(Row(3)->GetSNYYNSSDE().IsZero()) << "a text that is no number reads as 0";
  EXPECT_EQ(Row(4)->GetSNYYNSSDE(), Amount(u"5")) << "not named";
  EXPECT_EQ(Row(121)->GetSNYYNSSDE(), Amount(u"5")) << "locked: never asked about, never changed";

  std::vector<std::string> positions;
  for (const std::string& c : view->Changes())
    if (c.rfind("SetPosition", 0) == 0) positions.push_back(c);
  // The three requests share the stretch from 20 to 50 evenly, 30 / 3 = 10 each, and the end is
  // reported once the work is done. Other calls to the view are filtered out above.
  EXPECT_EQ(positions, (std::vector<std::string>{"SetPosition(20)", "SetPosition(30)", "SetPosition(40)",
                                                 "SetPosition(50)", "SetPosition(100)"}));

  // Without the agent's number when the host's option 0 says so; 100 investors, two requests.
  ComPtr<refhost::TAppOptions> options = MakeObject<refhost::TAppOptions>();
  options->SetOption0(true);
  w.host.GlobalAccess().SetAppOptions(options.get());
  w.mgr->FYJSBTZZItems->Clear();
  // 100 is an exact multiple of 50 and must give two requests, with no empty third one at the end.
  Investors(100, 0);
  // Drops the three requests recorded above; otherwise they would be counted too, and the first
  // body looked at below would be one that still has the agent's number.
  w.net->ClearRecording();
  ASSERT_EQ(w.mgr->DownloadHDXX_SNYYNSSDE(kQ, kZ, nullptr), 0) << Errors();
  ASSERT_EQ(Bodies(u"NR005").size(), 2u);
  EXPECT_EQ(Keys(*Bodies(u"NR005")[0]), (std::vector<std::string>{"skssqq", "skssqz", "tzzxxList"}));
}

// Each fixture is one way a reply can turn out: empty, refused, not JSON or lacking a part. An
// empty reply is a success for these three downloads. A failure must leave exactly one error entry
// and must not apply anything.
TEST_F(YJSBDownload, EveryReplyOfEveryRequestCode) {
  const struct Case {
    const char* fixture;
    int32_t (*run)(TYJSBManager&);
    int32_t result;
    // A refused request gives code 1 and an unreadable reply gives kErrException. The text of the
    // latter begins with the method that failed, in brackets, while a refusal is passed on as
    // received or, for the deduction flags, set into a sentence.
    int32_t code;         // of the one error entry (0: none)
    const char* message;  // its text, or the start of it
  } cases[] = {
      {"nr005_empty.json", [](TYJSBManager& m) { return m.DownloadHDXX_SNYYNSSDE(kQ, kZ, nullptr); }, 0, 0, ""},
      {"nr005_fails.json", [](TYJSBManager& m) { return m.DownloadHDXX_SNYYNSSDE(kQ, kZ, nullptr); }, -1, 1,
       "网络异常"},
      {"nr005_not_json.json", [](TYJSBManager& m) { return m.DownloadHDXX_SNYYNSSDE(kQ, kZ, nullptr); }, -1,
       kErrException, "[TYJSBManager.DoDownloadHDXX_SNYYNSSDE]远程服务的应答不是JSON文本"},
      {"nr005_no_data.json", [](TYJSBManager& m) { return m.DownloadHDXX_SNYYNSSDE(kQ, kZ, nullptr); }, -1,
       kErrException, "[TYJSBManager.DoDownloadHDXX_SNYYNSSDE]远程服务的应答没有data"},
      {"nr005_missing_income.json", [](TYJSBManager& m) { return m.DownloadHDXX_SNYYNSSDE(kQ, kZ, nullptr); }, -1,
       kErrException, "[TYJSBManager.DoDownloadHDXX_SNYYNSSDE]远程服务的应答缺少snyynssde"},
      {"nr025_empty.json", [](TYJSBManager& m) { return m.DownloadMBYQNDKSSX(nullptr); }, 0, 0, ""},
      {"nr025_fails.json", [](TYJSBManager& m) { return m.DownloadMBYQNDKSSX(nullptr); }, -1, 1, "应答超时"},
      {"nr025_not_json.json", [](TYJSBManager& m) { return m.DownloadMBYQNDKSSX(nullptr); }, -1, kErrException,
       "[TYJSBManager.DownloadMBYQNDKSSX]远程服务的应答不是JSON文本"},
      {"nr027_empty.json", [](TYJSBManager& m) { return m.CheckZhsdJcfy(kQ, kZ, m.FYJSBTZZItems.get(), nullptr); }, 0,
       0, ""},
      {"nr027_fails.json", [](TYJSBManager& m) { return m.CheckZhsdJcfy(kQ, kZ, m.FYJSBTZZItems.get(), nullptr); }, -1,
       1, "查询投资者是否在综合所得未享受减除费用失败，失败原因为[加入批量请求失败]。"},
      {"nr027_not_json.json", [](TYJSBManager& m) { return m.CheckZhsdJcfy(kQ, kZ, m.FYJSBTZZItems.get(), nullptr); },
       -1, kErrException, "[TYJSBManager.CheckZhsdJcfy]远程服务的应答不是JSON文本"},
  };
  Investors(3, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    w.net->Script().Clear();
    // The deduction flags are sent as a batch, whose behaviour is scripted apart from the single
    // answers. Both scripts are emptied so that the failure set up by one fixture cannot leak into
    // the next case.
    w.net->SetGroupScript(refhost::TGroupScript{});
    w.net->LoadFixture(Fixture(c.fixture));
    w.mgr->FErrorInfo->Clear();
    // A marker that no fixture is meant to leave behind. The failing cases check that it is still
    // there, so a limit that was reset to -1 before the request was sent would be noticed.
    QY().SetMBYQNDKSSX(Amount(u"77"));
    EXPECT_EQ(c.run(*w.mgr), c.result);
    const auto entries = ErrorEntries(*w.mgr);
    if (c.code == 0) {
      EXPECT_TRUE(entries.empty()) << Errors();
      // The checks below are for failures. A success with an empty reply may well change the
      // limit, so the marker is not looked at.
      continue;
    }
    ASSERT_EQ(entries.size(), 1u) << Errors();
    EXPECT_EQ(std::get<1>(entries[0]), c.code);
    EXPECT_EQ(ToAnsi(std::get<2>(entries[0])), c.message);
    EXPECT_EQ(Row(1)->GetSNYYNSSDE(), Amount(u"5")) << "nothing applied";
    EXPECT_EQ(QY().GetMBYQNDKSSX(), Amount(u"77")) << "the limit kept on failure";
  }
}

// The log and the error list differ on purpose of their readers: the line names the inner step
// that sent the request, for the flags DoCheckZhsdJcfy, while the error entry is for the user. One
// line per failure is expected, so logging it again further up would break this test.
TEST_F(YJSBDownload, ARefusedRequestIsLoggedUnderTheSendingStep) {
  Investors(3, 0);
  const struct {
    const char* fixture;
    int32_t (*run)(TYJSBManager&);
    const char* line;
  } cases[] = {
      {"nr005_fails.json", [](TYJSBManager& m) { return m.DownloadHDXX_SNYYNSSDE(kQ, kZ, nullptr); },
       "[TYJSBManager.DoDownloadHDXX_SNYYNSSDE]  网络异常"},
      {"nr027_fails.json", [](TYJSBManager& m) { return m.CheckZhsdJcfy(kQ, kZ, m.FYJSBTZZItems.get(), nullptr); },
       "[TYJSBManager.DoCheckZhsdJcfy]  加入批量请求失败"},
  };
  for (const auto& c : cases) {
    w.net->Script().Clear();
    w.net->LoadFixture(Fixture(c.fixture));
    // The log is emptied so that the comparison sees this case alone. The error list is not
    // emptied, since it is not looked at here.
    w.host.Debugger().Clear();
    EXPECT_EQ(c.run(*w.mgr), -1) << c.fixture;
    std::vector<std::string> lines;
    for (const WideString& l : testing_support::ErrorLines(w.host.Debugger())) lines.push_back(ToAnsi(l));
    EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.fixture;
  }
}

TEST_F(YJSBDownload, DeferredPaymentQuestionsAndReport) {
  const struct Case {
    const char* fixture;
    // The info object is passed by reference so that a query can create it. The calls that report
    // the size of the enterprise ignore it.
    int32_t (*run)(TYJSBManager&, ComPtr<IYQJNInfo>&);
    int32_t result;
    // Null where no object is to be looked at: after a failure and for the report. An empty text
    // is different and means that an object is expected with this field unset, as after the second
    // query.
    const char* qyhxlxDm;
    bool sfscsb;
    const char* message;  // the one error entry, or ""
  } cases[] = {
      {"nr016_answer.json", [](TYJSBManager& m, ComPtr<IYQJNInfo>& i) { return m.QueryYqjnxx(kQ, kZ, i.put()); }, 0,
       "03", false, ""},
      {"nr016_empty.json", [](TYJSBManager& m, ComPtr<IYQJNInfo>& i) { return m.QueryYqjnxx(kQ, kZ, i.put()); }, -1,
       nullptr, false, "远程服务未返回企业划型信息。"},
      {"nr016_fails.json", [](TYJSBManager& m, ComPtr<IYQJNInfo>& i) { return m.QueryYqjnxx(kQ, kZ, i.put()); }, -1,
       nullptr, false, "连接超时"},
      {"nr016_not_json.json", [](TYJSBManager& m, ComPtr<IYQJNInfo>& i) { return m.QueryYqjnxx(kQ, kZ, i.put()); }, -1,
       nullptr, false, "[TYJSBManager.QueryYqjnxx]远程服务的应答不是JSON文本"},
      {"nr017_answer.json", [](TYJSBManager& m, ComPtr<IYQJNInfo>& i) { return m.QuerySfscsb(kQ, kZ, i.put()); }, 0, "",
       true, ""},
      {"nr017_empty.json", [](TYJSBManager& m, ComPtr<IYQJNInfo>& i) { return m.QuerySfscsb(kQ, kZ, i.put()); }, 0, "",
       false, ""},
      {"nr017_fails.json", [](TYJSBManager& m, ComPtr<IYQJNInfo>& i) { return m.QuerySfscsb(kQ, kZ, i.put()); }, -1,
       nullptr, false, "连接超时"},
      {"nr017_not_json.json", [](TYJSBManager& m, ComPtr<IYQJNInfo>& i) { return m.QuerySfscsb(kQ, kZ, i.put()); }, -1,
       nullptr, false, "[TYJSBManager.QuerySfscsb]远程服务的应答不是JSON文本"},
      {"nr018_answer.json", [](TYJSBManager& m, ComPtr<IYQJNInfo>&) { return m.SaveYqjnqygm("03", "2024"); }, 0,
       nullptr, false, ""},
      {"nr018_empty.json", [](TYJSBManager& m, ComPtr<IYQJNInfo>&) { return m.SaveYqjnqygm("03", "2024"); }, 0, nullptr,
       false, ""},
      {"nr018_fails.json", [](TYJSBManager& m, ComPtr<IYQJNInfo>&) { return m.SaveYqjnqygm("03", "2024"); }, -1,
       nullptr, false, "连接超时"},
      {"nr018_not_json.json", [](TYJSBManager& m, ComPtr<IYQJNInfo>&) { return m.SaveYqjnqygm("03", "2024"); }, -1,
       nullptr, false, "[TYJSBManager.SaveYqjnqygm]远程服务的应答不是JSON文本"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    w.net->Script().Clear();
    w.net->LoadFixture(Fixture(c.fixture));
    w.mgr->FErrorInfo->Clear();
    ComPtr<IYQJNInfo> info;  // nil: made by a successful answer only
    EXPECT_EQ(c.run(*w.mgr, info), c.result);
    EXPECT_EQ(ToAnsi(ErrorText(w.mgr->FErrorInfo.get())), c.message);
    if (c.qyhxlxDm) {
      ASSERT_TRUE(info);
      EXPECT_EQ(ToAnsi(TextOf(*info, &IYQJNInfo::GetQYHXLXDM)), c.qyhxlxDm);
      EXPECT_EQ(info->GetSFSCSB(), c.sfscsb);
    } else if (c.result == -1) {
      // A failed query must not leave a half-filled object behind, so the pointer is still nil.
      // The successful reports reach neither branch, because they make no object to check.
      EXPECT_FALSE(info);
    }
  }
  const auto bodies = Bodies(u"NR018");
  ASSERT_FALSE(bodies.empty());
  // The recording was not cleared between the cases, so the first NR018 body is the one of the
  // first report. The whole text is compared, which fixes names, order and quoting.
  EXPECT_EQ(ToAnsi(bodies[0]->AsJSon()), R"({"qyhxlxDm":"03","mdnd":"2024"})");

  // An existing object changes only in the answered field; the errors of two calls add up.
  w.net->Script().Clear();
  w.net->LoadFixture(Fixture("nr016_answer.json"));
  ComPtr<IYQJNInfo> info = Held(*w.mgr, &IYJSBManager::NewYQJNInfo);
  info->SetSFSCSB(true);
  // A bare pointer is used because the address of the holder would give up or overwrite the
  // reference it has. The object stays owned by info, and a query that made a new one would change
  // the pointer compared below.
  IYQJNInfo* given = info.get();  // in-out: the object given stays the one answered into
  ASSERT_EQ(w.mgr->QueryYqjnxx(kQ, kZ, &given), 0);
  EXPECT_EQ(given, info.get());
  EXPECT_TRUE(info->GetSFSCSB());
  w.mgr->FErrorInfo->Clear();
  w.net->ClearRecording();
  // A missing end and a missing start are each refused before anything is sent. The list is not
  // cleared in between, and two entries are expected: these queries add to the errors they find,
  // so the caller clears them.
  EXPECT_EQ(w.mgr->QueryYqjnxx(kQ, u"", &given), -1);
  EXPECT_EQ(w.mgr->QueryYqjnxx(u"", kZ, &given), -1);
  EXPECT_EQ(ErrorEntries(*w.mgr).size(), 2u);
  EXPECT_EQ(ToAnsi(std::get<2>(ErrorEntries(*w.mgr)[0])), "参数异常。");
  EXPECT_TRUE(w.net->Requests().empty()) << "nothing sent";
  // Still the answer of the successful query. A call refused for its parameters does not touch the
  // object.
  EXPECT_EQ(ToAnsi(TextOf(*info, &IYQJNInfo::GetQYHXLXDM)), "03");
  // The host's own fields are carried by name.
  info->SetPropTextByName(u"JKQX", u"2024-06-30");
  EXPECT_EQ(ToAnsi(testing_support::PropText(*info, u"JKQX")), "2024-06-30");
}

TEST_F(YJSBDownload, LossLimitIsTheLargestAnswerOverSlicesOfAllInvestors) {
  // Loaded before the first call so that an answer would be at hand. The limit still ends as -1,
  // because without investors there is nobody to ask about.
  w.net->LoadFixture(Fixture("nr025_answers.json"));
  EXPECT_EQ(w.mgr->DownloadMBYQNDKSSX(nullptr), 0);
  EXPECT_EQ(QY().GetMBYQNDKSSX(), Amount(u"-1")) << "no investor: no request, no known limit";
  EXPECT_TRUE(w.net->Requests().empty());

  // The 30 declared investors are kept, unlike in the download of last year's income, because the
  // limit belongs to the enterprise as a whole. 120 persons give slices of 50, 50 and 20, with
  // number 7 missing from the first. Each slice has its own answer, and the largest, 12000.5, is
  // what counts.
  Investors(120, 30);  // locked ones count too
  ComPtr<refhost::TRecordingProgressView> view = MakeObject<refhost::TRecordingProgressView>();
  ASSERT_EQ(w.mgr->DownloadMBYQNDKSSX(view.get()), 0) << Errors();
  EXPECT_EQ(QY().GetMBYQNDKSSX(), Amount(u"12000.5"));
  const auto bodies = Bodies(u"NR025");
  ASSERT_EQ(bodies.size(), 3u);
  const int32_t persons[] = {49, 50, 20};
  for (size_t i = 0; i < bodies.size(); ++i) {
    EXPECT_EQ(Keys(*bodies[i]), (std::vector<std::string>{"skssqq", "skssqz", "bblxDm", "zrrdahList"}));
    EXPECT_EQ(ToAnsi(bodies[i]->Get(u"bblxDm")->AsString()), "1");
    EXPECT_EQ(bodies[i]->Get(u"zrrdahList")->Length(), persons[i]);
  }
  ASSERT_FALSE(view->Changes().empty());
  const std::string first = view->Changes()[1];
  // The positions are compared as text. That orders them correctly here because both bounds have
  // two digits, so a value such as 5 or 100 falls outside.
  EXPECT_TRUE(first >= "SetPosition(40)" && first <= "SetPosition(46)") << first;
}

TEST_F(YJSBDownload, DeductionFlagsAskUnlockedInvestorsAndChangeOnlyThoseAsked) {
  // 60 of the 100 are unlocked, which gives slices of 50 and 10. The first body again holds 49
  // numbers for want of a record for person 7.
  Investors(100, 40);
  QY().SetSKSSQZ(u"2023-06-30");
  w.net->LoadFixture(Fixture("nr027_empty.json"));
  ASSERT_EQ(w.mgr->CheckZhsdJcfy(kQ, u"2023-06-30", w.mgr->FYJSBTZZItems.get(), nullptr), 0) << Errors();
  const auto bodies = Bodies(u"NR027");
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(Keys(*bodies[0]), (std::vector<std::string>{"skssnd", "zrrdahs"}));
  EXPECT_EQ(ToAnsi(bodies[0]->Get(u"skssnd")->AsString()), "2023");
  EXPECT_EQ(bodies[0]->Get(u"zrrdahs")->Length(), 49);
  EXPECT_EQ(bodies[1]->Get(u"zrrdahs")->Length(), 10);

  // Persons 1..5 asked about; the reply names 1, 2 and 99 (locked) and an unknown number.
  w.mgr->FYJSBTZZItems->Clear();
  // Investors registers its persons anew, so the register is emptied together with the list.
  w.host.TaxNsr().Clear();
  Investors(5, 0);
  // Built by hand because its number lies outside the run that Investors makes. It is registered
  // like the others, so the lock is the one reason why the answer naming it has no effect.
  ComPtr<IYJSBTZZItem> locked = Held(*w.mgr, &IYJSBManager::NewYJSBTZZItem);
  locked->SetNSRID(Nsrid(99));
  locked->SetSBZT(2);
  locked->SetUPDATESTATUS(0);
  w.mgr->FYJSBTZZItems->Add(locked.get());
  w.host.TaxNsr().Add(Nsrid(99), u"某人", u"201", Nsrid(99), u"9099");
  // Person 2 was calculated with the flag already: the reply changes none of its figures.
  Row(2)->SetSFZHSDWXSJCFY(true);
  Row(2)->SetUPDATESTATUS(3);
  // Brings the figures of person 2 to the state the reply would lead to. Recalculating after the
  // reply then changes nothing, and the row need not be saved. The status is set back to 0 further
  // down, after this calculation.
  ASSERT_EQ(w.mgr->CalculateTaxForTZZItem(Row(2).get()), 0) << Errors();
  const struct {
    int n, before, after;
    bool flag1, flag2;
  } cases[] = {
      {1, 0, 1, true, true},     // the deduction now applies: to be saved
      {2, 0, 0, true, false},    // same figures: nothing to save
      {99, 0, 0, false, false},  // locked: untouched
  };
  for (const auto& c : cases) Row(c.n)->SetUPDATESTATUS(c.before);
  // An amount that has to disappear. Once the reply sets the second flag for person 1,
  // recalculation must bring it to zero, which could not be seen if it had been zero from the
  // start.
  Row(1)->SetXZFJJCFY(Amount(u"300"));
  w.net->Script().Clear();
  w.net->LoadFixture(Fixture("nr027_answers.json"));
  ASSERT_EQ(w.mgr->CheckZhsdJcfy(kQ, kZ, w.mgr->FYJSBTZZItems.get(), nullptr), 0) << Errors();
  for (const auto& c : cases) {
    EXPECT_EQ(Row(c.n)->GetUPDATESTATUS(), c.after) << c.n;
    EXPECT_EQ(Row(c.n)->GetSFZHSDWXSJCFY(), c.flag1) << c.n;
    EXPECT_EQ(Row(c.n)->GetSFXSXZFJCFY(), c.flag2) << c.n;
  }
  EXPECT_EQ(Row(1)->GetTZZJCFY(), Amount(u"15000")) << "5000 a month for the quarter";
  EXPECT_TRUE(Row(1)->GetXZFJJCFY().IsZero());

  // A row marked deleted or not yet confirmed keeps its mark whatever the figures do.
  for (int status : {2, 3}) {
    // The flag is taken away so that the same answer has something to change again. Without this
    // the figures would stay as they are, and a kept status would prove nothing.
    Row(1)->SetSFZHSDWXSJCFY(false);
    Row(1)->SetUPDATESTATUS(status);
    ASSERT_EQ(w.mgr->CheckZhsdJcfy(kQ, kZ, w.mgr->FYJSBTZZItems.get(), nullptr), 0);
    EXPECT_EQ(Row(1)->GetUPDATESTATUS(), status);
    EXPECT_TRUE(Row(1)->GetSFZHSDWXSJCFY());
  }
  // A null list is refused through the result alone as far as this test goes; no text is expected
  // here.
  EXPECT_EQ(w.mgr->CheckZhsdJcfy(kQ, kZ, nullptr, nullptr), -1);
}

TEST_F(YJSBDownload, PrepaidTaxLeavesLockedInvestorsAsTheyAre) {
  // Neither investor leads to a request, so no fixture is loaded. What remains to be seen is the
  // work done after the download, which must take in person 1 and pass over person 2.
  Investors(2, 1, /*unregistered=*/1);  // 1: no record, so nothing is sent; 2: locked
  for (int n : {1, 2}) {
    ComPtr<IYJXXItem> prepaid = Held(*Row(n), &IYJSBTZZItem::GetYJXXItem);
    prepaid->SetYJSE(Amount(u"50"));
    // Marks the item as already filled, so its 50 can be carried into the investor without a new
    // answer. Both items are the same, which leaves the lock as the difference between the two
    // results.
    prepaid->SetUPDATESTATUS(1);  // downloaded earlier
  }
  ASSERT_EQ(w.mgr->DownloadYJXX(kQ, kZ, w.mgr->FYJSBTZZItems.get(), nullptr), 0) << Errors();
  EXPECT_EQ(Row(1)->GetSJYJ(), Amount(u"50")) << "recalculated";
  // The row went from 0 to 1, so the recalculated investor is marked to be saved, while the locked
  // one below stays at 0.
  EXPECT_EQ(Row(1)->GetUPDATESTATUS(), 1);
  EXPECT_TRUE(Row(2)->GetSJYJ().IsZero()) << "declared: its prepaid tax stays";
  EXPECT_EQ(Row(2)->GetUPDATESTATUS(), 0);
  // The test did not set this field on the item; the download fills in whose item it is, even for
  // a person it could not ask about.
  EXPECT_EQ(ToAnsi(TextOf(*Held(*Row(1), &IYJSBTZZItem::GetYJXXItem), &IYJXXItem::GetNSRID)), "P001");
  // An empty list gives -1 but adds no error entry. A caller that shows the error list after a
  // failure has to be ready for it to be empty.
  EXPECT_EQ(w.mgr->DownloadYJXX(kQ, kZ, Held(*w.mgr, &IYJSBManager::NewYJSBTZZItems).get(), nullptr), -1);
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty());
}

TEST_F(YJSBDownload, ConversionDownloadHandsOnTheUnlockedInvestorsItems) {
  Investors(2, 1);
  // An end of period is required, and its absence is reported before the investors are looked at.
  EXPECT_EQ(w.mgr->DownloadGZQXX(kQ, u"", w.mgr->FYJSBTZZItems.get(), nullptr), -1);
  EXPECT_EQ(Errors(), "参数异常");
  // The value is the enterprise's and is copied to the item of the unlocked investor. The locked
  // one keeps 0, and the empty recording at the end confirms that this path sends nothing.
  QY().SetJBZSLX(3);  // needs no download per person
  ASSERT_EQ(w.mgr->DownloadGZQXX(kQ, kZ, w.mgr->FYJSBTZZItems.get(), nullptr), 0);
  EXPECT_EQ(Held(*Row(1), &IYJSBTZZItem::GetYJXXItem)->GetJBZSLX(), 3);
  EXPECT_EQ(Held(*Row(2), &IYJSBTZZItem::GetYJXXItem)->GetJBZSLX(), 0) << "locked";
  EXPECT_TRUE(w.net->Requests().empty());
}

}  // namespace
}  // namespace tarnwick
