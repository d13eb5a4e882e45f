// What the reply targets share: reading an input into the operation to run, the request
// groups' script and the replies the remote service gives in turn; scripting the host's network
// manager with them; and the checks every reply handler must pass after each input.
//
// An input is: one byte choosing the operation (its place in the target's table of operations,
// counted round the table's size), one byte choosing the groups' script, then the replies,
// separated by the byte 0xFF; a reply starting with 0xFE is a refused exchange with the rest as
// its reason.
//
// A target's table of operations (`kOperations`) is the one list of them: each entry opens with
// the operation's name and the codes of the requests it sends, `{"Name", {u"NR009", ...}, ...}`,
// the input answers every request of the table's codes, and fuzz/make_seeds.py reads the entries
// from the target's source to write each operation's seeds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fz_Support.h"
#include "platform/p_Json.h"
#include "rh_Host.h"
#include "rh_NetManager.h"
#include "support/t_HostSupport.h"

namespace tarnwick::fuzzing {

struct TReplyInput {
  size_t Operation = 0;
  refhost::TGroupScript Groups;
  std::vector<refhost::TNetReply> Replies;
  bool EveryAnswerNoJson = true;  // no reply that is not a refusal reads as JSON
};

// Nothing for an input too short to choose an operation and a script.
inline bool ReadReplyInput(const uint8_t* data, size_t size, size_t operations, TReplyInput& input) {
  if (size < 2) return false;
  input.Operation = data[0] % operations;
  const uint8_t choice = data[1];
  refhost::TGroupScript& s = input.Groups;
  s.Order = (choice & 1) ? refhost::TGroupScript::TOrder::Reversed : refhost::TGroupScript::TOrder::Fifo;
  if (choice & 2) s.EmptyPolls = {1, 3};
  if (choice & 4) s.PendingAt = {{2, 0}};
  if (choice & 8) s.FailAtPoll = 1 + (choice >> 5);
  if (choice & 16) s.FailAtAdd = 1 + (choice >> 5);

  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('\xFF', start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view piece = rest.substr(start, end - start);
    if (!piece.empty() && piece[0] == '\xFE') {
      input.Replies.push_back(refhost::TNetReply::Failure(ToWide(piece.substr(1))));
    } else {
      input.Replies.push_back(refhost::TNetReply::Answer(ToWide(piece)));
      if (ParseJson(piece)) input.EveryAnswerNoJson = false;
    }
    start = end + 1;
  }
  return true;
}

// The codes the operations of a table send, each once, in the order of the table.
template <class Operation, size_t N>
std::vector<const char16_t*> CodesOf(const Operation (&operations)[N]) {
  std::vector<const char16_t*> codes;
  for (const Operation& op : operations)
    for (const char16_t* code : op.codes)
      if (std::none_of(codes.begin(), codes.end(), [&](const char16_t* c) { return std::u16string_view(c) == code; }))
        codes.push_back(code);
  return codes;
}

// An operation of a declaration's reply target: what it runs on the declaration's service.
template <class TManager>
struct TDeclarationOperation {
  const char* name;
  std::vector<const char16_t*> codes;  // of the requests it sends
  int32_t (*run)(TManager&);
  bool answersZeroWithoutJson = false;  // on purpose: what it asks only informs
};

// Every request of the given codes is answered by the input's replies in turn (then refused),
// every group by the input's script; the recordings start anew.
inline void ScriptReplies(refhost::TScriptedNetManager& net, const TReplyInput& input,
                          const std::vector<const char16_t*>& codes) {
  net.Script().Clear();
  net.ClearRecording();
  net.SetGroupScript(input.Groups);
  for (const char16_t* code : codes) net.Script().AddSequence(code, input.Replies);
}

// Every property's text, in order.
inline std::vector<WideString> PropTexts(IBusinessObject& row) {
  std::vector<WideString> texts;
  for (int32_t i = 0; i < row.GetPropCount(); ++i) {
    WideString t;
    row.GetPropText(i, t);
    texts.push_back(t);
  }
  return texts;
}

// Every request group made was freed exactly once.
inline void RequireGroupsFreed(const refhost::TScriptedNetManager& net, const char* operation) {
  std::map<int32_t, int> freed;
  for (int32_t h : net.FreedGroups()) ++freed[h];
  const std::string made = "NewBatch()->";
  for (const std::string& call : net.Calls()) {
    if (call.rfind(made, 0) != 0) continue;
    const int32_t handle = std::stoi(call.substr(made.size()));
    if (handle > 0) Require(freed[handle] == 1, "a request group was not freed exactly once", ToWide(operation));
  }
}

// No line of the log holds any of `identities` (names, document numbers).
inline void RequireNoIdentityLogged(const refhost::TDebugger& debugger, const std::vector<WideString>& identities) {
  for (const WideString& line : testing_support::LogLines(debugger))
    for (const WideString& identity : identities)
      Require(line.find(identity) == WideString::npos, "a person's identity reached the log", line);
}

// A call that the service answered only with texts that are no JSON does not answer 0 (a
// refused exchange is no answer at all).
inline void RequireNoJsonNotSuccess(const refhost::TScriptedNetManager& net, const TReplyInput& input, int32_t result,
                                    const char* operation) {
  bool answered = false;
  for (const refhost::TSentRequest& r : net.Requests()) answered = answered || r.Result == 0;
  if (answered && input.EveryAnswerNoJson)
    Require(result != 0, "a call whose every answer was no JSON answered 0", ToWide(operation));
}

// One input of a declaration's reply target: the world's declaration made anew (its third
// investor declared), every request of the table's codes answered by the input, the chosen
// operation run, and every check made: besides the shared ones, the declared investor is
// unchanged. The world offers `w` (the declaration world), `Declaration()` and `Locked()`.
template <class World, class TManager, size_t N>
int RunDeclarationInput(World& world, const TDeclarationOperation<TManager> (&operations)[N],
                        const std::vector<WideString>& identities, const uint8_t* data, size_t size) {
  static const std::vector<const char16_t*> codes = CodesOf(operations);
  TReplyInput input;
  if (!ReadReplyInput(data, size, N, input)) return 0;
  const TDeclarationOperation<TManager>& op = operations[input.Operation];
  ScriptReplies(*world.w.net, input, codes);
  world.w.host.Debugger().Clear();
  world.Declaration();
  world.w.mgr->FErrorInfo->Clear();
  const std::vector<WideString> lockedBefore = PropTexts(*world.Locked());

  int32_t result = 0;
  MustNotThrow(op.name, [&] { result = op.run(*world.w.mgr); });

  Require(PropTexts(*world.Locked()) == lockedBefore, "the declared investor changed", ToWide(op.name));
  RequireGroupsFreed(*world.w.net, op.name);
  RequireNoIdentityLogged(world.w.host.Debugger(), identities);
  if (!op.answersZeroWithoutJson) RequireNoJsonNotSuccess(*world.w.net, input, result, op.name);
  return 0;
}

}  // namespace tarnwick::fuzzing
