// A table of the store, described once: for each column its name, its SQL type and constraints,
// and how a record's field is bound to a statement and read back from a row. The table's
// CREATE TABLE, its INSERT and UPDATE column lists and placeholders, its SELECT column list and
// its row reader are all made from that one list, so a column is written in one place.
//
// A column that a later schema version adds names that version (`since`): the CREATE TABLE of
// an earlier version leaves it out, and the migration step of its version adds it with
// added_columns_sql() (its SQL then needs a DEFAULT when it is NOT NULL). Table constraints and
// indexes belong to the first version; a later index is its migration step's own SQL.
#pragma once

#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sqlite.h"

namespace vexal::gs {

// How each kind of field is stored: text as text, integers as integers, flags as 0 or 1, lists
// of numbers as comma-separated text ("73,5,40", in their order).
namespace column_codec {

template <class T>
std::string join_numbers(const std::vector<T>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(values[i]);
    }
    return out;
}

template <class T>
std::vector<T> split_numbers(std::string_view text) {
    std::vector<T> out;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        T v{};
        if (std::from_chars(part.data(), part.data() + part.size(), v).ec == std::errc{})
            out.push_back(v);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return out;
}

inline void bind(Statement& s, int index, const std::string& v) { s.bind(index, v); }
inline void bind(Statement& s, int index, std::int64_t v) { s.bind(index, v); }
inline void bind(Statement& s, int index, bool v) { s.bind(index, v ? 1 : 0); }
template <class T>
void bind(Statement& s, int index, const std::vector<T>& v) {
    s.bind(index, join_numbers(v));
}

inline void read(const Statement& s, int column, std::string& v) { v = s.text(column); }
inline void read(const Statement& s, int column, std::int64_t& v) { v = s.int64(column); }
inline void read(const Statement& s, int column, bool& v) { v = s.int64(column) != 0; }
template <class T>
void read(const Statement& s, int column, std::vector<T>& v) {
    v = split_numbers<T>(s.text(column));
}

}  // namespace column_codec

template <class Row>
struct Column {
    std::string_view name;
    std::string_view sql;  // type and constraints, as in CREATE TABLE
    void (*bind)(Statement&, int index, const Row&);
    void (*read)(const Statement&, int column, Row&);
    int since = 1;  // the schema version that added it
};

// The record type a pointer to a data member points into.
template <class>
struct member_pointer;
template <class R, class F>
struct member_pointer<F R::*> {
    using row = R;
};

// The field that `Field`, then `Inner…`, reach in `row`.
template <auto Field, auto... Inner, class Row>
constexpr auto& field_of(Row& row) {
    if constexpr (sizeof...(Inner) == 0) {
        return row.*Field;
    } else {
        return field_of<Inner...>(row.*Field);
    }
}

// The column `name` of the field `Field` of a record, or of a field inside it (`Field`, then
// `Inner…`): column<&Game::balls>("balls", "TEXT NOT NULL"),
// column<&Club::demography, &Demography::name>("demography_name", "TEXT NOT NULL").
template <auto Field, auto... Inner>
Column<typename member_pointer<decltype(Field)>::row> column(std::string_view name,
                                                             std::string_view sql, int since = 1) {
    using Row = typename member_pointer<decltype(Field)>::row;
    return {name, sql,
            [](Statement& s, int index, const Row& row) {
                column_codec::bind(s, index, field_of<Field, Inner...>(row));
            },
            [](const Statement& s, int col, Row& row) {
                column_codec::read(s, col, field_of<Field, Inner...>(row));
            },
            since};
}

// A prepared use of some of a table's columns: its SQL, and how a record fills its placeholders.
template <class Row>
struct TableStatement {
    std::string sql;
    std::vector<const Column<Row>*> params;  // ?1, ?2, … in order

    void bind(Statement& s, const Row& row) const {
        for (std::size_t i = 0; i < params.size(); ++i)
            params[i]->bind(s, static_cast<int>(i) + 1, row);
    }
};

template <class Row>
class Table {
public:
    Table(std::string_view name, std::vector<Column<Row>> columns,
          std::vector<std::string_view> constraints = {},
          std::vector<std::string_view> indexes = {})
        : name_(name),
          columns_(std::move(columns)),
          constraints_(std::move(constraints)),
          indexes_(std::move(indexes)) {}

    std::string_view name() const { return name_; }
    const std::vector<Column<Row>>& columns() const { return columns_; }

    // The table as schema version `version` has it: CREATE TABLE IF NOT EXISTS with the columns
    // of that version and the table constraints, then the indexes.
    std::string schema_sql(int version) const {
        std::string sql = "CREATE TABLE IF NOT EXISTS " + std::string(name_) + " (";
        const char* sep = "\n  ";
        for (const auto& c : columns_) {
            if (c.since > version) continue;
            sql += sep;
            sql += std::string(c.name) + ' ' + std::string(c.sql);
            sep = ",\n  ";
        }
        for (auto constraint : constraints_) sql += std::string(sep) + std::string(constraint);
        sql += "\n);\n";
        for (auto index : indexes_) sql += std::string(index) + ";\n";
        return sql;
    }

    // ALTER TABLE … ADD COLUMN for each column that schema version `version` adds.
    std::string added_columns_sql(int version) const {
        std::string sql;
        for (const auto& c : columns_)
            if (c.since == version)
                sql += "ALTER TABLE " + std::string(name_) + " ADD COLUMN " + std::string(c.name) +
                       ' ' + std::string(c.sql) + ";\n";
        return sql;
    }

    // "SELECT <every column> FROM <table> <tail>"; read() turns its rows into records.
    std::string select_sql(std::string_view tail) const {
        std::string sql = "SELECT ";
        for (std::size_t i = 0; i < columns_.size(); ++i)
            sql += (i ? ", " : "") + std::string(columns_[i].name);
        return sql + " FROM " + std::string(name_) + ' ' + std::string(tail);
    }

    Row read(const Statement& s) const {
        Row row;
        for (std::size_t i = 0; i < columns_.size(); ++i)
            columns_[i].read(s, static_cast<int>(i), row);
        return row;
    }

    // INSERT of every column.
    TableStatement<Row> insert() const {
        TableStatement<Row> st;
        std::string names, marks;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            names += (i ? ", " : "") + std::string(columns_[i].name);
            marks += (i ? ", ?" : "?") + std::to_string(i + 1);
            st.params.push_back(&columns_[i]);
        }
        st.sql = "INSERT INTO " + std::string(name_) + " (" + names + ") VALUES (" + marks + ")";
        return st;
    }

    // UPDATE of the columns `set` of the row whose `key` column matches (?1 is the key).
    TableStatement<Row> update(std::string_view key,
                               const std::vector<std::string_view>& set) const {
        TableStatement<Row> st;
        st.params.push_back(&column(key));
        std::string assignments;
        for (auto name : set) {
            st.params.push_back(&column(name));
            assignments += (st.params.size() > 2 ? ", " : "") + std::string(name) + " = ?" +
                           std::to_string(st.params.size());
        }
        st.sql = "UPDATE " + std::string(name_) + " SET " + assignments + " WHERE " +
                 std::string(key) + " = ?1";
        return st;
    }

    const Column<Row>& column(std::string_view name) const {
        for (const auto& c : columns_)
            if (c.name == name) return c;
        throw std::logic_error("no column " + std::string(name) + " in table " +
                               std::string(name_));
    }

private:
    std::string_view name_;
    std::vector<Column<Row>> columns_;
    std::vector<std::string_view> constraints_;
    std::vector<std::string_view> indexes_;
};

}  // namespace vexal::gs
