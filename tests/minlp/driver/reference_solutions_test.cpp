// The debugging reference solutions: the MIPLIB and point readers, the
// paths from the debug-options document, the logged values, which solution
// is kept, and the warnings of files that cannot be read.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "minlp/driver/root_task_fixtures.h"
#include "minlp/driver/solution.h"
#include "minlp/driver/solution_files.h"
#include "minlp/expect_error.h"
#include "options/debug_options.h"
#include "support/model_builders.h"
#include "support/scratch_dir.h"

namespace {

using minlptest::expect_error;

class ReferenceSolutions : public roottest::F4cContext {
 protected:
  // A machine reading the references of a debug-options document with
  // these paths ("" for none); its reference point, empty without one.
  std::vector<double> reference(const std::string &miplib, const std::string &point) {
    std::string document = "{\"mip\": {";
    if (!miplib.empty()) document += "\"SolutionPathMiplib\": \"" + miplib + "\"";
    if (!miplib.empty() && !point.empty()) document += ", ";
    if (!point.empty()) document += "\"solutionpathzorvan\": \"" + point + "\"";
    document += "}}";
    EXPECT_EQ(ZV_set_char_param_by_name(zc, "debugoptionsname", directory.file("debug.json", document).c_str()), 0);
    loadDebugOptions(zc);
    out->clear();
    const zorvan::MachineGlobalData machine(zc, drivertest::parameters());
    releaseDebugOptions(zc);
    if (!machine.reference_solution_) return {};
    const auto &solution = static_cast<const zorvan::Solution &>(*machine.reference_solution_);
    EXPECT_EQ(solution.origin, "DBG");
    return solution.x;
  }
  std::string file(const std::string &name, const std::string &content) { return directory.file(name, content); }

  const zvtest::ScratchDir directory;
  const drivertest::RootTaskSlot root;
};

TEST_F(ReferenceSolutions, MiplibFileOfTheObjectiveAloneGivesTheZeroPoint) {
  EXPECT_EQ(reference(file("a.sol", "=obj= 5\n"), ""), (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(out->text(),
            "\nRead MIPLIB solution file...\n"
            "Objective value: 0.000000e+00.\n"
            "Feasibility error: 0.000000e+00.\n");
}

TEST_F(ReferenceSolutions, MiplibLinesSetTheNamedVariablesAndTheLastOneWins) {
  EXPECT_EQ(reference(file("a.sol", "\n=obj= 5\nx 1\n  y 3 ignored text\n\nx 2\n"), ""),
            (std::vector<double>{2.0, 3.0}));
}

// Both files are read and logged; the point file's solution is kept.
TEST_F(ReferenceSolutions, WithBothFilesThePointFileIsKept) {
  EXPECT_EQ(reference(file("a.sol", "x 1\ny 1\n"), file("b.pt", "three header words x 0 y 1")),
            (std::vector<double>{0.0, 1.0}));
  EXPECT_EQ(out->text(),
            "\nRead MIPLIB solution file...\n"
            "Objective value: 2.100000e+00.\n"
            "Feasibility error: 0.000000e+00.\n"
            "\nRead Zorvan solution file...\n"
            "Objective value: 1.000000e+00.\n"
            "Feasibility error: 0.000000e+00.\n");
}

// A file that cannot be read gives a warning and no reference from it; the
// machine is built all the same, and a good file read before stays.
TEST_F(ReferenceSolutions, UnreadableFilesGiveWarnings) {
  struct Case {
    std::string miplib, point;
    std::string warning;
    std::vector<double> kept;
  };
  const std::string missing = directory.path("missing.sol");
  const std::vector<Case> cases = {
      {missing, "", "Unable to open file \"" + missing + "\".", {}},
      {file("z.sol", "x 1\nz 1\n"), "", "Invalid variable name: z", {}},
      {file("v.sol", "x\n"), "", "Invalid value of variable x in file \"" + directory.path("v.sol") + "\".", {}},
      {file("a.sol", "x 1\n"), missing, "Unable to open file \"" + missing + "\".", {1.0, 0.0}},
      {"", file("s.pt", "three header words x 1"),
       "No value of variable 1 in file \"" + directory.path("s.pt") + "\".", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.warning);
    EXPECT_EQ(reference(c.miplib, c.point), c.kept);
    EXPECT_NE(out->text().find("WARNING: " + c.warning + "\n         No reference solution is taken from this file.\n"),
              std::string::npos)
        << out->text();
  }
}

TEST_F(ReferenceSolutions, WithoutVariableNamesNoMiplibNameIsValid) {
  zvtest::ContextFixture unnamed;
  zvtest::buildF4c(unnamed.get());
  zvtest::finalizeAsSolve(unnamed.get());
  unnamed->feasErrorScale = 1.0;
  zorvan::MachineGlobalData machine(unnamed.get(), drivertest::parameters());
  expect_error<zorvan::SolutionFileError>([&] { zorvan::read_miplib_solution(machine, file("a.sol", "x0 1\n")); },
                                          "Invalid variable name: x0");
  EXPECT_EQ(zorvan::read_miplib_solution(machine, file("b.sol", "=obj= 0\n"))->x, (std::vector<double>{0.0, 0.0}));
}

}  // namespace
