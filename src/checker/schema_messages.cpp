/*
 * Turns one reported error into a Hungarian sentence in Windows-1250. The error's domain selects
 * the schema or the parser wording, and its code selects the sentence. Schema sentences start with
 * the place and element, usually followed by the value and the rule it broke. Parts of the error
 * that can hold names or values are UTF-8 and are converted as they are joined. An unlisted code
 * or domain gives an empty string, the sign to show the library's text instead. Nothing is kept
 * between calls.
 */
#include "checker/schema_messages.h"

#include <libxml/xmlerror.h>

#include <string_view>

#include "common/codepage.h"

namespace varno::checker {

namespace {

// A value as shown in a description: in quotes, a long one cut.
std::string Quoted(const std::string& utf8) {
  // Conversion comes before the cut: Windows-1250 has one byte per character, so 60 counts
  // characters and the cut cannot split one. A value of 75 characters becomes its first 60 and
  // "...", 65 bytes with the quotes.
  constexpr size_t kShown = 60;
  std::string shown = Utf8ToCp1250(utf8);
  // Keeps a value whose conversion gave nothing apart from a truly empty one, which is shown as
  // ''.
  if (shown.empty() && !utf8.empty()) shown.push_back('?');
  if (shown.size() > kShown) {
    shown.resize(kShown);
    shown += "...";
  }
  std::string quoted(1, '\'');
  quoted += shown;
  quoted += '\'';
  return quoted;
}

std::string Name(const std::string& utf8) { return Utf8ToCp1250(utf8); }

// "A(z) 616. sorban a(z) <Osszeg> elem", or without the parts that are unknown.
std::string Where(const ValidatorError& e) {
  std::string s = e.line > 0 ? W("A(z) ") + std::to_string(e.line) + W(". sorban ") : W("A dokumentumban ");
  // The result ends in "elem" with no space after it, because the caller's next part may be a
  // suffix: "ből" makes "elemből". Any other continuation has to bring its own leading space.
  if (!e.element.empty()) return s + W("a(z) <") + Name(e.element) + W("> elem");
  return s + W("egy elem");
}

// The text between `before` and the next `after` in the library's message.
std::string Between(const std::string& text, std::string_view before, std::string_view after) {
  // Empty means that a marker is missing or that nothing stands between the two; callers treat
  // both as unknown.
  const size_t start = text.find(before);
  if (start == std::string::npos) return {};
  const size_t from = start + before.size();
  const size_t end = text.find(after, from);
  return end == std::string::npos ? std::string() : text.substr(from, end - from);
}

// The elements the validator expected there: "( a, b )" in its message, as "<a>, <b>".
std::string Expected(const std::string& message) {
  // The library words a single candidate and a choice of several differently, so the second form
  // is tried only when the first gives nothing.
  std::string list = Between(message, "Expected is ( ", " )");
  if (list.empty()) list = Between(message, "Expected is one of ( ", " )");
  if (list.empty()) return {};
  std::string out;
  size_t pos = 0;
  // The last name has no comma after it, so the list's end stands in, and the step of 2 then ends
  // the loop. For "a, b" (size 4), pos goes 0, 3, 6. It never passes the size inside the loop, so
  // substr cannot throw.
  while (pos <= list.size()) {
    size_t comma = list.find(", ", pos);
    if (comma == std::string::npos) comma = list.size();
    std::string name = list.substr(pos, comma - pos);
    // A qualified name comes as "{namespace}Kod"; only "Kod" is shown.
    const size_t brace = name.rfind('}');
    if (brace != std::string::npos) name.erase(0, brace + 1);
    if (!name.empty()) out += (out.empty() ? "<" : ", <") + Name(name) + ">";
    pos = comma + 2;
  }
  return out;
}

// The element's value on its line ("<Szoveg>value</Szoveg>"), for the errors
// that do not carry it.
std::string ValueOnLine(const ValidatorError& e) {
  if (e.element.empty()) return {};
  const std::string open = "<" + e.element + ">";
  const size_t start = e.lineText.find(open);
  if (start == std::string::npos) return {};
  const size_t from = start + open.size();
  // A value that goes on past this line has no end tag here, and the rest of the line is taken.
  const size_t end = e.lineText.find("</" + e.element, from);
  return e.lineText.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// Begins with a space to follow the "elem" of Where: "elem értéke ('12x')".
std::string Value(const std::string& given) {
  return W(" értéke (") + Quoted(given) + ")";
}

// In the cases that show a value, str1 is that value and str2, where used, the pattern, set or
// bound. The length codes differ: str1 is the actual length and str2 the limit.
std::string SchemaMessage(const ValidatorError& e) {
  const std::string where = Where(e);
  switch (e.code) {
    case XML_SCHEMAV_ELEMENT_CONTENT: {
      const std::string expected = Expected(e.message);
      // One code covers both a missing child and a misplaced element, and only the library's
      // English wording tells them apart. In the first case the named element is the parent, in
      // the second the misplaced element itself.
      if (e.message.find("Missing child") != std::string::npos)
        return where + W("ből hiányzik egy kötelező elem") + (expected.empty() ? "." : ": " + expected + ".");
      return where + W(" nem várt helyen áll") +
             (expected.empty() ? "." : W("; itt ez az elem következne: ") + expected + ".");
    }
    case XML_SCHEMAV_CVC_PATTERN_VALID:
      return where + Value(e.str1) + W(" nem felel meg az előírt mintának: ") + Name(e.str2);
    case XML_SCHEMAV_CVC_LENGTH_VALID:
    case XML_SCHEMAV_CVC_MINLENGTH_VALID:
    case XML_SCHEMAV_CVC_MAXLENGTH_VALID: {
      // The library gives the length and the limit, not the value.
      const std::string value = ValueOnLine(e);
      std::string s = where + (value.empty() && e.lineText.empty() ? W(" értéke") : Value(value)) + " " + e.str1 +
                      W(" karakter hosszú; ");
      // With str1 "12" and str2 "10", the maximum reads "12 karakter hosszú; legfeljebb 10
      // karakter lehet." After these two tests only the exact length is left.
      if (e.code == XML_SCHEMAV_CVC_MAXLENGTH_VALID) return s + W("legfeljebb ") + e.str2 + W(" karakter lehet.");
      if (e.code == XML_SCHEMAV_CVC_MINLENGTH_VALID) return s + W("legalább ") + e.str2 + W(" karakter kell legyen.");
      return s + W("pontosan ") + e.str2 + W(" karakter kell legyen.");
    }
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_1:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_2:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_3: {
      // The type's name stands only in the message. Without a quoted name there, the sentence
      // speaks of the element instead of a type.
      std::string type = Between(e.message, "type '", "'");
      const size_t brace = type.rfind('}');
      if (brace != std::string::npos) type.erase(0, brace + 1);
      std::string text = where + Value(e.str1) + W(" nem érvényes");
      if (type.empty()) return text + W(" érték ennél az elemnél.");
      text += ' ';
      text += Name(type);
      return text + W(" típusú érték.");
    }
    case XML_SCHEMAV_CVC_ENUMERATION_VALID:
      return where + Value(e.str1) + W(" nem a megengedett értékek egyike") +
             (e.str2.empty() ? "." : ": " + Name(e.str2) + ".");
    case XML_SCHEMAV_CVC_MININCLUSIVE_VALID:
      return where + Value(e.str1) + W(" kisebb a megengedett legkisebb értéknél (") + Name(e.str2) + ").";
    case XML_SCHEMAV_CVC_MAXINCLUSIVE_VALID:
      return where + Value(e.str1) + W(" nagyobb a megengedett legnagyobb értéknél (") + Name(e.str2) + ").";
    // An exclusive bound also fails on equality, so the text says "not greater" instead of
    // "smaller": 0 against a bound of 0 lands here.
    case XML_SCHEMAV_CVC_MINEXCLUSIVE_VALID:
      return where + Value(e.str1) + W(" nem nagyobb ennél: ") + Name(e.str2) + ".";
    case XML_SCHEMAV_CVC_MAXEXCLUSIVE_VALID:
      return where + Value(e.str1) + W(" nem kisebb ennél: ") + Name(e.str2) + ".";
    case XML_SCHEMAV_CVC_TOTALDIGITS_VALID:
      return where + Value(e.str1) + W(" több számjegyből áll a megengedettnél (") + Name(e.str2) + ").";
    case XML_SCHEMAV_CVC_FRACTIONDIGITS_VALID:
      return where + Value(e.str1) + W(" több tizedesjegyből áll a megengedettnél (") + Name(e.str2) + ").";
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_3:
      return where + W(" nem tartalmazhat szöveget, csak elemeket.");
    // Complex types with simple content and plain simple types have separate codes, but the
    // finding is the same for the reader.
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_2:
    case XML_SCHEMAV_CVC_TYPE_3_1_2:
      return where + W(" nem tartalmazhat elemeket, csak értéket.");
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_1:
      return where + W(" üres kell legyen.");
    case XML_SCHEMAV_CVC_ELT_1:
      return where + W(" a séma szerint nem lehet a dokumentum gyökéreleme.");
    default: return {};
  }
}

std::string ParserMessage(const ValidatorError& e) {
  const std::string lead = W("A dokumentum nem jól formázott XML: ");
  // Empty when the line is unknown, so a sentence built as lead + at + text still reads correctly.
  const std::string at = e.line > 0 ? W("a(z) ") + std::to_string(e.line) + W(". sorban ") : std::string();
  switch (e.code) {
    case XML_ERR_DOCUMENT_EMPTY: return W("A dokumentum üres.");
    case XML_ERR_DOCUMENT_END: return lead + at + W("a gyökérelem lezárása után további tartalom áll.");
    // Two lines are involved: int1 is that of the opening tag, e.line that of the closing one.
    // With 12 and 15 the text names "(12. sor)" after the opening tag and "15. sorban" before the
    // closing one; either is left out when it is 0.
    case XML_ERR_TAG_NAME_MISMATCH:
      return lead + W("a(z) <") + Name(e.str1) + ">" +
             (e.int1 > 0 ? W(" nyitócímkéjét (") + std::to_string(e.int1) + W(". sor)") : W(" nyitócímkéjét")) +
             W(" a(z) ") + (e.line > 0 ? std::to_string(e.line) + W(". sorban ") : std::string()) + "</" +
             Name(e.str2) + W("> zárja; a két névnek egyeznie kell.");
    // Gives the line where the element was opened (int1) instead of the error's own line, as the
    // text already says that the end of the document was reached.
    case XML_ERR_TAG_NOT_FINISHED:
      return lead + W("a(z) <") + Name(e.str1) + ">" +
             (e.int1 > 0 ? W(" elem (") + std::to_string(e.int1) + W(". sor)") : W(" elem")) +
             W(" nincs lezárva a dokumentum végéig.");
    case XML_ERR_GT_REQUIRED:
      return lead + at + (e.str1.empty() ? W("egy címke") : W("a(z) <") + Name(e.str1) + W("> címke")) +
             W(" nincs lezárva (hiányzik a '>').");
    case XML_ERR_LTSLASH_REQUIRED:
    case XML_ERR_ELEMCONTENT_NOT_FINISHED: return lead + at + W("hiányzik egy zárócímke.");
    case XML_ERR_NAME_REQUIRED: return lead + at + W("egy címkéből hiányzik az elem neve.");
    case XML_ERR_UNDECLARED_ENTITY:
      return lead + at + W("a(z) &") + Name(e.str1) + W("; hivatkozás nem meghatározott egyedre mutat.");
    case XML_ERR_ENTITYREF_SEMICOL_MISSING: return lead + at + W("egy & hivatkozás végéről hiányzik a ';'.");
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_CHARREF: return lead + at + W("nem megengedett karakter áll.");
    case XML_ERR_INVALID_ENCODING: return lead + at + W("olyan bájtsor áll, amely a megadott kódolásban érvénytelen.");
    case XML_ERR_LT_IN_ATTRIBUTE:
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE: return lead + at + W("egy jellemző (attribútum) hibásan van megadva.");
    default: return {};
  }
}

}  // namespace

std::string HungarianValidatorMessage(const ValidatorError& e) {
  // The domain is tested first because it decides which switch gives the strings and numbers their
  // meaning. Namespace errors share the parser's switch, and a code not listed there comes back
  // empty.
  if (e.domain == XML_FROM_SCHEMASV) return SchemaMessage(e);
  if (e.domain == XML_FROM_PARSER || e.domain == XML_FROM_NAMESPACE) return ParserMessage(e);
  return {};
}

}  // namespace varno::checker
