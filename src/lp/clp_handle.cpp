// Life cycle of the binding's handle and its message handler.
#include "lp/clp_handle.h"

#include <coin/ClpEventHandler.hpp>
#include <coin/ClpSimplex.hpp>

#include <memory>

#include "lp/clp_guard.h"
#include "lp/clp_message_handler.h"

namespace {

// The version this binding reports.
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 15;
constexpr int kVersionRelease = 6;

// Gives the model a default handler of its own, at the level of the handler
// it prints through now.
void giveDefaultHandler(ClpSimplex *model) {
  const int level = model->logLevel();
  model->setDefaultMessageHandler();
  model->setLogLevel(level);
}

ClpHandle *newHandle(std::unique_ptr<ClpSimplex> model) {
  std::unique_ptr<ClpHandle> handle(new ClpHandle{});
  handle->model = model.release();
  return handle.release();
}

}  // namespace

void clpForgetTableau(ClpHandle *handle) { handle->tableauKept = false; }

ClpHandle *clpcNewModel() {
  return clpGuarded<ClpHandle *>(nullptr, nullptr, [] { return newHandle(std::make_unique<ClpSimplex>()); });
}

// Clp's copy shares the message handler of a model that does not own its
// handler; a source with a callback would hand its own handler to the copy,
// which then prints through memory the source releases. The copy always gets
// a default handler of its own instead. Likewise an event handler installed
// in the source refers to the run that installed it, which may be gone when
// the copy solves: the copy gets a plain one.
ClpHandle *clpcCopyModel(const ClpHandle *source) {
  if (source == nullptr) return nullptr;
  return clpGuarded<ClpHandle *>(nullptr, nullptr, [source] {
    auto model = std::make_unique<ClpSimplex>(*source->model);
    if (!model->defaultHandler()) giveDefaultHandler(model.get());
    const ClpEventHandler plain;
    model->passInEventHandler(&plain);
    return newHandle(std::move(model));
  });
}

void clpcDeleteModel(ClpHandle *handle) {
  if (handle == nullptr) return;
  delete handle->model;
  delete handle->messageHandler;
  delete handle;
}

void clpcSetMessageCallback(ClpHandle *handle, clpMessageCallback callback, ZV_context *context) {
  clpGuardedVoid([&] {
    auto installed = std::make_unique<CMessageHandler>(*handle->model->messageHandler());
    installed->setOwner(handle);
    installed->setCallback(callback, context);
    handle->model->passInMessageHandler(installed.get());
    delete handle->messageHandler;
    handle->messageHandler = installed.release();
  });
}

void clpcClearMessageCallback(ClpHandle *handle) {
  if (handle->messageHandler == nullptr) return;
  clpGuardedVoid([&] {
    giveDefaultHandler(handle->model);
    delete handle->messageHandler;
    handle->messageHandler = nullptr;
  });
}

void clpcSetLogLevel(ClpHandle *handle, int level) { handle->model->setLogLevel(level); }

int clpcLogLevel(const ClpHandle *handle) { return handle->model->logLevel(); }

void clpcSetStartFinishOptions(ClpHandle *handle, int options) { handle->startFinishOptions = options; }

const char *clpcVersion() { return "1.15.6"; }
int clpcVersionMajor() { return kVersionMajor; }
int clpcVersionMinor() { return kVersionMinor; }
int clpcVersionRelease() { return kVersionRelease; }
