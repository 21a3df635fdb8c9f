/*
 * Runs one job per document and turns the results into terminal output, an optional JSON array, a
 * summary CSV and one exit code. RunDocuments first settles every question that can refuse the
 * command (argument mix, existing summary, colliding outputs, output folder), so nothing is
 * processed when one of them fails. It then either calls the job directly for a single document or
 * lets worker threads draw indexes from a shared counter. Each result goes into the slot of its
 * document's index, so the JSON and the summary keep document order whatever order the runs finish
 * in.
 */
#include "cli/batch.h"

#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/fileutil.h"
#include "common/safe_file.h"
#include "export/item_csv.h"
#include "varnoxml/document_set.h"

namespace varno::cli {

// Formats into a stack buffer first and touches the heap only for longer text. The returned length
// excludes the terminator, so 255 characters still fit the 256 bytes, while 256 take the second
// pass straight into the string. A formatting error leaves `out` as it was.
void AppendFormat(std::string& out, const char* format, ...) {
  char small[256];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up `args`, so the second pass needs its own copy, taken beforehand.
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return;
  }
  if (static_cast<size_t>(n) < sizeof small) {
    out.append(small, static_cast<size_t>(n));
  } else {
    const size_t at = out.size();
    // One byte more than the text, because vsnprintf also writes a terminator; the last resize
    // cuts it off again.
    out.resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data() + at, static_cast<size_t>(n) + 1, format, again);
    out.resize(at + static_cast<size_t>(n));
  }
  va_end(again);
}

// Counts the processors this process may run on, so a process pinned to 2 of 16 gets 2.
// hardware_concurrency is the fallback, and as it may return 0, the result is at least 1.
unsigned CoreCount() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 0) return static_cast<unsigned>(CPU_COUNT(&cpus));
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

// The parser writes into `args` when it runs, so `args` must outlive `app`'s parsing.
void AddBatchArguments(CLI::App& app, BatchArgs& args, const char* outputValue, const char* outputDescription) {
  app.add_option("DOKUMENTUM", args.inputs,
                 "A Varno XML dokumentumok; egy mappa a benne álló .xml fájlokat adja (a 2.0.0.0 dokumentumok "
                 "adatfájljai a fődokumentumukkal együtt kerülnek sorra, külön nem)")
      ->required();
  CLI::Option* output = app.add_option("-o,--output", args.output, outputDescription)
                            ->option_text(outputValue)
                            ->check(NonEmpty("a file name"));
  app.add_option("--output-dir", args.outputDir,
                 "A kimenetek mappája, ha több dokumentum van: mindegyik a dokumentuma nevét kapja (a mappa létrejön, "
                 "ha nincs)")
      ->option_text("MAPPA")
      ->check(NonEmpty("a folder"))
      ->excludes(output);
  app.add_option("-j,--jobs", args.jobs, "Ennyi dokumentumot dolgoz fel egyszerre (alapértelmezés: a processzormagok száma)")
      ->option_text("N")
      ->check(CLI::PositiveNumber);
  app.add_option("--summary", args.summary,
                 "Összesítő CSV fájl, dokumentumonként egy sorral: útvonal, séma verzió, cégnév, adószám, eredmény, "
                 "hibák vagy tételek száma, kimenet, másodpercek")
      ->option_text("OSSZESITO.csv")
      ->check(NonEmpty("a file name"));
  app.add_flag("--force", args.force, "Felülírja a már létező kimeneteket");
}

