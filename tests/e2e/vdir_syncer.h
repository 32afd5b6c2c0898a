// vdirsyncer between a DavServer and a vdir for the end-to-end tests: a configuration of its own
// in a temporary folder (its status there too) with a pair for each of the three collections,
// contacts, calendar and tasks, each to the folder of that name in the vdir.
#pragma once

#include <filesystem>
#include <string>

#include "tests/e2e/dav_server.h"
#include "tests/e2e/shell.h"
#include "tests/process/desk_files.h"

namespace zem::e2e {

// The three collections, on the server and in the vdir alike.
inline constexpr const char* contacts = "contacts";
inline constexpr const char* calendar = "calendar";
inline constexpr const char* tasks = "tasks";

class VdirSyncer {
 public:
  VdirSyncer(const DavServer& server, const std::filesystem::path& vdir);

  // `vdirsyncer discover`, answering yes to the creation of the vdir's folders.
  Output discover() const;
  // `vdirsyncer sync` of the three pairs.
  Output sync() const;
  // The configuration file, for a command that runs vdirsyncer itself (VDIRSYNCER_CONFIG).
  std::filesystem::path config() const { return folder_ / "config"; }

 private:
  // The command line of a vdirsyncer command on this configuration, its messages on the output.
  std::string vdirsyncer(const std::string& command) const;

  TempFolder folder_;
};

}  // namespace zem::e2e
