// varno-gen: writes a synthetic Varno XML document (see generator.h for the knobs).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "varnogen/generator.h"

namespace {

// Turns the command line into an Options value, has the generator write the document, and prints a
// summary of the result. Arguments are read left to right into Options and an output path,
// starting from the defaults in generator.h, so a repeated option keeps its last value. Only after
// the whole line is read are the path and the combined options checked, which lets options come in
// any sequence. Bad arguments, unusable options and exceptions from the generator all end in Fail,
// with the message on stderr and exit code 2; a finished run or --help returns 0.
constexpr const char* kUsage = R"(Usage: varno-gen [options] --out FILE

Writes a synthetic Varno XML document (for 2.0.0.0 also its data files,
FILE's stem + "_adat1.xml", "_adat2.xml", ... beside it) and prints what it wrote.

  --out FILE             main document to write (required)
  --version V            schema version: 1.0.0.0, 1.0.1.0, 1.0.1.1 (default), 2.0.0.0
  --items N              number of ledger items (default 1000)
  --encoding E           utf-8 (default) or windows-1250
  --eol E                crlf (default) or lf
  --files K              2.0.0.0: number of data files (default 2)
  --seed S               seed of the data (default 1); equal options give equal files
  --year Y               business year (default 2023)

Edge-case knobs (all off by default):
  --shuffle              documents and items out of key order
  --empty STYLE          empty values as "self" <X/> (default) or "pair" <X></X>
  --missing-tkod         every second account, partner and recorder without TKod
  --overlong             texts longer than their field sizes
  --special-chars        texts with & < > " ' as entities (apostrophes as &apos; and &#39;)
  --long-decimals        amounts with six decimals
  --comma-decimals       amounts with "," as the decimal separator
  --largest-amounts      item amounts within 10000 of the largest the tables hold
                         (922337203685477.5807) or of the smallest
  --wrong-control TABLE  control number of TABLE one more than its rows
                         (Naplok, Idoszakok, Szamlaszamok, Partnerek, Rogzitok,
                          AfaKulcsok, FkBizonylatok, FkTetelek)
  --no-parameters        leave the Parameterek section out
  --missing-file K       2.0.0.0: list data file K but do not write it
  --closing-period       a thirteenth (closing) period
  --help                 this text
)";

// Being noreturn, this lets ToNumber end without a return value and lets option branches carry on
// without an else. std::exit does not unwind the stack, so destructors of locals in the callers do
// not run.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "varno-gen: %s\n", message.c_str());
  std::exit(2);
}

// std::stoll stops at the first character it cannot use, so the count of consumed characters must
// equal the length: "12x" consumes 2 of 3 and is rejected. Empty or out-of-range text makes stoll
// throw; the empty handler then falls through to the same Fail. A leading minus sign is accepted
// here, and ranges are left to ValidateOptions.
long long ToNumber(std::string_view flag, const std::string& text) {
  try {
    std::size_t used = 0;
    const long long v = std::stoll(text, &used);
    if (used == text.size()) return v;
  } catch (const std::exception&) {
  }
  Fail("invalid number for " + std::string(flag) + ": " + text);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace varnogen;
  Options o;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Takes the argument after the current flag and moves i onto it, so the loop does not read it
    // again as an option. The next argument is taken whatever it looks like: "--out --items" makes
    // "--items" the file name.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Fail("missing value after " + std::string(a));
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--out") {
      out = value();
    } else if (a == "--version") {
      o.version = value();
    } else if (a == "--items") {
      o.items = ToNumber(a, value());
    } else if (a == "--encoding") {
      const std::string e = value();
      if (e == "utf-8" || e == "UTF-8" || e == "utf8") {
        o.encoding = Encoding::Utf8;
      } else if (e == "windows-1250" || e == "cp1250" || e == "win1250") {
        o.encoding = Encoding::Windows1250;
      } else {
        Fail("unknown encoding: " + e);
      }
    } else if (a == "--eol") {
      const std::string e = value();
      if (e == "crlf") {
        o.lineEnd = LineEnd::CrLf;
      } else if (e == "lf") {
        o.lineEnd = LineEnd::Lf;
      } else {
        Fail("unknown line end: " + e);
      }
    } else if (a == "--files") {
      o.files = static_cast<int>(ToNumber(a, value()));
    } else if (a == "--seed") {
      // The conversion is modulo 2^64, so --seed -1 gives 18446744073709551615.
      o.seed = static_cast<std::uint64_t>(ToNumber(a, value()));
    } else if (a == "--year") {
      o.year = static_cast<int>(ToNumber(a, value()));
    } else if (a == "--shuffle") {
      o.shuffleRows = true;
    } else if (a == "--empty") {
      const std::string e = value();
      if (e == "self") {
        o.emptyStyle = EmptyStyle::SelfClosing;
      } else if (e == "pair") {
        o.emptyStyle = EmptyStyle::StartEnd;
      } else {
        Fail("unknown empty style: " + e);
      }
    } else if (a == "--missing-tkod") {
      o.missingTKod = true;
    } else if (a == "--overlong") {
      o.overlongStrings = true;
    } else if (a == "--special-chars") {
      o.specialChars = true;
    } else if (a == "--long-decimals") {
      o.longDecimals = true;
    } else if (a == "--comma-decimals") {
      o.commaDecimals = true;
    } else if (a == "--largest-amounts") {
      o.largestAmounts = true;
    } else if (a == "--wrong-control") {
      const std::string t = value();
      // Either journal name works here, Naplok or FkNaplok, whatever the schema version.
      o.wrongControl = TableFromName(t);
      if (!o.wrongControl) Fail("unknown table: " + t);
    } else if (a == "--no-parameters") {
      o.parameters = false;
    } else if (a == "--missing-file") {
      o.missingFile = static_cast<int>(ToNumber(a, value()));
    } else if (a == "--closing-period") {
      o.closingPeriod = true;
    } else {
      Fail("unknown option: " + std::string(a) + " (see --help)");
    }
  }
  if (out.empty()) Fail("--out FILE is required (see --help)");
  // Runs after the loop because a check may involve several options, and --version may come last.
  if (const std::string error = ValidateOptions(o); !error.empty()) Fail(error);

  try {
    const Summary s = GenerateDocument(o, out);
    for (const auto& p : s.paths) std::printf("written: %s\n", p.c_str());
    for (const auto& df : s.dataFiles)
      if (!df.written) std::printf("listed, not written: %s\n", df.path.c_str());
    // With --wrong-control FkTetelek and 1000 items, that row shows 1000 under rows and 1001 under
    // declared. The rows column counts generated rows, including those of a data file that was
    // listed but not written.
    std::printf("%-14s %12s %12s\n", "table", "rows", "declared");
    for (int t = 0; t < kTableCount; ++t) {
      // The index doubles as the Table value, so the enum order must match the order of the count
      // arrays.
      const std::string name = TableName(static_cast<Table>(t), o.version);
      // std::int64_t is plain long on some platforms, while %lld needs long long, hence the casts.
      std::printf("%-14s %12lld %12lld\n", name.c_str(), static_cast<long long>(s.rows[t]),
                  static_cast<long long>(s.declared[t]));
    }
    std::printf("bytes: %lld\n", static_cast<long long>(s.bytes));
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  return 0;
}