namespace {

// A document's result and how long its run took.
struct Finished {
  DocumentRun run;
  double seconds = 0;
};

// Ranks exit codes, whose own numeric order is not relied on: a cancel outranks a failure, and a
// failure outranks warnings. An unknown code ranks as a failure.
int Severity(int code) {
  switch (code) {
    case kExitOk: return 0;
    case kExitWarnings: return 1;
    case kExitCancelled: return 3;
    default: return 2;
  }
}

// On equal rank the first code stays.
int Worse(int a, int b) { return Severity(b) > Severity(a) ? b : a; }

std::string ResultText(const BatchCommand& command, int code) {
  switch (code) {
    case kExitOk: return "rendben";
    case kExitWarnings: return command.warningsResult;
    case kExitCancelled: return "megszakítva";
    default: return "sikertelen";
  }
}

// The UTF-8 of a text for the summary (a path's bytes as they are when they are UTF-8).
std::string Utf8(std::string_view text) { return Text(text).get<std::string>(); }

std::string Seconds(double seconds) {
  std::string s;
  AppendFormat(s, "%.2f", seconds);
  return s;
}

// "stem" + extension in `folder`: the output named after its document.
std::string OutputFor(const std::string& folder, const std::string& document, const std::string& extension) {
  // Only the last extension goes: "in/a.2023.xml" with ".xlsx" in "out" becomes "out/a.2023.xlsx".
  // A leading dot is not taken for an extension. `folder` must not be empty, since its last
  // character is read.
  std::string name = ExtractFileName(document);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return (folder.back() == '/' ? folder : folder + "/") + name + extension;
}

// `results` runs parallel to `documents`. The whole CSV is built in memory before the file is
// opened, and Commit comes last, after a complete write.
void WriteSummary(const BatchCommand& command, const WriteTarget& target, const std::vector<BatchDocument>& documents,
                  const std::vector<Finished>& results) {
  std::string csv = kCsvByteOrderMark;
  AppendCsvLine(csv, {"Dokumentum", "Séma verzió", "Cégnév", "Adószám", "Eredmény", command.countHeading,
                      "Kimenet", "Másodperc"});
  for (size_t i = 0; i < documents.size(); ++i) {
    const BatchDocument& d = documents[i];
    const Finished& r = results[i];
    // The three empty cells are filled only when the document has a header, so the later columns
    // stay in place without one.
    std::vector<std::string> line = {Utf8(d.Path), "", "", ""};
    if (d.Header) {
      line[1] = Cp1250ToUtf8(d.Header->XMLAdatokRec.Verzio);
      line[2] = Cp1250ToUtf8(d.Header->CegAdatokRec.Nev);
      line[3] = Cp1250ToUtf8(d.Header->CegAdatokRec.Adoszam);
    }
    line.push_back(ResultText(command, r.run.code));
    // An absent count gives an empty cell, which keeps it apart from a count of 0.
    line.push_back(r.run.count ? std::to_string(*r.run.count) : "");
    line.push_back(Utf8(r.run.output));
    line.push_back(Seconds(r.seconds));
    AppendCsvLine(csv, line);
  }
  ReplacingFile file(target);
  if (std::fwrite(csv.data(), 1, csv.size(), file.Stream()) != csv.size()) file.Fail(errno);
  file.Commit();
}

}  // namespace

