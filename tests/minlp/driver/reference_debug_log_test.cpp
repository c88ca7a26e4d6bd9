// The debug log "zdbg_mip.log" of the branch and bound: opened under outdir
// when mip_debug is 1, shared with a holder that opened it first (so nothing
// written before is lost), appended to when outappend is 1, and given up
// with a message when it cannot be opened.
#include "minlp/driver/mip_debug_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "minlp/driver/driver_fixtures.h"
#include "minlp/driver/machine_global_data.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"

namespace {

class MipDebugLogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    drivertest::add_three_variables(zc.get());
    ASSERT_EQ(ZV_set_char_param_by_name(zc.get(), "outdir", directory.path().c_str()), 0);
    zc->options.mip_debug = 1;
  }
  std::string content() const { return zvtest::readAll(directory.path("zdbg_mip.log")); }

  const zvtest::ScratchDir directory;
  zvtest::ContextFixture zc;
  const drivertest::RootTaskSlot root;
};

TEST_F(MipDebugLogFile, TheMachineOpensItUnderOutdirAndClosesIt) {
  {
    zorvan::MachineGlobalData machine(zc.get(), drivertest::parameters());
    ASSERT_TRUE(machine.debug_log_.is_open());
    EXPECT_EQ(machine.mip_debug_, 1);
    EXPECT_EQ(zc->mipDebugFile, machine.debug_log_.file());
    std::fputs("machine", machine.debug_log_.file());
  }
  EXPECT_EQ(zc->mipDebugFile, nullptr);
  EXPECT_EQ(content(), "machine");
  zc->options.mip_debug = 0;
  const zorvan::MachineGlobalData quiet(zc.get(), drivertest::parameters());
  EXPECT_FALSE(quiet.debug_log_.is_open());
  EXPECT_EQ(content(), "machine");  // not opened again, so not truncated
}

// The MINLP object opens the log before it builds the machine: the machine
// writes to the same file, and the file stays open until its opener ends.
TEST_F(MipDebugLogFile, AnOpenLogIsShared) {
  auto opener = std::make_unique<zorvan::MipDebugLog>();
  ASSERT_TRUE(opener->open(zc.get()));
  std::fputs("before ", opener->file());
  {
    zorvan::MachineGlobalData machine(zc.get(), drivertest::parameters());
    EXPECT_EQ(machine.debug_log_.file(), opener->file());
    std::fputs("machine ", machine.debug_log_.file());
  }
  EXPECT_EQ(zc->mipDebugFile, opener->file());
  std::fputs("after", opener->file());
  opener.reset();
  EXPECT_EQ(zc->mipDebugFile, nullptr);
  EXPECT_EQ(content(), "before machine after");
}

TEST_F(MipDebugLogFile, OutappendKeepsWhatTheFileHeld) {
  directory.file("zdbg_mip.log", "earlier run\n");
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "outappend", 1), 0);
  {
    zorvan::MachineGlobalData machine(zc.get(), drivertest::parameters());
    std::fputs("this run\n", machine.debug_log_.file());
  }
  const std::string text = content();
  EXPECT_EQ(text.rfind("earlier run\n", 0), 0u) << text;
  EXPECT_EQ(text.substr(text.size() - 9), "this run\n") << text;
}

TEST_F(MipDebugLogFile, ALogThatCannotBeOpenedTurnsDebuggingOff) {
  ASSERT_EQ(std::system(("mkdir '" + directory.path("zdbg_mip.log") + "'").c_str()), 0);
  const zvtest::OutputCapture out(zc.get());
  testing::internal::CaptureStderr();
  const zorvan::MachineGlobalData machine(zc.get(), drivertest::parameters());
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(machine.debug_log_.is_open());
  EXPECT_EQ(machine.mip_debug_, 0);
  EXPECT_EQ(out.text(), "*** Could not open 'zdbg_mip.log' for output.\n");
}

}  // namespace
