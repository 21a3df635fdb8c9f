#pragma once
// The documents of a batch run: the documents and folders a user names, with the
// documents of each folder, and without the data files of the 2.0.0.0 documents
// among them (a data file is read with its main document, never alone).
#include <optional>
#include <string>
#include <vector>

#include "common/feedback.h"
#include "varnoxml/header_reader.h"

namespace varno {

struct BatchDocument {
  std::string Path;  // file system bytes, as named or folder + name
  // The header as far as a quiet read found it, for the run's summary; nothing
  // when the file does not begin like a document's main file.
  std::optional<DocumentHeader> Header;
};

struct DocumentSet {
  std::vector<BatchDocument> Documents;  // in the order named, each folder's sorted by name
  // Data files passed over: listed by a main document of the set.
  std::vector<std::string> DataFiles;
};

// The documents of `inputs`: a folder gives its files ending in ".xml" (in any
// letter case; not those of its subfolders), anything else is taken as a
// document, also when nothing is there (its run then says so). A file named
// twice (or by two names) is taken once. Each file's header is read quietly
// when its first 64 KiB hold <XMLAdatok>; the files that a 2.0.0.0 main document
// of the set lists as its data files are then left out (unless they begin like
// a main document themselves). A cancel through
// `feedback` (its interface's request) throws Cancelled.
DocumentSet CollectDocuments(const std::vector<std::string>& inputs, Feedback& feedback);

}  // namespace varno
