#include "rh_HostSql.h"

namespace tarnwick::refhost {

THostValue SqlAmount(Currency amount) { return amount.ToText(4); }

bool HostConnection(IGlobalAccess& access, ComPtr<IDBMechanism>& db, int32_t& kjywrid, WideString& error) {
  access.GetDBMechanism(db.put());
  if (!db) {
    error = u"未连接数据库。";
    return false;
  }
  ComPtr<IKjywrInfo> agent;
  access.GetKjywrInfo(agent.put());
  if (!agent) {
    error = u"未设置当前扣缴义务人。";
    return false;
  }
  kjywrid = agent->GetKJYWRID();
  return true;
}

bool ExecuteAll(IDBMechanism& db, const std::vector<THostStatement>& statements, WideString& error) {
  ComPtr<IDBQuery> command;
  db.CreateCommand(0, command.put());
  db.BeginTrans();
  for (const THostStatement& statement : statements) {
    if (!ExecHostStatement(*command, statement.sql, statement.values)) {
      command->GetLastError(error);
      db.Rollback();
      return false;
    }
  }
  db.Commit();
  return true;
}

ComPtr<IDBQuery> OpenQuery(IDBMechanism& db, const WideString& sql, WideString& error) {
  ComPtr<IDBQuery> query;
  db.CreateQuery(0, query.put());
  if (!query->Open(sql)) {
    query->GetLastError(error);
    return nullptr;
  }
  return query;
}

namespace {

ComPtr<IDBValue> Column(IDBQuery& query, const WideString& name) {
  ComPtr<IDBRecord> record;
  query.GetRecord(record.put());
  ComPtr<IDBValue> value;
  record->GetValueByName(name, value.put());
  return value;
}

}  // namespace

WideString ColumnText(IDBQuery& query, const WideString& name) {
  WideString text;
  Column(query, name)->AsString(text);
  return text;
}

int32_t ColumnInt(IDBQuery& query, const WideString& name) { return Column(query, name)->AsInteger(); }

Currency ColumnAmount(IDBQuery& query, const WideString& name) {
  Currency amount;
  if (!Currency::TryParse(ColumnText(query, name), amount)) return {};
  return amount;
}

}  // namespace tarnwick::refhost
