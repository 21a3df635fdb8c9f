/*
 * Checks how an export format is chosen from a kind's name or a file name, and how a path gets the
 * extension of its kind. Names are matched exactly, file extensions without regard to case; both
 * fall back to .xlsx.
 */
#include "export/export_formats.h"

#include <gtest/gtest.h>

using namespace varno;

TEST(ExportFormats, KindByNameAndByPath) {
  // The kind's text is taken exactly; anything else is the default, .xlsx.
  EXPECT_EQ(KindOfName("xls"), WorkbookKind::Xls);
  EXPECT_EQ(KindOfName("sqlite"), WorkbookKind::Sqlite);
  EXPECT_EQ(KindOfName("csv"), WorkbookKind::Csv);
  for (const char* other : {"xlsx", "XLS", "", "db"}) EXPECT_EQ(KindOfName(other), WorkbookKind::Xlsx) << other;
  EXPECT_EQ(KindOfFileName("/ki/fokonyv.xls"), WorkbookKind::Xls);
  EXPECT_EQ(KindOfFileName("/ki/FOKONYV.XLS"), WorkbookKind::Xls);
  EXPECT_EQ(KindOfFileName("/ki/fokonyv.Sqlite"), WorkbookKind::Sqlite);
  EXPECT_EQ(KindOfFileName("/ki/fokonyv.csv"), WorkbookKind::Csv);
  // The end of the last path part decides: a dot in a folder name is no extension, and .xls.txt is
  // not .xls.
  for (const char* other : {"/ki/fokonyv.xlsx", "/ki/fokonyv", "/ki.xls/fokonyv", "/ki/fokonyv.xls.txt"})
    EXPECT_EQ(KindOfFileName(other), WorkbookKind::Xlsx) << other;
  for (const ExportFormat& f : ExportFormats()) {
    EXPECT_EQ(KindOfName(f.Name), f.Kind);
    // Compares addresses: FormatOf() must return the table's own entry, not a copy.
    EXPECT_EQ(&FormatOf(f.Kind), &f);
  }
}

TEST(ExportFormats, WithExportExtension) {
  using K = WorkbookKind;
  // An extension of another export kind is replaced and a matching one keeps its case. Others
  // (.2024, .db) belong to the name, so the extension is added after them.
  const struct {
    std::string path;
    K kind;
    std::string result;
  } cases[] = {
      {"/ki/fokonyv", K::Xlsx, "/ki/fokonyv.xlsx"},           {"/ki/fokonyv", K::Xls, "/ki/fokonyv.xls"},
      {"/ki/fokonyv.xlsx", K::Xlsx, "/ki/fokonyv.xlsx"},      {"/ki/FOKONYV.XLS", K::Xls, "/ki/FOKONYV.XLS"},
      {"/ki/fokonyv.xls", K::Xlsx, "/ki/fokonyv.xlsx"},       {"/ki/fokonyv.XLSX", K::Xls, "/ki/fokonyv.xls"},
      {"/ki/fokonyv.2024", K::Xlsx, "/ki/fokonyv.2024.xlsx"}, {"/ki.d/fokonyv", K::Xls, "/ki.d/fokonyv.xls"},
      {"/ki/.rejtett", K::Xlsx, "/ki/.rejtett.xlsx"},         {"", K::Xlsx, ""},
      {"/ki/fokonyv.xlsx", K::Sqlite, "/ki/fokonyv.sqlite"},  {"/ki/fokonyv.SQLITE", K::Xls, "/ki/fokonyv.xls"},
      {"/ki/fokonyv.db", K::Sqlite, "/ki/fokonyv.db.sqlite"}, {"/ki/fokonyv.csv", K::Xlsx, "/ki/fokonyv.xlsx"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithExportExtension(c.path, c.kind), c.result) << c.path;
}
