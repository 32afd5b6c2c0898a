// The configuration of vdirsyncer for the tests of the phone's sync path, and its two commands.
#include "tests/e2e/vdir_syncer.h"

namespace zem::e2e {
namespace {

// A pair of the vdir's folder (a) and the server's collection (b), the collection named alike.
std::string pair_of(const std::string& name, const std::string& server_type,
                    const std::string& extension, const std::string& url,
                    const std::filesystem::path& vdir) {
  return "[pair " + name + "]\na = \"desk_" + name + "\"\nb = \"server_" + name +
         "\"\ncollections = null\n\n"
         "[storage desk_" +
         name + "]\ntype = \"filesystem\"\npath = \"" + (vdir / name).string() +
         "\"\nfileext = \"" + extension +
         "\"\n\n"
         "[storage server_" +
         name + "]\ntype = \"" + server_type + "\"\nurl = \"" + url + "\"\n\n";
}

}  // namespace

VdirSyncer::VdirSyncer(const DavServer& server, const std::filesystem::path& vdir) {
  put_file(config(), "[general]\nstatus_path = \"" + (folder_ / "status").string() + "/\"\n\n" +
                         pair_of(contacts, "carddav", ".vcf", server.url(contacts), vdir) +
                         pair_of(calendar, "caldav", ".ics", server.url(calendar), vdir) +
                         pair_of(tasks, "caldav", ".ics", server.url(tasks), vdir));
}

std::string VdirSyncer::vdirsyncer(const std::string& command) const {
  return "vdirsyncer --config " + quoted(config()) + " " + command + " 2>&1";
}

Output VdirSyncer::discover() const {
  return shell("yes 2>/dev/null | " + vdirsyncer("discover"));
}

Output VdirSyncer::sync() const {
  return shell(vdirsyncer("sync"));
}

}  // namespace zem::e2e
