// Reading the machine's trace files back: rows of ";"-separated fields, and
// the rows with the columns that depend on timing left out.
#pragma once

#include <string>
#include <vector>

namespace bnbtest {

using TraceRow = std::vector<std::string>;

// Every line of the file split at ";", the header first; empty when the file
// cannot be read.
std::vector<TraceRow> read_trace_file(const std::string &path);

// The rows after the header without the named columns, each joined again with
// ";".
std::vector<std::string> rows_without(const std::vector<TraceRow> &table, const std::vector<std::string> &columns);

// The columns of the tasks file that do not depend on timing.
std::vector<std::string> timing_free_task_rows(const std::string &gantt_prefix);
// The time stamps of the time-stamp file, in order.
std::vector<std::string> time_stamp_changes(const std::string &gantt_prefix);

}  // namespace bnbtest
