// The host's global access and the application services behind it.
#pragma once

#include "../platform/p_Object.h"

namespace tarnwick {

struct IDBMechanism;
struct IDBQuery;
struct INetManager;

// The interfaces below have no identifier given by the host; these are our host's.
struct IAppService : IInterface {
  static constexpr TGUID IID = GuidFromText("{A4F2B122-FC33-4A6A-8624-31B706E849FC}");
  using Parent = IInterface;

  // Hands a failure text to the host, which shows or records it.
  virtual void ReportError(const WideString& text, int32_t flags) = 0;
  // The application's context object, passed on to the withholding-company parameters.
  virtual void GetContext(IInterface** out) = 0;
};

struct ISuperObject;

struct IBaseFuncs : IInterface {
  static constexpr TGUID IID = GuidFromText("{81A4257A-B454-405C-84F9-B59578317EF4}");
  using Parent = IInterface;

  // Decimal rounding to `digits` decimals (halves away from zero on the decimal value).
  virtual double RoundTo(double value, int32_t digits) = 0;
  // The member `key` of a JSON value as text: "" when missing, a text as it is, a number as
  // its digits, an array or object as its compact JSON text.
  virtual void GetJsonStr(ISuperObject* json, const WideString& key, WideString& out) = 0;
  // The full name of a new temporary file with the given extension.
  virtual void GetTempFileName(const WideString& extension, WideString& out) = 0;
  // Reads "yyyy-mm-dd"; 0 for empty or malformed text.
  virtual double StrToDateTime(const WideString& text) = 0;
  // An amount as text with `digits` decimals, no grouping.
  virtual void FloatToText(double value, int32_t digits, WideString& out) = 0;
  // The rule text of a property in a section of the host's verification rules.
  virtual void GetVerifyRule(const WideString& section, const WideString& name, WideString& out) = 0;
  // ASCII letters and digits only.
  virtual bool IsAlphaNumeric(const AnsiString& text) = 0;
  // ASCII digits only.
  virtual bool IsDigits(const WideString& text) = 0;
  // Writes the bytes as they are into the named file, emptied first; a file it creates is
  // readable and writable by the user alone. Raises, naming the reason, when the file cannot
  // be created or written; a file left partly written is removed.
  virtual void SaveTextToFile(const AnsiString& text, const WideString& fileName) = 0;
};

// The current withholding agent.
struct IKjywrInfo : IInterface {
  static constexpr TGUID IID = GuidFromText("{A5836395-E7E5-4051-80DB-D66F5138EA15}");
  using Parent = IInterface;

  // The identifier of the agent, the first key column of every table.
  virtual int32_t GetKJYWRID() = 0;
  // The registration serial number.
  virtual void GetDjxh(WideString& out) = 0;
  // The code of the competent tax office.
  virtual void GetZgswjgDm(WideString& out) = 0;
  virtual void GetName(WideString& out) = 0;
  // The text shown beside the name on the form sheets.
  virtual void GetFormText32(WideString& out) = 0;
  // The registration kind.
  virtual void GetKzztdjlx(WideString& out) = 0;
  // The registration type (e.g. "410").
  virtual void GetRegTypeCode(WideString& out) = 0;
  // The unified social credit code; may be empty.
  virtual void GetShxydm(WideString& out) = 0;
};

struct IAppPaths : IInterface {
  static constexpr TGUID IID = GuidFromText("{79B46B2D-067D-4A22-AA33-C215CF76DE31}");
  using Parent = IInterface;

  // The folder of the Excel templates, ending with a path separator.
  virtual void GetTemplateDir(WideString& out) = 0;
};

struct IAppOptions : IInterface {
  static constexpr TGUID IID = GuidFromText("{92D7C957-3A67-401F-BB79-DAA004871364}");
  using Parent = IInterface;

  // Option 0 True: request bodies leave out the agent's registration number.
  virtual bool GetOption(int32_t option) = 0;
};

struct IGlobalAccess : IInterface {
  static constexpr TGUID IID = GuidFromText("{5C139B2E-E55D-406F-918F-31B4A9740291}");
  using Parent = IInterface;

  // The same database connection on every call.
  virtual void GetDBMechanism(IDBMechanism** out) = 0;
  virtual void GetAppService(IAppService** out) = 0;
  virtual void GetBaseFuncs(IBaseFuncs** out) = 0;
  virtual void GetKjywrInfo(IKjywrInfo** out) = 0;
  virtual void GetAppPaths(IAppPaths** out) = 0;
  virtual void GetAppOptions(IAppOptions** out) = 0;
  // A query object on the shared connection.
  virtual void GetDBQuery(IDBQuery** out) = 0;
  virtual void GetNetManager(INetManager** out) = 0;
};

}  // namespace tarnwick
