#pragma once
// Values of the current user in the style of the registry: keys holding named
// 32-bit integers. The windows keep their settings there (the analysis window's
// settings), the spreadsheet program's file-block value lives there too
// (export/excel_automation.h). UserRegistry is what they use; UserRegistryFile
// keeps the values in a settings file in the style of an exported registry file:
//
//   [SOFTWARE\Microsoft\Office\14.0\Excel\Security\FileBlock]
//   "XL2Worksheets"=dword:00000000
//
// The file is $XDG_CONFIG_HOME/varno/registry.ini, or ~/.config/varno/registry.ini
// when XDG_CONFIG_HOME is not set to an absolute path. Keys and value names compare
// without regard to letter case, as in the registry; other lines are kept as they
// are. Every change is written through the safe write path. The file is read only
// when it is a regular file of at most 1 MiB (ReadSettingsFile); otherwise no
// value is read or written, and a one-line note says why, once.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/safe_file.h"

namespace varno {

// Values under HKEY_CURRENT_USER. Keys and names are Windows-1250.
class UserRegistry {
 public:
  virtual ~UserRegistry() = default;
  // Opens the key for reading and writing, creating it when it does not exist;
  // false when it can be neither opened nor created.
  virtual bool OpenKey(const std::string& key) = 0;
  // A 32-bit integer value; nullopt when it does not exist or is not an integer.
  virtual std::optional<uint32_t> ReadInteger(const std::string& key, const std::string& name) = 0;
  // False when the value could not be written.
  virtual bool WriteInteger(const std::string& key, const std::string& name, uint32_t value) = 0;
};

class UserRegistryFile : public UserRegistry {
 public:
  // `path` (native): the settings file; empty chooses the per-user default.
  // `note` hears why a file is passed over.
  explicit UserRegistryFile(std::string path = {}, NoteSink note = NoteOnStderr);

  bool OpenKey(const std::string& key) override;
  std::optional<uint32_t> ReadInteger(const std::string& key, const std::string& name) override;
  bool WriteInteger(const std::string& key, const std::string& name, uint32_t value) override;

  // The file used (native path), resolved at each call when chosen by default.
  std::string Path() const;

 private:
  // The file's lines; false when it exists but is not read (see ReadSettingsFile):
  // then nothing is written to it either.
  bool Load(const std::string& path, std::vector<std::string>& lines);

  std::string path_;
  NoteSink note_;
  bool warned_ = false;
};

}  // namespace varno