int RunDocuments(const BatchCommand& command, const BatchArgs& args, const DocumentJob& job, unsigned defaultJobs,
                 const Clock& clock) {
  // A folder is never `single`, even if it holds just one document, and neither is one file given
  // with --output-dir. Both take the threaded branch below.
  const bool single =
      args.inputs.size() == 1 && KindOfPath(args.inputs.front()) != PathKind::Folder && args.outputDir.empty();
  if (!args.output.empty() && !single)
    return UsageError(command.usage, "--output: egy dokumentum kimenete; több dokumentumhoz: --output-dir");
  if (command.outputNeeded && args.output.empty() && args.outputDir.empty())
    return UsageError(command.usage, single ? "hiányzik: --output" : "hiányzik: --output-dir");

  TerminalUserInterface collecting(false, InterruptFlag());
  Feedback collectingFeedback(collecting);
  // Asked before the runs, so that a summary already there does not come to light only after all
  // the work is done.
  if (!args.summary.empty() && FileExists(args.summary) && !args.force) {
    std::fprintf(stderr, "varno %s: %s már létezik; a --force felülírja\n", command.name,
                 ForStream(stderr, args.summary, false).c_str());
    return kExitFailed;
  }
  const DocumentSet set = CollectDocuments(args.inputs, collectingFeedback);
  for (const std::string& data : set.DataFiles)
    std::fprintf(stderr, "varno %s: %s adatfájl, a fődokumentumával együtt kerül sorra\n", command.name,
                 ForStream(stderr, data, false).c_str());
  const std::vector<BatchDocument>& documents = set.Documents;
  if (documents.empty()) {
    std::fprintf(stderr, "varno %s: nincs feldolgozandó dokumentum\n", command.name);
    return kExitFailed;
  }

  // Where each run writes; two documents never write one file.
  std::vector<std::string> outputs(documents.size());
  // Maps each output path to the index of the first document that claimed it. With --output-dir
  // out, "a/x.xml" and "b/x.xml" both lead to "out/x.xlsx"; the second emplace fails and `at`
  // gives the earlier document for the message. Runs without an output file are skipped.
  std::map<std::string, size_t> writer;
  for (size_t i = 0; i < documents.size(); ++i) {
    if (single)
      outputs[i] = args.output;
    else if (!args.outputDir.empty())
      outputs[i] = OutputFor(args.outputDir, documents[i].Path, command.extension);
    if (outputs[i].empty()) continue;
    const auto [at, added] = writer.emplace(outputs[i], i);
    if (!added) {
      std::fprintf(stderr, "varno %s: %s és %s kimenete ugyanaz a fájl lenne: %s\n", command.name,
                   ForStream(stderr, documents[at->second].Path, false).c_str(),
                   ForStream(stderr, documents[i].Path, false).c_str(), ForStream(stderr, outputs[i], false).c_str());
      return kExitFailed;
    }
  }
  if (!args.outputDir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(args.outputDir, error);
    // What counts is whether the folder is there afterwards, not the error code alone. ENOTDIR
    // supplies the reason when create_directories reported none.
    if (KindOfPath(args.outputDir) != PathKind::Folder) {
      const std::string reason = FileErrorReason(error ? error.value() : ENOTDIR);
      std::fprintf(stderr, "varno %s: a kimenetek mappája nem hozható létre: %s (%s)\n", command.name,
                   ForStream(stderr, args.outputDir, false).c_str(), Cp1250ToUtf8(reason).c_str());
      return kExitFailed;
    }
  }

  std::vector<Finished> results(documents.size());
  int worst = kExitOk;
  // Exceptions of the job are not caught in this branch: they leave RunDocuments, and the summary
  // is not written.
  if (single) {
    CollectingTerminalUserInterface ui(args.force, true, InterruptFlag());
    Feedback feedback(ui);
    const auto start = clock();
    Finished& r = results.front();
    r.run = job(documents.front().Path, outputs.front(), ui, feedback);
    r.seconds = std::chrono::duration<double>(clock() - start).count();
    std::fputs(r.run.text.c_str(), stdout);
    if (r.run.json) std::printf("%s\n", Dump(*r.run.json).c_str());
    std::fflush(stdout);
    worst = r.run.code;
  } else {
    const bool terminal = isatty(STDERR_FILENO) == 1;
    // Never more workers than documents: -j 8 with 3 documents gives 3. A `defaultJobs` of 0
    // counts as 1.
    const unsigned wanted = args.jobs > 0 ? static_cast<unsigned>(args.jobs) : std::max(defaultJobs, 1u);
    const size_t workers = std::min<size_t>(wanted, documents.size());
    std::atomic<size_t> next{0};
    std::mutex printing;
    size_t done = 0;
    auto work = [&] {
      // Each fetch of `next` hands out an index once, so a results slot has a single writer and
      // needs no lock; the vector must not be resized while the threads run.
      for (size_t i = next++; i < documents.size(); i = next++) {
        const std::atomic<bool>* interrupted = InterruptFlag();
        Finished& r = results[i];
        // After an interrupt the remaining indexes are still drawn, but only marked cancelled, so
        // the loop drains quickly and no slot keeps its default failure code.
        if (interrupted->load(std::memory_order_relaxed)) {
          r.run.code = kExitCancelled;
          continue;
        }
        const std::string& path = documents[i].Path;
        CollectingTerminalUserInterface ui(args.force, true, interrupted);
        ui.PrefixLines(path);
        Feedback feedback(ui);
        const auto start = clock();
        // An exception leaving a thread's function would end the whole process, so errors become
        // results here. A fresh DocumentRun drops anything partial and already carries
        // kExitFailed.
        try {
          r.run = job(path, outputs[i], ui, feedback);
        } catch (const Cancelled&) {
          r.run = DocumentRun{};
          r.run.code = kExitCancelled;
        } catch (const Error& e) {
          ui.Note(std::string("Hiba: ") + Cp1250ToUtf8(e.what()));
          r.run = DocumentRun{};
        } catch (const std::exception& e) {
          ui.Note(std::string("Hiba: ") + e.what());
          r.run = DocumentRun{};
        }
        r.seconds = std::chrono::duration<double>(clock() - start).count();
        // Held to the end of the iteration: it guards `done` and keeps one document's block and
        // progress line from mixing with another's.
        const std::lock_guard<std::mutex> lock(printing);
        ++done;
        if (!r.run.text.empty()) {
          std::string block = "==> " + ForStream(stdout, path, false) + " <==\n" + r.run.text;
          if (block.back() != '\n') block += '\n';
          std::fputs(block.c_str(), stdout);
          std::fflush(stdout);
        }
        if (terminal) {
          std::string line;
          AppendFormat(line, "[%zu/%zu] %s: %s", done, documents.size(), EscapeControls(path, false).c_str(),
                       ResultText(command, r.run.code).c_str());
          if (r.run.count) AppendFormat(line, ", %s: %lld", command.countHeading, static_cast<long long>(*r.run.count));
          AppendFormat(line, " (%s mp)\n", Seconds(r.seconds).c_str());
          std::fputs(line.c_str(), stderr);
        }
      }
    };
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread is a worker too: 4 workers are 3 threads and this
    // one.
    for (size_t w = 1; w < workers; ++w) threads.emplace_back(work);
    work();
    // The results may be read only after every thread has been joined.
    for (std::thread& t : threads) t.join();
    for (const Finished& r : results) worst = Worse(worst, r.run.code);
    // Cancelled ranks highest, so one cancelled run is enough to end here, before the JSON array
    // and the summary.
    if (worst == kExitCancelled) throw Cancelled();
    bool json = false;
    for (const Finished& r : results) json = json || r.run.json.has_value();
    // One run with JSON is enough for the array, which then lists every document; one without an
    // object of its own appears with just "file".
    if (json) {
      Json list = Json::array();
      for (size_t i = 0; i < documents.size(); ++i) {
        Json object = Json::object();
        object["file"] = Text(documents[i].Path);
        if (results[i].run.json)
          for (const auto& [key, value] : results[i].run.json->items()) object[key] = value;
        list.push_back(std::move(object));
      }
      std::printf("%s\n", Dump(list).c_str());
      std::fflush(stdout);
    }
  }

  if (!args.summary.empty()) {
    try {
      std::vector<FileIdentity> inputs;
      for (const BatchDocument& d : documents)
        if (const auto id = IdentityOf(d.Path)) inputs.push_back(*id);
      WriteSummary(command, WriteTarget(args.summary, args.force, inputs), documents, results);
    } catch (const Error& e) {
      std::fprintf(stderr, "varno %s: %s\n", command.name, Cp1250ToUtf8(e.what()).c_str());
      worst = Worse(worst, kExitFailed);
    }
  }
  return worst;
}

}  // namespace varno::cli
