// The item as its logical lines, each with its physical lines as they stand, and the lines at the
// top level of the component found by following BEGIN and END.
#include "conv/sync_edit.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "conv/ical.h"

namespace conv {
namespace {

struct Line {
  std::string raw;       // the physical lines with their line ends
  std::string unfolded;  // without line ends and folds
  bool top = false;      // at the top level of the component
  bool removed = false;
};

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

std::vector<Line> lines_of(std::string_view text) {
  std::vector<Line> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view physical = text.substr(0, end == std::string_view::npos ? end : end + 1);
    text.remove_prefix(physical.size());
    std::string_view content = physical;
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) {
      content.remove_suffix(1);
    }
    const bool continued =
        !lines.empty() && !content.empty() && (content.front() == ' ' || content.front() == '\t');
    if (continued) {
      lines.back().raw += physical;
      lines.back().unfolded += content.substr(1);
    } else {
      lines.push_back({std::string(physical), std::string(content)});
    }
  }
  return lines;
}

// The property name without its group, in upper case.
std::string name_of(const std::string& line) {
  const std::size_t end = line.find_first_of(";:");
  std::string name = upper(std::string_view(line).substr(0, end));
  if (const std::size_t dot = name.find('.'); dot != std::string::npos) name.erase(0, dot + 1);
  return name;
}

std::string value_of(const std::string& line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) return line.substr(i + 1);
  }
  return "";
}

// Marks the lines at the top level of each component of that name; the index of the END of the
// first such component, or none.
std::optional<std::size_t> mark_top_level(std::vector<Line>& lines, std::string_view component) {
  const std::string begin = "BEGIN:" + std::string(component);
  const std::string end = "END:" + std::string(component);
  std::optional<std::size_t> first_end;
  int depth = 0;  // 0 outside the component, 1 at its top level, more inside a nested one
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string text = upper(lines[k].unfolded);
    if (depth == 0) {
      if (text == begin) depth = 1;
      continue;
    }
    if (depth == 1 && text == end) {
      depth = 0;
      if (!first_end) first_end = k;
      continue;
    }
    if (text.starts_with("BEGIN:")) ++depth;
    lines[k].top = depth == 1;
    if (text.starts_with("END:")) --depth;
  }
  return first_end;
}

// How two lines are found to hold the same value.
std::string key_of(const std::string& line) {
  const std::string name = name_of(line);
  std::string value = unescaped_text(value_of(line));
  if (name == "TEL") {
    std::erase_if(value, [](char ch) { return !std::isdigit(static_cast<unsigned char>(ch)); });
  }
  if (name == "EMAIL") value = upper(value);
  value.erase(value.find_last_not_of(' ') + 1);
  return name + '\x1f' + value;
}

bool is_mapped(const std::string& name, const MappedProperties& properties) {
  return std::find(properties.mapped.begin(), properties.mapped.end(), name) !=
         properties.mapped.end();
}

const std::vector<std::string_view>* group_of(const std::string& name,
                                              const MappedProperties& properties) {
  for (const auto& group : properties.single) {
    if (std::find(group.begin(), group.end(), name) != group.end()) return &group;
  }
  return nullptr;
}

// The mapped lines at the top level of a desk-written item, by key.
std::vector<Line> mapped_lines(std::string_view item, const MappedProperties& properties) {
  std::vector<Line> lines = lines_of(item);
  mark_top_level(lines, properties.component);
  std::erase_if(lines, [&](const Line& line) {
    return !line.top || !is_mapped(name_of(line.unfolded), properties);
  });
  return lines;
}

// The lines of `from` whose key `other` lacks, one for one.
std::vector<Line> missing_from(std::vector<Line> from, std::vector<Line> other) {
  std::vector<Line> missing;
  for (Line& line : from) {
    const auto found = std::find_if(other.begin(), other.end(), [&](const Line& candidate) {
      return !candidate.removed && key_of(candidate.unfolded) == key_of(line.unfolded);
    });
    if (found != other.end()) {
      found->removed = true;
    } else {
      missing.push_back(std::move(line));
    }
  }
  return missing;
}

