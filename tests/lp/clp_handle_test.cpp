// The Clp binding's handle: life cycle, the installed message handler, the
// model copy and the one exception guard of every entry.
#include <coin/CoinError.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <coin/ClpEventHandler.hpp>
#include <coin/ClpSimplex.hpp>

#include "column_lp.h"
#include "context/fatal_error.h"
#include "lp/clp_guard.h"
#include "lp/clp_message_handler.h"
#include "lp/clp_model.h"
#include "lp/clp_solve.h"

namespace {

// What the recording callback received.
struct Received {
  std::vector<std::string> lines;
  // Both pointers start as null, so a test can tell a callback that never ran from one that passed
  // on the right owner and context.
  ClpHandle *owner = nullptr;
  ZV_context *context = nullptr;
};
// The callback is a plain function without state of its own, so it records into this shared
// object. A test that installs it must first assign an empty value, or lines from an earlier test
// would remain.
Received received;
// A context pointer the callback only hands back.
ZV_context *const kContext = reinterpret_cast<ZV_context *>(&received);

// Copies the text into a string, so the recorded lines don't depend on the buffer after the
// callback returns.
void record(ClpHandle *owner, const char *text, ZV_context *context) {
  received.lines.push_back(text);
  received.owner = owner;
  received.context = context;
}

// This and the next callback throw from inside message printing, which puts an exception in the
// middle of a running solve.
void throwNoMemory(ClpHandle *, const char *, ZV_context *) { throw std::bad_alloc(); }
void throwCoinError(ClpHandle *, const char *, ZV_context *) { throw CoinError("message", "print", "test"); }

// Returns a raw handle that the caller must release with clpcDeleteModel. The checks use EXPECT
// because ASSERT can't be used in a function that returns a value.
ClpHandle *loadedLp(int level) {
  ClpHandle *handle = clpcNewModel();
  EXPECT_NE(handle, nullptr);
  clpcSetLogLevel(handle, level);
  EXPECT_EQ(twoByTwoLp().load(handle), 0);
  return handle;
}

// Searches for a part of a line, since Clp's messages surround the wanted word with codes and
// figures.
bool anyLineHas(const std::vector<std::string> &lines, const std::string &part) {
  for (const std::string &line : lines) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(ClpHandle, NewHandleHoldsAnEmptyModel) {
  ClpHandle *handle = clpcNewModel();
  ASSERT_NE(handle, nullptr);
  EXPECT_NE(handle->model, nullptr);
  EXPECT_EQ(handle->messageHandler, nullptr);
  EXPECT_EQ(handle->startFinishOptions, 0);
  EXPECT_EQ(clpcNumberRows(handle), 0);
  EXPECT_EQ(clpcNumberColumns(handle), 0);
  EXPECT_STREQ(clpcVersion(), "1.15.6");
  // Packs the three parts into one number to compare them at once: 1 * 10000 + 15 * 100 + 6 =
  // 11506.
  EXPECT_EQ(clpcVersionMajor() * 10000 + clpcVersionMinor() * 100 + clpcVersionRelease(), 11506);
  clpcDeleteModel(handle);
}

// The level is set before the callback is installed, so the new handler has to take it over. At
// level 0 the solve must stay silent, at level 1 the lines go to the callback, and standard output
// gets nothing in either case.
TEST(ClpHandle, CallbackGetsTheLinesAtTheReplacedHandlersLevel) {
  for (int level : {0, 1}) {
    received = {};
    ClpHandle *handle = loadedLp(level);
    clpcSetMessageCallback(handle, record, kContext);
    EXPECT_EQ(clpcLogLevel(handle), level);
    testing::internal::CaptureStdout();
    EXPECT_EQ(clpcDual(handle, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    if (level == 0) {
      EXPECT_TRUE(received.lines.empty());
    } else {
      EXPECT_TRUE(anyLineHas(received.lines, "Optimal")) << received.lines.size();
      EXPECT_EQ(received.owner, handle);
      EXPECT_EQ(received.context, kContext);
    }
    clpcDeleteModel(handle);
  }
}

TEST(ClpHandle, TwoInstallsLeaveOneHandler) {
  received = {};
  ClpHandle *handle = loadedLp(1);
  clpcSetMessageCallback(handle, record, kContext);
  // Kept only to compare addresses. The second install replaces this handler, so the pointer must
  // not be followed afterwards.
  CMessageHandler *first = handle->messageHandler;
  clpcSetMessageCallback(handle, record, kContext);
  ASSERT_NE(handle->messageHandler, nullptr);
  // The handle and the Clp model must name the same handler, otherwise messages would go through
  // one while the binding manages another.
  EXPECT_EQ(handle->model->messageHandler(), handle->messageHandler);
  EXPECT_NE(handle->messageHandler, first);
  EXPECT_EQ(clpcLogLevel(handle), 1);
  EXPECT_EQ(clpcDual(handle, 0), 0);
  EXPECT_TRUE(anyLineHas(received.lines, "Optimal"));
  clpcDeleteModel(handle);
}

TEST(ClpHandle, ClearingKeepsTheLevelAndPrintsThroughADefaultHandler) {
  received = {};
  ClpHandle *handle = loadedLp(3);
  clpcSetMessageCallback(handle, record, kContext);
  // Lowers the level from 3 to 1 while the callback is installed. The default handler put in by
  // the clearing must have 1, the latest level, and not the 3 from before the install.
  clpcSetLogLevel(handle, 1);
  clpcClearMessageCallback(handle);
  EXPECT_EQ(handle->messageHandler, nullptr);
  EXPECT_EQ(clpcLogLevel(handle), 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(clpcDual(handle, 0), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Optimal"), std::string::npos);
  EXPECT_TRUE(received.lines.empty());
  clpcSetLogLevel(handle, 0);
  EXPECT_EQ(clpcLogLevel(handle), 0);
  // Level 0 is set first so that a reset to some default level would show.
  clpcClearMessageCallback(handle);  // nothing installed: nothing changes
  EXPECT_EQ(clpcLogLevel(handle), 0);
  clpcDeleteModel(handle);
}

// A copy made while the source has a callback prints through a handler of its
// own: the source and its handler may go first.
TEST(ClpHandle, CopyPrintsThroughItsOwnDefaultHandler) {
  for (bool withCallback : {false, true}) {
    received = {};
    // Two different levels, 1 with a callback and 4 without, show that the copy takes its level
    // from the source in both cases.
    ClpHandle *source = loadedLp(withCallback ? 1 : 4);
    if (withCallback) clpcSetMessageCallback(source, record, kContext);
    ClpHandle *copy = clpcCopyModel(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->model->messageHandler(), source->model->messageHandler());
    EXPECT_EQ(copy->messageHandler, nullptr);
    EXPECT_EQ(copy->startFinishOptions, 0);
    EXPECT_EQ(clpcLogLevel(copy), withCallback ? 1 : 4);
    // The source goes before the copy solves. If the copy still used the source's handler, the
    // solve would print through a destroyed object.
    clpcDeleteModel(source);
    testing::internal::CaptureStdout();
    EXPECT_EQ(clpcDual(copy, 0), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Optimal"), std::string::npos) << withCallback;
    // Empty even when the source had the callback: the copy's lines go to standard output and
    // never to the source's receiver.
    EXPECT_TRUE(received.lines.empty());
    EXPECT_NEAR(clpcObjectiveValue(copy), -2.8, 1e-9);
    clpcDeleteModel(copy);
  }
}

// Counts the events of the solves it is installed in.
class CountingEvents : public ClpEventHandler {
 public:
  // Holds a pointer to the caller's counter and doesn't own it, so the counter must outlive the
  // handler and its clones.
  explicit CountingEvents(int *count) : count_(count) {}
  int event(Event) override {
    ++*count_;
    // Returning -1 tells Clp to carry on with the solve, so counting doesn't change its course.
    return -1;
  }
  // Clp keeps a clone of the handler it is given. The clone copies the pointer, so its events land
  // in the same counter as the original's.
  ClpEventHandler *clone() const override { return new CountingEvents(*this); }

 private:
  int *count_;
};

// An event handler refers to the run that installed it in the source, which
// may be gone when the copy solves: the copy gets a plain one.
TEST(ClpHandle, CopyDoesNotKeepTheSourcesEventHandler) {
  int sourceEvents = 0;
  ClpHandle *source = loadedLp(0);
  const CountingEvents counting(&sourceEvents);
  source->model->passInEventHandler(&counting);
  ClpHandle *copy = clpcCopyModel(source);
  ASSERT_NE(copy, nullptr);
  // The cast gives null when the copy's handler is of another type, or when there is none.
  EXPECT_EQ(dynamic_cast<CountingEvents *>(copy->model->eventHandler()), nullptr);
  EXPECT_EQ(clpcDual(copy, 0), 0);
  EXPECT_EQ(sourceEvents, 0);
  EXPECT_NEAR(clpcObjectiveValue(copy), -2.8, 1e-9);
  EXPECT_EQ(clpcDual(source, 0), 0);
  // Solving the source afterwards proves that the handler does fire, so the zero after the copy's
  // solve means something.
  EXPECT_GT(sourceEvents, 0);
  clpcDeleteModel(copy);
  clpcDeleteModel(source);
}

TEST(ClpHandle, HandlerWithoutCallbackPrintsLinesToStandardOutput) {
  CMessageHandler plain;
  // Drops the message code in front of the text, so the output can be compared as a whole line.
  plain.setPrefix(false);
  testing::internal::CaptureStdout();
  plain.message(1, "TST", "first line", 'I') << CoinMessageEol;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "first line\n");

  received = {};
  // The owner is only handed back to the callback, so the address of another object serves as a
  // recognisable value. It is never used as a real handle.
  CMessageHandler relay(reinterpret_cast<ClpHandle *>(&plain));
  relay.setCallback(record, kContext);
  relay.setPrefix(false);
  std::unique_ptr<CoinMessageHandler> cloned(relay.clone());
  // Starts without a callback. Whatever it relays later must have come through the assignment, as
  // the other handler's came through clone.
  CMessageHandler assigned;
  assigned = relay;
  for (CoinMessageHandler *handler : {static_cast<CoinMessageHandler *>(cloned.get()),
                                      static_cast<CoinMessageHandler *>(&assigned)}) {
    handler->message(2, "TST", "relayed", 'I') << CoinMessageEol;
  }
  // One line from the clone and one from the assigned handler. The bare text also shows that both
  // kept the prefix switched off.
  EXPECT_EQ(received.lines, (std::vector<std::string>{"relayed", "relayed"}));
  EXPECT_EQ(received.owner, reinterpret_cast<ClpHandle *>(&plain));
  EXPECT_EQ(received.context, kContext);
}

// The guard turns every exception into the result of its entry.
TEST(ClpHandle, GuardTurnsExceptionsIntoResults) {
  struct Case {
    const char *name;
    void (*raise)();
    int code;
  };
  // Running out of memory gives -99, whether it arrives as bad_alloc or as the fatal error with
  // code -503. Anything else gives -100, even a thrown int that is no exception class.
  const Case cases[] = {
      {"bad_alloc", [] { throw std::bad_alloc(); }, -99},
      {"fatal out of memory", [] { throw ZvFatalError{-503}; }, -99},
      {"fatal other", [] { throw ZvFatalError{-501}; }, -100},
      {"CoinError", [] { throw CoinError("m", "f", "c"); }, -100},
      {"runtime_error", [] { throw std::runtime_error("x"); }, -100},
      {"int", [] { throw 7; }, -100},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(clpGuardedCode([&] {
                c.raise();
                return 0;
              }),
              c.code)
        << c.name;
    // Both leading arguments are null while the body would return a non-null pointer, so a null
    // result can only come from the caught exception.
    EXPECT_EQ(clpGuarded<ClpHandle *>(nullptr, nullptr,
                                      [&]() -> ClpHandle * {
                                        c.raise();
                                        return reinterpret_cast<ClpHandle *>(&received);
                                      }),
              nullptr)
        << c.name;
    // The same check for a plain number: the body would return 1, so 0 shows that the fallback was
    // used.
    EXPECT_EQ(clpGuarded(0, 0, [&] {
                c.raise();
                return 1;
              }),
              0)
        << c.name;
    // A void entry has no result to inspect, so the flag after the throwing call shows that the
    // body was left early and that the exception went no further.
    bool reached = false;
    clpGuardedVoid([&] {
      c.raise();
      reached = true;
    });
    EXPECT_FALSE(reached) << c.name;
  }
  // Without an exception the body's own result passes through unchanged.
  EXPECT_EQ(clpGuardedCode([] { return 3; }), 3);
}

// Exceptions thrown inside a Clp solve come back as results; the handle can
// still be deleted. (Clp's initial solves lose some memory of their own when
// an exception passes through them, so the simplex solves are the ones run.)
TEST(ClpHandle, ExceptionInsideASolveIsAResult) {
  struct Case {
    clpMessageCallback callback;
    int code;
  };
  for (const Case &c : {Case{throwNoMemory, -99}, Case{throwCoinError, -100}}) {
    for (bool dual : {true, false}) {
      // Level 1 is needed here: at level 0 the solve prints no lines, so the callback would never
      // run and never throw.
      ClpHandle *handle = loadedLp(1);
      clpcSetMessageCallback(handle, c.callback, kContext);
      EXPECT_EQ(dual ? clpcDual(handle, 0) : clpcPrimal(handle, 0), c.code);
      // Deleting the handle is part of the check, as it must still work after a solve was cut
      // short by an exception.
      clpcDeleteModel(handle);
    }
  }
}

}  // namespace
