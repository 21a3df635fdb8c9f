// The .xlsx book's own cell styles, frozen panes and charts, read back by openpyxl.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "common/codepage.h"
#include "common/errors.h"
#include "export/xlsx_book.h"
#include "export_test_support.h"

using namespace varno;
using namespace varno::test;

namespace {

// The facts book_dump.py reads from the file, one line each.
std::set<std::string> BookFacts(const std::string& path) {
  // EXPECT rather than ASSERT, since an ASSERT cannot be used in a function that returns a value.
  // If the script fails, its error output is shown and the missing facts fail in the caller.
  std::string out, err;
  EXPECT_EQ(Run({"/usr/bin/python3", std::string(VARNO_SOURCE_DIR) + "/tests/export/book_dump.py", path}, &out, &err),
            0)
      << err;
  // A set makes the order of the lines irrelevant; a repeated line would count once.
  std::set<std::string> facts;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) facts.insert(line);
  return facts;
}

TEST(XlsxBook, StylesPanesAndChartsReadBack) {
  TempDir dir;
  const std::string path = dir / "book.xlsx";
  {
    auto book = CreateXlsxBook(path);
    const int months = book->AddSheet(W("Havi forgalom"));
    CellStyle money, heading, title;
    money.numberFormat = "#,##0.00";
    heading.bold = heading.bottomBorder = heading.wrapAtTop = true;
    title.bold = true;
    title.fontSize = 14;
    const int m = book->AddStyle(money), h = book->AddStyle(heading), t = book->AddStyle(title);
    // An equal style gets the number it already has instead of a second entry.
    EXPECT_EQ(book->AddStyle(money), m) << "a style once";
    EXPECT_THROW(book->WriteNumber(months, 0, 1, 1, 99), Error) << "no such style";
    book->SetColumnWidth(months, 0, 18);
    // One row and two columns stay fixed, so the scrolling part starts at column index 2, row
    // index 1, which the dump reports as C2.
    book->FreezePanes(months, 1, 2);
    book->WriteText(months, 0, 0, W("Hónap"), h);
    book->WriteText(months, 0, 1, W("Tartozik"), h);
    for (int r = 1; r <= 12; ++r) {
      book->WriteText(months, r, 0, "2023/" + std::to_string(r));
      book->WriteNumber(months, r, 1, r * 1000.25, m);
    }
    EXPECT_THROW(book->FreezePanes(months, 1, 1), Error) << "after the second row";
    book->WriteText(months, 14, 0, W("Összesen"), t);
    Chart column;
    column.title = W("Havi forgalom");
    ChartSeries debit;
    debit.name = W("Tartozik");
    // Sheet, first row, last row and column, counted from 0: rows 1 to 12 of column 0 read back as
    // $A$2:$A$13. The quotes in the expected fact come from the space in the sheet name.
    debit.categories = ChartRange{W("Havi forgalom"), 1, 12, 0};
    debit.values = ChartRange{W("Havi forgalom"), 1, 12, 1};
    column.series.push_back(debit);
    column.xScale = 1.6;
    column.yScale = 1.4;
    // Charts are not bound to the row order: this one goes to row 0 although row 14 is written. At
    // 64 pixels a column, 768 pixels are 12 columns, from 5 to 17; 403.2 pixels end in row 20.
    book->InsertChart(months, 0, 5, column);
    book->EndSheet(months);
    EXPECT_THROW(book->WriteNumber(months, 20, 0, 1), Error) << "an ended sheet";
    EXPECT_THROW(book->InsertChart(months, 0, 5, column), Error);

    const int benford = book->AddSheet("Benford");
    for (int d = 1; d <= 9; ++d) {
      book->WriteNumber(benford, d, 0, d);
      book->WriteNumber(benford, d, 1, 0.1 * d);
    }
    Chart line;
    line.kind = Chart::Kind::Line;
    ChartSeries share;
    share.name = "Benford";
    share.categories = ChartRange{"Benford", 1, 9, 0};
    share.values = ChartRange{"Benford", 1, 9, 1};
    share.marker = ChartSeries::Marker::Square;
    share.markerSize = 5;
    share.barsToAxis = true;
    share.bars = ChartLine{false, 0x4472C4, 28};
    line.series.push_back(share);
    // Unscaled, a libxlsxwriter chart is 480 x 288 pixels: 7.5 columns and 14.4 rows from column
    // 2, row 3 end in column 9, row 17.
    book->InsertChart(benford, 3, 2, line);
    book->Save();
  }
  EXPECT_EQ(CheckZip(path), "");
  const std::set<std::string> facts = BookFacts(path);
  for (const char* fact : {
           "style\t0\t0\t0\tGeneral\t1\t11.0\tthin\t1\ttop",
           "style\t0\t1\t1\t#,##0.00\t0\t11.0\t-\t0\t-",
           "style\t0\t14\t0\tGeneral\t1\t14.0\t-\t0\t-",
           "style\t0\t1\t0\tGeneral\t0\t11.0\t-\t0\t-",
           "pane\t0\tC2",
           // 768 x 403.2 pixels from F1 over columns of 64 and rows of 20 pixels
           "chart\t0\tbarChart\t5\t0\t17\t20\tHavi forgalom",
           "series\t0\t0\tTartozik\t'Havi forgalom'!$A$2:$A$13\t'Havi forgalom'!$B$2:$B$13",
           "chart\t1\tlineChart\t2\t3\t9\t17\t",
           "series\t1\t0\tBenford\tBenford!$A$2:$A$10\tBenford!$B$2:$B$10",
       })
    EXPECT_EQ(facts.count(fact), 1u) << fact;
  EXPECT_EQ(facts.count("pane\t1\tC2"), 0u) << "the other sheet has no frozen pane";
}

}  // namespace
