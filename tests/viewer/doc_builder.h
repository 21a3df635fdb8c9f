#pragma once
// The shared ledger documents of each schema family (tests/testsupport), written
// into a folder for the viewer's window tests.
#include <QFile>
#include <QString>
#include <stdexcept>
#include <string>

#include "testsupport/test_document.h"

namespace varno::test {

using DocOptions = testdoc::LedgerOptions;

class DocBuilder {
 public:
  explicit DocBuilder(DocOptions options) : ledger_(testdoc::LedgerDocument(options)) {}

  // Writes the document (and for 2.0.0.0 its data file) into `dir`; returns the
  // path of the main document (UTF-8).
  QString Write(const QString& dir, const QString& name) const {
    WriteFile(dir + "/" + name, ledger_.main.Bytes());
    if (ledger_.data) WriteFile(dir + "/adat_1.xml", ledger_.data->Bytes());
    return dir + "/" + name;
  }

 private:
  static void WriteFile(const QString& path, const std::string& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                                             static_cast<qint64>(bytes.size()))
      throw std::runtime_error("cannot write " + path.toStdString());
  }

  testdoc::Ledger ledger_;
};

}  // namespace varno::test
