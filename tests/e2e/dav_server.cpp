// Radicale as a child process of the test, its log read by a thread of its own so that the server
// never waits on a full pipe, and curl as the client of its collections.
#include "tests/e2e/dav_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "tests/e2e/shell.h"
#include "tests/e2e/tmux.h"
#include "tests/process/runner_process.h"

namespace zem::e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* ready_line = "Radicale server ready";
constexpr const char* listening_at = "Listening on '[127.0.0.1]:";
// curl comes as the user "desk" (with logins off any password passes), whose first request makes
// the user's own collection /desk/, the parent of the three; straight to the loopback address,
// past any proxy of the environment.
const std::string client_options = "--noproxy '*' -u desk:";

// Port 0 lets the system choose a free port, which the log then names. Logins are off: the
// server listens on the loopback address of a test alone.
std::string server_config(const std::filesystem::path& storage) {
  return "[server]\nhosts = 127.0.0.1:0\n"
         "[auth]\ntype = none\n"
         "[rights]\ntype = authenticated\n"
         "[storage]\nfilesystem_folder = " +
         storage.string() +
         "\n"
         "[logging]\nlevel = info\n";
}

std::string body_of(CollectionKind kind) {
  if (kind == CollectionKind::address_book) {
    return R"(<?xml version="1.0"?><D:mkcol xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">)"
           R"(<D:set><D:prop><D:resourcetype><D:collection/><C:addressbook/></D:resourcetype>)"
           R"(</D:prop></D:set></D:mkcol>)";
  }
  const std::string component = kind == CollectionKind::calendar ? "VEVENT" : "VTODO";
  return R"(<?xml version="1.0"?><C:mkcalendar xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">)"
         R"(<D:set><D:prop><C:supported-calendar-component-set><C:comp name=")" +
         component + R"("/></C:supported-calendar-component-set></D:prop></D:set></C:mkcalendar>)";
}

std::string query_of(CollectionKind kind) {
  if (kind == CollectionKind::address_book) {
    return R"(<?xml version="1.0"?><C:addressbook-query xmlns:D="DAV:" )"
           R"(xmlns:C="urn:ietf:params:xml:ns:carddav"><D:prop><C:address-data/></D:prop>)"
           R"(</C:addressbook-query>)";
  }
  return R"(<?xml version="1.0"?><C:calendar-query xmlns:D="DAV:" )"
         R"(xmlns:C="urn:ietf:params:xml:ns:caldav"><D:prop><C:calendar-data/></D:prop>)"
         R"(<C:filter><C:comp-filter name="VCALENDAR"/></C:filter></C:calendar-query>)";
}

bool succeeded(int http_status) {
  return http_status >= 200 && http_status < 300;
}

std::string unescaped(std::string text) {
  static const std::pair<const char*, const char*> escapes[] = {{"&#13;", "\r"}, {"&lt;", "<"},
                                                                {"&gt;", ">"},   {"&quot;", "\""},
                                                                {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [escape, character] : escapes) {
    for (std::size_t at = 0; (at = text.find(escape, at)) != std::string::npos; ++at) {
      text.replace(at, std::string(escape).size(), character);
    }
  }
  return text;
}

// The text between `open` (its end) and the next `close` from `from` on; npos-safe.
std::string between(const std::string& text, std::size_t from, const std::string& open,
                    const std::string& close) {
  const std::size_t start = text.find(open, from);
  if (start == std::string::npos) return "";
  const std::size_t end = text.find(close, start + open.size());
  return end == std::string::npos ? ""
                                  : text.substr(start + open.size(), end - start - open.size());
}

std::map<std::string, std::string> items_of(const std::string& multistatus) {
  std::map<std::string, std::string> items;
  const std::string response = "<response>";
  for (std::size_t at = multistatus.find(response); at != std::string::npos;
       at = multistatus.find(response, at + 1)) {
    const std::string href = between(multistatus, at, "<href>", "</href>");
    const std::string name = href.substr(href.rfind('/') + 1);
    if (!name.empty()) items[name] = unescaped(between(multistatus, at, "-data>", "</"));
  }
  return items;
}

}  // namespace

