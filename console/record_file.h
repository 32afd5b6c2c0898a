// Files of fixed-length records in the current directory, opened under file numbers 1-3, each with
// one record buffer described by a list of fixed-width fields. Every failure is raised as an Error.
//
// Common to every call with a file number: a number outside 1-3 is "Bad file name or number"; so
// is a number that is not open, except for declare_fields ("Bad file mode"), close_file (nothing
// to do) and file_open (false). Every system call of these files first asks the fault hook
// (fault_injection.h).
//
// Only a plain file is opened: a folder, a named pipe, a device or a socket under the name is
// "Path/File access error" at once, and a pipe is never waited on for a program at its other end.
//
// How records are read. The layer follows the length of each file it has open for records from
// the open on (taken once the lock is held) through its own writes, so file_length makes no system
// call. A file that, when it is first read, fits into what is left of the 3 MiB set aside for held
// files together (the address and index files of a full address book do) is held: it is mapped
// read-only and shared, so that its records, read in whatever order, are the file's own cached
// pages, copied from memory with no read call and no copy of the file besides; only the part up to
// the length the layer follows is ever touched. A page the system cannot supply (an error of the
// medium, the file shortened by another program) makes that read "Path/File access error" rather
// than a bus error, and the file is read through its window from then on. Any other file (one that
// does not fit, a file the handle cannot read or the system will not map) is read through a
// read-ahead window of 64 KiB per file number, which serves a scan forward or backward with one
// read per window; a read that jumps elsewhere reads just its record. Either way every write goes
// to the file at once; the mapping shows it by itself (it shares the file's pages), and it is
// copied into the windows of every number the file is open under, so reads always see the layer's
// own writes. A held file that grows past its mapping is mapped anew at its next read; one that
// grows past what the budget has left is held no longer. The mapping is let go when the last number
// of the file is closed, so a program start reads its files afresh. Other programs are kept off the
// file by its lock; where the file system keeps no locks, changes made by another program to a file
// that is open here are not seen, except that a held file's records show its changes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace console {

inline constexpr int max_file_number = 3;

// Opens (creating it empty when missing) a file for reading and writing records of the given
// length (1-32767, else "Illegal function call"). Refused read-write access falls back to
// write-only, then read-only; the calls the handle does not allow then fail with "Path/File access
// error". The record buffer starts as zero bytes.
// While the file is open it is locked against other processes (exclusive, or shared for a
// read-only handle), so that a second copy of a program cannot overwrite its records: a file that
// another process holds is "Permission denied" at once, before anything is read or written. The
// same file opened again under another number by this program shares the lock, which lasts until
// the last of its numbers is closed. Where the file system keeps no locks the file stays unlocked.
// Errors: "File already open" (the number is in use), "Bad file name" (empty, a zero byte, a
// wildcard, too long), "Path not found" (the directory part does not exist), "Too many files" (no
// free handle), "Path/File access error" (a directory, access refused, a read-only medium).
void open_record_file(std::string_view name, int file, int record_length);
// Opens a file for records as open_record_file does, but only when it exists: false, with nothing
// created or opened, when it does not. `read_only` opens it for reading alone under a shared lock
// (other readers may hold it too; a writer holding it is "Permission denied"), so record writes on
// it fail with "Path/File access error"; otherwise it is opened for reading and writing under the
// exclusive lock. Other errors as for open_record_file.
bool open_existing_record_file(std::string_view name, int file, int record_length, bool read_only);
// Opens an existing file only to prove it exists, without a lock: "File not found" when it does
// not; otherwise the errors of open_record_file. Record reads, writes and field declarations on it:
// "Bad file mode".
void open_for_reading(std::string_view name, int file);
// Binds fields of the given widths, in order, to consecutive slices of the record buffer; fields
// are then named by their 0-based place in the list, and a new declaration replaces the list.
// Widths beyond the record length: "FIELD overflow"; a negative width: "Illegal function call".
void declare_fields(int file, std::initializer_list<int> widths);
// The field's current bytes, always exactly its width. An index that was not declared: "Illegal
// function call".
std::string field(int file, int index);
// The same bytes seen in the record buffer, without a copy: valid until the buffer next changes
// (a read, set_field, a close), for loops that only look at a field of many records.
std::string_view field_view(int file, int index);
// Copies the text into the field, padded with spaces or cut to its width.
void set_field(int file, int index, std::string_view text);
// The whole record buffer.
std::string record_buffer(int file);

