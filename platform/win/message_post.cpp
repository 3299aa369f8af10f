#include "win/message_post.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "win/no_destructor.h"

namespace win {
namespace {

// One registration and the number of calls running in it.
struct Registration {
  PostMessageHook hook;
  int running = 0;  // guarded by State::mutex
};

// Lock order: State::mutex only; it is never held while a hook runs.
struct State {
  std::mutex mutex;
  std::condition_variable idle;
  std::shared_ptr<Registration> current;
};

State& GlobalState() {
  static NoDestructor<State> state;  // never destroyed: statics may post late
  return *state;
}

// The registrations the calling thread is inside, innermost last.
thread_local std::vector<const Registration*> t_running;

}  // namespace

void SetPostMessageHook(PostMessageHook hook) {
  State& s = GlobalState();
  std::shared_ptr<Registration> next;
  if (hook) next = std::make_shared<Registration>(Registration{std::move(hook), 0});
  std::unique_lock lock(s.mutex);
  std::shared_ptr<Registration> previous = std::exchange(s.current, std::move(next));
  if (!previous) return;
  const int own = int(std::count(t_running.begin(), t_running.end(), previous.get()));
  s.idle.wait(lock, [&] { return previous->running <= own; });
}

bool HasPostMessageHook() {
  State& s = GlobalState();
  std::lock_guard lock(s.mutex);
  return s.current != nullptr;
}

bool PostMessage(void* window, uint32_t message, uint64_t wparam, int64_t lparam) {
  State& s = GlobalState();
  std::shared_ptr<Registration> r;
  {
    std::lock_guard lock(s.mutex);
    r = s.current;
    if (!r) return false;
    ++r->running;
  }
  t_running.push_back(r.get());
  bool posted = false;
  try {
    posted = r->hook(window, message, wparam, lparam);
  } catch (...) {
    posted = false;  // exceptions never cross into the library's threads
  }
  t_running.pop_back();
  {
    std::lock_guard lock(s.mutex);
    --r->running;
  }
  s.idle.notify_all();
  return posted;
}

}  // namespace win
