// One column map per table: each column's name, the record member it fills and the member's
// name in JSON answers, declared once and used to read rows, bind writes and write JSON.
//
// A map lists the columns in table order. Reading selects exactly the mapped columns (so rows
// are read by position), writing binds every ":column" parameter a statement has from the
// member of that column, and the JSON writer emits the published members in map order. Each
// stored column also carries its SQL declaration (type, constraints, default): the table is
// created from the map, and a column a later release adds is added from the same text.
#pragma once

#include <SQLiteCpp/SQLiteCpp.h>

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/json_read.h"

namespace tavora {

template <typename R>
struct TColumn {
  using TMember = std::variant<int R::*, double R::*, bool R::*, std::string R::*>;
  // Column name; nullptr for a figure the store computes (published, never read or bound).
  const char* name;
  // Member name in JSON answers; nullptr when the member is not published.
  const char* json;
  TMember member;
  // "TEXT NOT NULL DEFAULT ''" and the like; nullptr for a computed figure. A column added to an
  // existing table needs a default (every old row takes it).
  const char* sql = nullptr;
};

template <typename R>
struct TTableMap {
  const char* table;
  std::span<const TColumn<R>> columns;
  // A first column that fills no member (the settings row's fixed id), declared whole.
  const char* unmapped_key = nullptr;
};

namespace column_map_detail {

template <typename R>
void ReadValue(const SQLite::Column& value, R& record, const typename TColumn<R>::TMember& member) {
  std::visit(
      [&](auto pointer) {
        using T = std::remove_reference_t<decltype(record.*pointer)>;
        if constexpr (std::is_same_v<T, int>)
          record.*pointer = value.getInt();
        else if constexpr (std::is_same_v<T, double>)
          record.*pointer = value.getDouble();
        else if constexpr (std::is_same_v<T, bool>)
          record.*pointer = value.getInt64() != 0;
        else
          record.*pointer = value.getString();
      },
      member);
}

template <typename R>
void BindValue(SQLite::Statement& q, int index, const R& record,
               const typename TColumn<R>::TMember& member) {
  std::visit(
      [&](auto pointer) {
        using T = std::remove_cvref_t<decltype(record.*pointer)>;
        if constexpr (std::is_same_v<T, bool>)
          q.bind(index, record.*pointer ? 1 : 0);
        else
          q.bind(index, record.*pointer);
      },
      member);
}

}  // namespace column_map_detail

// "c1, c2, ..." of the mapped columns, each prefixed with alias (for example "st.").
template <typename R>
std::string SelectList(const TTableMap<R>& map, std::string_view alias = {}) {
  std::string list;
  for (const TColumn<R>& c : map.columns) {
    if (!c.name) continue;
    if (!list.empty()) list += ", ";
    list.append(alias).append(c.name);
  }
  return list;
}

// How many columns SelectList names.
template <typename R>
size_t SelectColumnCount(const TTableMap<R>& map) {
  size_t n = 0;
  for (const TColumn<R>& c : map.columns) n += c.name ? 1 : 0;
  return n;
}

// "SELECT <mapped columns> FROM <table> <tail>"; tail holds WHERE / ORDER BY / LIMIT.
template <typename R>
std::string SelectSql(const TTableMap<R>& map, std::string_view tail) {
  return "SELECT " + SelectList(map) + " FROM " + map.table + " " + std::string(tail);
}

// Fills record from the current row, whose columns from first_index on are the mapped
// columns in map order (as SelectList gives them).
template <typename R>
void ReadRow(const SQLite::Statement& q, const TTableMap<R>& map, R& record, int first_index = 0) {
  int index = first_index;
  for (const TColumn<R>& c : map.columns)
    if (c.name) column_map_detail::ReadValue(q.getColumn(index++), record, c.member);
}

template <typename R>
R ReadRecord(const SQLite::Statement& q, const TTableMap<R>& map) {
  R record;
  ReadRow(q, map, record);
  return record;
}

// Every row of SelectSql(map, tail), read into records.
template <typename R>
std::vector<R> LoadRecords(SQLite::Database& db, const TTableMap<R>& map, std::string_view tail) {
  SQLite::Statement q(db, SelectSql(map, tail));
  std::vector<R> records;
  while (q.executeStep()) records.push_back(ReadRecord(q, map));
  return records;
}

// Binds every ":<column>" parameter the statement has from the record's member.
template <typename R>
void BindRecord(SQLite::Statement& q, const TTableMap<R>& map, const R& record) {
  for (const TColumn<R>& c : map.columns) {
    if (!c.name) continue;
    const int index = q.getIndex((std::string(":") + c.name).c_str());
    if (index > 0) column_map_detail::BindValue(q, index, record, c.member);
  }
}

// "<verb> INTO <table> (...) VALUES (:...)" over every mapped column but "id"; verb is
// "INSERT" or "INSERT OR IGNORE" (a row whose key is already stored is left as it is).
template <typename R>
std::string InsertSql(const TTableMap<R>& map, std::string_view verb = "INSERT") {
  std::string names, params;
  for (const TColumn<R>& c : map.columns) {
    if (!c.name || std::string_view(c.name) == "id") continue;
    if (!names.empty()) names += ", ", params += ", ";
    names += c.name;
    params.append(":").append(c.name);
  }
  return std::string(verb) + " INTO " + map.table + " (" + names + ") VALUES (" + params + ");";
}

// "UPDATE <table> SET c = :c, ... WHERE <where>" for the given columns.
template <typename R>
std::string UpdateSql(const TTableMap<R>& map, std::initializer_list<const char*> columns,
                      std::string_view where = "id = :id") {
  std::string sets;
  for (const char* name : columns) {
    if (!sets.empty()) sets += ", ";
    sets.append(name).append(" = :").append(name);
  }
  return std::string("UPDATE ") + map.table + " SET " + sets + " WHERE " + std::string(where) + ";";
}

// Inserts the record (every column but id) and returns the new row id.
template <typename R>
long long InsertRecord(SQLite::Database& db, const TTableMap<R>& map, const R& record) {
  SQLite::Statement insert(db, InsertSql(map));
  BindRecord(insert, map, record);
  insert.exec();
  return db.getLastInsertRowid();
}

// "CREATE TABLE IF NOT EXISTS <table> (<declarations>);" from the map.
template <typename R>
std::string CreateTableSql(const TTableMap<R>& map) {
  std::string columns = map.unmapped_key ? map.unmapped_key : "";
  for (const TColumn<R>& c : map.columns) {
    if (!c.name) continue;
    if (!columns.empty()) columns += ", ";
    columns.append(c.name).append(" ").append(c.sql);
  }
  return std::string("CREATE TABLE IF NOT EXISTS ") + map.table + " (" + columns + ");";
}

// The declaration of the named column ("<name> <sql>"); empty when the map has no such column.
template <typename R>
std::string ColumnDeclaration(const TTableMap<R>& map, std::string_view column) {
  for (const TColumn<R>& c : map.columns)
    if (c.name && c.name == column) return std::string(c.name) + " " + c.sql;
  return {};
}

// The published members, in map order.
template <typename R>
Json RecordJson(const TTableMap<R>& map, const R& record) {
  Json object = Json::object();
  for (const TColumn<R>& c : map.columns) {
    if (!c.json) continue;
    std::visit([&](auto pointer) { object[c.json] = record.*pointer; }, c.member);
  }
  return object;
}

}  // namespace tavora
