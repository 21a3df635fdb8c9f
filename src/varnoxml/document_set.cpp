#include "varnoxml/document_set.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <utility>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/fileutil.h"

namespace varno {
namespace {

// How far a main document's beginning holds its first header section.
constexpr size_t kHeaderWindow = 64 * 1024;

// Says nothing; passes the cancel request of the run on.
class QuietInterface : public UserInterface {
 public:
  explicit QuietInterface(UserInterface& run) : run_(run) {}
  bool Message(MessageKind, const std::string&, const std::string&) override { return false; }
  bool CancelRequested() override { return run_.CancelRequested(); }

 private:
  UserInterface& run_;
};

using Identity = std::pair<dev_t, ino_t>;

std::optional<Identity> IdentityOfFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return Identity{st.st_dev, st.st_ino};
}

bool EndsWithXml(const std::string& name) {
  return name.size() > 4 && AsciiLower(name.substr(name.size() - 4)) == ".xml";
}

// The regular files ending in ".xml" in `folder`, sorted by name.
std::vector<std::string> XmlFilesOf(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (EndsWithXml(name) && KindOfPath(folder + "/" + name) == PathKind::RegularFile) names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (std::string& name : names) name = prefix + name;
  return names;
}

// Whether the file's first bytes hold the start of the header, as a main
// document's do (a data file begins with its table sections).
bool BeginsLikeMainDocument(const std::string& path) {
  OpenedForReading file = OpenRegularFile(path);
  if (!file.Opened()) return false;
  std::string head(kHeaderWindow, '\0');
  size_t got = 0;
  while (got < head.size()) {
    const ssize_t n = ::read(file.fd, head.data() + got, head.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(file.fd);
  head.resize(got);
  return head.find("<XMLAdatok>") != std::string::npos;
}

}  // namespace

DocumentSet CollectDocuments(const std::vector<std::string>& inputs, Feedback& feedback) {
  std::vector<std::string> paths;
  for (const std::string& input : inputs) {
    if (KindOfPath(input) == PathKind::Folder) {
      for (std::string& path : XmlFilesOf(input)) paths.push_back(std::move(path));
    } else {
      paths.push_back(input);
    }
  }

  DocumentSet set;
  std::set<Identity> seen;
  std::vector<std::optional<Identity>> identities;
  for (const std::string& path : paths) {
    const std::optional<Identity> id = IdentityOfFile(path);
    if (id && !seen.insert(*id).second) continue;
    set.Documents.push_back({path, std::nullopt});
    identities.push_back(id);
  }

  QuietInterface quiet(feedback.Ui());
  Feedback silent(quiet);
  std::set<Identity> dataFiles;
  for (BatchDocument& d : set.Documents) {
    feedback.CheckCancel();
    if (!BeginsLikeMainDocument(d.Path)) continue;
    HeaderReadResult read;
    try {
      ReadXMLHeader(d.Path, silent, read);
    } catch (const Error&) {
      // What was read stays; the document's own run reports the problem.
    }
    if (read.Header.Family == SchemaFamily::V2000)
      for (const TFajlRecord& f : read.Header.FajlokRec.Items)
        if (const auto id = f.Path.empty() ? std::nullopt : IdentityOfFile(f.Path)) dataFiles.insert(*id);
    d.Header = std::move(read.Header);
  }

  std::vector<BatchDocument> kept;
  for (size_t i = 0; i < set.Documents.size(); ++i) {
    // A file that begins like a main document is never taken for a data file.
    if (!set.Documents[i].Header && identities[i] && dataFiles.count(*identities[i]) != 0)
      set.DataFiles.push_back(set.Documents[i].Path);
    else
      kept.push_back(std::move(set.Documents[i]));
  }
  set.Documents = std::move(kept);
  return set;
}

}  // namespace varno
