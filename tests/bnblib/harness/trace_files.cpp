/*
 * Reads semicolon-separated trace files into tables of strings and turns them into text rows that
 * can be compared between runs. The two helpers at the end chain both steps, one for the tasks
 * file and one for the time-stamp file written under the same prefix.
 */
#include "bnblib/harness/trace_files.h"

#include <algorithm>
#include <cstddef>
#include <fstream>

namespace bnbtest {

std::vector<TraceRow> read_trace_file(const std::string &path) {
  std::vector<TraceRow> table;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    TraceRow row;
    std::size_t start = 0;
    for (std::size_t end; (end = line.find(';', start)) != std::string::npos; start = end + 1)
      row.push_back(line.substr(start, end - start));
    // What follows the last separator is a field too: "a;;b" gives "a", "" and "b", and a blank
    // line gives one empty field.
    row.push_back(line.substr(start));
    table.push_back(std::move(row));
  }
  return table;
}

std::vector<std::string> rows_without(const std::vector<TraceRow> &table, const std::vector<std::string> &columns) {
  std::vector<std::string> rows;
  if (table.empty()) return rows;
  const TraceRow &header = table.front();
  for (std::size_t r = 1; r < table.size(); ++r) {
    std::string joined;
    // A flag rather than a test for empty text, since the first kept field may itself be empty.
    bool first = true;
    // Stops at the shorter of header and row, so a short row is not read past its end.
    for (std::size_t c = 0; c < header.size() && c < table[r].size(); ++c) {
      if (std::find(columns.begin(), columns.end(), header[c]) != columns.end()) continue;
      if (!first) joined += ';';
      joined += table[r][c];
      first = false;
    }
    rows.push_back(joined);
  }
  return rows;
}

std::vector<std::string> timing_free_task_rows(const std::string &gantt_prefix) {
  return rows_without(read_trace_file(gantt_prefix + "_tasks.csv"), {"START", "END", "THREAD"});
}

std::vector<std::string> time_stamp_changes(const std::string &gantt_prefix) {
  return rows_without(read_trace_file(gantt_prefix + "_time_stamp_changes.csv"), {"START"});
}

}  // namespace bnbtest
