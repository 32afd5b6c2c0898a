// A CardDAV/CalDAV server of its own for the end-to-end tests of the phone's sync path: Radicale on
// a free port of 127.0.0.1, without authentication, its storage in a temporary folder, stopped and
// waited for when the test ends. Its items are written, removed and read back with curl.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "tests/process/desk_files.h"

namespace zem::e2e {

// Empty when radicale, vdirsyncer and curl are installed, else one line naming what is missing.
std::string missing_sync_tools();

// What a collection is made for: people, appointments or tasks.
enum class CollectionKind { address_book, calendar, task_list };

class DavServer {
 public:
  // Starts the server and waits until it listens; a failed start is a test failure (started()
  // then is false).
  DavServer();
  // Stops the server with SIGTERM, or SIGKILL when it does not end in time, and waits for it.
  ~DavServer();
  DavServer(const DavServer&) = delete;
  DavServer& operator=(const DavServer&) = delete;

  bool started() const { return port_ != 0; }
  // "http://127.0.0.1:PORT/desk/NAME/", the collection's address.
  std::string url(const std::string& collection) const;

  // Creates the collection with MKCOL (an address book) or MKCALENDAR; true on 201 Created.
  bool make_collection(const std::string& collection, CollectionKind kind);
  // Puts the item under the name (such as "ann.vcf") into the collection, new or in place of the
  // one there; true when the server took it.
  bool put(const std::string& collection, const std::string& name, const std::string& data);
  // Deletes the item of that name; true when the server did.
  bool remove(const std::string& collection, const std::string& name);
  // Every item of the collection by its name, as a REPORT gives its data (with CRLF line ends as
  // stored, XML escapes undone).
  std::map<std::string, std::string> items(const std::string& collection) const;

  // What the server has logged so far, for a failure's message.
  std::string log() const;

 private:
  void read_log(int pipe);
  // The HTTP status of a curl request with these arguments; 0 when none came.
  int curl_status(const std::string& arguments) const;

  TempFolder folder_;
  std::map<std::string, CollectionKind> kinds_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::thread log_reader_;
  mutable std::mutex log_mutex_;
  std::condition_variable log_grew_;
  std::string log_;
  bool log_closed_ = false;
};

}  // namespace zem::e2e
