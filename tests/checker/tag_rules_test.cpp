/*
 * Checks the rule table that BuildTagRules fills and the functions that take a tag and a value out
 * of a document line. Ordinal counts rows from 1, while indexing and FindSectionRule count from 0,
 * so row 53 is index 52. The table tests check rules that hold across all rows, then chosen rows
 * and lookups against literal values. The line tests fix TagOfLine and ValueOfLine by example,
 * then use both as the reference for the padded variants on 3000 generated lines.
 */
#include "checker/tag_rules.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "checker/document_lines.h"

using namespace varno::checker;

namespace {

TEST(TagRules, TableShape) {
  TagRuleTable rules;
  BuildTagRules(rules);
  ASSERT_EQ(rules.Count, 119);
  EXPECT_EQ(rules.LastRuleIndex, 118);
  std::set<std::string> records, pk, fk;
  for (int i = 0; i < rules.Count; ++i) {
    const TXMLCimkeRecord& row = rules[i];
    EXPECT_EQ(row.Ordinal, i + 1);
    if (!row.OccursOnce) records.insert(row.TagName);
    if (row.KeyKind == "PK") pk.insert(row.TagName);
    if (row.KeyKind == "FK") fk.insert(row.TagName + ">" + row.RefTable);
    // Leaves carry a type; containers and closing rows do not, and only "str" has a length.
    EXPECT_EQ(row.IsLeaf, !row.ValueType.empty()) << row.TagName;
    EXPECT_EQ(row.MaxLength > 0, row.ValueType == "str") << row.TagName;
    // Every container is closed later, at its own level.
    if (!row.IsLeaf && !row.Closing) {
      // The scan takes the first matching closing name after the opening row: Adatok at index 0
      // ends with j = 118, both at level 1. Without a match j reaches rules.Count, so the ASSERT
      // must come before rules[j] is read.
      int j = i + 1;
      while (j < rules.Count && rules[j].TagName != "/" + row.TagName) ++j;
      ASSERT_LT(j, rules.Count) << row.TagName;
      EXPECT_EQ(rules[j].Level, row.Level);
      EXPECT_EQ(rules[j].OccursOnce, row.OccursOnce);
    }
  }
  EXPECT_EQ(records, (std::set<std::string>{"Naplo", "/Naplo", "Idoszak", "/Idoszak", "Szamlaszam", "/Szamlaszam",
                                            "Partner", "/Partner", "Rogzito", "/Rogzito", "Biz", "/Biz", "Tet",
                                            "/Tet"}));
  EXPECT_EQ(fk, (std::set<std::string>{"Naplo>Naplok", "Idoszak>Idoszakok", "BizID>FkBizonylatok",
                                       "Tartozik>Szamlaszamok", "Kovetel>Szamlaszamok", "Partner>Partnerek",
                                       "SztTetID>FkTetelek", "Rogzito>Rogzitok"}));
  EXPECT_EQ(pk, (std::set<std::string>{"Kod", "BizID", "TetID"}));
}

TEST(TagRules, SelectedRowsInFull) {
  TagRuleTable rules;
  BuildTagRules(rules);
  BuildTagRules(rules);  // a second build gives the same table
  struct Row {
    int ordinal, level;
    bool mandatory, leaf, once;
    const char *name, *type;
    int max;
    const char *key, *ref;
  };
  // Some names are easy to mix up: Naplok is a mandatory int leaf in row 45 but an optional
  // container in row 53, and SzamlaSzamok in row 33 differs from Szamlaszamok in row 65 only in
  // case.
  const Row expected[] = {
      {1, 1, true, false, true, "Adatok", "", 0, "", ""},
      {8, 3, true, true, true, "Letrehozva", "datetime", 0, "", ""},
      {17, 3, false, false, true, "Cim", "", 0, "", ""},
      {28, 3, true, false, true, "/Cim", "", 0, "", ""},
      {33, 3, false, false, true, "SzamlaSzamok", "", 0, "", ""},
      {45, 3, true, true, true, "Naplok", "int", 0, "", ""},
      {53, 2, false, false, true, "Naplok", "", 0, "", ""},
      {57, 3, true, false, false, "/Naplo", "", 0, "", ""},
      {65, 2, true, false, true, "Szamlaszamok", "", 0, "", ""},
      {78, 4, true, true, true, "Nev", "str", 255, "", ""},
      {91, 4, false, true, true, "Naplo", "int", 0, "FK", "Naplok"},
      {104, 4, true, true, true, "Osszeg", "cur", 0, "", ""},
      {113, 4, false, true, true, "Szt", "str", 1, "", ""},
      {115, 4, true, true, true, "Rogzito", "int", 0, "FK", "Rogzitok"},
      {118, 2, true, false, true, "/FkTetelek", "", 0, "", ""},
      {119, 1, true, false, true, "/Adatok", "", 0, "", ""},
  };
  for (const Row& e : expected) {
    const TXMLCimkeRecord& r = rules[e.ordinal - 1];
    EXPECT_EQ(r.Level, e.level) << e.ordinal;
    EXPECT_EQ(r.Mandatory, e.mandatory) << e.ordinal;
    EXPECT_EQ(r.IsLeaf, e.leaf) << e.ordinal;
    EXPECT_EQ(r.OccursOnce, e.once) << e.ordinal;
    EXPECT_EQ(r.TagName, e.name) << e.ordinal;
    EXPECT_EQ(r.ValueType, e.type) << e.ordinal;
    EXPECT_EQ(r.MaxLength, e.max) << e.ordinal;
    EXPECT_EQ(r.KeyKind, e.key) << e.ordinal;
    EXPECT_EQ(r.RefTable, e.ref) << e.ordinal;
  }
}

TEST(TagRules, SectionRowsAreFoundByNameAmongContainers) {
  TagRuleTable rules;
  BuildTagRules(rules);
  EXPECT_EQ(FindSectionRule(rules, "Naplok"), 52);  // row 53, not the control number row 45
  // SzamlaSzamok in row 33 is also a container and comes earlier, so the name must match in case
  // to reach index 64.
  EXPECT_EQ(FindSectionRule(rules, "Szamlaszamok"), 64);
  EXPECT_EQ(FindSectionRule(rules, "FkTetelek"), 96);
  EXPECT_EQ(FindSectionRule(rules, "Naplo"), 53);  // the record element, not the Biz field
  EXPECT_EQ(FindSectionRule(rules, "Adatok"), 0);
  EXPECT_EQ(FindSectionRule(rules, "/Adatok"), -1);  // the last row is never searched
  EXPECT_EQ(FindSectionRule(rules, "Nincs"), -1);
}

TEST(LineReaders, TagAndValue) {
  // The tag runs from the start of the line to the first > with spaces and tabs removed; no
  // opening < is needed, as x> shows. The value runs from there to the next </ and keeps its
  // blanks and entities. Without a > or a later </ it is empty.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      // line, TagOfLine, ValueOfLine
      {"    <Nev>Minta Kft.</Nev>", "<Nev>", "Minta Kft."},
      {"</Naplo>", "</Naplo>", ""},
      {"<Epulet />", "<Epulet/>", ""},
      {"\t< Ep ulet\t/>", "<Epulet/>", ""},
      {"<Nev hossz=\"5\">x</Nev>", "<Nevhossz=\"5\">", "x"},
      {"no tag here", "", ""},
      {"<Naplo><Kod>1</Kod>", "<Naplo>", "<Kod>1"},
      {"<Nev>abc", "<Nev>", ""},
      {"<Nev>a</b></Nev>", "<Nev>", "a"},
      {"<Nev> a &amp; b </Nev>", "<Nev>", " a &amp; b "},
      {"x>y</z", "x>", "y"},
      {"", "", ""},
  };
  for (const auto& [line, tag, value] : cases) {
    EXPECT_EQ(TagOfLine(line), tag) << line;
    EXPECT_EQ(ValueOfLine(line), value) << line;
  }
}

