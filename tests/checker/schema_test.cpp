// Our XML Schema of the 1.0.1.x structure (1010_Sema.xsd), validated with libxml2.
#include <gtest/gtest.h>
#include <libxml/xmlschemas.h>

#include <fstream>

#include "checker_fixture.h"

using namespace varno::checker::test;

namespace {

class Schema : public ::testing::Test {
 protected:
  static void Silent(void*, const char*, ...) {}
  xmlSchemaPtr schema = nullptr;
  varno::test::TempDir dir;
  std::string file = dir / "doc.xml";

  void SetUp() override {
    xmlSetGenericErrorFunc(nullptr, &Schema::Silent);
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(VARNO_SOURCE_DIR "/src/checker/1010_Sema.xsd");
    schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    ASSERT_NE(schema, nullptr);
  }
  void TearDown() override {
    xmlSchemaFree(schema);
  }
  bool Valid(const std::string& path) {
    xmlSchemaValidCtxtPtr v = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidErrors(v, &Schema::Silent, &Schema::Silent, nullptr);
    const int rc = xmlSchemaValidateFile(v, path.c_str(), 0);
    xmlSchemaFreeValidCtxt(v);
    return rc == 0;
  }
  bool ValidText(const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
    return Valid(file);
  }
};

TEST_F(Schema, IsCopiedNextToThePrograms) {
  std::ifstream copy(VARNO_BINARY_DIR "/1010_Sema.xsd");
  EXPECT_TRUE(copy.good());
}

TEST_F(Schema, GeneratedAndTestDocumentsAreValid) {
  for (const char* sample : {"minta_1010.xml", "minta_1011.xml", "minta_1011_win1250.xml"})
    EXPECT_TRUE(Valid(std::string(VARNO_SOURCE_DIR) + "/samples/" + sample)) << sample;
  EXPECT_TRUE(ValidText(CleanDocument().Bytes()));
  EXPECT_TRUE(ValidText(CleanDocument().Cp1250Bytes()));
  // The other schema versions are not this structure.
  EXPECT_FALSE(Valid(std::string(VARNO_SOURCE_DIR) + "/samples/minta_1000.xml"));
  EXPECT_FALSE(Valid(std::string(VARNO_SOURCE_DIR) + "/samples/minta_2000.xml"));
}

TEST_F(Schema, RejectsWhatTheFormatForbids) {
  struct Case {
    const char* name;
    std::function<void(Doc&)> change;
    bool valid;
  };
  const Case cases[] = {
      {"required text empty", [](Doc& d) { d.Set("<Nev>Vegyes</Nev>", "<Nev/>"); }, false},
      {"optional text empty", [](Doc& d) { d.Set("<TKod>P1</TKod>", "<TKod></TKod>"); }, true},
      {"text over its length", [](Doc& d) { d.Set("<Nev>Vegyes</Nev>", "<Nev>" + std::string(21, 'a') + "</Nev>"); }, false},
      {"text at its length, accents count one",
       [](Doc& d) {
         std::string v;
         for (int i = 0; i < 20; ++i) v += "ő";
         d.Set("<Nev>Vegyes</Nev>", "<Nev>" + v + "</Nev>");
       },
       true},
      {"entity counts one", [](Doc& d) { d.Set("<Nev>Vegyes</Nev>", "<Nev>" + std::string(19, 'a') + "&amp;</Nev>"); }, true},
      {"elements out of order",
       [](Doc& d) {
         const int at = d.Index("<Nev>Vegyes</Nev>");
         std::swap(d.lines[static_cast<size_t>(at)], d.lines[static_cast<size_t>(at - 1)]);
       },
       false},
      {"optional leaf left out", [](Doc& d) { d.Erase(d.Index("<Epulet/>")); }, false},
      {"not an integer", [](Doc& d) { d.Set("<Kod>1</Kod>", "<Kod>1a</Kod>"); }, false},
      {"integer out of range", [](Doc& d) { d.Set("<Kod>1</Kod>", "<Kod>2147483648</Kod>"); }, false},
      {"no such day", [](Doc& d) { d.Set("<Datum>2017-01-10</Datum>", "<Datum>2017-02-29</Datum>"); }, false},
      {"time with a blank", [](Doc& d) { d.Set("<Letrehozva>2017-10-13T08:30:00</Letrehozva>", "<Letrehozva>2017-10-13 08:30:00</Letrehozva>"); }, true},
      {"time out of range", [](Doc& d) { d.Set("<Letrehozva>2017-10-13T08:30:00</Letrehozva>", "<Letrehozva>2017-10-13 24:00:00</Letrehozva>"); }, false},
      {"amount with a comma", [](Doc& d) { d.Set("<Osszeg>1000.50</Osszeg>", "<Osszeg>-1000,50</Osszeg>"); }, true},
      {"amount with a thousands blank", [](Doc& d) { d.Set("<Osszeg>1000.50</Osszeg>", "<Osszeg>1 000.50</Osszeg>"); }, false},
      {"currency", [](Doc& d) { d.Set("<Penznem>HUF</Penznem>", "<Penznem>huf</Penznem>"); }, false},
      {"unit", [](Doc& d) { d.Set("<PenzEgyseg>MNB alapegység</PenzEgyseg>", "<PenzEgyseg>millió</PenzEgyseg>"); }, true},
      {"tax number", [](Doc& d) { d.Set("<Adoszam>12345678-2-41</Adoszam>", "<Adoszam>12345678-12-3</Adoszam>"); }, false},
      {"door not a number", [](Doc& d) { d.Set("<Ajto></Ajto>", "<Ajto>B</Ajto>"); }, false},
      {"schema version", [](Doc& d) { d.Set("<Verzio>1.0.1.1</Verzio>", "<Verzio>2.0.0.0</Verzio>"); }, false},
      {"optional journals left out",
       [](Doc& d) {
         const int at = d.Index("<Naplok>");
         d.Erase(at, d.Index("</Naplok>") - at + 1);
       },
       true},
      {"mandatory recorders left out",
       [](Doc& d) {
         const int at = d.Index("<Rogzitok>");
         d.Erase(at, d.Index("</Rogzitok>") - at + 1);
       },
       false},
      {"section without rows",
       [](Doc& d) {
         const int at = d.Index("<Naplo>");
         d.Erase(at, 4);
       },
       false},
      {"parameters left out",
       [](Doc& d) {
         const int at = d.Index("<Parameterek>");
         d.Erase(at, d.Index("</Parameterek>") - at + 1);
       },
       true},
  };
  for (const auto& c : cases) {
    Doc doc = CleanDocument();
    c.change(doc);
    EXPECT_EQ(ValidText(doc.Bytes()), c.valid) << c.name;
  }
}

}  // namespace
