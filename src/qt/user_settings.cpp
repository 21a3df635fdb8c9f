#include "qt/user_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "common/errors.h"
#include "common/fileutil.h"
#include "common/safe_file.h"

namespace varno {

struct UserSettings::Store {
  std::string file;     // the user's settings file (native)
  QTemporaryDir folder;  // private to the run (mode 0700)
  QString copy;          // what QSettings works on
  bool passedOver = false;  // the file was not read: nothing is written to it either
  QByteArray kept;          // what the file holds as far as this run knows
};

namespace {

std::mutex& StoresLock() {
  static std::mutex lock;
  return lock;
}

// One store per file: a test that moves the settings folder gets a new one.
UserSettings::Store& StoreOf(const QString& program) {
  const std::string file = UserConfigFolder() + "/" + program.toStdString() + ".conf";
  static std::map<std::string, std::unique_ptr<UserSettings::Store>> stores;
  const std::lock_guard<std::mutex> guard(StoresLock());
  std::unique_ptr<UserSettings::Store>& store = stores[file];
  if (store) return *store;
  store = std::make_unique<UserSettings::Store>();
  store->file = file;
  store->copy = store->folder.filePath(QStringLiteral("settings.conf"));
  const SettingsFileRead read = ReadSettingsFile(file);
  if (read.outcome == SettingsFileRead::Outcome::Refused) {
    NoteOnStderr(read.note);
    store->passedOver = true;
  } else if (read.outcome == SettingsFileRead::Outcome::Read) {
    store->kept = QByteArray::fromStdString(read.bytes);
    QFile copy(store->copy);
    if (copy.open(QIODevice::WriteOnly)) copy.write(store->kept);
  }
  return *store;
}

}  // namespace

UserSettings::UserSettings(const QString& program) : UserSettings(StoreOf(program)) {}

UserSettings::UserSettings(Store& store) : QSettings(store.copy, QSettings::IniFormat), store_(store) {}

UserSettings::~UserSettings() {
  sync();
  const std::lock_guard<std::mutex> guard(StoresLock());
  if (store_.passedOver) return;
  QFile copy(store_.copy);
  const QByteArray bytes = copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray();
  if (bytes == store_.kept) return;
  try {
    std::error_code ec;
    std::filesystem::create_directories(UserConfigFolder(), ec);  // a failure is the write's to tell
    ReplacingFile file(store_.file);
    if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), file.Stream()) !=
        static_cast<size_t>(bytes.size()))
      file.Fail(errno);
    file.Commit();
    store_.kept = bytes;
  } catch (const Error& e) {
    NoteOnStderr(e.what());  // not kept for the next run; this one goes on
  }
}

}  // namespace varno
