/*
 * Builds the ordered rule table that describes the XML layout line by line, and supplies the small
 * text helpers that take a tag or a value out of one line. BuildTagRules fills the table through
 * AddTagRule, which also works out for each row the ready-made tag texts and enum values, so later
 * comparisons need not rebuild them. The table must be built before FindSectionRule is called,
 * because that search is bounded by LastRuleIndex. The line helpers keep no state and do not
 * consult the table.
 */
#include "checker/tag_rules.h"

#include "checker/short_search.h"

namespace varno::checker {

// Appends one rule at rules.Count and derives the forms, kind, key role and closing flag from the
// texts passed in. The ordinal is stored as given and is not checked against the row's position. A
// closing tag is a rule of its own, with the slash as part of its name: "/Cim" gives the open form
// "</Cim>".
void AddTagRule(TagRuleTable& rules, int32_t ordinal, int32_t level, bool mandatory, bool isLeaf, bool occursOnce,
                std::string_view tagName, std::string_view valueType, int32_t maxLength, std::string_view keyKind,
                std::string_view refTable) {
  // A rule beyond the capacity is dropped without a signal and Count stays as it was, so kCapacity
  // has to cover the whole list in BuildTagRules, 119 rows.
  if (rules.Count >= TagRuleTable::kCapacity) return;
  TXMLCimkeRecord& row = rules.Rows[static_cast<size_t>(rules.Count++)];
  row.Ordinal = ordinal;
  row.Level = level;
  row.Mandatory = mandatory;
  row.IsLeaf = isLeaf;
  row.OccursOnce = occursOnce;
  row.ValueType = std::string(valueType);
  row.MaxLength = maxLength;
  row.KeyKind = std::string(keyKind);
  row.RefTable = std::string(refTable);
  row.TagName = std::string(tagName);
  // Both forms are built from row.TagName, so the name must be assigned first. They contain no
  // blanks and end in their only ">", which is what TagIs requires of a form.
  row.OpenForm = "<" + row.TagName + ">";
  row.EmptyForm = "<" + row.TagName + "/>";
  // The padded copies serve the 16-byte comparisons, which handle forms of up to 32 characters.
  // The longest form here, "</LetrehozoProgram/>", has 20, so every rule of this table fits.
  row.OpenPad.Assign(row.OpenForm);
  row.EmptyPad.Assign(row.EmptyForm);
  // The match is exact and case-sensitive. An unknown type text becomes None just like the empty
  // one of the section rows, so a misspelt type would go unnoticed.
  row.Kind = valueType == "str"        ? ValueKind::Str
             : valueType == "int"      ? ValueKind::Int
             : valueType == "cur"      ? ValueKind::Cur
             : valueType == "date"     ? ValueKind::Date
             : valueType == "datetime" ? ValueKind::DateTime
                                       : ValueKind::None;
  row.Key = keyKind == "PK" ? KeyRole::PK : keyKind == "FK" ? KeyRole::FK : KeyRole::None;
  // The empty check has to come first, since front() on an empty view is undefined.
  row.Closing = !tagName.empty() && tagName.front() == '/';
}

// Rebuilds the table from scratch, so it may be called again on a used one. Rows stand in document
// order, with a section's opening row, its children one level deeper, then its closing row at the
// opening row's level. Row i carries ordinal i + 1; inserting a rule means renumbering those after
// it and raising LastRuleIndex. Names repeat ("Nev", "Kod", "Verzio"), so a name alone does not
// identify a row.
void BuildTagRules(TagRuleTable& rules) {
  rules.Count = 0;
  // Clears every slot, including those past the last rule added below, so nothing of an earlier
  // fill remains.
  for (auto& row : rules.Rows) row = TXMLCimkeRecord{};
  // ordinal, level, mandatory, isLeaf, occursOnce, tagName, valueType, maxLength, keyKind, refTable
  AddTagRule(rules, 1, 1, true, false, true, "Adatok", "", 0, "", "");
  AddTagRule(rules, 2, 2, true, false, true, "XMLAdatok", "", 0, "", "");
  AddTagRule(rules, 3, 3, true, true, true, "Verzio", "str", 20, "", "");
  AddTagRule(rules, 4, 3, true, false, true, "LetrehozoProgram", "", 0, "", "");
  AddTagRule(rules, 5, 4, true, true, true, "Nev", "str", 50, "", "");
  AddTagRule(rules, 6, 4, false, true, true, "Verzio", "str", 20, "", "");
  AddTagRule(rules, 7, 3, true, false, true, "/LetrehozoProgram", "", 0, "", "");
  AddTagRule(rules, 8, 3, true, true, true, "Letrehozva", "datetime", 0, "", "");
  AddTagRule(rules, 9, 2, true, false, true, "/XMLAdatok", "", 0, "", "");
  AddTagRule(rules, 10, 2, true, false, true, "Cegadatok", "", 0, "", "");
  AddTagRule(rules, 11, 3, true, true, true, "Nev", "str", 100, "", "");
  AddTagRule(rules, 12, 3, true, true, true, "Adoszam", "str", 13, "", "");
  AddTagRule(rules, 13, 3, true, true, true, "KezdoDatum", "date", 0, "", "");
  AddTagRule(rules, 14, 3, true, true, true, "VegsoDatum", "date", 0, "", "");
  AddTagRule(rules, 15, 3, true, true, true, "Penznem", "str", 5, "", "");
  AddTagRule(rules, 16, 3, true, true, true, "PenzEgyseg", "str", 15, "", "");
  // An optional section may hold mandatory children: Orszag is mandatory although Cim is not. The
  // flag therefore has to be read relative to the enclosing section, not to the whole document.
  AddTagRule(rules, 17, 3, false, false, true, "Cim", "", 0, "", "");
  AddTagRule(rules, 18, 4, true, true, true, "Orszag", "str", 40, "", "");
  AddTagRule(rules, 19, 4, true, true, true, "Telepules", "str", 40, "", "");
  AddTagRule(rules, 20, 4, true, true, true, "Irszam", "str", 10, "", "");
  AddTagRule(rules, 21, 4, true, true, true, "KozterNev", "str", 40, "", "");
  AddTagRule(rules, 22, 4, true, true, true, "KozterJell", "str", 30, "", "");
  AddTagRule(rules, 23, 4, true, true, true, "Hazszam", "str", 7, "", "");
  AddTagRule(rules, 24, 4, false, true, true, "Epulet", "str", 3, "", "");
  AddTagRule(rules, 25, 4, false, true, true, "Lepcsohaz", "str", 3, "", "");
  AddTagRule(rules, 26, 4, false, true, true, "Emelet", "str", 4, "", "");
  AddTagRule(rules, 27, 4, false, true, true, "Ajto", "str", 4, "", "");
  AddTagRule(rules, 28, 3, true, false, true, "/Cim", "", 0, "", "");
  AddTagRule(rules, 29, 3, false, true, true, "KapcsolatTarto", "str", 50, "", "");
  AddTagRule(rules, 30, 3, false, true, true, "Telefonszam", "str", 15, "", "");
  AddTagRule(rules, 31, 2, true, false, true, "/Cegadatok", "", 0, "", "");
  AddTagRule(rules, 32, 2, false, false, true, "Parameterek", "", 0, "", "");
  AddTagRule(rules, 33, 3, false, false, true, "SzamlaSzamok", "", 0, "", "");
  AddTagRule(rules, 34, 4, false, true, true, "Vevo", "str", 255, "", "");
  AddTagRule(rules, 35, 4, false, true, true, "Szallito", "str", 255, "", "");
  AddTagRule(rules, 36, 4, false, true, true, "Penztar", "str", 255, "", "");
  AddTagRule(rules, 37, 4, false, true, true, "Bank", "str", 255, "", "");
  AddTagRule(rules, 38, 4, false, true, true, "Deviza", "str", 255, "", "");
  AddTagRule(rules, 39, 4, false, true, true, "BeAFA", "str", 255, "", "");
  AddTagRule(rules, 40, 4, false, true, true, "ViAFA", "str", 255, "", "");
  AddTagRule(rules, 41, 4, false, true, true, "KoAFA", "str", 255, "", "");
  AddTagRule(rules, 42, 3, false, false, true, "/SzamlaSzamok", "", 0, "", "");
  AddTagRule(rules, 43, 2, false, false, true, "/Parameterek", "", 0, "", "");
  AddTagRule(rules, 44, 2, true, false, true, "Ellenorzes", "", 0, "", "");
  // These seven int leaves bear the same names as the sections further down. Only IsLeaf tells the
  // two apart, which is why FindSectionRule tests it.
  AddTagRule(rules, 45, 3, true, true, true, "Naplok", "int", 0, "", "");
  AddTagRule(rules, 46, 3, true, true, true, "Idoszakok", "int", 0, "", "");
  AddTagRule(rules, 47, 3, true, true, true, "Szamlaszamok", "int", 0, "", "");
  AddTagRule(rules, 48, 3, true, true, true, "Partnerek", "int", 0, "", "");
  AddTagRule(rules, 49, 3, true, true, true, "Rogzitok", "int", 0, "", "");
  AddTagRule(rules, 50, 3, true, true, true, "FkBizonylatok", "int", 0, "", "");
  AddTagRule(rules, 51, 3, true, true, true, "FkTetelek", "int", 0, "", "");
  AddTagRule(rules, 52, 2, true, false, true, "/Ellenorzes", "", 0, "", "");
  AddTagRule(rules, 53, 2, false, false, true, "Naplok", "", 0, "", "");
  // The repeating records, such as Naplo, and their closing rows are the ones with occursOnce
  // false. The leaves inside keep it true, so for them it means once per record.
  AddTagRule(rules, 54, 3, true, false, false, "Naplo", "", 0, "", "");
  AddTagRule(rules, 55, 4, true, true, true, "Kod", "int", 0, "PK", "");
  AddTagRule(rules, 56, 4, true, true, true, "Nev", "str", 20, "", "");
  AddTagRule(rules, 57, 3, true, false, false, "/Naplo", "", 0, "", "");
  AddTagRule(rules, 58, 2, false, false, true, "/Naplok", "", 0, "", "");
  AddTagRule(rules, 59, 2, false, false, true, "Idoszakok", "", 0, "", "");
  AddTagRule(rules, 60, 3, true, false, false, "Idoszak", "", 0, "", "");
  AddTagRule(rules, 61, 4, true, true, true, "Kod", "int", 0, "PK", "");
  AddTagRule(rules, 62, 4, true, true, true, "Nev", "str", 20, "", "");
  AddTagRule(rules, 63, 3, true, false, false, "/Idoszak", "", 0, "", "");
  AddTagRule(rules, 64, 2, false, false, true, "/Idoszakok", "", 0, "", "");
  AddTagRule(rules, 65, 2, true, false, true, "Szamlaszamok", "", 0, "", "");
  AddTagRule(rules, 66, 3, true, false, false, "Szamlaszam", "", 0, "", "");
  AddTagRule(rules, 67, 4, true, true, true, "Kod", "int", 0, "PK", "");
  AddTagRule(rules, 68, 4, false, true, true, "TKod", "str", 10, "", "");
  AddTagRule(rules, 69, 4, true, true, true, "Nev", "str", 50, "", "");
  AddTagRule(rules, 70, 4, false, true, true, "ITKod", "str", 10, "", "");
  AddTagRule(rules, 71, 4, false, true, true, "INev", "str", 50, "", "");
  AddTagRule(rules, 72, 3, true, false, false, "/Szamlaszam", "", 0, "", "");
  AddTagRule(rules, 73, 2, true, false, true, "/Szamlaszamok", "", 0, "", "");
  AddTagRule(rules, 74, 2, false, false, true, "Partnerek", "", 0, "", "");
  AddTagRule(rules, 75, 3, true, false, false, "Partner", "", 0, "", "");
  AddTagRule(rules, 76, 4, true, true, true, "Kod", "int", 0, "PK", "");
  AddTagRule(rules, 77, 4, false, true, true, "TKod", "str", 10, "", "");
  AddTagRule(rules, 78, 4, true, true, true, "Nev", "str", 255, "", "");
  AddTagRule(rules, 79, 3, true, false, false, "/Partner", "", 0, "", "");
  AddTagRule(rules, 80, 2, false, false, true, "/Partnerek", "", 0, "", "");
  AddTagRule(rules, 81, 2, true, false, true, "Rogzitok", "", 0, "", "");
  AddTagRule(rules, 82, 3, true, false, false, "Rogzito", "", 0, "", "");
  AddTagRule(rules, 83, 4, true, true, true, "Kod", "int", 0, "PK", "");
  AddTagRule(rules, 84, 4, false, true, true, "TKod", "str", 10, "", "");
  AddTagRule(rules, 85, 4, true, true, true, "Nev", "str", 50, "", "");
  AddTagRule(rules, 86, 3, true, false, false, "/Rogzito", "", 0, "", "");
  AddTagRule(rules, 87, 2, true, false, true, "/Rogzitok", "", 0, "", "");
  AddTagRule(rules, 88, 2, true, false, true, "FkBizonylatok", "", 0, "", "");
  AddTagRule(rules, 89, 3, true, false, false, "Biz", "", 0, "", "");
  AddTagRule(rules, 90, 4, true, true, true, "BizID", "int", 0, "PK", "");
  // For an FK row, refTable names the section whose PK leaf holds the referenced codes, spelt
  // exactly as that section's tagName. A mandatory reference in this table points only to a
  // mandatory section; Naplok is optional, and so is this reference to it.
  AddTagRule(rules, 91, 4, false, true, true, "Naplo", "int", 0, "FK", "Naplok");
  AddTagRule(rules, 92, 4, true, true, true, "BizSzam", "str", 50, "", "");
  AddTagRule(rules, 93, 4, true, true, true, "Datum", "date", 0, "", "");
  AddTagRule(rules, 94, 4, false, true, true, "Idoszak", "int", 0, "FK", "Idoszakok");
  AddTagRule(rules, 95, 3, true, false, false, "/Biz", "", 0, "", "");
  AddTagRule(rules, 96, 2, true, false, true, "/FkBizonylatok", "", 0, "", "");
  AddTagRule(rules, 97, 2, true, false, true, "FkTetelek", "", 0, "", "");
  AddTagRule(rules, 98, 3, true, false, false, "Tet", "", 0, "", "");
  // The reference to the parent Biz comes before the record's own key, TetID, so the PK is not
  // necessarily a record's first leaf.
  AddTagRule(rules, 99, 4, true, true, true, "BizID", "int", 0, "FK", "FkBizonylatok");
  AddTagRule(rules, 100, 4, true, true, true, "TetID", "int", 0, "PK", "");
  AddTagRule(rules, 101, 4, true, true, true, "Szoveg", "str", 50, "", "");
  AddTagRule(rules, 102, 4, true, true, true, "Tartozik", "int", 0, "FK", "Szamlaszamok");
  AddTagRule(rules, 103, 4, true, true, true, "Kovetel", "int", 0, "FK", "Szamlaszamok");
  AddTagRule(rules, 104, 4, true, true, true, "Osszeg", "cur", 0, "", "");
  AddTagRule(rules, 105, 4, false, true, true, "DevOsszeg", "cur", 0, "", "");
  AddTagRule(rules, 106, 4, false, true, true, "DevNem", "str", 5, "", "");
  AddTagRule(rules, 107, 4, false, true, true, "AfaAlap", "cur", 0, "", "");
  AddTagRule(rules, 108, 4, false, true, true, "AfaKulcs", "str", 10, "", "");
  AddTagRule(rules, 109, 4, false, true, true, "Partner", "int", 0, "FK", "Partnerek");
  AddTagRule(rules, 110, 4, false, true, true, "PuAzo", "str", 20, "", "");
  AddTagRule(rules, 111, 4, false, true, true, "TeljDatum", "date", 0, "", "");
  AddTagRule(rules, 112, 4, false, true, true, "FizHatarido", "date", 0, "", "");
  AddTagRule(rules, 113, 4, false, true, true, "Szt", "str", 1, "", "");
  // This reference points back into its own section, so the record it names may stand later in the
  // document than the one referring to it.
  AddTagRule(rules, 114, 4, false, true, true, "SztTetID", "int", 0, "FK", "FkTetelek");
  AddTagRule(rules, 115, 4, true, true, true, "Rogzito", "int", 0, "FK", "Rogzitok");
  AddTagRule(rules, 116, 4, true, true, true, "Rogzitve", "datetime", 0, "", "");
  AddTagRule(rules, 117, 3, true, false, false, "/Tet", "", 0, "", "");
  AddTagRule(rules, 118, 2, true, false, true, "/FkTetelek", "", 0, "", "");
  AddTagRule(rules, 119, 1, true, false, true, "/Adatok", "", 0, "", "");
  // Zero-based index of the last row, ordinal 119. It is set by hand and not derived from Count,
  // so it must be changed together with the list.
  rules.LastRuleIndex = 118;
}

// Returns the line's text up to its first ">", blanks and tabs left out: "  < Nev >x" gives
// "<Nev>". The result views either the line or the buffer, so it holds only while both live
// unchanged. Without a ">" it is empty. Attributes are not split off; they stay in the result with
// their blanks removed.
std::string_view TagOfLine(std::string_view line, std::string& buffer) {
  // Usually only the indentation holds blanks: skip it and view the rest.
  size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  // Set only by blanks between the indentation and the first ">", so blanks in the value never
  // force the copy.
  bool blanks = false;
  for (size_t i = start; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '>') {
      const std::string_view head = line.substr(start, i + 1 - start);
      if (!blanks) return head;
      buffer.clear();
      for (const char h : head)
        if (h != ' ' && h != '\t') buffer += h;
      return buffer;
    }
    if (c == ' ' || c == '\t') blanks = true;
  }
  return {};
}

