#pragma once
// A stand-in for the export data module in the window tests: the flat item table
// is the item table itself, the export writes a marker file and records the call.
#include <QFile>
#include <QStringList>
#include <memory>

#include "common/codepage.h"
#include "common/memtable.h"
#include "varnoxml/ledger_tables.h"
#include "viewer/export_module.h"

class FakeItemExport : public varno::viewer::ItemExportModule {
 public:
  bool joinResult = true;
  bool exportResult = true;
  QStringList joins;
  QStringList exports;  // version|path|kind|open

  bool JoinLedgerItems(const std::string& v) override {
    joins << QString::fromStdString(v);
    if (!joinResult) return false;
    varno::LedgerDataModule* m = varno::DataModuleForVersion(v);
    if (!m) return false;
    items_ = std::make_unique<varno::MemTable>("MemTable");
    const varno::MemTable& tet = *m->tblFkTet;
    for (int f = 0; f < tet.FieldCount(); ++f) items_->AddField(tet.Field(f));
    items_->LoadFrom(tet);
    return true;
  }
  bool ExportLedgerItems(const std::string& v, const std::string& path, const std::string& kind,
                         bool open) override {
    exports << QString::fromStdString(v) + "|" + QString::fromStdString(varno::Cp1250ToUtf8(path)) + "|" +
                   QString::fromStdString(kind) + "|" + (open ? "1" : "0");
    if (!exportResult) return false;
    QFile f(QString::fromStdString(varno::Cp1250ToUtf8(path)));
    f.open(QIODevice::WriteOnly);
    f.write("x");
    return true;
  }
  varno::MemTable* ItemDataSource(const std::string&) override { return items_.get(); }

 private:
  std::unique_ptr<varno::MemTable> items_;
};
