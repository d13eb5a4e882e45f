// Deductions of an investor row prefilled from the tax service and the guards against deductions
// claimed twice: the request bodies byte for byte or member by member, every recorded reply of
// each request, the row left as it was after every refused or malformed reply, the progress
// shown, the recalculation by the registered annual service, and the exact texts of the two
// guards.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "annual/t_NDSBWorld.h"
#include "frame/f_ProgressImpl.h"
#include "platform/p_Json.h"
#include "rh_AppServices.h"
#include "rh_DecFeed.h"
#include "rh_Progress.h"

namespace tarnwick {
namespace {

using annual_testing::Held;
using annual_testing::TNDSBWorld;
using testing_support::Amount;
using testing_support::ErrorEntries;
using testing_support::ErrorLines;
using TEntries = std::vector<std::tuple<bool, int32_t, WideString>>;

// The file number is all digits on purpose. NR011 and NR019 send it as the quoted text "71001",
// while NR023 sends the bare number 71001, so the body tests can tell the two ways of writing
// apart.
const WideString kNsrid = u"N001", kZrrdah = u"71001";
// Expected when the reply to NR011 carries no usable data. kNoneCollected below is for a reply
// that was read but whose seven amounts are all 0; there the zeros are stored and the result is 1
// instead of -1.
const WideString kNoZxfjkc =
    u"预填失败。纳税人未采集专项附加扣除或虽采集但未选择在自行申报时扣除，请通知纳税人确认后再重新预填。";
const WideString kNoneCollected =
    u"该纳税人未采集专项附加扣除或采集的专项附加扣除不支持在当前申报时扣除，请确认后再重新预填。";
const WideString kPrefilled = u"预填成功。预填数据仅供参考，请确认无误后再申报。";
const WideString kNoGrylj =
    u"预填失败。纳税人未采集个人养老金扣除或虽采集但未选择在自行申报时扣除，请通知纳税人确认后再重新预填。";
const WideString kNo011Log = u"[TNDSBManager.DoGetZxfjkc] 未获取到专项附加扣除信息。";
const WideString kNo019Log = u"[TNDSBManager.DoGetZHSDDeclareInfoByYear] 未获取到综合所得年度汇算申报扣除信息。";
// Set before an operation; any recalculation writes the sum of the deductions over it.
const Currency kNotRecalculated = Amount(u"0.01");

// Every property of the row as `before` holds it (the two reduction lists, which are no texts,
// left out: nothing here touches them), but those in `except`.
void ExpectUnchanged(INDSBTZZItem& before, INDSBTZZItem& row, std::vector<WideString> except = {}) {
  // The list is taken by value, so adding the two names does not reach the caller's list. Because
  // the snapshot also holds the 0.01 of kNotRecalculated, a row that passes here was not
  // recalculated either.
  except.insert(except.end(), {u"SCJYAJMSXItems", u"GTGSJMSXItems"});
  testing_support::ExpectSameProps(before, row, except);
}

std::string Fixture(const char* name) { return std::string(TW_SOURCE_DIR "/tests/fixtures/net/") + name; }

// An entry is compared as hint flag, code and text. A hint is true with code 0, an error is false
// with code 1, so a right text filed under the wrong kind still fails the comparison.
TEntries Hint(const WideString& text) { return {{true, 0, text}}; }
TEntries Error(const WideString& text) { return {{false, 1, text}}; }

// The seven special additional deductions, in the order of the answer's members.
std::vector<Currency> Zxfjkc(INDSBTZZItem& r) {
  // The order must stay that of Case::seven in FillZxfjkcOverEveryReply, since the two lists are
  // compared position by position. Two getters exchanged here would hide two deductions stored in
  // each other's place.
  return {r.GetZXFJKC_ZNJY(), r.GetZXFJKC_JXJY(), r.GetZXFJKC_DBYL(), r.GetZXFJKC_ZFDKLX(),
          r.GetZXFJKC_ZFZJ(), r.GetZXFJKC_SYLR(), r.GetZXFJKC_YYEZH()};
}
std::vector<Currency> Amounts(std::vector<const char16_t*> texts) {
  std::vector<Currency> r;
  for (const char16_t* t : texts) r.push_back(Amount(t));
  return r;
}

class NDSBFill : public ::testing::Test {
 protected:
  // Runs after all three members at the end of the class have been built, which it needs because
  // it hands registered_ and agent_ to the host. The investor is registered as a taxpayer as well:
  // the requests take the file number from that record, and a row whose NSRID has none is refused.
  NDSBFill() {
    agent_->Data().Djxh = u"10011001";
    agent_->Data().ZgswjgDm = u"13201060000";
    w.host.GlobalAccess().SetKjywrInfo(agent_.get());
    w.host.TaxNsr().Add(kNsrid, u"张三", u"201", kNsrid, kZrrdah);
    // The recalculation is the registered annual service's, which is not the manager called.
    w.host.Factory().RegisterService(INDSBManager::IID, static_cast<INDSBManager*>(registered_.get()));
  }
  // The source of activity digits is set outside the fixture, and the progress test installs a
  // lambda that refers to its own local variables. Without this reset a later test could call it
  // after those variables are gone.
  ~NDSBFill() override { SetActivityDigits({}); }

