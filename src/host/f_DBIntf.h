// The host's database: one connection with nested transactions, statement objects that run SQL
// text and walk a buffered result, and the column and value objects of that result.
//
// SQL crosses as wide text. The library makes it as 8-bit text with FormatSQL and converts it
// with ToWide; the host reads it back as UTF-8.
#pragma once

#include <cstdint>

#include "../platform/p_Exceptions.h"
#include "../platform/p_Object.h"

namespace tarnwick {

struct IDBFields;
struct IDBField;
struct IDBRecord;
struct IDBValue;

// The common base of the database objects; it adds no operation.
struct IDBObject : IInterface {
  static constexpr TGUID IID = GuidFromText("{55873A85-864C-407D-9755-0702B5FC0F38}");
  using Parent = IInterface;
};

// A statement object on the host's one connection. It may run several statements one after the
// other; each Open replaces the previous result.
struct IDBQuery : IDBObject {
  static constexpr TGUID IID = GuidFromText("{4DF36505-4E53-421A-94BF-77D27B99BB95}");
  using Parent = IDBObject;

  // The database's message of the last failed ExecSQL or Open of this object; empty while none
  // has failed.
  virtual void GetLastError(WideString& out) = 0;
  // Rows of the open result, all of them right after Open; 0 without a result.
  virtual int32_t GetRecordCount() = 0;
  // Columns of the open result, also when it has no row.
  virtual int32_t GetFieldCount() = 0;
  // The columns of the open result, in select order.
  virtual void GetFields(IDBFields** out) = 0;
  // The current row.
  virtual void GetRecord(IDBRecord** out) = 0;
  // Runs one statement (INSERT, REPLACE, UPDATE, DELETE...); False when it failed.
  virtual bool ExecSQL(const WideString& sql) = 0;
  // Runs a query and keeps its whole result, positioned on the first row; False when it failed.
  virtual bool Open(const WideString& sql) = 0;
  // True past the last row, and at once on an empty result.
  virtual bool Eof() = 0;
  virtual void First() = 0;
  virtual void Next() = 0;
  // Drops the result.
  virtual void Close() = 0;
};

// The host's connection. The kind argument of the two factories is always 0.
struct IDBMechanism : IDBObject {
  static constexpr TGUID IID = GuidFromText("{0A375635-B6CB-4859-8E08-AD839F88BF38}");
  using Parent = IDBObject;

  // A fresh statement object for a SELECT.
  virtual void CreateQuery(int32_t kind, IDBQuery** out) = 0;
  // A fresh statement object for INSERT, REPLACE, UPDATE and DELETE.
  virtual void CreateCommand(int32_t kind, IDBQuery** out) = 0;
  // Transactions nest. An inner Commit keeps its writes inside the enclosing transaction; an
  // inner Rollback undoes only what was written since its own BeginTrans; the outermost Commit
  // or Rollback decides for all. Commit or Rollback without an open transaction raises.
  virtual void BeginTrans() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
};

// The identifiers of the four interfaces below are our own: the host's are not known.

// The columns of a result.
struct IDBFields : IInterface {
  static constexpr TGUID IID = GuidFromText("{F10349E0-B080-4E22-9064-88C557BA3887}");
  using Parent = IInterface;

  // The column at a position from 0.
  virtual void GetField(int32_t index, IDBField** out) = 0;
};

// One column of a result.
struct IDBField : IInterface {
  static constexpr TGUID IID = GuidFromText("{25D7B6C3-ED96-4CE4-A5A8-2AF64234D3FE}");
  using Parent = IInterface;

  // The column's name or alias, without a table prefix ("SBLX" for "IFNULL(B.SBLX,0) SBLX").
  virtual void GetFieldName(WideString& out) = 0;
};

// One row of a result.
struct IDBRecord : IInterface {
  static constexpr TGUID IID = GuidFromText("{972FB697-1D78-450B-918F-FACFF0514629}");
  using Parent = IInterface;

  // The value at a column position from 0.
  virtual void GetValue(int32_t index, IDBValue** out) = 0;
  // The value of the first column of that name, letter case ignored.
  virtual void GetValueByName(const WideString& name, IDBValue** out) = 0;
};

// One value of a row.
struct IDBValue : IInterface {
  static constexpr TGUID IID = GuidFromText("{F596C4B8-78CF-4D71-B8C5-509651B8302D}");
  using Parent = IInterface;

  // The value as an integer; NULL reads as 0.
  virtual int32_t AsInteger() = 0;
  // The value as the database writes it as text; NULL reads as "".
  virtual void AsString(WideString& out) = 0;
};

}  // namespace tarnwick