std::string missing_sync_tools() {
  std::string missing;
  for (const char* tool : {"radicale", "vdirsyncer", "curl"}) {
    if (!on_path(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
  }
  if (missing.empty()) return "";
  return "not installed: " + missing +
         " (tools/ensure-deps test installs them); the server path is not tested";
}

DavServer::DavServer() {
  const std::filesystem::path config = folder_ / "radicale.conf";
  put_file(config, server_config(folder_ / "storage"));
  int log_pipe[2];
  if (::pipe2(log_pipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe for the server's log";
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    // A test run that ends without the destructor (a crash, a kill) takes the server with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int nowhere = ::open("/dev/null", O_RDWR);
    ::dup2(nowhere, STDIN_FILENO);
    ::dup2(nowhere, STDOUT_FILENO);
    ::dup2(log_pipe[1], STDERR_FILENO);
    ::execlp("radicale", "radicale", "--config", config.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(log_pipe[1]);
  log_reader_ = std::thread([this, pipe = log_pipe[0]] { read_log(pipe); });
  std::unique_lock lock(log_mutex_);
  const bool ready = log_grew_.wait_for(
      lock, 30s, [this] { return log_closed_ || log_.find(ready_line) != std::string::npos; });
  const std::size_t listening = log_.find(listening_at);
  if (ready && !log_closed_ && listening != std::string::npos) {
    port_ = std::atoi(log_.c_str() + listening + std::string(listening_at).size());
  }
  if (port_ == 0) ADD_FAILURE() << "Radicale did not start:\n" << log_;
}

DavServer::~DavServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    if (!wait_until_gone(pid_, 10s)) ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (log_reader_.joinable()) log_reader_.join();
}

void DavServer::read_log(int pipe) {
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe, buffer, sizeof buffer)) > 0;) {
    std::lock_guard lock(log_mutex_);
    log_.append(buffer, static_cast<std::size_t>(n));
    log_grew_.notify_all();
  }
  ::close(pipe);
  std::lock_guard lock(log_mutex_);
  log_closed_ = true;
  log_grew_.notify_all();
}

std::string DavServer::log() const {
  std::lock_guard lock(log_mutex_);
  return log_;
}

std::string DavServer::url(const std::string& collection) const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/desk/" + collection + "/";
}

int DavServer::curl_status(const std::string& arguments) const {
  const Output run = shell("curl -sS " + client_options + " -o /dev/null -w '%{http_code}' " +
                           arguments + " 2>/dev/null");
  return std::atoi(run.text.c_str());
}

bool DavServer::make_collection(const std::string& collection, CollectionKind kind) {
  const std::filesystem::path body = folder_ / "body.xml";
  put_file(body, body_of(kind));
  const std::string method = kind == CollectionKind::address_book ? "MKCOL" : "MKCALENDAR";
  kinds_[collection] = kind;
  return curl_status("-X " + method + " -H 'Content-Type: application/xml' --data-binary @" +
                     quoted(body) + " " + shell_words({url(collection)})) == 201;
}

bool DavServer::put(const std::string& collection, const std::string& name,
                    const std::string& data) {
  const std::filesystem::path item = folder_ / "item";
  put_file(item, data);
  const std::string type =
      kinds_.at(collection) == CollectionKind::address_book ? "text/vcard" : "text/calendar";
  return succeeded(curl_status("-X PUT -H 'Content-Type: " + type +
                               "; charset=utf-8' --data-binary @" + quoted(item) + " " +
                               shell_words({url(collection) + name})));
}

bool DavServer::remove(const std::string& collection, const std::string& name) {
  return succeeded(curl_status("-X DELETE " + shell_words({url(collection) + name})));
}

std::map<std::string, std::string> DavServer::items(const std::string& collection) const {
  const std::filesystem::path query = folder_ / "query.xml";
  put_file(query, query_of(kinds_.at(collection)));
  const Output report =
      shell("curl -sS " + client_options +
            " -X REPORT -H 'Depth: 1' -H 'Content-Type: application/xml' --data-binary @" +
            quoted(query) + " " + shell_words({url(collection)}) + " 2>&1");
  EXPECT_EQ(report.status, 0) << report.text;
  return items_of(report.text);
}

}  // namespace zem::e2e