TEST(LineReaders, FastTagTestAgreesWithTagOfLine) {
  // The walks test a line against a form without building its tag; on lines
  // read from a document (padded) they must agree with TagOfLine everywhere,
  // including lines longer than the 16 characters compared at once.
  std::mt19937 random(7);
  // The FkBizonylatok form is exactly 16 characters long and the two LetrehozoProgram forms are
  // 19, so lengths at and beyond one block are covered.
  const std::string forms[] = {"<Nev>", "<Nev/>", "</Naplo>", "<FkBizonylatok/>", "</LetrehozoProgram>",
                               "<LetrehozoProgram/>"};
  const char pieces[][6] = {"<", ">", "/", " ", "\t", "Nev", "Naplo", "N", "x", "</"};
  std::string bytes;
  std::vector<std::string> written;
  for (int i = 0; i < 3000; ++i) {
    std::string line;
    // Every third line begins with a whole form after 0 to 19 spaces; random pieces alone would
    // seldom spell a form, and almost every expected result would be false.
    if (i % 3 == 0) line = std::string(random() % 20, ' ') + forms[random() % 6];
    const int n = static_cast<int>(random() % 12);
    for (int k = 0; k < n; ++k) line += pieces[random() % 10];
    // A blank inside a form must not change the result, because TagOfLine drops blanks. The check
    // for an empty line also keeps the modulo from dividing by zero.
    if (i % 5 == 0 && !line.empty()) line.insert(random() % line.size(), " ");
    written.push_back(line);
    // No piece contains a line break, so line i of the document is written[i]; the loops below
    // compare the two by index.
    bytes += line + "\n";
  }
  DocumentLines lines;
  lines.Assign(bytes);
  ASSERT_EQ(lines.Count(), 3000);
  for (int i = 0; i < lines.Count(); ++i) {
    for (const auto& form : forms) {
      PaddedForm padded;
      padded.Assign(form);
      const bool expected = TagOfLine(written[static_cast<size_t>(i)]) == form;
      ASSERT_EQ(TagIsPadded(lines[i], padded), expected) << written[static_cast<size_t>(i)] << " / " << form;
      ASSERT_EQ(TagIsPadded(lines[i], std::string_view(form)), expected) << written[static_cast<size_t>(i)];
    }
    ASSERT_EQ(ValueOfLinePadded(lines[i]), ValueOfLine(written[static_cast<size_t>(i)]));
  }
}

}  // namespace