  // An investor of 2024 whose deductions all hold amounts of their own.
  ComPtr<INDSBTZZItem> Row(const WideString& nsrid = kNsrid, const WideString& skssqz = u"2024-12-31") {
    ComPtr<INDSBTZZItem> row = Held(*w.mgr, &INDSBManager::NewNDSBTZZItem);
    row->SetNSRID(nsrid);
    // The period starts on 1 January of the year in skssqz, so u"2020-12-31" gives u"2020-01-01".
    // The verification cases thus choose another year with one argument.
    row->SetSKSSQQ(skssqz.substr(0, 4) + u"-01-01");
    row->SetSKSSQZ(skssqz);
    row->SetFPBL(Amount(u"100"));
    row->SetUPDATESTATUS(0);
    // Seven different amounts, so that a deduction written to the wrong member shows up. They add
    // up to 2800, the figure TheRowIsRecalculatedAgainstTheRegisteredServicesEnterprise counts on;
    // change one and its expected totals change too.
    row->SetZXFJKC_ZNJY(Amount(u"100"));
    row->SetZXFJKC_JXJY(Amount(u"200"));
    row->SetZXFJKC_DBYL(Amount(u"300"));
    row->SetZXFJKC_ZFDKLX(Amount(u"400"));
    row->SetZXFJKC_ZFZJ(Amount(u"500"));
    row->SetZXFJKC_SYLR(Amount(u"600"));
    row->SetZXFJKC_YYEZH(Amount(u"700"));
    row->SetYFQDDQTKC_GRYLJ(Amount(u"500"));
    row->SetYXKCDGRFYJQTKC(kNotRecalculated);
    return row;
  }
  // A snapshot by Assign into a row of its own. Take it after the row is set up and before the
  // operation under test, otherwise ExpectUnchanged compares the result with itself.
  ComPtr<INDSBTZZItem> Copy(INDSBTZZItem& row) {
    ComPtr<INDSBTZZItem> copy = Held(*w.mgr, &INDSBManager::NewNDSBTZZItem);
    copy->Assign(&row);
    return copy;
  }
  // Tells a recalculation by the total no longer being 0.01. The answer holds for one operation:
  // after a recalculation the marker is gone and has to be set again before the next check.
  static bool Recalculated(INDSBTZZItem& row) { return row.GetYXKCDGRFYJQTKC() != kNotRecalculated; }

  // Starts from an empty script and an empty recording, so a test calls this first and adds the
  // replies of further requests with w.net->LoadFixture. Calling it a second time would drop the
  // replies loaded before.
  void Load(const char* fixture) {
    w.net->Script().Clear();
    w.net->ClearRecording();
    w.net->LoadFixture(Fixture(fixture));
  }
  // Bodies come in the order they were sent, and a code that was not requested gives an empty
  // list. Tests use the size to prove that a request was sent once or not at all.
  std::vector<WideString> Bodies(const char16_t* code) {
    std::vector<WideString> bodies;
    for (const refhost::TSentRequest& r : w.net->Requests())
      if (r.Code == code) bodies.push_back(r.Body);
    return bodies;
  }
  // SBLX decides whether the serial number travels: with 1 the NR019 body gains the member sbxh,
  // with 0 it is left out even though the record holds a number.
  static void SetRecord(INDSBTZZItem& row, int32_t sblx, const WideString& sbxh) {
    ComPtr<refhost::TSCJYDeclareInfo> record = MakeObject<refhost::TSCJYDeclareInfo>(
        refhost::TDeclareInfoData{.NSRID = kNsrid, .Kind = 2, .SBLX = sblx, .SBZT = 1});
    record->SetSBXH(sbxh);
    row.SetSCJYDeclareInfo(record.get());
  }
  std::vector<WideString> Logged() { return ErrorLines(w.host.Debugger()); }

