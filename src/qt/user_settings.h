#pragma once
// What a program keeps for the user between runs (folders, recent documents,
// choices of the last export): UserConfigFolder()/<program>.conf, in QSettings'
// INI form.
//
// QSettings reads and writes its file by itself, whatever stands at the path: a
// FIFO would stop the program for good, a huge file would be read whole, a link
// to a device would be replaced by a file. So QSettings works on a private copy,
// in a folder of this run that no one else can enter: the user's file is copied
// there at its first use in the run when it is a regular file of at most 1 MiB
// (ReadSettingsFile: otherwise the defaults hold, nothing is written to it, and a
// one-line note on stderr says why), and what changed is written back through
// the safe write path when a UserSettings object goes.
#include <QSettings>
#include <QString>

namespace varno {

class UserSettings : public QSettings {
 public:
  // `program`: "varnoview", "varnoprobe".
  explicit UserSettings(const QString& program);
  ~UserSettings() override;

  struct Store;

 private:
  explicit UserSettings(Store& store);
  Store& store_;
};

}  // namespace varno
