#include "varnoxml/value_parse.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/textutil.h"

using namespace varno;

TEST(ValueParse, DocumentDatesAndDateTimes) {
  const DateFormatSettings settings;
  struct Case {
    const char* in;
    bool ok;
    const char* shown;  // as a date-time in display form
  };
  const Case cases[] = {
      {"2010-12-31", true, "2010.12.31 00:00:00"},
      {"2010-12-31T10:20:30", true, "2010.12.31 10:20:30"},
      {"2010-12-31 23:59:59", true, "2010.12.31 23:59:59"},
      {"2010.12.31", true, "2010.12.31 00:00:00"},
      {" 2010-01-05 ", true, "2010.01.05 00:00:00"},
      {"2010-13-01", false, ""},
      {"2010-02-30", false, ""},
      {"31-12-2010", false, ""},
      {"2010-12-31X10:20:30", false, ""},
      {"2010-12-31T25:00:00", false, ""},
      {"2010/12/31", false, ""},
      {"2010-12-31T10:20:30+01:00", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    double serial = 0;
    EXPECT_EQ(TryParseDocumentDateTime(c.in, settings, serial), c.ok) << c.in;
    if (c.ok) {
      EXPECT_EQ(FormatDisplayDateTime(serial), c.shown) << c.in;
    }
  }
  // A long value (beyond the short working buffer) is read the same way.
  double serial;
  EXPECT_TRUE(TryParseDocumentDateTime(std::string(100, ' ') + "2010-12-31", settings, serial));
  EXPECT_EQ(FormatDisplayDate(serial), "2010.12.31");
  // Whatever the text, the result is that of IsoDateTimeToDisplay followed by
  // the display-form reading (the document forms are read by a shorter way).
  std::mt19937 rng(5);
  const std::string alphabet = "0123456789-T :.";
  std::vector<std::string> texts = {"2024-02-29", "2023-02-29", "2010-12-31T23:59:59", "2010-12-31 24:00:00",
                                    "2010-12-31T10:20", "0000-01-01", "9999-12-31T00:00:00", "2010-1-31"};
  for (int i = 0; i < 20000; ++i) {
    std::string t = i % 2 ? "2010-12-31T10:20:30" : "2010-12-31";
    for (int k = 0; k < 2; ++k) t[rng() % t.size()] = alphabet[rng() % alphabet.size()];
    texts.push_back(t);
  }
  for (const auto& t : texts) {
    double fast = -1, general = -1;
    const bool ok = TryParseDisplayDateTime(IsoDateTimeToDisplay(t), general);
    EXPECT_EQ(TryParseDocumentDateTime(t, settings, fast), ok) << t;
    if (ok) {
      EXPECT_EQ(fast, general) << t;
    }
  }
  // The settings' separators are the ones recognised.
  DateFormatSettings slash = settings;
  slash.DateSeparator = '/';
  EXPECT_TRUE(TryParseDocumentDateTime("2010/12/31", slash, serial));
  EXPECT_FALSE(TryParseDocumentDateTime("2010.12.31", slash, serial));
}