// Takes the line out of the file: the top-level line with its key, else one of its group.
std::optional<std::size_t> take_out(std::vector<Line>& file, const Line& line,
                                    const MappedProperties& properties) {
  const std::string key = key_of(line.unfolded);
  auto found = std::find_if(file.begin(), file.end(), [&](const Line& candidate) {
    return candidate.top && !candidate.removed && key_of(candidate.unfolded) == key;
  });
  if (found == file.end()) {
    const auto* group = group_of(name_of(line.unfolded), properties);
    if (group == nullptr) return std::nullopt;
    const auto of_group = [&](const Line& candidate) {
      return candidate.top && !candidate.removed &&
             std::find(group->begin(), group->end(), name_of(candidate.unfolded)) != group->end();
    };
    // The work address is the one the desk holds when there are several, as it takes them.
    found = std::find_if(file.begin(), file.end(), [&](const Line& candidate) {
      return of_group(candidate) && name_of(candidate.unfolded) == "ADR" &&
             upper(candidate.unfolded.substr(0, candidate.unfolded.find(':'))).find("WORK") !=
                 std::string::npos;
    });
    if (found == file.end()) found = std::find_if(file.begin(), file.end(), of_group);
    if (found == file.end()) return std::nullopt;
  }
  found->removed = true;
  for (const auto& [property, follower] : properties.going_with) {
    if (name_of(found->unfolded) != property) continue;
    for (Line& candidate : file) {
      if (candidate.top && name_of(candidate.unfolded) == follower) candidate.removed = true;
    }
  }
  return static_cast<std::size_t>(found - file.begin());
}

std::string joined_lines(const std::vector<Line>& lines) {
  std::string out;
  for (const Line& line : lines) {
    if (!line.removed) out += line.raw;
  }
  return out;
}

}  // namespace

std::string edited_item(std::string_view file, std::string_view before, std::string_view after,
                        const MappedProperties& properties) {
  const std::vector<Line> old_lines = mapped_lines(before, properties);
  const std::vector<Line> new_lines = mapped_lines(after, properties);
  std::vector<Line> lines = lines_of(file);
  const std::optional<std::size_t> end = mark_top_level(lines, properties.component);
  if (!end) return std::string(file);
  std::optional<std::size_t> first_out;
  for (const Line& gone : missing_from(old_lines, new_lines)) {
    const std::optional<std::size_t> at = take_out(lines, gone, properties);
    if (at && (!first_out || *at < *first_out)) first_out = at;
  }
  std::vector<Line> added = missing_from(new_lines, old_lines);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first_out.value_or(*end)), added.begin(),
               added.end());
  return joined_lines(lines);
}

std::string with_uid(std::string_view item, std::string_view component, std::string_view uid) {
  std::vector<Line> lines = lines_of(item);
  mark_top_level(lines, component);
  const std::string begin = "BEGIN:" + upper(component);
  std::string uid_line;
  add_content_line(uid_line, "UID:" + std::string(uid));
  std::vector<Line> out;
  bool uid_due = false;  // a BEGIN of the component was copied, its UID not yet
  for (Line& line : lines) {
    const std::string name = name_of(line.unfolded);
    if (line.top && name == "UID") continue;
    // A vCard's VERSION stays right after its BEGIN, where readers look for it.
    if (uid_due && !(line.top && name == "VERSION")) {
      out.push_back({uid_line, ""});
      uid_due = false;
    }
    const bool opens = upper(line.unfolded) == begin;
    out.push_back(std::move(line));
    if (opens) uid_due = true;
  }
  return joined_lines(out);
}

int component_count(std::string_view item, std::string_view component) {
  std::vector<Line> lines = lines_of(item);
  mark_top_level(lines, component);
  const std::string begin = "BEGIN:" + upper(component);
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const Line& line) {
    return !line.top && upper(line.unfolded) == begin;
  }));
}

std::string uid_of(std::string_view item, std::string_view component) {
  std::vector<Line> lines = lines_of(item);
  mark_top_level(lines, component);
  for (const Line& line : lines) {
    if (line.top && name_of(line.unfolded) == "UID") return unescaped_text(value_of(line.unfolded));
  }
  return "";
}

}  // namespace conv
