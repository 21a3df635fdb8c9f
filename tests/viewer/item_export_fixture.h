#pragma once
// A stand-in for the export data module in the window tests: the flat item table
// is a copy of the item table itself, the export writes a marker file and records
// the call.
#include <QFile>
#include <QStringList>
#include <memory>

#include "common/codepage.h"
#include "common/memtable.h"
#include "common/safe_file.h"
#include "export/export_formats.h"
#include "varnoxml/document.h"
#include "viewer/export_module.h"

class FakeItemExport : public varno::viewer::ItemExportModule {
 public:
  bool joinResult = true;
  bool exportResult = true;
  QStringList joins;    // version
  QStringList exports;  // version|path|kind|open
  QList<bool> replaces;  // whether each export may replace a file at its path

  std::unique_ptr<varno::MemTable> JoinLedgerItems(const varno::LoadedDocument& document,
                                                   varno::Feedback&) override {
    joins << QString::fromStdString(document.SchemaVersion());
    if (!joinResult) return nullptr;
    auto items = std::make_unique<varno::MemTable>("MemTable");
    const varno::MemTable& tet = *document.Ledger->tblFkTet;
    for (int f = 0; f < tet.FieldCount(); ++f) items->AddField(tet.Field(f));
    items->LoadFrom(tet);
    return items;
  }
  bool ExportLedgerItems(varno::LoadedDocument& document, const varno::WriteTarget& target, varno::WorkbookKind kind,
                         bool open, varno::Feedback&) override {
    const std::string& path = target.path;
    replaces << target.replace;
    exports << QString::fromStdString(document.SchemaVersion()) + "|" +
                   QString::fromStdString(varno::Cp1250ToUtf8(path)) + "|" +
                   QString::fromLatin1(varno::FormatOf(kind).Name) + "|" + (open ? "1" : "0");
    if (!exportResult) return false;
    QFile f(QString::fromStdString(varno::Cp1250ToUtf8(path)));
    f.open(QIODevice::WriteOnly);
    f.write("x");
    return true;
  }
};