// Copies the result before the local buffer goes out of scope; returning the view itself would
// leave it dangling.
std::string TagOfLine(std::string_view line) {
  std::string buffer;
  return std::string(TagOfLine(line, buffer));
}

// Returns the raw text between the first ">" and the next "</", with blanks kept and entities not
// decoded. "<Nev/>", "<Nev></Nev>" and a line without a closing tag all give an empty view, so the
// caller cannot tell them apart by the result. Unlike the padded version it reads nothing past the
// line's end and suits text without padding.
std::string_view ValueOfLine(std::string_view line) {
  const size_t open = FindChar(line, '>');
  if (open == kNotFound) return {};
  const size_t close = FindPair(line, '<', '/', open + 1);
  if (close == kNotFound) return {};
  // For "<Kod>12</Kod>" open is 4 and close is 7, so two characters are taken from index 5.
  return line.substr(open + 1, close - open - 1);
}

// Finds the row that opens a section, given its bare tag name, and returns its zero-based index,
// or -1 when there is none. The index is one less than the row's ordinal.
int FindSectionRule(const TagRuleTable& rules, std::string_view tableName) {
  for (int i = 0; i <= rules.LastRuleIndex - 1; ++i) {
    const TXMLCimkeRecord& row = rules[i];
    // "Naplok" passes over the leaf at index 44 and returns 52. Case matters: "SzamlaSzamok" gives
    // 32, "Szamlaszamok" 64.
    if (row.TagName == tableName && !row.IsLeaf) return i;
  }
  return -1;
}

}  // namespace varno::checker