  TNDSBWorld w;
  ComPtr<TNDSBManager> registered_ = NewObject<TNDSBManager>();
  ComPtr<refhost::TKjywrInfo> agent_ = MakeObject<refhost::TKjywrInfo>(1001);
};

// ---- Bodies ----

TEST_F(NDSBFill, TextPieceBodiesKeepTheirBytesAndAQuoteOrBackslashStaysInsideItsString) {
  // One row goes through both fills and three verifications, and the recording keeps all the
  // bodies. The replies are chosen to end each operation early: with NR019 answering null data,
  // the verifications send no NR011, which is why exactly one NR011 body is expected below.
  ComPtr<INDSBTZZItem> row = Row();
  Load("nr011_empty.json");
  w.net->LoadFixture(Fixture("nr019_data_null.json"));
  w.net->LoadFixture(Fixture("nr023_empty.json"));
  WideString text;
  // Only the bodies sent are looked at here, not what the operations answer.
  (void)w.mgr->FillZxfjkc(row.get(), nullptr);
  (void)w.mgr->VerifyDoubleDipping(row.get(), text, nullptr);
  SetRecord(*row, 0, u"XH2024");  // not a correction: no serial number
  (void)w.mgr->VerifyDoubleDipping(row.get(), text, nullptr);
  SetRecord(*row, 1, u"XH2024");
  (void)w.mgr->VerifyDoubleDipping(row.get(), text, nullptr);
  (void)w.mgr->FillGrylj(row.get(), nullptr);

  EXPECT_EQ(Bodies(u"NR011"), (std::vector<WideString>{
                                  u"{\"zrrdahs\":[\"71001\"],\"skssqq\":\"2024-01-01\",\"skssqz\":\"2024-12-31\","
                                  u"\"zxfjkclxDms\":[\"0201\",\"0202\",\"0203\",\"0204\",\"0205\",\"0206\",\"0207\"],"
                                  u"\"sflj\":\"1\",\"swjgDm\":\"13201060000\",\"kjywrdah\":\"10011001\","
                                  u"\"sgqxq\":\"\",\"sgqxz\":\"\"}"}));
  // Three verifications, three bodies: without a record, with SBLX 0 and with SBLX 1. The year
  // 2024 is sent as a quoted text, and the serial number appears in the last body alone.
  EXPECT_EQ(Bodies(u"NR019"),
            (std::vector<WideString>{u"{\"zrrdah\":\"71001\",\"skssnd\":\"2024\"}",
                                     u"{\"zrrdah\":\"71001\",\"skssnd\":\"2024\"}",
                                     u"{\"zrrdah\":\"71001\",\"skssnd\":\"2024\",\"sbxh\":\"XH2024\"}"}));
  // An object body, by members: a file number of digits is a JSON number.
  ASSERT_EQ(Bodies(u"NR023").size(), 1u);
  ComPtr<ISuperObject> nr023 = ParseJson(std::u16string_view(Bodies(u"NR023")[0]));
  ASSERT_TRUE(nr023);
  EXPECT_EQ(nr023->MemberCount(), 3);
  EXPECT_EQ(nr023->Get(u"zrrdahs")->AsJSon(), u"[71001]");
  EXPECT_EQ(nr023->Get(u"skssqq")->AsJSon(), u"\"2024-01-01\"");
  EXPECT_EQ(nr023->Get(u"skssqz")->AsJSon(), u"\"2024-12-31\"");

  // A file number, agent and serial number holding a quotation mark and a backslash.
  const WideString odd = u"7\"1\\2";
  // The characters are 7"1\2. Since this is not all digits, NR023 must send it as a JSON string,
  // unlike 71001 above, and all three bodies must escape the quotation mark and the backslash to
  // remain readable JSON.
  w.host.TaxNsr().Add(u"N002", u"李四", u"201", u"N002", odd);
  agent_->Data().Djxh = u"1001\"";
  ComPtr<INDSBTZZItem> other = Row(u"N002");
  SetRecord(*other, 1, u"X\\\"H");
  // Forgets the bodies of the first row but keeps the scripted replies, so at(0) below is the body
  // sent for the second row.
  w.net->ClearRecording();
  (void)w.mgr->FillZxfjkc(other.get(), nullptr);
  (void)w.mgr->VerifyDoubleDipping(other.get(), text, nullptr);
  (void)w.mgr->FillGrylj(other.get(), nullptr);
  ComPtr<ISuperObject> nr011 = ParseJson(std::u16string_view(Bodies(u"NR011").at(0)));
  ASSERT_TRUE(nr011);
  // The nine members are those of the exact body above. A quotation mark that ended its string
  // early would make the text unreadable or change this count, so the count guards the structure
  // and the next lines guard the values.
  EXPECT_EQ(nr011->MemberCount(), 9);
  EXPECT_EQ(nr011->Get(u"zrrdahs")->Length(), 1);
  EXPECT_EQ(nr011->Get(u"zrrdahs")->At(0)->AsString(), odd);
  EXPECT_EQ(nr011->Get(u"kjywrdah")->AsString(), u"1001\"");
  ComPtr<ISuperObject> nr019 = ParseJson(std::u16string_view(Bodies(u"NR019").at(0)));
  ASSERT_TRUE(nr019);
  EXPECT_EQ(nr019->MemberCount(), 3);
  EXPECT_EQ(nr019->Get(u"zrrdah")->AsString(), odd);
  EXPECT_EQ(nr019->Get(u"sbxh")->AsString(), u"X\\\"H");
  ComPtr<ISuperObject> odd023 = ParseJson(std::u16string_view(Bodies(u"NR023").at(0)));
  ASSERT_TRUE(odd023);
  EXPECT_EQ(odd023->Get(u"zrrdahs")->At(0)->DataType(), TJsonType::String);
  EXPECT_EQ(odd023->Get(u"zrrdahs")->At(0)->AsString(), odd);
}

// ---- The special additional deductions ----

TEST_F(NDSBFill, FillZxfjkcOverEveryReply) {
  // The results fall into three kinds: 0 when the amounts are stored, 1 when they are stored but
  // the user has to be told something, and -1 when the row stays as it was. Some -1 replies leave
  // neither an entry nor a log line, so callers cannot count on a message.
  const struct Case {
    const char* fixture;
    int32_t result;
    std::optional<std::vector<const char16_t*>> seven;  // nullopt: the row as it was
    TEntries entries;
    std::optional<WideString> log = std::nullopt;  // the last error line, when one is written
  } cases[] = {
      // Only the first element counts; a member that is no number reads as 0.
      {"nr011_answer.json", 0, {{u"24000", u"3600", u"15000.5", u"0", u"0", u"36000", u"12000.25"}}, Hint(kPrefilled)},
      {"nr011_housing_both.json",
       1,
       {{u"12000", u"0", u"0", u"0", u"0", u"0", u"0"}},
       Hint(u"预填成功。但纳税人同时采集了住房贷款利息和住房租金支出，请通知纳税人修改【2024】年度专项附加扣除信息后再"
            u"重新预填")},
      {"nr011_members_missing.json", 1, {{u"0", u"0", u"0", u"0", u"0", u"0", u"0"}}, Hint(kNoneCollected)},
      {"nr011_empty.json", -1, std::nullopt, {}},
      {"nr011_data_as_text.json", -1, std::nullopt, {}},
      {"nr011_no_object.json", -1, std::nullopt, {}},
      {"nr011_data_null.json", -1, std::nullopt, Hint(kNoZxfjkc), kNo011Log},
      {"nr011_no_data.json", -1, std::nullopt, Hint(kNoZxfjkc), kNo011Log},
      {"nr011_not_json.json", -1, std::nullopt, Hint(kNoZxfjkc), kNo011Log},
      {"nr011_fails.json", -1, std::nullopt, Error(u"预填失败。失败原因为[网络异常]。"),
       u"[TNDSBManager.DoGetZxfjkc]  预填失败。失败原因为[网络异常]。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    Load(c.fixture);
    ComPtr<INDSBTZZItem> row = Row();
    ComPtr<INDSBTZZItem> before = Copy(*row);
    // An entry left from before. No case lists it among its expected entries, so each run also
    // proves that the operation empties the error information before it adds its own.
    w.mgr->FErrorInfo->AddError(1, u"earlier");
    // The log is not cleared between cases, so the test compares its length before and after.
    // Looking at the last line alone could accept a line written by an earlier case.
    const size_t logged = Logged().size();
    EXPECT_EQ(w.mgr->FillZxfjkc(row.get(), nullptr), c.result);
    EXPECT_EQ(ErrorEntries(*w.mgr), c.entries);
    if (c.seven) {
      EXPECT_EQ(Zxfjkc(*row), Amounts(*c.seven));
      EXPECT_TRUE(Recalculated(*row));
    } else {
      ExpectUnchanged(*before, *row);
    }
    if (c.log) {
      ASSERT_EQ(Logged().size(), logged + 1);
      EXPECT_EQ(Logged().back(), *c.log);
    } else {
      EXPECT_EQ(Logged().size(), logged);
    }
  }
}

// All seven figures have to be converted before the first one is stored. Were each stored as soon
// as it was read, a bad later figure would leave the row with a mixture of new and old deductions.
// The exception is caught inside FillZxfjkc and becomes -1 with one entry of code 1000001.
TEST_F(NDSBFill, AFigureOutOfRangeFailsAsAnExceptionBeforeAnyIsStored) {
  Load("nr011_out_of_range.json");
  ComPtr<INDSBTZZItem> row = Row();
  ComPtr<INDSBTZZItem> before = Copy(*row);
  EXPECT_EQ(w.mgr->FillZxfjkc(row.get(), nullptr), -1);
  ExpectUnchanged(*before, *row);
  const TEntries entries = ErrorEntries(*w.mgr);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(std::get<1>(entries[0]), 1000001);
  // rfind with position 0 tests for a prefix: the text must begin with the method's name in
  // brackets, while the rest, the exception's own message, is left open.
  EXPECT_EQ(std::get<2>(entries[0]).rfind(u"[TNDSBManager.FillZxfjkc]", 0), 0u);
}

// ---- The personal pension ----

TEST_F(NDSBFill, FillGryljOverEveryReply) {
  // Unlike FillZxfjkc, the success text is also filed as an error entry with code 1, so a caller
  // has to go by the result and not by whether entries exist. A null grylj means the row must stay
  // as it was; u"0" means the old 500 was overwritten with 0.
  const struct Case {
    const char* fixture;
    int32_t result;
    const char16_t* grylj;  // nil: the row as it was
    TEntries entries;
    bool recalculated;
  } cases[] = {
      {"nr023_answer.json", 0, u"12000", Error(kPrefilled), true},  // capped; the second element unread
      {"nr023_data_as_text.json", 0, u"2400.5", Error(kPrefilled), true},
      // A well-formed answer without a deduction stores 0 and leaves the totals for the next
      // calculation.
      {"nr023_zero.json", -1, u"0", Error(kNoGrylj), false},
      {"nr023_no_number.json", -1, u"0", Error(kNoGrylj), false},
      {"nr023_members_missing.json", -1, u"0", Error(kNoGrylj), false},
      {"nr023_empty.json", -1, u"0", Error(kNoGrylj), false},
      {"nr023_data_null.json", -1, u"0", Error(kNoGrylj), false},
      // Nothing answered: the deduction the row holds stays.
      {"nr023_fails.json", -1, nullptr, Error(u"预填失败，连接超时"), false},
      {"nr023_not_json.json", -1, nullptr, Error(u"预填失败，远程服务的应答不是JSON文本"), false},
      {"nr023_no_data.json", -1, nullptr, Error(u"预填失败，远程服务的应答没有data"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    Load(c.fixture);
    ComPtr<INDSBTZZItem> row = Row();
    ComPtr<INDSBTZZItem> before = Copy(*row);
    w.mgr->FErrorInfo->AddError(1, u"earlier");
    EXPECT_EQ(w.mgr->FillGrylj(row.get(), nullptr), c.result);
    EXPECT_EQ(ErrorEntries(*w.mgr), c.entries);
    EXPECT_EQ(Recalculated(*row), c.recalculated);
    if (c.grylj) {
      EXPECT_EQ(row->GetYFQDDQTKC_GRYLJ(), Amount(c.grylj));
      // Without a recalculation the pension may be the one property that differs. After one the
      // totals differ too, so the full comparison is left out and the two checks above have to do.
      if (!c.recalculated) ExpectUnchanged(*before, *row, {u"YFQDDQTKC_GRYLJ"});
    } else {
      ExpectUnchanged(*before, *row);
    }
  }
}

// ---- Rows the operations cannot work on ----

TEST_F(NDSBFill, WithoutARowOrATaxpayerRecordNothingIsSentOrChanged) {
  // Both replies are loaded although no request is expected. Should an operation send one all the
  // same, it would get a good answer and the check for an empty recording at the end would catch
  // it.
  Load("nr011_answer.json");
  w.net->LoadFixture(Fixture("nr023_answer.json"));
  w.mgr->FErrorInfo->AddError(1, u"earlier");
  EXPECT_EQ(w.mgr->FillZxfjkc(nullptr, nullptr), -1);
  EXPECT_EQ(ErrorEntries(*w.mgr), TEntries{});
  // The two fills differ on a null row: both answer -1, but FillGrylj leaves a message and
  // FillZxfjkc leaves none. The clearing operations below leave none either, and the message is
  // gone after them.
  EXPECT_EQ(w.mgr->FillGrylj(nullptr, nullptr), -1);
  EXPECT_EQ(ErrorEntries(*w.mgr), Error(u"待检查的对象不存在。"));
  EXPECT_EQ(w.mgr->ClearZxfjkc(nullptr), -1);
  EXPECT_EQ(w.mgr->ClearGrylj(nullptr), -1);
  EXPECT_EQ(ErrorEntries(*w.mgr), TEntries{});

  // N404 is not registered as a taxpayer, so there is no file number to send. Both fills then
  // answer -1 and write the reason to the log, not to the error information.
  ComPtr<INDSBTZZItem> unknown = Row(u"N404");
  ComPtr<INDSBTZZItem> before = Copy(*unknown);
  EXPECT_EQ(w.mgr->FillZxfjkc(unknown.get(), nullptr), -1);
  EXPECT_EQ(Logged().back(), u"[TNDSBManager.DoGetZxfjkc] 未查询到投资者信息。");
  EXPECT_EQ(w.mgr->FillGrylj(unknown.get(), nullptr), -1);
  EXPECT_EQ(Logged().back(), u"[TNDSBManager.FillGrylj] 未查询到投资者信息。");
  EXPECT_EQ(ErrorEntries(*w.mgr), TEntries{});
  ExpectUnchanged(*before, *unknown);
  EXPECT_TRUE(w.net->Requests().empty());
}

TEST_F(NDSBFill, ClearingZeroesTheDeductionsAndAnswersTheRecalculation) {
  ComPtr<INDSBTZZItem> row = Row();
  ComPtr<INDSBTZZItem> before = Copy(*row);
  EXPECT_EQ(w.mgr->ClearZxfjkc(row.get()), 0);
  EXPECT_EQ(Zxfjkc(*row), Amounts({u"0", u"0", u"0", u"0", u"0", u"0", u"0"}));
  // Clearing the seven deductions must leave the pension alone, as each group has its own clearing
  // operation.
  EXPECT_EQ(row->GetYFQDDQTKC_GRYLJ(), Amount(u"500"));
  EXPECT_TRUE(Recalculated(*row));

  // The first clearing has overwritten the marker; without setting it again the next Recalculated
  // check would hold even if ClearGrylj calculated nothing.
  row->SetYXKCDGRFYJQTKC(kNotRecalculated);
  EXPECT_EQ(w.mgr->ClearGrylj(row.get()), 0);
  EXPECT_TRUE(row->GetYFQDDQTKC_GRYLJ().IsZero());
  EXPECT_TRUE(Recalculated(*row));
  EXPECT_EQ(ErrorEntries(*w.mgr), TEntries{}) << "the registered service calculates, not the manager called";
  EXPECT_TRUE(w.net->Requests().empty());
}

TEST_F(NDSBFill, TheRowIsRecalculatedAgainstTheRegisteredServicesEnterprise) {
  // The manager called holds an enterprise without income; the registered one 200000.
  registered_->FNDSBQYItem->SetNSTZHSD(Amount(u"200000"));
  Load("nr023_answer.json");
  w.net->LoadFixture(Fixture("nr011_answer.json"));
  ComPtr<INDSBTZZItem> row = Row();
  row->SetTZZJCFY(Amount(u"60000"));
  // The pension is filled first, while the row still holds its own seven deductions. Taxable
  // income is then 200000 - 74800 = 125200. With the income of the manager called, which is none,
  // this figure could not come out.
  ASSERT_EQ(w.mgr->FillGrylj(row.get(), nullptr), 0);
  // 60000 + 2800 of the seven + the pension 12000 within the insurance cap.
  EXPECT_EQ(row->GetZXFJKCHJ(), Amount(u"2800"));
  EXPECT_EQ(row->GetYFQDDQTKCHJ(), Amount(u"12000"));
  EXPECT_EQ(row->GetYXKCDGRFYJQTKC(), Amount(u"74800"));
  EXPECT_EQ(row->GetYNSSDE(), Amount(u"125200"));

  ASSERT_EQ(w.mgr->FillZxfjkc(row.get(), nullptr), 0);
  // 24000 + 3600 + 15000.5 + 36000 + 12000.25
  EXPECT_EQ(row->GetZXFJKCHJ(), Amount(u"90600.75"));
  // 60000 + 90600.75 + 12000 = 162600.75 is deducted from 200000, which leaves 37399.25. The
  // pension filled in the step before still counts.
  EXPECT_EQ(row->GetYNSSDE(), Amount(u"37399.25"));

  ASSERT_EQ(w.mgr->ClearZxfjkc(row.get()), 0);
  EXPECT_TRUE(row->GetZXFJKCHJ().IsZero());
  // With the seven at 0, 60000 + 12000 remain: 200000 - 72000 = 128000. Clearing the pension as
  // well leaves the 60000 alone, hence 140000 below.
  EXPECT_EQ(row->GetYNSSDE(), Amount(u"128000"));
  ASSERT_EQ(w.mgr->ClearGrylj(row.get()), 0);
  EXPECT_EQ(row->GetYNSSDE(), Amount(u"140000"));
}

// ---- Progress ----

TEST_F(NDSBFill, TheDisplayOfEachRequestAndThePensionsActivityPosition) {
  // The replies to NR011 and NR019 are failures, which shows that the display is hidden again on a
  // failing request too and does not stay open over the window.
  ComPtr<INDSBTZZItem> row = Row();
  Load("nr011_fails.json");
  w.net->LoadFixture(Fixture("nr019_fails.json"));
  w.net->LoadFixture(Fixture("nr023_answer.json"));
  {
    ComPtr<refhost::TRecordingProgressView> view = MakeObject<refhost::TRecordingProgressView>();
    (void)w.mgr->FillZxfjkc(row.get(), view.get());  // the display only
    EXPECT_EQ(view->Changes(),
              (std::vector<std::string>{"ShowProgress(正在获取专项附加扣除信息,100,进度)", "HideProgress()"}));
  }
  {
    ComPtr<refhost::TRecordingProgressView> view = MakeObject<refhost::TRecordingProgressView>();
    WideString text;
    (void)w.mgr->VerifyDoubleDipping(row.get(), text, view.get());  // the display only
    EXPECT_EQ(view->Changes(), (std::vector<std::string>{"ShowProgress(正在获取综合所得年度汇算申报扣除信息,100,进度)",
                                                         "HideProgress()"}));
  }
  // 10 × max(r1, 1) + r2 + 1, from 11 to 67.
  const struct {
    std::vector<int32_t> digits;
    const char* position;
  } positions[] = {{{0, 0}, "SetPosition(11)"}, {{1, 3}, "SetPosition(14)"}, {{6, 6}, "SetPosition(67)"}};
  // One run for each pair of digits, with a view of its own so that the changes do not add up. The
  // first digit drawn counts tens and the second units: {0, 0} gives 10 × 1 + 0 + 1 = 11 and {6,
  // 6} gives 60 + 6 + 1 = 67.
  for (const auto& p : positions) {
    size_t next = 0;
    SetActivityDigits([&](int32_t upTo) {
      EXPECT_EQ(upTo, 6);
      // Hands out the two digits in the order they are drawn. A third draw would make at() throw,
      // so the test also limits how many digits one run may take.
      return p.digits.at(next++);
    });
    ComPtr<refhost::TRecordingProgressView> view = MakeObject<refhost::TRecordingProgressView>();
    ASSERT_EQ(w.mgr->FillGrylj(row.get(), view.get()), 0);
    EXPECT_EQ(view->Changes(), (std::vector<std::string>{"ShowProgress(正在处理，请稍候...,100,进度)", p.position,
                                                         "pump", "HideProgress()"}));
  }
}

// ---- Deductions claimed twice ----

// The row's deductions of the five groups, as text.
struct TDeductions {
  const char16_t* tzzjcfy = u"0";
  const char16_t* zxkchj = u"0";
  const char16_t* zxfjkchj = u"0";
  const char16_t* syjkbx = u"0";
  const char16_t* syylbx = u"0";
  const char16_t* grylj = u"0";
};

// Writes the sums straight into the row without a calculation, so ZXFJKCHJ can be 0 while the
// seven amounts behind it still add up to 2800. The guards go by the sum, and a recalculation in
// between would overwrite what a case has set.
void SetDeductions(INDSBTZZItem& row, const TDeductions& d) {
  row.SetTZZJCFY(Amount(d.tzzjcfy));
  row.SetZXKCHJ(Amount(d.zxkchj));
  row.SetZXFJKCHJ(Amount(d.zxfjkchj));
  row.SetYFQDDQTKC_SYJKBX(Amount(d.syjkbx));
  row.SetYFQDDQTKC_SYYLBX(Amount(d.syylbx));
  row.SetYFQDDQTKC_GRYLJ(Amount(d.grylj));
}

const WideString kAsPassed = u"如前";

TEST_F(NDSBFill, VerifyDoubleDippingOverTheSettlements) {
  const WideString repeated = u"，根据税法规定，上述费用或扣除不可在本次申报中重复享受。";
  // The cases follow the order of decisions. A group claimed in both places refuses with -1; then
  // a basic deduction missing from both the row and the settlements refuses; then special
  // additional deductions claimed nowhere lead to an NR011 request, and an amount found there asks
  // with 1. The last case passes without a basic deduction in the row because the comprehensive
  // settlement holds one.
  const struct Case {
    const char* what;
    const char* nr019;
    const char* nr011;  // nil: none may be sent
    TDeductions row;
    int32_t result;
    WideString text;
    TEntries entries;
    const char16_t* skssqz = u"2024-12-31";
  } cases[] = {
      {"a year before 2021 is not asked about",
       "nr019_comprehensive.json",
       nullptr,
       {.tzzjcfy = u"60000"},
       0,
       kAsPassed,
       {},
       u"2020-12-31"},
      {"no settlement filed (\"N\", \"y\", \"\")",
       "nr019_not_filed.json",
       nullptr,
       {.tzzjcfy = u"60000", .zxkchj = u"3000", .zxfjkchj = u"12000", .grylj = u"1200"},
       0,
       kAsPassed,
       {}},
      {"the comprehensive settlement",
       "nr019_comprehensive.json",
       nullptr,
       {.tzzjcfy = u"60000"},
       -1,
       u"该纳税人已经在2024年度综合所得汇算清缴中填报了\"减除费用\"" + repeated,
       {}},
      {"2021, the first year asked about",
       "nr019_comprehensive.json",
       nullptr,
       {.tzzjcfy = u"60000"},
       -1,
       u"该纳税人已经在2021年度综合所得汇算清缴中填报了\"减除费用\"" + repeated,
       {},
       u"2021-12-31"},
      {"the business settlements, group 4 by its sums",
       "nr019_business.json",
       nullptr,
       {.syjkbx = u"2400"},
       -1,
       u"该纳税人已经在2024年度经营所得汇算清缴中填报了\"商业健康保险或税延养老保险\"" + repeated,
       {}},
      {"both, an unfiled part counting in the business sums",
       "nr019_both.json",
       nullptr,
       {.tzzjcfy = u"60000", .zxkchj = u"3000", .zxfjkchj = u"500", .syjkbx = u"100", .grylj = u"1200"},
       -1,
       u"该纳税人已经在2024年度综合所得汇算清缴中填报了\"减除费用、个人养老金\"，在2024年度经营所得汇算清缴中填报了"
       u"\"专项扣除、专项附加扣除\"" +
           repeated,
       {}},
      {"no basic deduction anywhere",
       "nr019_all_zero.json",
       nullptr,
       {},
       -1,
       u"该纳税人可享受每年6万元的减除费用扣除，请填报减除费用后再继续办理。如仍需调整减除费用金额，请前往当地办税服务"
       u"厅办理"
       u"。",
       {}},
      {"collected special additional deductions not claimed",
       "nr019_all_zero.json",
       "nr011_housing_both.json",
       {.tzzjcfy = u"60000"},
       1,
       u"该纳税人填报了专项附加扣除但未在综合所得汇算清缴和经营所得汇算清缴中享受，请确认是否继续保存？",
       {}},
      {"none collected", "nr019_all_zero.json", "nr011_members_missing.json", {.tzzjcfy = u"60000"}, 0, kAsPassed, {}},
      {"the deductions cannot be fetched: a sum of 0, the fetch's message stays",
       "nr019_all_zero.json",
       "nr011_fails.json",
       {.tzzjcfy = u"60000"},
       0,
       kAsPassed,
       Error(u"预填失败。失败原因为[网络异常]。")},
      {"the row claims special additional deductions",
       "nr019_comprehensive.json",
       nullptr,
       {.zxfjkchj = u"5000"},
       0,
       kAsPassed,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(c.nr019);
    if (c.nr011) w.net->LoadFixture(Fixture(c.nr011));
    ComPtr<INDSBTZZItem> row = Row(kNsrid, c.skssqz);
    SetDeductions(*row, c.row);
    ComPtr<INDSBTZZItem> before = Copy(*row);
    WideString text = kAsPassed;
    w.mgr->FErrorInfo->AddError(1, u"earlier");
    EXPECT_EQ(w.mgr->VerifyDoubleDipping(row.get(), text, nullptr), c.result);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(ErrorEntries(*w.mgr), c.entries);
    // Texts compare character by character: u"2020-12-31" is below u"2021", so no request is
    // expected, while u"2021-12-31" is the longer text with the same start, hence not below it,
    // and one is expected.
    EXPECT_EQ(Bodies(u"NR019").size(), WideString(c.skssqz) < u"2021" ? 0u : 1u);
    EXPECT_EQ(Bodies(u"NR011").size(), c.nr011 ? 1u : 0u);
    // Holds also where NR011 was fetched: the verification sums the collected amounts without
    // storing them in the row.
    ExpectUnchanged(*before, *row);
  }
  WideString text = kAsPassed;
  // Without a row the text stays as passed and the result alone reports the refusal;
  // HintedBeforeZHSBNDSB in the same situation writes a message into the text.
  EXPECT_EQ(w.mgr->VerifyDoubleDipping(nullptr, text, nullptr), -1);
  EXPECT_EQ(text, kAsPassed);
}

TEST_F(NDSBFill, EveryFailureOfTheSettlementsAnswersZeroAndIsOnlyLogged) {
  const struct Case {
    const char* fixture;
    const char16_t* nsrid;
    std::optional<WideString> log;
  } cases[] = {
      {"nr019_fails.json", u"N001", u"[TNDSBManager.DoGetZHSDDeclareInfoByYear]  服务不可用"},
      {"nr019_no_data.json", u"N001", kNo019Log},
      {"nr019_data_null.json", u"N001", kNo019Log},
      {"nr019_not_json.json", u"N001", kNo019Log},
      {"nr019_data_as_text.json", u"N001", std::nullopt},  // a text has no settlements
      {"nr019_comprehensive.json", u"N404", u"[TNDSBManager.DoGetZHSDDeclareInfoByYear] 未查询到投资者信息。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    Load(c.fixture);
    ComPtr<INDSBTZZItem> row = Row(c.nsrid);
    // A row without a basic deduction is the telling choice: had the settlements been read and
    // found empty, the answer would be -1. The expected 0 therefore shows that a failed request
    // ends the verification before its checks.
    SetDeductions(*row, {.tzzjcfy = u"0", .zxfjkchj = u"0"});
    WideString text = kAsPassed;
    const size_t logged = Logged().size();
    EXPECT_EQ(w.mgr->VerifyDoubleDipping(row.get(), text, nullptr), 0);
    EXPECT_EQ(text, kAsPassed);
    EXPECT_EQ(ErrorEntries(*w.mgr), TEntries{});
    if (c.log) {
      ASSERT_EQ(Logged().size(), logged + 1);
      EXPECT_EQ(Logged().back(), *c.log);
    } else {
      EXPECT_EQ(Logged().size(), logged);
    }
    EXPECT_TRUE(Bodies(u"NR011").empty());
  }
}

TEST_F(NDSBFill, ExceptionsOfTheVerificationAndOfItsRequest) {
  // An amount beyond the amounts' range in a settlement: the verification fails, Text as passed.
  Load("nr019_out_of_range.json");
  ComPtr<INDSBTZZItem> row = Row();
  SetDeductions(*row, {.tzzjcfy = u"60000"});
  WideString text = kAsPassed;
  // The exception arises while the settlements are evaluated, after the request has succeeded, so
  // the verification itself fails with -1. In the second half it arises inside the request, and
  // the verification takes that as no answer and returns 0.
  EXPECT_EQ(w.mgr->VerifyDoubleDipping(row.get(), text, nullptr), -1);
  EXPECT_EQ(text, kAsPassed);
  TEntries entries = ErrorEntries(*w.mgr);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(std::get<1>(entries[0]), 1000001);
  EXPECT_EQ(std::get<2>(entries[0]).rfind(u"[TNDSBManager.VerifyDoubleDipping]", 0), 0u);

  // The network manager cannot be had: the request's exception stays in the error information
  // and the verification goes on with no answer.
  w.host.GlobalAccess().SetNetManager(nullptr);
  EXPECT_EQ(w.mgr->VerifyDoubleDipping(row.get(), text, nullptr), 0);
  EXPECT_EQ(text, kAsPassed);
  const WideString caught = u"[TNDSBManager.DoGetZHSDDeclareInfoByYear]无法取得网络管理组件。";
  // Exactly one entry: that of the first verification has been cleared. A result of 0 can thus
  // come with an error entry, unlike the failed replies in the test above, which are just logged.
  EXPECT_EQ(ErrorEntries(*w.mgr), (TEntries{{false, 1000001, caught}}));
  EXPECT_EQ(Logged().back(), caught);
}

// A group counts when its amount is above 0: 0.01 is enough, while 0 and -1 are not. The names are
// joined in the fixed order of the groups, and with none to name the result is 0 and the text
// stays as passed.
TEST_F(NDSBFill, HintedBeforeSubmissionNamesTheGroupsClaimed) {
  const struct Case {
    TDeductions row;
    int32_t result;
    WideString text;
  } cases[] = {
      {{.tzzjcfy = u"60000", .grylj = u"1200"},
       1,
       u"您已选择在经营所得中扣除“减除费用、个人养老金”，提交申报后将不可在同一税款所属年度的综合所得年度汇算中重复扣除"
       u"，"
       u"是否继续？"},
      {{.syylbx = u"0.01"},
       1,
       u"您已选择在经营所得中扣除“商业健康保险或税延养老保险”，提交申报后将不可在同一税款所属年度的综合所得年度汇算中重"
       u"复"
       u"扣除，是否继续？"},
      {{.tzzjcfy = u"1", .zxkchj = u"1", .zxfjkchj = u"1", .syjkbx = u"1", .grylj = u"1"},
       1,
       u"您已选择在经营所得中扣除“减除费用、专项扣除、专项附加扣除、商业健康保险或税延养老保险、个人养老金”，提交申报后"
       u"将不可"
       u"在同一税款所属年度的综合所得年度汇算中重复扣除，是否继续？"},
      {{}, 0, kAsPassed},
      {{.tzzjcfy = u"-1"}, 0, kAsPassed},
  };
  for (const Case& c : cases) {
    ComPtr<INDSBTZZItem> row = Row();
    SetDeductions(*row, c.row);
    WideString text = kAsPassed;
    EXPECT_EQ(w.mgr->HintedBeforeZHSBNDSB(row.get(), text, nullptr), c.result);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(ErrorEntries(*w.mgr), TEntries{});
  }
  WideString text = kAsPassed;
  // For a null row the message goes into the text handed in, and the error information stays
  // empty, so a caller has to show the text for -1 as well as for 1.
  EXPECT_EQ(w.mgr->HintedBeforeZHSBNDSB(nullptr, text, nullptr), -1);
  EXPECT_EQ(text, u"待检查的对象不存在。");
  EXPECT_EQ(ErrorEntries(*w.mgr), TEntries{});
  EXPECT_TRUE(w.net->Requests().empty());
}

}  // namespace
}  // namespace tarnwick