// Reads record r (1-based) into the buffer; bytes beyond the end of the file read as zero bytes.
// r below 1 or above 2147483647: "Bad record number". A failing read: "Path/File access error".
// Served from what is held of the file, else from its read-ahead window (above).
// A termination signal received before (lifecycle.h) ends the program here, as at a key wait.
void read_record(int file, std::int64_t record);
// The bytes of `count` records from record r on, one after another, as read_record would read them
// one at a time (bytes beyond the end of the file are zero bytes), with the record buffer left as
// it was: for a walk over a whole file, in one copy or one read. r, and r + count - 1 when count
// is above 0, as for read_record; a negative count: "Illegal function call". Other errors as for
// read_record.
std::string read_records(int file, std::int64_t first_record, std::int64_t count);
// The same bytes into `records`, replacing what it held: a walk that keeps one buffer for every
// block reads each block without a fresh allocation. After an error its bytes mean nothing.
void read_records_into(int file, std::int64_t first_record, std::int64_t count,
                       std::string& records);
// Writes the buffer as record r at once (nothing is held back); the file grows as needed. A part of
// a record at the end of the file is cut off first (cut_partial_record), so that the file holds
// whole records again. r as for read_record. A short write or a full medium: "Disk full"; another
// failure: "Path/File access error". A termination signal received before ends the program, with
// nothing written.
void write_record(int file, std::int64_t record);
// Writes whole records, given as their bytes one after another, from record r on in one go, as
// write_record does for one (for building a file at once). A length that is not a whole number of
// records: "Illegal function call".
void write_records(int file, std::int64_t first_record, std::string_view records);
// Cuts off what the file holds past its last whole record: the front of a record whose write was
// cut short where it crossed a page or found the medium full (a kill, a full disk). It never held a
// record (record_count and every reader pass it by), and no whole record is touched; a file of
// whole records is left as it is. Only for a file the program writes (a repair after a change cut
// short): the record writes do it themselves. A handle that may not write, or another failure:
// "Path/File access error".
void cut_partial_record(int file);
// The file's length in bytes; it counts every record written so far (and every part of a
// record that reached the file before a write failed).
std::int64_t file_length(int file);
// The number of whole records in the file: its length divided by the record length.
std::int64_t record_count(int file);
// Forces what was written to the file onto stable storage; the first time after the file was
// created by opening it, its name in the directory as well.
void flush_to_disk(int file);
// Forces the names of the directory (files created, renamed or removed) onto stable storage. A
// file system that keeps no cache of them has nothing to do. A failure: "Path/File access error".
void sync_directory(std::string_view directory);
// Puts the file `from` in the place of `to` in one step (whoever opens `to` finds the old file or
// the new one, never neither) and forces the change of names onto stable storage. A failure:
// "Path/File access error".
void replace_file(std::string_view from, std::string_view to);

// Creates a new, empty record file in the folder of `name` under a name that nothing there had: the
// name's stem, "-", six random letters or digits and ".NEW" (ZEMSORT.FIL: "ZEMSORT-q3Zt0b.NEW").
// It is created exclusively, so that no file, link or folder already there is followed or reused,
// and opened as open_record_file opens a file it created. It has the permission bits and the group
// of the file `name` when there is one, so that it can take that file's place as private as it was;
// when the user may not give the group, the file's own group gets the bits that all others had.
// Returns the new name. Errors as for open_record_file; a mode or group that cannot be given
// otherwise: "Path/File access error".
std::string open_new_record_file(std::string_view name, int file, int record_length);
// Deletes the files that open_new_record_file made for the name and that are still there, left by
// an interrupted run; none is nothing to do. Only for a caller that holds the lock which keeps
// every other program from making such files for the name meanwhile.
void delete_new_record_files(std::string_view name);
// The path that the name's links lead to by the link rule (link_rule.h); the name itself when it
// is no link. A refused link: "Path/File access error".
std::string followed_name(std::string_view name);

// Closes the file and discards its buffer and fields; the number is free again.
void close_file(int file);
// Closes every file, then the printer channel. Everything is closed even when the printer reports
// a failure of what it still held back ("Device I/O error"), which is raised last.
void close_all();
bool file_open(int file);
// Deletes every file in the current directory (or the directory part of the name) that matches
// the name: "?" is any one character, "*" any run; directories are left alone, and names starting
// with "." match only a name that starts with ".". No match: "File not found"; a matching file that
// is open under a file number: "File already open", before anything is deleted; an empty name:
// "Bad file name"; a missing directory: "Path not found".
void delete_file(std::string_view pattern);

}  // namespace console
