#pragma once
// A small streaming JSON writer for the command-line tool's --json output.
// Strings are UTF-8; the writer escapes them and replaces bytes that are not
// well-formed UTF-8 by U+FFFD so the output always parses.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varno::cli {

class JsonWriter {
 public:
  // `indent` spaces per level; 0 writes everything on one line.
  explicit JsonWriter(int indent = 2) : indent_(indent) {}

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The key of the next value inside an object.
  JsonWriter& Key(std::string_view key);

  JsonWriter& String(std::string_view utf8);
  JsonWriter& Cp1250(std::string_view text);  // a Windows-1250 text, written as UTF-8
  JsonWriter& Bool(bool value);
  JsonWriter& Int(int64_t value);
  JsonWriter& Number(double value);  // non-finite values are written as null
  // A number already written as JSON text (e.g. an exact decimal), taken as it is.
  JsonWriter& RawNumber(std::string_view text);
  JsonWriter& Null();

  // Shorthands for one member of an object.
  JsonWriter& Member(std::string_view key, std::string_view utf8) { return Key(key).String(utf8); }
  JsonWriter& Member(std::string_view key, const char* utf8) { return Key(key).String(utf8); }
  JsonWriter& MemberCp1250(std::string_view key, std::string_view text) { return Key(key).Cp1250(text); }
  JsonWriter& Member(std::string_view key, bool value) { return Key(key).Bool(value); }
  JsonWriter& Member(std::string_view key, int64_t value) { return Key(key).Int(value); }
  JsonWriter& Member(std::string_view key, int value) { return Key(key).Int(value); }

  // The text written so far (complete once every object and array is closed).
  const std::string& str() const { return out_; }

  static void AppendEscaped(std::string& out, std::string_view utf8);

 private:
  void BeforeValue();
  void NewLine();

  struct Level {
    bool array;
    bool empty = true;
  };
  std::string out_;
  std::vector<Level> stack_;
  bool afterKey_ = false;
  int indent_;
};

}  // namespace varno::cli
